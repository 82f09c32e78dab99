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
        session.setUserName(user);
        session.setPassword(password);
    }

    FakeServiceBrowser browser;
    PageRetrieval retrieval{browser};
    DownloadOptions options;
    MemoryCredentials credentials;
    SessionState session{credentials};
    ServiceLogin service{retrieval, options, session};
    GroupTreeModel tree;
    FakePrompts prompts;
    FakeWindow window;
    FakeConsole console;
    MyGroupsReader reader{retrieval, options, &window};
    AccountGroups groups{{session, tree, reader, prompts, window, &console}};
    LoginController login{{browser, options, session, service, groups, prompts, window, &console}};
};

} // namespace brindle::test
