/*
 * Checks that TerminationSignal turns a raised SIGTERM into its received signal, delivered through
 * the event loop that QSignalSpy::wait runs, and that leaving scope restores the SIGTERM handler
 * found before it was built.
 */
#include "viewer/termination_signal.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

using brindle::viewer::TerminationSignal;

TEST(TerminationSignal, DeliversSigtermThroughTheEventLoopAndRestoresTheHandler)
{
    struct sigaction before = {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        TerminationSignal termination;
        ASSERT_TRUE(termination.isInstalled());
        QSignalSpy received(&termination, &TerminationSignal::received);
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_TRUE(received.wait(5000));
        EXPECT_EQ(received.takeFirst().value(0).toInt(), SIGTERM);
    }
    struct sigaction after = {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}
