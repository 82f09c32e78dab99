#pragma once

#include "archive/mailbox_export.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace brindle {

// "Export": a group's messages from the archive as a standard mailbox, an mbox file
// or a Maildir folder, for the user's mail program.
class MailboxExportDialog : public QDialog {
    Q_OBJECT
public:
    MailboxExportDialog(const QString &root, const QString &group, QWidget *owner = nullptr);

    // The export the user asked for.
    MailboxExport request() const;
    void setTarget(const QString &target);

private:
    void browse();
    void formatChanged();
    void confirm();

    QString m_root;
    QString m_group;
    QRadioButton *m_mbox = nullptr;
    QRadioButton *m_maildir = nullptr;
    QLineEdit *m_target = nullptr;
    QCheckBox *m_skipDamaged = nullptr;
};

// What the export did, in a sentence or two for the user.
QString exportReportText(const QString &group, const ExportReport &report);

} // namespace brindle
