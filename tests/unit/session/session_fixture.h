/*
 * Builds the whole session stack on the imitation browser, with each part taking references to the
 * parts declared before it. SetUp runs the settings fixture's setup first, then sets pacing to
 * zero. useAccount puts a user name and password into the session state, ready for the next login
 * call.
 */
#pragma once

#include "common/pacing.h"
#include "fake_service_browser.h"
#include "session/account_groups.h"
#include "session/group_tree_model.h"
#include "session/login_controller.h"
#include "session/my_groups_reader.h"
#include "session/service_login.h"
#include "session/session_state.h"
#include "session_fakes.h"
#include "settings/options/download_options.h"
#include "site/retrieval/page_retrieval.h"
#include "unit/settings_store/settings_fixture.h"

namespace brindle::test {

// The session's parts on the imitation service, a registry of the test's own and
// every wait at zero.
class SessionFixture : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        currentPacing() = Pacing::scaled(0);
    }

    void useAccount(const QString &user, const QString &password)
    {
        m_session.setUserName(user);
        m_session.setPassword(password);
    }

    FakeServiceBrowser m_browser;
    // Members are constructed in declaration order, so every part must be declared below the parts
    // it takes by reference. Moving one higher would hand it an object that is not yet built.
    PageRetrieval m_retrieval{m_browser};
    DownloadOptions m_options;
    MemoryCredentials m_credentials;
    SessionState m_session{m_credentials};
    ServiceLogin m_service{m_retrieval, m_options, m_session};
    GroupTreeModel m_tree;
    FakePrompts m_prompts;
    FakeWindow m_window;
    FakeConsole m_console;
    MyGroupsReader m_reader{m_retrieval, m_options, &m_window};
    AccountGroups m_groups{{m_session, m_tree, m_reader, m_prompts, m_window, &m_console}};
    LoginController m_login{{m_browser, m_options, m_session, m_service, m_groups, m_prompts, m_window, &m_console}};
};

} // namespace brindle::test
