/*
 * Builds the export dialog for one group's archived messages, turns the user's choices into a
 * MailboxExport request, and words the result shown after an export. The constructor lays out two
 * format radio buttons, a target path with a browse button and a skip-damaged checkbox. Toggling
 * the format rewrites the target to a default path, browse replaces it with a picked file or
 * folder, and Export accepts only when the trimmed path is not empty. Once exec() returns
 * Accepted, the caller reads request(), which takes root and group from construction and reads the
 * widgets at that moment.
 */
#include "ui/mailbox_export_dialog.h"

#include "common/app_folders.h"
#include "common/text_utils.h"
#include "ui/common_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brindle {

MailboxExportDialog::MailboxExportDialog(const QString &root, const QString &group, QWidget *owner)
    : QDialog(owner)
    , m_root(root)
    , m_group(group)
{
    setObjectName(QStringLiteral("frmExportMailbox"));
    setWindowTitle(QStringLiteral("Export - ") + group);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_mbox = new QRadioButton(QStringLiteral("&mbox file (one file for every mail program)"), this);
    m_mbox->setObjectName(QStringLiteral("rbMbox"));
    // The mbox button starts checked, so the default target filled in at the end of the
    // constructor is an mbox path.
    m_mbox->setChecked(true);
    m_maildir = new QRadioButton(QStringLiteral("Mail&dir folder"), this);
    m_maildir->setObjectName(QStringLiteral("rbMaildir"));
    m_target = new QLineEdit(this);
    m_target->setObjectName(QStringLiteral("txtTarget"));
    auto *browseButton = new QPushButton(QStringLiteral("..."), this);
    browseButton->setObjectName(QStringLiteral("btBrowse"));
    m_skipDamaged = new QCheckBox(QStringLiteral("Leave out messages that cannot be read"), this);
    m_skipDamaged->setObjectName(QStringLiteral("cbSkipDamaged"));
    auto *exportButton = new QPushButton(QStringLiteral("Export"), this);
    exportButton->setObjectName(QStringLiteral("btExport"));
    exportButton->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));

    auto *target = new QHBoxLayout;
    target->addWidget(m_target, 1);
    target->addWidget(browseButton);
    auto *form = new QFormLayout;
    form->addRow(m_mbox);
    form->addRow(m_maildir);
    form->addRow(QStringLiteral("&Save to"), target);
    form->addRow(m_skipDamaged);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(480);

    // Only the mbox button's toggled signal is connected. The two radio buttons are exclusive
    // siblings, so checking Maildir unchecks mbox and fires the same signal, and one connection
    // covers both directions.
    connect(m_mbox, &QRadioButton::toggled, this, &MailboxExportDialog::formatChanged);
    connect(browseButton, &QPushButton::clicked, this, &MailboxExportDialog::browse);
    connect(exportButton, &QPushButton::clicked, this, &MailboxExportDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Called once by hand because setChecked(true) ran before this connection existed and so
    // reached no slot; without this call the target field would start empty.
    formatChanged();
}

void MailboxExportDialog::formatChanged()
{
    // The group name is appended directly to homeFolder(), and every toggle overwrites whatever
    // path was typed. For group "birds" the target becomes that folder text plus "birds.mbox" or
    // "birds-Maildir".
    const QString base = homeFolder() + m_group;
    m_target->setText(m_mbox->isChecked() ? base + QStringLiteral(".mbox") : base + QStringLiteral("-Maildir"));
}

void MailboxExportDialog::setTarget(const QString &target)
{
    m_target->setText(target);
}

void MailboxExportDialog::browse()
{
    // mbox asks for a file name to save, with an mbox filter; Maildir asks for an existing
    // directory. Both start from the current text.
    const QString chosen = m_mbox->isChecked()
                               ? QFileDialog::getSaveFileName(this, QStringLiteral("Export as mbox file"), m_target->text(),
                                                              QStringLiteral("mbox files (*.mbox);;All files (*)"))
                               : QFileDialog::getExistingDirectory(this, QStringLiteral("Export as Maildir folder"),
                                                                   m_target->text());
    // A cancelled file dialog returns an empty string, so the current target is kept.
    if (!chosen.isEmpty())
        m_target->setText(chosen);
}

void MailboxExportDialog::confirm()
{
    // A path of only spaces counts as empty. The dialog stays open and focus goes back to the
    // field.
    if (trim(m_target->text()).isEmpty()) {
        showMessageBox(this, QStringLiteral("Please choose where to save the export."), MessageKind::Error);
        m_target->setFocus();
        return;
    }
    accept();
}

MailboxExport MailboxExportDialog::request() const
{
    MailboxExport request;
    request.root = m_root;
    request.group = m_group;
    request.format = m_mbox->isChecked() ? MailboxFormat::Mbox : MailboxFormat::Maildir;
    // Trimmed the same way as in confirm, so an accepted dialog always yields a non-empty target.
    request.target = trim(m_target->text());
    request.skipDamaged = m_skipDamaged->isChecked();
    return request;
}

QString exportReportText(const QString &group, const ExportReport &report)
{
    // On failure only the error is shown; the counts are not mentioned.
    if (!report.ok)
        return QStringLiteral("The messages of %1 were not exported: %2").arg(group, report.error);
    // Each arg fills the lowest placeholder left: the number fills %1, then the group and target
    // fill %2 and %3. For example: "42 messages of birds were written to /x/birds.mbox."
    QString text = QStringLiteral("%1 messages of %2 were written to %3.").arg(report.written).arg(group, report.target);
    // The full count of left-out messages is given, but at most ten of them are listed. With 25
    // left out, the text says "25 left out:" and shows ten lines.
    if (!report.leftOut.isEmpty())
        text += QStringLiteral("\r\n\r\n%1 left out:\r\n").arg(report.leftOut.size())
                + report.leftOut.mid(0, 10).join(QStringLiteral("\r\n"));
    return text;
}

} // namespace brindle
