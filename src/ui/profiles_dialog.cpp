/*
 * A profile editor listing the stored profiles (user name and password) with read-only details
 * beside the list. The profiles are loaded once in the constructor and saved in done(). Add, Edit
 * and Delete change m_profiles through a password box, then fillList rebuilds the list. List rows
 * match m_profiles by index, which showRow and selectedRow rely on. Select stores the chosen
 * profile in m_selected and accepts.
 */
#include "ui/profiles_dialog.h"

#include "ui/common_dialog.h"
#include "ui/named_widget.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle {

ProfilesDialog::ProfilesDialog(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmYahooProfiles"));
    setWindowTitle(QStringLiteral("Profile Editor"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lbProfile"));
    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("txtUserName"));
    // The details are only shown here; changes go through the Edit button's password box.
    m_userName->setReadOnly(true);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setReadOnly(true);
    m_password->setEchoMode(QLineEdit::Password);
    m_showPassword = new QCheckBox(QStringLiteral("Show Password"), this);
    m_showPassword->setObjectName(QStringLiteral("cbShowPassword"));

    auto *details = new QGroupBox(this);
    auto *form = new QFormLayout(details);
    form->addRow(QStringLiteral("User Name"), m_userName);
    form->addRow(QStringLiteral("Password"), m_password);
    form->addRow(m_showPassword);

    auto *profiles = new QVBoxLayout;
    profiles->addWidget(new QLabel(QStringLiteral("Profiles..."), this));
    profiles->addWidget(m_list);
    auto *top = new QHBoxLayout;
    top->addLayout(profiles);
    top->addWidget(details);

    QPushButton *add = namedButton(QStringLiteral("Add"), "btAddProfile", this, AutoDefault::Off);
    QPushButton *edit = namedButton(QStringLiteral("Edit"), "btEditProfile", this, AutoDefault::Off);
    QPushButton *remove = namedButton(QStringLiteral("Delete"), "btDeleteProfile", this, AutoDefault::Off);
    QPushButton *select = namedButton(QStringLiteral("Select"), "btSelect", this, AutoDefault::Off);
    // The other buttons have auto-default off, so Enter triggers Select even when another button
    // has the focus.
    select->setDefault(true);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {add, edit, remove, select})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_list, &QListWidget::currentRowChanged, this, &ProfilesDialog::showRow);
    connect(m_showPassword, &QCheckBox::toggled, this, [this](bool shown) {
        m_password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(add, &QPushButton::clicked, this, &ProfilesDialog::addProfile);
    connect(edit, &QPushButton::clicked, this, &ProfilesDialog::editProfile);
    connect(remove, &QPushButton::clicked, this, &ProfilesDialog::deleteProfile);
    connect(select, &QPushButton::clicked, this, &ProfilesDialog::selectProfile);

    // An empty store leaves row -1, so the details stay blank.
    m_profiles.load();
    fillList(m_profiles.isEmpty() ? -1 : 0);
}

void ProfilesDialog::fillList(int selectRow)
{
    m_list->clear();
    m_list->addItems(m_profiles.userNames());
    // setCurrentRow emits no signal when the row does not change (for example -1 after clear on an
    // empty list), so the details are refreshed explicitly.
    m_list->setCurrentRow(selectRow);
    showRow();
}

void ProfilesDialog::showRow()
{
    const int row = m_list->currentRow();
    // Row is -1 when nothing is selected; the bound check also guards against the list and
    // m_profiles differing in length.
    const bool valid = row >= 0 && row < m_profiles.size();
    m_userName->setText(valid ? m_profiles.at(row).userName : QString());
    m_password->setText(valid ? m_profiles.at(row).password : QString());
}

int ProfilesDialog::selectedRow(const QString &action)
{
    const int row = m_list->currentRow();
    if (row >= 0 && row < m_profiles.size())
        return row;
    // The action completes the sentence, e.g. "editing" gives "Please select an item before
    // editing."
    showMessageBox(this, QStringLiteral("Please select an item before %1.").arg(action), MessageKind::Error);
    return -1;
}

void ProfilesDialog::addProfile()
{
    QString userName, password;
    bool useCache = false;
    // A cancelled box returns false and leaves the profiles unchanged.
    if (!showPasswordBox(this, QStringLiteral("Add Profile"), userName, true, useCache, password))
        return;
    m_profiles.append({userName, password});
    // Selects the new entry, which is the last row: with three profiles it lands on row 3.
    fillList(m_profiles.size() - 1);
}

void ProfilesDialog::editProfile()
{
    const int row = selectedRow(QStringLiteral("editing"));
    if (row < 0)
        return;
    // The box opens filled with the row's current values.
    QString userName = m_profiles.at(row).userName;
    QString password = m_profiles.at(row).password;
    bool useCache = false;
    if (!showPasswordBox(this, QStringLiteral("Edit Profile"), userName, true, useCache, password))
        return;
    m_profiles.replace(row, {userName, password});
    fillList(row);
}

void ProfilesDialog::deleteProfile()
{
    const int row = selectedRow(QStringLiteral("deleting"));
    if (row < 0)
        return;
    m_profiles.remove(row);
    // After a delete the selection returns to the first row rather than a neighbour.
    fillList(m_profiles.isEmpty() ? -1 : 0);
}

void ProfilesDialog::selectProfile()
{
    const int row = selectedRow(QStringLiteral("Selecting"));
    if (row < 0)
        return;
    m_selected = m_profiles.at(row);
    accept();
}

void ProfilesDialog::done(int result)
{
    // Saving on every close, Cancel and Escape included, keeps adds, edits and deletes whatever
    // the result.
    m_profiles.save();
    QDialog::done(result);
}

} // namespace brindle
