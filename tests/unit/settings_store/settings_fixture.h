/*
 * Test fixture that gives each test an empty registry under a folder named for its suite and test,
 * then points the global settings functions at it. SetUp clears the folder, creates the registry
 * and installs it. TearDown uninstalls it before destroying it.
 */
#pragma once

#include "platform/registry/registry.h"
#include "settings/store/settings_store.h"
#include "support/test_env.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

// Gives each test a registry file of its own and makes the settings use it.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString folder = brindle::test::temporaryHome() + QStringLiteral("settings/") + QString::fromLatin1(info->test_suite_name())
                               + QLatin1Char('.') + QString::fromLatin1(info->name()) + QLatin1Char('/');
        // Drops anything a previous run left in this folder, so every test starts with no keys at
        // all.
        QDir(folder).removeRecursively();
        m_registry = std::make_unique<brindle::Registry>(folder + QStringLiteral("registry.sqlite3"));
        brindle::setSettingsRegistry(m_registry.get());
    }
    void TearDown() override
    {
        // The global pointer is cleared before the registry is destroyed, so the settings
        // functions never refer to a freed registry.
        brindle::setSettingsRegistry(nullptr);
        m_registry.reset();
    }

    brindle::Registry &store() { return *m_registry; }

private:
    std::unique_ptr<brindle::Registry> m_registry;
};
