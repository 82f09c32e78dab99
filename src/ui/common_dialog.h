#pragma once

#include "session/session_ports.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace brindle {

// The program's one dialog for messages and small inputs. It shows one of four pages:
// "MessageBox" (an icon and a text), "PasswordBox" (user name and password, the login
// box), "InputBox" (a prompt and a line) and "MultiInputBox" (a prompt and lines).
// Below them: "Ok" on the left, "Cancel" on the right, and a centred "Ok" and
// "Profiles". Every close writes the cache check box to UseCache.
// Use it through the show...() functions below.
class CommonDialog : public QDialog {
    Q_OBJECT
public:
    explicit CommonDialog(QWidget *owner);

    void prepareMessage(const QString &message, MessageKind kind, bool withCancel);
    void prepareInput(const QString &title, const QString &prompt, const QString &text);
    void prepareMultiInput(const QString &title, const QString &prompt, const QStringList &lines);
    // profileForm: the plain user name box alone (the profile editor); otherwise the
    // login form with the profiles' drop-down list, "Profiles" and the cache check box.
    void preparePassword(const QString &title, const QString &userName, const QString &password, bool profileForm);

    QString inputText() const;
    QStringList inputLines() const;
    QString userName() const;
    QString password() const;
    bool useCache() const;

    // "\r\n" line breaks of the program's texts as the widgets show them.
    static QString displayText(const QString &text);

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class Page { Message, Password, Input, MultiInput };

    QWidget *buildMessagePage();
    QWidget *buildPasswordPage();
    QWidget *buildInputPage();
    QWidget *buildMultiInputPage();
    QWidget *buildButtons();
    void showPage(Page page, bool centredOk);
    void loadProfiles();
    void chooseProfile();

    Page m_page = Page::Message;
    bool m_profileForm = false;
    QStringList m_profileNames;
    QStringList m_profilePasswords;

    QStackedWidget *m_pages = nullptr;
    QLabel *m_icons[4] = {};
    QLabel *m_message = nullptr;
    QComboBox *m_userNames = nullptr;
    QLineEdit *m_plainUserName = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_useCache = nullptr;
    QLabel *m_inputPrompt = nullptr;
    QLineEdit *m_input = nullptr;
    QLabel *m_multiPrompt = nullptr;
    QPlainTextEdit *m_multiInput = nullptr;
    QPushButton *m_okLeft = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_okCentre = nullptr;
    QPushButton *m_profiles = nullptr;
};

// The message box: kinds warning, error, information, confirmation; with Ok and
// Cancel, or one Ok. True when it closed with Ok.
bool showMessageBox(QWidget *owner, const QString &message, MessageKind kind, bool withCancel = false);
// A one-line input; Ok puts the line into text, Cancel leaves it alone.
bool showInputBox(QWidget *owner, const QString &title, const QString &prompt, QString &text);
// A multi-line input; Ok replaces the lines.
bool showMultiInputBox(QWidget *owner, const QString &title, const QString &prompt, QStringList &lines);
// The user name and password box; Ok hands back the three values, Cancel changes nothing.
bool showPasswordBox(QWidget *owner, const QString &title, QString &userName, bool profileForm, bool &useCache,
                     QString &password);

} // namespace brindle
