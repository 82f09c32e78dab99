/*
 * Builds the download options dialog from four stacked parts: type and folder, group choices,
 * checks, and buttons. Callers read the user's choices back through the getters after it closes.
 * The type list drives the rest: typeChanged shows the message controls for Messages or every
 * section, and loads the chosen section's saved folder into the field. Controls are registered
 * with m_state by name, restored once in the constructor and saved in done. Start checks the type,
 * stores the folder, makes the destination and checks for groups, in that order, before accepting.
 */
#include "ui/start_download_dialog.h"

#include "common/text_utils.h"
#include "platform/files/safe_path.h"
#include "settings/store/program_settings.h"
#include "ui/common_dialog.h"
#include "ui/named_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brindle {

namespace {

// The first five entries follow typeSections() index for index. The sixth, at index
// typeSections().size(), which is 5, is the every-section entry that selectAllSections and
// allSectionsChosen test for. Both lists must stay in step.
const QString kTypeTexts[] = {
    QStringLiteral("Yahoo Files Section Files"),
    QStringLiteral("Yahoo Photo Section Photos"),
    QStringLiteral("Yahoo Message Section Text"),
    QStringLiteral("Yahoo Message Attachments"),
    QStringLiteral("Yahoo Group Info"),
    QStringLiteral("All Sections (Messages, Files, Attachments, Photos, Group Info)"),
};

} // namespace

const QList<Section> &StartDownloadDialog::typeSections()
{
    // This order fixes which section each index of the type list means; chosenSection maps index i
    // to element i.
    static const QList<Section> sections{Section::Files, Section::Photos, Section::Messages, Section::Attachments,
                                          Section::Info};
    return sections;
}

QString StartDownloadDialog::howToImportText()
{
    return QStringLiteral(
        "Messages downloaded using outlook express/ Windows Mail .eml file format\r\n"
        "can be directly imported to your outlook express/ Windows Mail by simply\r\n"
        "dragging and droping all the eml files.\r\n\r\n"
        "If you are using MS Outlook or Thunderbird, first import the eml files\r\n"
        "to Outlook Express/ Windows Mail and then use the Import feature of \r\n"
        "MS Outlook/Thunderbird to transfer the groups messages");
}

StartDownloadDialog::StartDownloadDialog(const GroupTreeModel &tree, int currentItem, QWidget *owner)
    : QDialog(owner)
    , m_tree(tree)
    , m_currentItem(currentItem)
{
    setObjectName(QStringLiteral("frmYahooChooseOptions"));
    setWindowTitle(QStringLiteral("Download Options"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    // The builders must run before keepState, which dereferences the widgets they create.
    layout->addWidget(buildTypeAndFolder());
    layout->addWidget(buildGroupChoices());
    layout->addWidget(buildChecks());
    layout->addStretch();
    layout->addWidget(buildButtons());
    // The width is fixed at 560; the height is what the layout asks for.
    resize(560, sizeHint().height());
    keepState();
    // Sets the message controls for the starting type by hand, since the type change is connected
    // only below.
    showTypeControls();
    // After the restore: a restored format is no change of type.
    connect(m_type, &QComboBox::currentIndexChanged, this, &StartDownloadDialog::typeChanged);
    // A format change also runs typeChanged, which reloads the same section's folder into the
    // field.
    connect(m_format, &QComboBox::currentIndexChanged, this, &StartDownloadDialog::typeChanged);
}

QWidget *StartDownloadDialog::buildTypeAndFolder()
{
    auto *area = new QWidget(this);
    m_type = new QComboBox(area);
    m_type->setObjectName(QStringLiteral("cmbDownload"));
    for (const QString &text : kTypeTexts)
        m_type->addItem(text);
    m_folder = new QLineEdit(area);
    m_folder->setObjectName(QStringLiteral("txtDir"));
    auto *browseButton = namedButton(QStringLiteral("..."), "btbrowse", area);
    browseButton->setToolTip(QStringLiteral("Choose the Directory where you want to save the Groups"));
    m_formatLabel = new QLabel(QStringLiteral("Msg Format"), area);
    m_formatLabel->setObjectName(QStringLiteral("lbMsgFormat"));
    m_format = new QComboBox(area);
    m_format->setObjectName(QStringLiteral("cmbMsgFormat"));
    m_format->addItems({QStringLiteral("HTML File"), QStringLiteral("Outlook Express Mail ( .eml File )"),
                        QStringLiteral("MS Outlook Mail ( .msg File )"),
                        QStringLiteral("Netscape/ Thunderbird Mail ( .eml File )"),
                        QStringLiteral("Windows Mail ( .eml File )")});
    // The second format is the default until keepState restores a saved index.
    m_format->setCurrentIndex(1);
    m_howToImport = namedButton(QStringLiteral("How to Import"), "btHowToImport", area);

    // The ampersands give Alt shortcuts that move focus to each label's buddy control.
    auto *typeLabel = new QLabel(QStringLiteral("&Download"), area);
    typeLabel->setBuddy(m_type);
    auto *folderLabel = new QLabel(QStringLiteral("D&irectory"), area);
    folderLabel->setBuddy(m_folder);
    m_formatLabel->setBuddy(m_format);
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(m_type, 0, 1, 1, 2);
    grid->addWidget(folderLabel, 1, 0);
    grid->addWidget(m_folder, 1, 1);
    grid->addWidget(browseButton, 1, 2);
    grid->addWidget(m_formatLabel, 2, 0);
    grid->addWidget(m_format, 2, 1);
    grid->addWidget(m_howToImport, 2, 2);
    grid->setColumnStretch(1, 1);

    connect(browseButton, &QPushButton::clicked, this, &StartDownloadDialog::browse);
    connect(m_howToImport, &QPushButton::clicked, this,
            [this] { showMessageBox(this, howToImportText(), MessageKind::Information); });
    return area;
}

QWidget *StartDownloadDialog::buildGroupChoices()
{
    auto *box = new QGroupBox(QStringLiteral("Groups"), this);
    auto *layout = new QVBoxLayout(box);
    // Each radio is stored with its GroupChoice in the order of creation. groupChoice scans them
    // in that order, and keepState keys each radio's checked state by its object name.
    const auto add = [&](const QString &text, const char *name, GroupChoice choice) {
        auto *radio = new QRadioButton(text, box);
        radio->setObjectName(QLatin1String(name));
        layout->addWidget(radio);
        m_choices.append({radio, choice});
        return radio;
    };
    add(QStringLiteral("Download only current group"), "cbDLCurrentGroup", GroupChoice::CurrentGroup);
    add(QStringLiteral("Download all groups"), "cbDLAllGroups", GroupChoice::AllGroups);
    // This is the choice shown until a saved one is restored.
    add(QStringLiteral("Download all checked groups"), "cbDLAllCheckedGroups", GroupChoice::AllChecked)->setChecked(true);
    add(QStringLiteral("Download all groups starting from the current group"), "cbDLGroupsStartingFromCurrentGroup",
        GroupChoice::FromCurrentGroup);
    add(QStringLiteral("Download all favourite groups"), "cbDLAllFavoriteGroups", GroupChoice::AllFavourites);
    add(QStringLiteral("Download all checked  favourite groups"), "cbDownloadAllCheckedFavouriteGroups",
        GroupChoice::CheckedFavourites);
    return box;
}

QWidget *StartDownloadDialog::buildChecks()
{
    auto *area = new QWidget(this);
    // Only m_reorder and m_noViewer are registered in keepState; callers set m_ignorePrevious and
    // m_debug through their setters.
    m_ignorePrevious = namedWidget<QCheckBox>("cbIgnorePreviousDownload",
                                              QStringLiteral("Skip previously downloaded files"), area);
    m_reorder = namedWidget<QCheckBox>("cbReOrder", QStringLiteral("Change download sequence"), area);
    // This is checked until a saved state is restored.
    m_reorder->setChecked(true);
    m_debug = namedWidget<QCheckBox>("cbDebug", QStringLiteral("Debug downloads"), area);
    m_noViewer = namedWidget<QCheckBox>("cbDoNotShowViewer", QStringLiteral("Do not show the picture viewer"), area);
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_ignorePrevious, 0, 0);
    grid->addWidget(m_reorder, 0, 1);
    grid->addWidget(m_debug, 1, 0);
    grid->addWidget(m_noViewer, 1, 1);
    return area;
}

QWidget *StartDownloadDialog::buildButtons()
{
    auto *row = new QWidget(this);
    auto *help = namedButton(QStringLiteral("Help"), "btHelp", row);
    auto *options = namedButton(QStringLiteral("Options"), "btOptions", row);
    auto *startButton = namedButton(QStringLiteral("Start"), "btStart", row);
    // As the default button, Start is what Enter presses in the dialog.
    startButton->setDefault(true);
    auto *cancel = namedButton(QStringLiteral("Cancel"), "btCancel", row);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(help);
    layout->addWidget(options);
    layout->addStretch();
    layout->addWidget(startButton);
    layout->addWidget(cancel);
    // Help and Options only emit signals; the dialog stays open while the main window handles
    // them.
    connect(help, &QPushButton::clicked, this, &StartDownloadDialog::helpRequested);
    connect(options, &QPushButton::clicked, this, &StartDownloadDialog::optionsRequested);
    connect(startButton, &QPushButton::clicked, this, &StartDownloadDialog::start);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

void StartDownloadDialog::keepState()
{
    // The controls' object names serve as their keys. The single restore applies the saved radio,
    // check box, format and placement values.
    for (const auto &[radio, choice] : std::as_const(m_choices))
        m_state.addChecked(radio, radio->objectName());
    m_state.addChecked(m_reorder, QStringLiteral("cbReOrder"));
    m_state.addChecked(m_noViewer, QStringLiteral("cbDoNotShowViewer"));
    m_state.addItemIndex(m_format, QStringLiteral("cmbMsgFormat"));
    m_state.addPlacement(this);
    m_state.restore();
}

void StartDownloadDialog::done(int result)
{
    // Both accept and reject end in done, so the kept controls and the placement are saved however
    // the dialog closes, Cancel included.
    m_state.save();
    QDialog::done(result);
}

void StartDownloadDialog::selectAllSections()
{
    // Index 5 is the entry after the five sections.
    m_type->setCurrentIndex(int(typeSections().size()));
}

bool StartDownloadDialog::allSectionsChosen() const
{
    return m_type->currentIndex() == int(typeSections().size());
}

void StartDownloadDialog::selectSection(Section section)
{
    const int index = int(typeSections().indexOf(section));
    // A section missing from the list falls back to the first type.
    const int wanted = index < 0 ? 0 : index;
    // setCurrentIndex emits nothing when the index does not change, so typeChanged is called
    // directly to refresh the controls and the folder anyway.
    if (m_type->currentIndex() == wanted)
        typeChanged();
    else
        m_type->setCurrentIndex(wanted);
}

std::optional<Section> StartDownloadDialog::chosenSection() const
{
    const int index = m_type->currentIndex();
    // The every-section entry at index 5 and no selection at -1 both give none.
    if (index < 0 || index >= typeSections().size())
        return std::nullopt;
    return typeSections().at(index);
}

GroupChoice StartDownloadDialog::groupChoice() const
{
    for (const auto &[radio, choice] : m_choices) {
        if (radio->isChecked())
            return choice;
    }
    // With no radio checked, the same choice as the starting selection is returned.
    return GroupChoice::AllChecked;
}

QStringList StartDownloadDialog::collectGroups() const
{
    return brindle::collectGroups(groupChoice(), m_tree, m_currentItem);
}

void StartDownloadDialog::saveTypeFolder() const
{
    // The field's text is stored as typed, untrimmed, for any single chosen section; nothing is
    // written while the every-section entry is selected.
    if (const std::optional<Section> section = chosenSection())
        writeDownloadFolder(*section, m_folder->text());
}

void StartDownloadDialog::showTypeControls()
{
    // Comparing the optional with Messages is false when no single section is chosen.
    const bool messages = chosenSection() == Section::Messages || allSectionsChosen();
    m_reorder->setText(messages ? QStringLiteral("Set Message Start/End.") : QStringLiteral("Change Download Sequence."));
    m_formatLabel->setVisible(messages);
    m_format->setVisible(messages);
    m_howToImport->setVisible(messages);
}

void StartDownloadDialog::typeChanged()
{
    showTypeControls();
    const std::optional<Section> section = chosenSection();
    // Attachments, Info and the every-section entry leave the folder field as it is.
    if (!section || *section == Section::Attachments || *section == Section::Info)
        return;
    QString folder = readDownloadFolder(*section);
    // Example: the field holds /data and the new type's setting is blank. Then /data stays in the
    // field and is also stored as that section's setting.
    if (trim(folder).isEmpty())
        folder = m_folder->text();
    writeDownloadFolder(*section, folder);
    m_folder->setText(folder);
}

void StartDownloadDialog::browse()
{
    // The chooser opens at the trimmed current folder. Cancelling returns an empty string, which
    // leaves the field unchanged, but the field is still saved for the chosen type.
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Choose the Directory where you want to save the Groups"), trim(m_folder->text()));
    if (!chosen.isEmpty())
        m_folder->setText(chosen);
    saveTypeFolder();
}

bool StartDownloadDialog::makeDestination()
{
    const QString folder = trim(m_folder->text());
    QString error;
    // A blank or relative folder, such as "downloads", fails without any attempt to create it.
    if (!folder.isEmpty() && QDir::isAbsolutePath(folder) && makeFolderPath(withTrailingSlash(folder), FolderAccess::Shared, &error))
        return true;
    showMessageBox(this, QStringLiteral("Unable to Create the Destination directory.\r\n\r\nPlease select a new directory"),
                   MessageKind::Error);
    // Focus goes back to the field so the user can enter another folder.
    m_folder->setFocus();
    return false;
}

void StartDownloadDialog::start()
{
    // Both a single section and the every-section entry pass; only no selection at all is
    // rejected.
    if (!chosenSection() && !allSectionsChosen()) {
        showMessageBox(this, QStringLiteral("Please select a proper Download Type."), MessageKind::Error);
        return;
    }
    // Saving before makeDestination keeps the typed folder as the type's setting even when
    // creating the folder fails.
    saveTypeFolder();
    if (!makeDestination())
        return;
    // The groups are collected from the radios, the tree and the current item as they stand now;
    // an empty list keeps the dialog open.
    if (collectGroups().isEmpty()) {
        showMessageBox(this, QStringLiteral("Your selection doesnt have any groups to downloads"),
                       MessageKind::Information);
        return;
    }
    accept();
}

QString StartDownloadDialog::folderText() const
{
    return m_folder->text();
}

void StartDownloadDialog::setFolderText(const QString &folder)
{
    m_folder->setText(folder);
}

bool StartDownloadDialog::ignorePreviousDownloads() const
{
    return m_ignorePrevious->isChecked();
}

void StartDownloadDialog::setIgnorePreviousDownloads(bool on)
{
    m_ignorePrevious->setChecked(on);
}

bool StartDownloadDialog::changeSequence() const
{
    // For messages this check box is captioned "Set Message Start/End."; its state is returned
    // under either caption.
    return m_reorder->isChecked();
}

bool StartDownloadDialog::debugDownloads() const
{
    return m_debug->isChecked();
}

void StartDownloadDialog::setDebugDownloads(bool on)
{
    m_debug->setChecked(on);
}

bool StartDownloadDialog::doNotShowViewer() const
{
    return m_noViewer->isChecked();
}

void StartDownloadDialog::setDoNotShowViewer(bool on)
{
    m_noViewer->setChecked(on);
}

int StartDownloadDialog::messageFormatIndex() const
{
    // The index counts the formats in the order they were added. It is returned even while the
    // format controls are hidden for a type other than messages.
    return m_format->currentIndex();
}

} // namespace brindle
