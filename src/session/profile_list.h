#pragma once

#include "settings/store/program_settings.h"

#include <QList>
#include <QStringList>

namespace brindle {

// The login profiles while the profile editor is open: rows of user name and
// password, read from the store and written back whole. Nothing is checked: empty
// or repeated names are kept as rows; of repeated names the store keeps the last.
class ProfileList {
public:
    // Reads the stored profiles.
    void load();
    // Replaces every stored profile with the rows.
    void save() const;

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const LoginProfile &at(int row) const { return m_rows.at(row); }
    QStringList userNames() const;
    QStringList passwords() const;

    void append(const LoginProfile &profile) { m_rows.append(profile); }
    void replace(int row, const LoginProfile &profile) { m_rows[row] = profile; }
    void remove(int row) { m_rows.removeAt(row); }

private:
    QList<LoginProfile> m_rows;
};

} // namespace brindle
