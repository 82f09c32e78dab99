/*
 * Builds a maximised window around the browser's view, with an address box, a navigation toolbar,
 * a busy bar, a status bar and a manual login panel. Browser signals keep the controls current:
 * navigation and download events refresh the shown address (with passwords removed) and the busy
 * bar, and command-state changes enable Back and Forward. runManualLogin runs the window modally
 * and collects the typed user name and the saved-groups choice. m_state restores the user name at
 * construction and saves it after each run.
 */
#include "ui/console_window.h"

#include "common/log.h"
#include "common/secret_text.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "platform/browser/web_engine_browser.h"
#include "ui/common_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace brindle {

ConsoleWindow::ConsoleWindow(WebEngineBrowser &browser, QWidget *parent)
    : QDialog(parent)
    , m_browser(browser)
    , m_view(browser.view())
{
    setObjectName(QStringLiteral("frmYahooBrowser"));
    setWindowTitle(QStringLiteral("Console - Brindle"));
    setWindowFlags(Qt::Window);
    setWindowState(Qt::WindowMaximized);

    m_status = new QStatusBar(this);
    m_status->setSizeGripEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildAddressBand());
    layout->addWidget(buildToolBar());
    layout->addWidget(buildLoginPanel());
    layout->addWidget(m_view, 1);
    layout->addWidget(m_status);

    // Starts with the login panel hidden and the address box disabled; only manual login mode
    // shows and enables them.
    setManualLoginMode(false);
    connectBrowser();
    // The user name box is registered with m_state under its object name and gets its last saved
    // text back.
    m_state.addText(m_manualUserName, QStringLiteral("txtManualUserName"));
    m_state.restore();
}

// The browser owns its view; the window only shows it.
ConsoleWindow::~ConsoleWindow()
{
    if (m_view)
        m_view->setParent(nullptr);
}

QString ConsoleWindow::homeAddress()
{
    return QStringLiteral("http://") + QLatin1String(hosts::GROUP_HOST) + QStringLiteral("/mygroups");
}

QWidget *ConsoleWindow::buildAddressBand()
{
    auto *band = new QWidget(this);
    m_address = new QComboBox(band);
    m_address->setObjectName(QStringLiteral("IEAddressMain"));
    m_address->setEditable(true);
    // Each new address that is entered goes to the top of the list.
    m_address->setInsertPolicy(QComboBox::InsertAtTop);
    m_address->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(band);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("Address"), band));
    layout->addWidget(m_address, 1);
    // Entering an address or picking one from the list navigates to it.
    connect(m_address, &QComboBox::textActivated, this, &ConsoleWindow::goTo);
    return band;
}

QWidget *ConsoleWindow::buildToolBar()
{
    auto *row = new QWidget(this);
    auto *tools = new QToolBar(row);
    tools->setObjectName(QStringLiteral("ToolBar"));
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto action = [&](QStyle::StandardPixmap icon, const QString &text, const QString &hint, const char *name) {
        QAction *a = tools->addAction(style()->standardIcon(icon), text);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        return a;
    };
    m_back = action(QStyle::SP_ArrowBack, QStringLiteral("Back"), QStringLiteral("Back"), "BTN_BACK");
    // Only Back has a text; the other tools show an icon with a tooltip.
    m_forward = action(QStyle::SP_ArrowForward, QString(), QStringLiteral("Forward"), "BTN_FORWARD");
    tools->addSeparator();
    QAction *stop = action(QStyle::SP_BrowserStop, QString(), QStringLiteral("Stop"), "BTN_STOP");
    QAction *refresh = action(QStyle::SP_BrowserReload, QString(), QStringLiteral("Refresh"), "BTN_REFRESH");
    QAction *home = action(QStyle::SP_DirHomeIcon, QString(), QStringLiteral("Yahoo Group Home"), "BTN_HOME");
    // Both stay disabled until the browser reports through commandStateChange that they can be
    // used.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    connect(m_back, &QAction::triggered, this, [this] {
        // Back, Forward and Refresh each stop the current load first.
        m_browser.stop();
        m_browser.goBack();
    });
    connect(m_forward, &QAction::triggered, this, [this] {
        m_browser.stop();
        m_browser.goForward();
    });
    connect(stop, &QAction::triggered, this, [this] { m_browser.stop(); });
    connect(refresh, &QAction::triggered, this, [this] {
        m_browser.stop();
        m_browser.refresh();
    });
    connect(home, &QAction::triggered, this, [this] { m_browser.navigate(homeAddress()); });

    m_activity = new QProgressBar(row);
    m_activity->setObjectName(QStringLiteral("Animate1"));
    // A range of 0 to 0 makes the bar a busy indicator with no progress value.
    m_activity->setRange(0, 0);
    m_activity->setTextVisible(false);
    m_activity->setMaximumWidth(60);
    m_activity->hide();
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->addWidget(tools, 1);
    layout->addWidget(m_activity);
    return row;
}

QWidget *ConsoleWindow::buildLoginPanel()
{
    m_loginPanel = new QWidget(this);
    m_loginPanel->setObjectName(QStringLiteral("pnlLogin"));
    m_manualUserName = new QLineEdit(m_loginPanel);
    m_manualUserName->setObjectName(QStringLiteral("txtManualUserName"));
    m_useSavedGroups = new QCheckBox(QStringLiteral("Use saved My Groups ( uncheck for updating groups)"), m_loginPanel);
    m_useSavedGroups->setObjectName(QStringLiteral("cbUseSavedGroups"));
    // Checked by default; runManualLogin reports its state.
    m_useSavedGroups->setChecked(true);
    auto *finished = new QPushButton(QStringLiteral("Finished With Manual Login"), m_loginPanel);
    finished->setObjectName(QStringLiteral("btManualLogin"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), m_loginPanel);
    cancel->setObjectName(QStringLiteral("btCancel"));
    auto *layout = new QHBoxLayout(m_loginPanel);
    layout->addWidget(new QLabel(QStringLiteral("Username :"), m_loginPanel));
    layout->addWidget(m_manualUserName);
    layout->addWidget(m_useSavedGroups);
    layout->addStretch();
    layout->addWidget(finished);
    layout->addWidget(cancel);
    connect(finished, &QPushButton::clicked, this, &ConsoleWindow::finishManualLogin);
    // Cancel closes the window as rejected, so runManualLogin reports not finished.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return m_loginPanel;
}

void ConsoleWindow::connectBrowser()
{
    connect(&m_browser, &Browser::navigateComplete, this, [this](const QString &url) {
        // Addresses reach the log without their passwords.
        log(QStringLiteral("Translate URL : ") + redactedAddress(url));
        showAddress();
    });
    connect(&m_browser, &Browser::downloadBegin, this, [this] {
        m_activity->show();
        showAddress();
    });
    connect(&m_browser, &Browser::downloadComplete, this, [this] {
        m_activity->hide();
        showAddress();
        m_status->showMessage(QStringLiteral("Done"));
    });
    // Any command other than NavigateBack sets the Forward tool.
    connect(&m_browser, &Browser::commandStateChange, this, [this](Browser::Command command, bool enabled) {
        (command == Browser::Command::NavigateBack ? m_back : m_forward)->setEnabled(enabled);
    });
}

void ConsoleWindow::showAddress()
{
    // The shown address is redacted too, so no password appears in the address box.
    m_address->setEditText(redactedAddress(m_browser.locationUrl()));
}

void ConsoleWindow::goTo(const QString &address)
{
    m_browser.stop();
    m_browser.stop();
    // Surrounding spaces are trimmed from the address before navigating.
    m_browser.navigate(trim(address));
}

void ConsoleWindow::flash()
{
    show();
    hide();
}

void ConsoleWindow::setManualLoginMode(bool on)
{
    m_loginPanel->setVisible(on);
    // The address box can be edited only during a manual login.
    m_address->setEnabled(on);
}

ManualLoginResult ConsoleWindow::runManualLogin()
{
    ManualLoginResult result;
    // finished is true only when finishManualLogin accepted. The user name and the check box are
    // read, and the state saved, however the window closed.
    result.finished = exec() == QDialog::Accepted;
    result.userName = m_manualUserName->text();
    result.useSavedGroups = m_useSavedGroups->isChecked();
    m_state.save();
    return result;
}

void ConsoleWindow::hideConsole()
{
    hide();
}

void ConsoleWindow::finishManualLogin()
{
    // A blank or spaces-only name keeps the window open, puts the focus back on the box and shows
    // an error.
    if (trim(m_manualUserName->text()).isEmpty()) {
        m_manualUserName->setFocus();
        showMessageBox(this, QStringLiteral("Please enter the Manual Login Name you have used."), MessageKind::Error);
        return;
    }
    accept();
}

} // namespace brindle
