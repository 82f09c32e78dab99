#pragma once

#include "session/session_ports.h"
#include "ui/form_state.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QStatusBar;
class QWebEngineView;
class QWidget;

namespace brindle {

class WebEngineBrowser;

// "Console - Brindle": the window of the program's one browser. It is hidden most of
// the time (the browser works all the same); the manual login shows it modally with
// the login panel and the address box, in which the user signs in by hand.
class ConsoleWindow : public QDialog, public ConsoleHost {
    Q_OBJECT
public:
    explicit ConsoleWindow(WebEngineBrowser &browser, QWidget *parent = nullptr);
    ~ConsoleWindow() override;

    void flash() override;
    void setManualLoginMode(bool on) override;
    ManualLoginResult runManualLogin() override;
    void hideConsole() override;

    // "http://" + GROUP_HOST + "/mygroups", where Home goes.
    static QString homeAddress();

private:
    QWidget *buildAddressBand();
    QWidget *buildToolBar();
    QWidget *buildLoginPanel();
    void connectBrowser();
    void showAddress();
    void goTo(const QString &address);
    void finishManualLogin();

    WebEngineBrowser &m_browser;
    QPointer<QWebEngineView> m_view;
    FormState m_state{QStringLiteral("frmYahooBrowser")};
    QComboBox *m_address = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QProgressBar *m_activity = nullptr;
    QWidget *m_loginPanel = nullptr;
    QLineEdit *m_manualUserName = nullptr;
    QCheckBox *m_useSavedGroups = nullptr;
    QStatusBar *m_status = nullptr;
};

} // namespace brindle
