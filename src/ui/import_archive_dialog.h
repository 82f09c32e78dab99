#pragma once

#include "import/archive_import.h"

#include <QDialog>

class QLineEdit;

namespace brindle {

// "Import Archive": another archiver's group folder, an mbox file or a Maildir folder
// to bring into the archive, and the group it goes into (the folder's own name when
// left empty).
class ImportArchiveDialog : public QDialog {
    Q_OBJECT
public:
    // root: the archive; user: whose group list learns the last message number (may be empty).
    ImportArchiveDialog(const QString &root, const QString &user, QWidget *owner = nullptr);

    // The import the user asked for.
    ImportRequest request() const;
    void setSource(const QString &source);
    void setGroup(const QString &group);

private:
    void chooseFolder();
    void chooseFile();
    void confirm();

    QString m_root;
    QString m_user;
    QLineEdit *m_source = nullptr;
    QLineEdit *m_group = nullptr;
};

// What the import did, in a few lines for the user.
QString importReportText(const ImportResult &result);

} // namespace brindle
