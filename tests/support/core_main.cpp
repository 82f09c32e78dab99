/*
 * Test entry point: calls useTemporaryHome before the application exists, then runs every test.
 */
#include "support/test_env.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    brindle::test::useTemporaryHome();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
