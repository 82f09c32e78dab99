// The console window around the program's browser: its controls, the manual login
// panel, and the addresses it writes to the log.
#include "modal_helper.h"
#include "platform/browser/web_engine_browser.h"
#include "settings/store/settings_store.h"
#include "support/log_capture.h"
#include "ui/console_window.h"
#include "unit/settings_store/settings_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace brindle::test {
namespace {

// Each test shares one browser, built with an empty QString, that outlives the console windows
// made in the test.
class ConsoleWindowTest : public SettingsTest {
protected:
    // A member so that it is still alive after a console window built on it is destroyed, as the
    // manual-login test checks.
    WebEngineBrowser m_browser{QString()};
};

TEST_F(ConsoleWindowTest, WindowAndToolbar)
{
    // Building the console makes the browser's view a child of the window, as the parentWidget
    // check below shows.
    ConsoleWindow console(m_browser);
    EXPECT_EQ(console.windowTitle(), "Console - Brindle");
    EXPECT_TRUE(console.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(m_browser.view()->parentWidget(), &console);
    // Each toolbar action is found by its object name and its tooltip compared.
    const std::pair<const char *, const char *> hints[] = {{"BTN_BACK", "Back"},
                                                           {"BTN_FORWARD", "Forward"},
                                                           {"BTN_STOP", "Stop"},
                                                           {"BTN_REFRESH", "Refresh"},
                                                           {"BTN_HOME", "Yahoo Group Home"}};
    for (const auto &[name, hint] : hints)
        EXPECT_EQ(console.findChild<QAction *>(QLatin1String(name))->toolTip(), QLatin1String(hint)) << name;
    EXPECT_EQ(console.findChild<QAction *>(QStringLiteral("BTN_BACK"))->text(), "Back");
    // Back starts disabled.
    EXPECT_FALSE(console.findChild<QAction *>(QStringLiteral("BTN_BACK"))->isEnabled());

    // The login panel and the address box belong to the manual login.
    EXPECT_TRUE(child<QWidget>(&console, "pnlLogin")->isHidden());
    // The address box can only be used in manual login mode.
    EXPECT_FALSE(child<QComboBox>(&console, "IEAddressMain")->isEnabled());
    // Switching manual mode on shows the login panel, enables the address box and starts with the
    // saved-groups box checked.
    console.setManualLoginMode(true);
    EXPECT_FALSE(child<QWidget>(&console, "pnlLogin")->isHidden());
    EXPECT_TRUE(child<QComboBox>(&console, "IEAddressMain")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(&console, "cbUseSavedGroups")->isChecked());
    EXPECT_EQ(child<QCheckBox>(&console, "cbUseSavedGroups")->text(),
              "Use saved My Groups ( uncheck for updating groups)");
    // Switching the mode off hides the panel again.
    console.setManualLoginMode(false);
    EXPECT_TRUE(child<QWidget>(&console, "pnlLogin")->isHidden());
}

// Manual login needs a non-blank name. The name is handed back as typed, kept in settings, and
// read by the next window.
TEST_F(ConsoleWindowTest, ManualLoginNeedsTheNameUsed)
{
    {
        // Inner scope, so this window is destroyed before `again` is built. That shows the name
        // comes back from settings, not from the object.
        ConsoleWindow console(m_browser);
        console.setManualLoginMode(true);
        // runManualLogin waits in the window's modal loop. The outer handler drives the window,
        // and the inner one answers the error box above it.
        onNextModal([](QWidget *window) {
            onNextModal(
                [](QWidget *box) {
                    EXPECT_EQ(box->windowTitle(), "Error");
                    EXPECT_EQ(child<QLabel>(box, "lblMessage")->text(), "Please enter the Manual Login Name you have used.");
                    child<QPushButton>(box, "btOkCentre")->click();
                },
                window);
            // A name of spaces only counts as empty: the error box appears and the window stays
            // open.
            child<QLineEdit>(window, "txtManualUserName")->setText(QStringLiteral("   "));
            child<QPushButton>(window, "btManualLogin")->click();
            EXPECT_TRUE(window->isVisible());
            // A name with spaces around it is accepted as typed.
            child<QLineEdit>(window, "txtManualUserName")->setText(QStringLiteral(" jane "));
            child<QCheckBox>(window, "cbUseSavedGroups")->setChecked(false);
            child<QPushButton>(window, "btManualLogin")->click();
        });
        // finished is true on a manual login, and the result carries the untrimmed name and the
        // saved-groups choice.
        const ManualLoginResult result = console.runManualLogin();
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(result.userName, " jane ");
        EXPECT_FALSE(result.useSavedGroups);
        // The name is written to the settings store as soon as the login finishes.
        EXPECT_EQ(readSetting(QStringLiteral("frmYahooBrowser\\txtManualUserName.Text")), " jane ");

        onNextModal([](QWidget *window) { child<QPushButton>(window, "btCancel")->click(); });
        // Cancel ends the window with finished false.
        EXPECT_FALSE(console.runManualLogin().finished);
    }
    // The next window starts with the name kept, and the view stays with the browser.
    ConsoleWindow again(m_browser);
    EXPECT_EQ(child<QLineEdit>(&again, "txtManualUserName")->text(), " jane ");
    // The view survives the first window's destruction.
    EXPECT_NE(m_browser.view(), nullptr);
}

// Emitting navigateComplete directly stands for a page that finished loading.
TEST_F(ConsoleWindowTest, AddressesReachTheLogWithoutPasswords)
{
    LogCapture capture;
    ConsoleWindow console(m_browser);
    emit m_browser.navigateComplete(QStringLiteral("http://login.yahoo.com/config/login?login=joe&passwd=s3cret"));
    // The value after "passwd=" is replaced by five stars in the log line, and the rest of the
    // address is kept.
    EXPECT_EQ(capture.lines(),
              QStringList{"Translate URL : http://login.yahoo.com/config/login?login=joe&passwd=*****"});
    // The address box does not show the password either.
    EXPECT_FALSE(child<QComboBox>(&console, "IEAddressMain")->currentText().contains(QLatin1String("s3cret")));
}

} // namespace
} // namespace brindle::test
