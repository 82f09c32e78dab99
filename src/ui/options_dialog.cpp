/*
 * Edits the download options file in a dialog with a list of page names on the left and stacked
 * pages on the right. Most controls are registered by addCheck, addNumber, addText or addLines
 * together with a pointer to the DownloadOptions field they show. This lets showOptions and
 * readControls move every registered value with four loops; the extension radio buttons, the two
 * extension lists and the login choice are handled by hand. The controls are reloaded from the
 * file whenever the dialog becomes active again, unless it is returning from one of its own boxes.
 * On Ok, store() loads the file, overlays the controls and saves it. The current page is kept by
 * m_state across openings.
 */
#include "ui/options_dialog.h"

#include "settings/options/download_options.h"
#include "ui/common_dialog.h"
#include "ui/extension_list_editor.h"
#include "ui/named_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brindle {

namespace {

// Page object names, in page order; the active page is kept under its name.
const char *const kPageObjectNames[] = {"tsGeneral",         "tsExtensions",   "tsEmbbededPicture", "tsAutoButtonClick",
                                        "tsLogin",           "tsAdvancedLogin", "tsOnCompletion",   "tsMessages",
                                        "tsGroupInfo"};

QLabel *label(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

// Makes a page widget with a bold heading as the first row of its vertical layout. The layout
// comes back through the reference so the caller can add rows. The page has no parent until the
// stacked widget takes it.
QWidget *page(const char *name, const QString &heading, QVBoxLayout *&layout)
{
    auto *p = new QWidget;
    p->setObjectName(QLatin1String(name));
    layout = new QVBoxLayout(p);
    QLabel *title = label(heading, p);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    return p;
}

// The lines of a multi-line box; a last line break adds no empty entry.
QStringList linesOf(const QPlainTextEdit *box)
{
    const QString text = box->toPlainText();
    if (text.isEmpty())
        return {};
    // Only a last empty entry is dropped: "a\n\nb\n" gives "a", "", "b", and an empty box gives no
    // lines rather than one empty line.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A row of widgets and texts, left aligned.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets)
{
    auto *layout = new QHBoxLayout;
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return layout;
}

// True when owner is the widget itself or any widget up its parent chain.
bool ownedBy(const QWidget *widget, const QWidget *owner)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == owner)
            return true;
    }
    return false;
}

} // namespace

// These texts must stay in the order of the pages the constructor adds, because a node's row is
// used as its page index.
const QStringList &OptionsDialog::pageNames()
{
    static const QStringList names{QStringLiteral("General"),          QStringLiteral("Extensions"),
                                   QStringLiteral("Embbeded Picture"), QStringLiteral("Auto Button Click"),
                                   QStringLiteral("Login"),            QStringLiteral("Advanced Login"),
                                   QStringLiteral("On Completion"),    QStringLiteral("Messages"),
                                   QStringLiteral("Group Info")};
    return names;
}

OptionsDialog::OptionsDialog(QWidget *owner, QString optionsPath)
    : QDialog(owner)
    , m_optionsPath(optionsPath.isEmpty() ? DownloadOptions::filePath() : std::move(optionsPath))
{
    setObjectName(QStringLiteral("frmYahooOptions"));
    setWindowTitle(QStringLiteral("Options -  Brindle"));
    // With CustomizeWindowHint only the listed hints apply, so the frame has a title, a system
    // menu and a close button, but no minimize, maximize or help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvOptionSelector"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setFixedWidth(150);
    for (const QString &name : pageNames())
        m_tree->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pcOptions"));
    // Pages are added in the order of pageNames() and kPageObjectNames, so node row and page index
    // match.
    for (QWidget *p : {buildGeneralPage(), buildExtensionsPage(), buildEmbeddedPicturePage(), buildAutoClickPage(),
                       buildLoginPage(), buildAdvancedLoginPage(), buildOnCompletionPage(), buildMessagesPage(),
                       buildGroupInfoPage()})
        m_pages->addWidget(p);

    auto *top = new QHBoxLayout;
    top->addWidget(m_tree);
    top->addWidget(m_pages, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buildButtons());
    // With SetFixedSize the dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The restore runs before the signals are connected, so changing the restored page does not
    // reach selectNodeOfPage. The node is therefore selected by an explicit call instead.
    m_state.addActivePage(m_pages, QStringLiteral("pcOptions"));
    m_state.restore();
    selectNodeOfPage(m_pages->currentIndex());
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &OptionsDialog::showPageOfNode);
    connect(m_pages, &QStackedWidget::currentChanged, this, &OptionsDialog::selectNodeOfPage);
    // The controls are filled last, once every page has registered its controls.
    fill();
}

// True only when the user pressed Ok and the options were saved; Cancel, or a failed read or save,
// gives false.
bool OptionsDialog::edit(QWidget *owner)
{
    OptionsDialog dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return dialog.store();
}

// Registering the box with its field lets showOptions and readControls move its value without more
// code. addNumber, addLines and addText below do the same for their types.
QCheckBox *OptionsDialog::addCheck(QWidget *parent, const QString &text, const char *name, bool DownloadOptions::*field)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    m_checks.append({box, field});
    return box;
}

QSpinBox *OptionsDialog::addNumber(QWidget *parent, const char *name, int minimum, int maximum,
                                   int DownloadOptions::*field)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    m_numbers.append({box, field});
    return box;
}

QPlainTextEdit *OptionsDialog::addLines(QWidget *parent, const char *name, QStringList DownloadOptions::*field)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_lines.append({box, field});
    return box;
}

QLineEdit *OptionsDialog::addText(QWidget *parent, const char *name, QString DownloadOptions::*field)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    m_texts.append({box, field});
    return box;
}

QWidget *OptionsDialog::buildGeneralPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(kPageObjectNames[0], QStringLiteral("Options - General"), layout);
    auto *grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("Number of Concurrent Downloads"), p), 0, 0);
    // The spin box range clamps values: a stored thread count of 12 shows as 9 and is saved as 9
    // on Ok.
    grid->addWidget(addNumber(p, "edThreadCount", 1, 9, &DownloadOptions::threadCount), 0, 1);
    grid->addWidget(label(QStringLiteral("Download Timeout"), p), 1, 0);
    // Up to 120, the longest time-out the options keep, so that Ok never cuts a stored one.
    grid->addWidget(addNumber(p, "edTimeOut", 2, 120, &DownloadOptions::timeOut), 1, 1);
    grid->addWidget(label(QStringLiteral("secs"), p), 1, 2);
    grid->addWidget(addCheck(p, QStringLiteral("Enable Simple Delay betwen downloads"), "cbEnableDownloadDelay",
                             &DownloadOptions::enableDownloadDelay),
                    2, 0, 1, 3);
    grid->addWidget(label(QStringLiteral("Download interval"), p), 3, 0);
    grid->addWidget(addNumber(p, "edDownloadDelay", 2, 500, &DownloadOptions::downloadDelay), 3, 1);
    grid->addWidget(label(QStringLiteral("secs"), p), 3, 2);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    layout->addWidget(addCheck(p, QStringLiteral("Download duplicates files only when files are changed in server"),
                               "cbDownloadDiffSizeDuplicates", &DownloadOptions::downloadDiffSizeDuplicates));
    layout->addWidget(addCheck(p, QStringLiteral("Enable Advanced Delay"), "cbEnableAdvancedDelay",
                               &DownloadOptions::enableAdvancedDelay));
    layout->addLayout(row({label(QStringLiteral("Download"), p),
                           addNumber(p, "edAdvMessageCount", 2, 500, &DownloadOptions::advancedDelayMessageCount),
                           label(QStringLiteral("msgs or"), p),
                           addNumber(p, "edAdvPhotoFilesCount", 2, 500, &DownloadOptions::advancedDelayFileCount),
                           label(QStringLiteral("photos/files"), p)}));
    layout->addLayout(row({label(QStringLiteral("and pause for "), p),
                           addNumber(p, "edAdvDownloadDelayInMins", 2, 500, &DownloadOptions::advancedDelayMinutes),
                           label(QStringLiteral("mins and continue download"), p)}));
    layout->addStretch();
    return p;
}

QWidget *OptionsDialog::buildExtensionsPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(kPageObjectNames[1], QStringLiteral("Options - Extensions"), layout);
    // The two buttons share the parent p, so they are exclusive of each other.
    m_downloadAll = namedWidget<QRadioButton>("rbDownloadAllFiles", QStringLiteral("Download ALL the Files."), p);
    m_downloadSelected = namedWidget<QRadioButton>("rbDownloadSelectedFiles",
                                                   QStringLiteral("Download ONLY Selected Images."), p);
    layout->addWidget(m_downloadAll);
    layout->addWidget(m_downloadSelected);
    m_include = new ExtensionListEditor(ExtensionListTexts::include(), p);
    m_exclude = new ExtensionListEditor(ExtensionListTexts::exclude(), p);
    auto *lists = new QHBoxLayout;
    lists->addWidget(m_include);
    lists->addWidget(m_exclude);
    layout->addLayout(lists);
    return p;
}

QWidget *OptionsDialog::buildEmbeddedPicturePage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(kPageObjectNames[2], QStringLiteral("Options - Embbeded Pictures"), layout);
    layout->addWidget(label(QStringLiteral("Ignore Images From Servers"), p));
    layout->addWidget(label(QStringLiteral("(One Server or Partial Server Name per line)"), p));
    layout->addWidget(addLines(p, "memIgnoreEmbbededSites", &DownloadOptions::ignoreEmbeddedSites));
    return p;
}

QWidget *OptionsDialog::buildAutoClickPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(kPageObjectNames[3], QStringLiteral("Options - Auto Button Click"), layout);
    layout->addWidget(addCheck(p, QStringLiteral("Enable Auto Click Webpage Buttons"), "cbEnableAutoClick",
                               &DownloadOptions::enableAutoClick));
    layout->addWidget(label(QStringLiteral("Server and Button Names"), p));
    layout->addWidget(label(QStringLiteral("(Server Name followed by a space and the button name)"), p));
    layout->addWidget(addLines(p, "memAutoClickButtons", &DownloadOptions::autoClickButtons));
    return p;
}

QWidget *OptionsDialog::buildLoginPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(kPageObjectNames[4], QStringLiteral("Options - Login"), layout);
    auto *grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("Sign In Button Caption"), p), 0, 0);
    grid->addWidget(addText(p, "edAutoLoginSignInText", &DownloadOptions::autoLoginSignInText), 0, 1);

    // The login form's parameters pass through unchanged: their boxes are filled and
    // read, but only the first label is shown.
    QLabel *heading = label(QStringLiteral("Auto Login Internal Page parameters"), p, "lbAutoLoginParameters");
    grid->addWidget(heading, 1, 0, 1, 2);
    heading->hide();
    struct Hidden {
        const char *text;
        const char *name;
        QString DownloadOptions::*field;
    };
    const Hidden hidden[] = {
        {"Auto Login URL", "edAutoLoginURL", &DownloadOptions::autoLoginUrl},
        {"Login Error URL (starts with)", "edAutoLoginErrorURL", &DownloadOptions::autoLoginErrorUrl},
        {"User Name Internal Name", "edAutoLoginUserName", &DownloadOptions::autoLoginUserNameField},
        {"Password Internal Name", "edAutoLoginPassword", &DownloadOptions::autoLoginPasswordField},
        {"Check Box Internal Name", "edAutoLoginSavePassword", &DownloadOptions::autoLoginSavePasswordField},
        {"Sign In Button Name", "edAutoLoginSignInName", &DownloadOptions::autoLoginSignInName},
    };
    // Row 2 is the first parameter row: its label stays visible while its box is hidden. From row
    // 3 on, both label and box are hidden.
    int line = 2;
    for (const Hidden &h : hidden) {
        QLabel *caption = label(QLatin1String(h.text), p);
        QLineEdit *box = addText(p, h.name, h.field);
        grid->addWidget(caption, line, 0);
        grid->addWidget(box, line, 1);
        box->hide();
        if (line > 2)
            caption->hide();
        ++line;
    }
    layout->addLayout(grid);
    QLabel *note = label(QStringLiteral("Please Note : Modify the settings only if you are not able to  login using the "
                                        "current Auto Login Settings. If you have problem with the Autologin, Please "
                                        "drop an email to the Author."),
                         p, "lbAutoLoginNote");
    note->setWordWrap(true);
    note->hide();
    layout->addWidget(note);
    layout->addStretch();
    return p;
}

QWidget *OptionsDialog::buildAdvancedLoginPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(kPageObjectNames[5], QStringLiteral("Options - Advanced Login"), layout);
    m_relogin = addCheck(p, QStringLiteral("Relogin before starting to download from a new group."), "cbAlwaysRelogin",
                         &DownloadOptions::reloginBeforeDownload);
    m_clearCache = addCheck(p, QStringLiteral("Clear Cache when starting new Group download."), "cbClearCache",
                            &DownloadOptions::clearCacheBeforeDownload);
    // On each toggle, unchecking Relogin also unchecks and disables Clear Cache.
    connect(m_relogin, &QCheckBox::toggled, this, &OptionsDialog::applyReloginRule);
    layout->addWidget(m_relogin);
    layout->addWidget(m_clearCache);

    auto *loginBox = new QGroupBox(p);
    auto *loginLayout = new QVBoxLayout(loginBox);
    m_automatedLogin = namedWidget<QRadioButton>("rbAutomatedLogin",
                                                 QStringLiteral("Always Use Automated Login Option."), loginBox);
    m_manualLogin = namedWidget<QRadioButton>("rbManualLogin",
                                              QStringLiteral("Always Use Manual Login Option."), loginBox);
    m_advancedLogin = namedWidget<QRadioButton>("rbAdvancedLoginDialog",
                                                QStringLiteral("Show Advanced Login Dialog."), loginBox);
    // The three login choices share the group box as parent, so exactly one of them can be
    // checked.
    for (QRadioButton *r : {m_automatedLogin, m_manualLogin, m_advancedLogin})
        loginLayout->addWidget(r);
    layout->addWidget(loginBox);

    layout->addWidget(addCheck(p, QStringLiteral("Do Extended IE login Checkup."), "cbExtendedLoginCheck",
                               &DownloadOptions::extendedLoginCheck));
    layout->addWidget(addCheck(p, QStringLiteral("Enable to Application Logging to File"), "cbEnableAppLogging",
                               &DownloadOptions::enableAppLogging));
    layout->addStretch();
    return p;
}

QWidget *OptionsDialog::buildOnCompletionPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(kPageObjectNames[6], QStringLiteral("Options - On Completion"), layout);
    layout->addWidget(addCheck(p, QStringLiteral("Play Wave Files on Different Downloader Events."),
                               "cbEnableSoundEvents", &DownloadOptions::enableSoundEvents));
    auto *grid = new QGridLayout;
    // Each wave file box is read-only, so it changes only through its browse button and
    // chooseWaveFile.
    const auto waveRow = [&](int line, const QString &caption, const char *boxName, const char *buttonName,
                             QString DownloadOptions::*field) {
        QLineEdit *box = addText(p, boxName, field);
        box->setReadOnly(true);
        box->setMinimumWidth(280);
        QPushButton *browse = namedButton(QStringLiteral("..."), buttonName, p);
        browse->setFixedWidth(32);
        connect(browse, &QPushButton::clicked, this, [this, box] { chooseWaveFile(box); });
        grid->addWidget(label(caption, p), line, 0);
        grid->addWidget(box, line, 1);
        grid->addWidget(browse, line, 2);
    };
    waveRow(0, QStringLiteral("On Successful Download"), "edSucessWaveFile", "btOpenOnSuccessfulFile",
            &DownloadOptions::successWaveFile);
    waveRow(1, QStringLiteral("On Errorneous Download"), "edErrorWaveFile", "btErrorDownloadFile",
            &DownloadOptions::errorWaveFile);
    layout->addLayout(grid);
    layout->addWidget(addCheck(p, QStringLiteral("Retain Program as Minimized (if minimized to tray) after completion"),
                               "cbMinTrayAfterCompletion", &DownloadOptions::minTrayAfterCompletion));
    layout->addWidget(addCheck(p, QStringLiteral("Automatically logout when download is completed"),
                               "cbLogoutAfterCompletion", &DownloadOptions::logoutAfterCompletion));
    layout->addWidget(addCheck(p, QStringLiteral("Automatically close viewer when application is shutdown"),
                               "cbKillViewerAfterCompletion", &DownloadOptions::killViewerAfterCompletion));
    layout->addStretch();
    return p;
}

QWidget *OptionsDialog::buildMessagesPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(kPageObjectNames[7], QStringLiteral("Options - Messages"), layout);
    layout->addWidget(addCheck(p, QStringLiteral("Grab Other Group Names as I download the Files"),
                               "cbGrabOtherGroups", &DownloadOptions::grabOtherGroups));
    layout->addWidget(addCheck(p, QStringLiteral("Grab URLs From the Attachment Sections"), "cbGrabOtherURLs",
                               &DownloadOptions::grabOtherUrls));
    layout->addWidget(addCheck(p, QStringLiteral("Detailed Message  View Download"), "cbDownloadDetailMessage",
                               &DownloadOptions::downloadDetailMessage));
    layout->addWidget(addCheck(p, QStringLiteral("Use Date Format For Message Downloads"), "cbUseMessageDateFormat",
                               &DownloadOptions::useMessageDateFormat));
    layout->addStretch();
    return p;
}

QWidget *OptionsDialog::buildGroupInfoPage()
{
    QVBoxLayout *layout = nullptr;
    QWidget *p = page(kPageObjectNames[8], QStringLiteral("Options - Group Info"), layout);
    layout->addWidget(label(QStringLiteral("Archive with each group's description:"), p));
    layout->addWidget(addCheck(p, QStringLiteral("Links"), "cbInfoLinks", &DownloadOptions::infoLinks));
    layout->addWidget(addCheck(p, QStringLiteral("Polls"), "cbInfoPolls", &DownloadOptions::infoPolls));
    layout->addWidget(addCheck(p, QStringLiteral("Calendar"), "cbInfoCalendar", &DownloadOptions::infoCalendar));
    layout->addWidget(addCheck(p, QStringLiteral("Database tables"), "cbInfoDatabase", &DownloadOptions::infoDatabase));
    layout->addWidget(addCheck(p, QStringLiteral("Archive the member list"), "cbInfoMembers", &DownloadOptions::infoMembers));
    QLabel *note = label(QStringLiteral("The member list holds other people's names and addresses; it is stored "
                                        "readable by you alone."), p);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
    return p;
}

// Ok is the default button. Reset does not close the dialog; it writes to the file at once, apart
// from Ok and Cancel.
QWidget *OptionsDialog::buildButtons()
{
    auto *area = new QWidget(this);
    QPushButton *ok = namedButton(QStringLiteral("Ok"), "btOk", area);
    ok->setDefault(true);
    QPushButton *cancel = namedButton(QStringLiteral("Cancel"), "btCancel", area);
    QPushButton *reset = namedButton(QStringLiteral("Reset"), "btReset", area);
    auto *layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(ok);
    layout->addWidget(cancel);
    layout->addWidget(reset);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(reset, &QPushButton::clicked, this, &OptionsDialog::resetOptions);
    return area;
}

// Cancel and the window's close button also reach done(), so the active page is saved however the
// dialog closes.
void OptionsDialog::done(int result)
{
    m_state.save();
    QDialog::done(result);
}

// Coming back from any other window refills the controls from the file, replacing edits not yet
// saved. Coming back from one of the dialog's own boxes skips the refill, so a chosen wave file or
// other edits stay.
bool OptionsDialog::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        m_awayToOwnBox = ownBoxOpen();
    } else if (event->type() == QEvent::WindowActivate) {
        if (m_awayToOwnBox)
            m_awayToOwnBox = false;
        else
            fill();
    }
    return QDialog::event(event);
}

// True while the wave file picker runs, or while another modal window whose parent chain leads to
// this dialog is active.
bool OptionsDialog::ownBoxOpen() const
{
    const QWidget *modal = QApplication::activeModalWidget();
    return m_fileDialogOpen || (modal && modal != this && ownedBy(modal, this));
}

void OptionsDialog::showPageOfNode()
{
    const QTreeWidgetItem *node = m_tree->currentItem();
    if (!node)
        return;
    // A node of any other text shows the Messages page.
    const qsizetype index = pageNames().indexOf(node->text(0));
    // For example, the node "Login" gives index 4.
    m_pages->setCurrentIndex(index < 0 ? 7 : int(index));
}

void OptionsDialog::selectNodeOfPage(int page)
{
    // Signals are blocked so that setting the node does not call showPageOfNode and set the page
    // again.
    const QSignalBlocker blocker(m_tree);
    m_tree->setCurrentItem(m_tree->topLevelItem(page));
}

// Clear Cache is allowed only with Relogin. Without Relogin it is forced off, so it is never saved
// as on.
void OptionsDialog::applyReloginRule()
{
    if (m_relogin->isChecked()) {
        m_clearCache->setEnabled(true);
        return;
    }
    m_clearCache->setChecked(false);
    m_clearCache->setEnabled(false);
}

void OptionsDialog::fill()
{
    DownloadOptions options;
    options.load(m_optionsPath); // an unreadable file shows the defaults
    showOptions(options);
}

void OptionsDialog::showOptions(const DownloadOptions &options)
{
    for (const auto &[box, field] : std::as_const(m_checks))
        box->setChecked(options.*field);
    for (const auto &[box, field] : std::as_const(m_numbers))
        box->setValue(options.*field);
    for (const auto &[box, field] : std::as_const(m_texts))
        box->setText(options.*field);
    for (const auto &[box, field] : std::as_const(m_lines))
        box->setPlainText((options.*field).join(QLatin1Char('\n')));
    m_downloadAll->setChecked(options.downloadAllFiles);
    m_downloadSelected->setChecked(!options.downloadAllFiles);
    m_include->setEntries(options.includeExtensions);
    m_exclude->setEntries(options.excludeExtensions);

    // Advanced is checked first as the fallback. Any loginProcess other than 0 or 1, for example 2
    // or 5, leaves it checked, and the exclusive buttons uncheck it when 0 or 1 selects another.
    m_advancedLogin->setChecked(true);
    if (options.loginProcess == 0)
        m_automatedLogin->setChecked(true);
    else if (options.loginProcess == 1)
        m_manualLogin->setChecked(true);
    // Applied after the checks are filled, so a file with Relogin off and Clear Cache on shows
    // Clear Cache unchecked and disabled.
    applyReloginRule();
}

void OptionsDialog::readControls(DownloadOptions &options)
{
    applyReloginRule(); // before the clear-cache box is read
    for (const auto &[box, field] : std::as_const(m_checks))
        options.*field = box->isChecked();
    for (const auto &[box, field] : std::as_const(m_numbers))
        options.*field = box->value();
    for (const auto &[box, field] : std::as_const(m_texts))
        options.*field = box->text();
    for (const auto &[box, field] : std::as_const(m_lines))
        options.*field = linesOf(box);
    // Only the All button is read; with neither button checked, downloadAllFiles becomes false.
    options.downloadAllFiles = m_downloadAll->isChecked();
    options.includeExtensions = m_include->entries();
    options.excludeExtensions = m_exclude->entries();
    // Maps the buttons to 0 automated, 1 manual and 2 advanced. A file that held 5 shows Advanced
    // and is saved back as 2.
    options.loginProcess = m_automatedLogin->isChecked() ? 0 : m_manualLogin->isChecked() ? 1 : 2;
}

bool OptionsDialog::store()
{
    // A fresh instance from the file, so that fields without a control keep their values.
    DownloadOptions options;
    // When the file cannot be read, nothing is written and the user sees an error box.
    if (!options.load(m_optionsPath)) {
        showMessageBox(this, QStringLiteral("The options file %1 cannot be read; the options were not saved.").arg(m_optionsPath),
                       MessageKind::Error);
        return false;
    }
    readControls(options);
    return saveOrReport(options);
}

bool OptionsDialog::saveOrReport(DownloadOptions &options)
{
    if (options.save(m_optionsPath))
        return true;
    showMessageBox(this, QStringLiteral("The options could not be saved to %1.").arg(m_optionsPath), MessageKind::Error);
    return false;
}

// After confirmation a default DownloadOptions is written to the file at once. The controls are
// refilled only when that save succeeds, and a later Cancel does not undo it.
void OptionsDialog::resetOptions()
{
    if (!showMessageBox(this, QStringLiteral("Do you really want to clear the options ?"), MessageKind::Information, true))
        return;
    DownloadOptions defaults;
    if (saveOrReport(defaults))
        fill();
}

void OptionsDialog::chooseWaveFile(QLineEdit *box)
{
    QFileDialog picker(this);
    picker.setObjectName(QStringLiteral("dlgWaveFile"));
    picker.setNameFilter(QStringLiteral("Wave Files (*.wav)"));
    picker.setFileMode(QFileDialog::ExistingFile);
    picker.setAcceptMode(QFileDialog::AcceptOpen);
    // The picker starts at the current file when one is set.
    if (!box->text().isEmpty())
        picker.selectFile(box->text());
    // The flag marks the deactivation caused by the picker as going to the dialog's own box. The
    // activation on return then skips fill(), and edits not yet saved survive.
    m_fileDialogOpen = true;
    // An accepted picker that returns no file counts as no choice, and the box is left unchanged.
    const bool chosen = picker.exec() == QDialog::Accepted && !picker.selectedFiles().isEmpty();
    m_fileDialogOpen = false;
    if (chosen)
        box->setText(picker.selectedFiles().constFirst());
}

} // namespace brindle
