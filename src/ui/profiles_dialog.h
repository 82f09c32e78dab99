#pragma once

#include "session/profile_list.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace brindle {

// "Profile Editor": lists, adds, edits and deletes the stored login profiles and lets
// the user pick one with "Select". The rows are written back whenever it closes.
class ProfilesDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProfilesDialog(QWidget *owner = nullptr);

    QStringList profileNames() const { return m_profiles.userNames(); }
    QStringList profilePasswords() const { return m_profiles.passwords(); }
    bool hasSelection() const { return m_selected.has_value(); }
    LoginProfile selectedProfile() const { return m_selected.value_or(LoginProfile{}); }

public slots:
    void done(int result) override;

private:
    void addProfile();
    void editProfile();
    void deleteProfile();
    void selectProfile();
    void showRow();
    void fillList(int selectRow);
    // The selected row, or -1 after the error box that names the action.
    int selectedRow(const QString &action);

    ProfileList m_profiles;
    std::optional<LoginProfile> m_selected;
    QListWidget *m_list = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_showPassword = nullptr;
};

} // namespace brindle
