/*
 * Collects the source path and the target group for an archive import. The folder and mbox buttons
 * open pickers that fill the source field. Import runs confirm, which refuses a blank source and
 * otherwise accepts the dialog. The caller then reads request(), which trims both fields and adds
 * the root and user from the constructor plus isOldFormat(). importReportText turns an
 * ImportResult into lines for the user and caps the notes it lists at kNotesShown.
 */
#include "ui/import_archive_dialog.h"

#include "common/text_utils.h"
#include "settings/store/program_settings.h"
#include "ui/common_dialog.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle {

namespace {

// The notes shown before the report says how many more there are.
constexpr qsizetype kNotesShown = 10;

} // namespace

ImportArchiveDialog::ImportArchiveDialog(const QString &root, const QString &user, QWidget *owner)
    : QDialog(owner)
    , m_root(root)
    , m_user(user)
{
    setObjectName(QStringLiteral("frmImportArchive"));
    setWindowTitle(QStringLiteral("Import Archive"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *explanation = new QLabel(QStringLiteral("A group folder another archiver made, an mbox file or a Maildir folder. "
                                                  "It is only read; nothing in the archive is replaced."),
                                   this);
    explanation->setWordWrap(true);
    m_source = new QLineEdit(this);
    m_source->setObjectName(QStringLiteral("txtSource"));
    auto *folderButton = new QPushButton(QStringLiteral("&Folder..."), this);
    folderButton->setObjectName(QStringLiteral("btFolder"));
    auto *fileButton = new QPushButton(QStringLiteral("&mbox File..."), this);
    fileButton->setObjectName(QStringLiteral("btFile"));
    m_group = new QLineEdit(this);
    m_group->setObjectName(QStringLiteral("txtGroup"));
    // This is only a placeholder; a group left empty reaches the request as empty text.
    m_group->setPlaceholderText(QStringLiteral("the folder's own name"));
    auto *importButton = new QPushButton(QStringLiteral("Import"), this);
    importButton->setObjectName(QStringLiteral("btImport"));
    // Makes Import the default button, so pressing Enter runs confirm.
    importButton->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));

    auto *source = new QHBoxLayout;
    source->addWidget(m_source, 1);
    source->addWidget(folderButton);
    source->addWidget(fileButton);
    auto *form = new QFormLayout;
    form->addRow(explanation);
    form->addRow(QStringLiteral("&Source"), source);
    form->addRow(QStringLiteral("&Group"), m_group);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(importButton);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(520);

    connect(folderButton, &QPushButton::clicked, this, &ImportArchiveDialog::chooseFolder);
    connect(fileButton, &QPushButton::clicked, this, &ImportArchiveDialog::chooseFile);
    connect(importButton, &QPushButton::clicked, this, &ImportArchiveDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ImportArchiveDialog::setSource(const QString &source)
{
    m_source->setText(source);
}

void ImportArchiveDialog::setGroup(const QString &group)
{
    m_group->setText(group);
}

void ImportArchiveDialog::chooseFolder()
{
    // The picker starts at the current source text. Cancelling returns an empty string, which
    // leaves the field as it was.
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Import a group folder or a Maildir"),
                                                             m_source->text());
    if (!chosen.isEmpty())
        m_source->setText(chosen);
}

void ImportArchiveDialog::chooseFile()
{
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Import an mbox file"), m_source->text(),
                                                        QStringLiteral("mbox files (*.mbox *.mbx);;All files (*)"));
    if (!chosen.isEmpty())
        m_source->setText(chosen);
}

void ImportArchiveDialog::confirm()
{
    // A source of only spaces counts as blank. Focus goes back to the field so it can be
    // corrected.
    if (trim(m_source->text()).isEmpty()) {
        showMessageBox(this, QStringLiteral("Please choose the folder or mailbox to import."), MessageKind::Error);
        m_source->setFocus();
        return;
    }
    accept();
}

ImportRequest ImportArchiveDialog::request() const
{
    ImportRequest request;
    request.source = trim(m_source->text());
    request.root = m_root;
    // An empty group is passed on as it is, without a name filled in here.
    request.group = trim(m_group->text());
    request.user = m_user;
    request.oldFormat = isOldFormat();
    return request;
}

QString importReportText(const ImportResult &result)
{
    // A failed import gives a single line holding the error.
    if (!result.ok)
        return QStringLiteral("Nothing was imported: ") + result.error;
    QStringList lines{QStringLiteral("Imported into %1:").arg(result.report.group)};
    lines += result.report.summary();
    const QStringList &notes = result.report.notes();
    if (!notes.isEmpty()) {
        // A blank line separates the notes from the summary. With 13 notes, the first 10 are
        // listed, followed by "... and 3 more".
        lines << QString() << notes.mid(0, kNotesShown);
        if (notes.size() > kNotesShown)
            lines << QStringLiteral("... and %1 more (brindle-cli import lists them all).").arg(notes.size() - kNotesShown);
    }
    // Joined with CRLF line breaks.
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace brindle
