/*
 * Implements one dialog for messages and small inputs, built as a stacked widget of four pages
 * over a shared button row. A prepare function picks a page through showPage and fills it, exec()
 * runs the dialog, and the getters read the values back. The show...Box functions do these three
 * steps on a new dialog for each call. The constructor loads the stored profiles and the cache
 * setting, and done writes the cache check box back on every close, whatever page was shown.
 */
#include "ui/common_dialog.h"

#include "session/profile_list.h"
#include "settings/store/program_settings.h"
#include "ui/named_widget.h"
#include "ui/profiles_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace brindle {

namespace {

const QString kUseCacheText = QStringLiteral("Use cached My Groups ( uncheck for updating groups)");

// Takes the icon from the parent's style at 32 by 32 and keeps it at the top of its row.
QLabel *iconLabel(QWidget *parent, QStyle::StandardPixmap pixmap, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(parent->style()->standardIcon(pixmap).pixmap(32, 32));
    label->setAlignment(Qt::AlignTop);
    return label;
}

} // namespace

CommonDialog::CommonDialog(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmCommonDlg"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The pages are added in the order of the Page enum, because showPage uses int(page) as the
    // stack index.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildMessagePage());
    m_pages->addWidget(buildPasswordPage());
    m_pages->addWidget(buildInputPage());
    m_pages->addWidget(buildMultiInputPage());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buildButtons());
    // The dialog's size follows its layout's size hint, and showPage sets that hint by ignoring
    // the pages that are hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The profile names fill the login drop-down list before any prepare call.
    loadProfiles();
    // preparePassword's login form sets the check box to checked again, so this stored value shows
    // only on the other pages and in the profile form.
    m_useCache->setChecked(readUseCache());
}

QWidget *CommonDialog::buildMessagePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("MessageBox"));
    // All four icons sit in the row, and prepareMessage shows one of them. The array and the
    // captions table are both indexed by int(kind), so the four kinds must map to 0 to 3.
    m_icons[int(MessageKind::Warning)] = iconLabel(this, QStyle::SP_MessageBoxWarning, "imgWarning");
    m_icons[int(MessageKind::Error)] = iconLabel(this, QStyle::SP_MessageBoxCritical, "imgError");
    m_icons[int(MessageKind::Information)] = iconLabel(this, QStyle::SP_MessageBoxInformation, "imgInformation");
    m_icons[int(MessageKind::Confirmation)] = iconLabel(this, QStyle::SP_MessageBoxQuestion, "imgConfirmation");
    m_message = new QLabel(page);
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Plain text, so message text is never read as rich text.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setMinimumWidth(320);
    auto *layout = new QHBoxLayout(page);
    for (QLabel *icon : m_icons)
        layout->addWidget(icon);
    layout->addWidget(m_message, 1);
    return page;
}

QWidget *CommonDialog::buildPasswordPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("PasswordBox"));
    auto *key = new QLabel(page);
    key->setObjectName(QStringLiteral("imgKey"));
    key->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(32, 32));
    m_userNames = new QComboBox(page);
    m_userNames->setObjectName(QStringLiteral("cbUserName"));
    m_userNames->setEditable(true);
    // Typed names are not added to the drop-down list.
    m_userNames->setInsertPolicy(QComboBox::NoInsert);
    // The plain box and the drop-down list share the user name row, and preparePassword shows only
    // one of them.
    m_plainUserName = new QLineEdit(page);
    m_plainUserName->setObjectName(QStringLiteral("txtUserName"));
    m_password = new QLineEdit(page);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_useCache = new QCheckBox(kUseCacheText, page);
    m_useCache->setObjectName(QStringLiteral("cbUseCache"));

    auto *names = new QVBoxLayout;
    names->addWidget(m_userNames);
    names->addWidget(m_plainUserName);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("User Name"), names);
    form->addRow(QStringLiteral("Password"), m_password);
    form->addRow(m_useCache);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(key, 0, Qt::AlignTop);
    layout->addLayout(form, 1);
    return page;
}

QWidget *CommonDialog::buildInputPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("InputBox"));
    m_inputPrompt = new QLabel(page);
    m_inputPrompt->setObjectName(QStringLiteral("lblInputPrompt"));
    m_input = new QLineEdit(page);
    m_input->setObjectName(QStringLiteral("txtInput"));
    m_input->setMinimumWidth(300);
    auto *text = new QVBoxLayout;
    text->addWidget(m_inputPrompt);
    text->addWidget(m_input);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(iconLabel(page, QStyle::SP_MessageBoxQuestion, "imgInput"));
    layout->addLayout(text, 1);
    return page;
}

QWidget *CommonDialog::buildMultiInputPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("MultiInputBox"));
    m_multiPrompt = new QLabel(page);
    m_multiPrompt->setObjectName(QStringLiteral("lblMultiPrompt"));
    m_multiInput = new QPlainTextEdit(page);
    m_multiInput->setObjectName(QStringLiteral("memInput"));
    m_multiInput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_multiInput->setMinimumSize(340, 160);
    auto *text = new QVBoxLayout;
    text->addWidget(m_multiPrompt);
    text->addWidget(m_multiInput);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(iconLabel(page, QStyle::SP_MessageBoxQuestion, "imgMultiInput"));
    layout->addLayout(text, 1);
    return page;
}

QWidget *CommonDialog::buildButtons()
{
    auto *row = new QWidget(this);
    // Two Ok buttons: showPage shows the left Ok with Cancel, or the centred Ok alone.
    m_okLeft = namedButton(QStringLiteral("Ok"), "btOkLeft", row);
    m_cancel = namedButton(QStringLiteral("Cancel"), "btCancel", row);
    m_okCentre = namedButton(QStringLiteral("Ok"), "btOkCentre", row);
    m_profiles = namedButton(QStringLiteral("Profiles"), "btProfiles", row);
    auto *layout = new QHBoxLayout(row);
    layout->addWidget(m_okLeft);
    layout->addStretch();
    layout->addWidget(m_okCentre);
    layout->addWidget(m_profiles);
    layout->addStretch();
    layout->addWidget(m_cancel);
    connect(m_okLeft, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_okCentre, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Profiles is visible only on the login form.
    connect(m_profiles, &QPushButton::clicked, this, &CommonDialog::chooseProfile);
    return row;
}

// For example, "a\r\nb" becomes "a\nb". A lone "\r" is left as it is.
QString CommonDialog::displayText(const QString &text)
{
    QString shown = text;
    return shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

void CommonDialog::showPage(Page page, bool centredOk)
{
    m_page = page;
    m_pages->setCurrentIndex(int(page));
    // The dialog takes the size of the page shown, not of the largest page.
    for (int index = 0; index < m_pages->count(); ++index) {
        const QSizePolicy::Policy policy = index == int(page) ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_pages->widget(index)->setSizePolicy(policy, policy);
    }
    // centredOk gives a single centred Ok; otherwise Ok and Cancel are shown.
    m_okLeft->setVisible(!centredOk);
    m_cancel->setVisible(!centredOk);
    m_okCentre->setVisible(centredOk);
    // Hidden on every page here; preparePassword shows it again for the login form.
    m_profiles->setVisible(false);
    (centredOk ? m_okCentre : m_okLeft)->setDefault(true);
}

void CommonDialog::prepareMessage(const QString &message, MessageKind kind, bool withCancel)
{
    // Titles in the same order as the icons, indexed by kind.
    static const char *const captions[] = {"Warning", "Error", "Information", "confirmation"};
    // Without Cancel the page gets the lone centred Ok. With Cancel it gets the left Ok and
    // Cancel, so the function returns false on Cancel.
    showPage(Page::Message, !withCancel);
    for (QLabel *icon : m_icons)
        icon->hide();
    // For example, the Error kind shows only imgError, with the title "Error".
    m_icons[int(kind)]->show();
    setWindowTitle(QLatin1String(captions[int(kind)]));
    m_message->setText(displayText(message));
}

void CommonDialog::prepareInput(const QString &title, const QString &prompt, const QString &text)
{
    showPage(Page::Input, false);
    setWindowTitle(title);
    m_inputPrompt->setText(displayText(prompt));
    m_input->setText(text);
}

void CommonDialog::prepareMultiInput(const QString &title, const QString &prompt, const QStringList &lines)
{
    showPage(Page::MultiInput, false);
    setWindowTitle(title);
    m_multiPrompt->setText(displayText(prompt));
    // The lines are joined with "\n" and inputLines splits them again. An empty list therefore
    // gives empty text, and empty text reads back as an empty list.
    m_multiInput->setPlainText(lines.join(QLatin1Char('\n')));
}

void CommonDialog::preparePassword(const QString &title, const QString &userName, const QString &password,
                                   bool profileForm)
{
    showPage(Page::Password, false);
    setWindowTitle(title);
    // Remembered so that userName() and showEvent use the box that is shown.
    m_profileForm = profileForm;
    m_profiles->setVisible(!profileForm);
    m_plainUserName->setVisible(profileForm);
    // The hidden box is disabled as well, so it cannot take focus.
    m_plainUserName->setEnabled(profileForm);
    m_userNames->setVisible(!profileForm);
    m_userNames->setEnabled(!profileForm);
    m_useCache->setVisible(!profileForm);
    // The tab order runs from whichever name box is visible to the password.
    if (profileForm) {
        m_plainUserName->setText(userName);
        setTabOrder(m_plainUserName, m_password);
    } else {
        // setEditText shows the given name without changing the list of profiles.
        m_userNames->setEditText(userName);
        // Every login form starts with the cache box checked.
        m_useCache->setChecked(true);
        setTabOrder(m_userNames, m_password);
    }
    m_password->setText(password);
}

QString CommonDialog::inputText() const
{
    return m_input->text();
}

QStringList CommonDialog::inputLines() const
{
    const QString text = m_multiInput->toPlainText();
    // The emptiness check avoids returning a list of one empty line. "a\nb\n" gives "a", "b" and
    // "".
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QString CommonDialog::userName() const
{
    // Reads whichever name box preparePassword showed.
    return m_profileForm ? m_plainUserName->text() : m_userNames->currentText();
}

QString CommonDialog::password() const
{
    return m_password->text();
}

bool CommonDialog::useCache() const
{
    return m_useCache->isChecked();
}

void CommonDialog::done(int result)
{
    // accept and reject both end here, so UseCache is written on Ok and on Cancel alike, from
    // every page.
    writeUseCache(m_useCache->isChecked());
    QDialog::done(result);
}

void CommonDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus is set after the base class has shown the dialog. The message page keeps the default
    // button's focus.
    switch (m_page) {
    case Page::Password:
        (m_profileForm ? static_cast<QWidget *>(m_plainUserName) : m_userNames)->setFocus();
        break;
    case Page::Input:
        m_input->setFocus();
        break;
    case Page::MultiInput:
        m_multiInput->setFocus();
        break;
    case Page::Message:
        break;
    }
}

void CommonDialog::loadProfiles()
{
    ProfileList profiles;
    profiles.load();
    m_profileNames = profiles.userNames();
    m_profilePasswords = profiles.passwords();
    // clear() also empties the edit text, so the typed name is saved first and put back
    // afterwards.
    const QString typed = m_userNames->currentText();
    m_userNames->clear();
    m_userNames->addItems(m_profileNames);
    m_userNames->setEditText(typed);
}

void CommonDialog::chooseProfile()
{
    ProfilesDialog profiles(this);
    // Only an accepted dialog with a selection fills the name and the password.
    if (profiles.exec() == QDialog::Accepted && profiles.hasSelection()) {
        m_userNames->setEditText(profiles.selectedProfile().userName);
        m_password->setText(profiles.selectedProfile().password);
    }
    // The list is reloaded however the profiles dialog closed, so the drop-down list follows the
    // stored profiles.
    loadProfiles();
}

bool showMessageBox(QWidget *owner, const QString &message, MessageKind kind, bool withCancel)
{
    // A new dialog each call, so the only things carried over from earlier calls are the stored
    // profiles and UseCache.
    CommonDialog dialog(owner);
    dialog.prepareMessage(message, kind, withCancel);
    return dialog.exec() == QDialog::Accepted;
}

bool showInputBox(QWidget *owner, const QString &title, const QString &prompt, QString &text)
{
    CommonDialog dialog(owner);
    dialog.prepareInput(title, prompt, text);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.inputText();
    return true;
}

bool showMultiInputBox(QWidget *owner, const QString &title, const QString &prompt, QStringList &lines)
{
    CommonDialog dialog(owner);
    dialog.prepareMultiInput(title, prompt, lines);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    lines = dialog.inputLines();
    return true;
}

bool showPasswordBox(QWidget *owner, const QString &title, QString &userName, bool profileForm, bool &useCache,
                     QString &password)
{
    CommonDialog dialog(owner);
    dialog.preparePassword(title, userName, password, profileForm);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // In the profile form the cache box is hidden, but its value is still handed back.
    useCache = dialog.useCache();
    userName = dialog.userName();
    password = dialog.password();
    return true;
}

} // namespace brindle
