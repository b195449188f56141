// The program as a process on a desktop: a signal ends it even while a box
// is open, headless is always offscreen with a quiet standard error, and a
// display that cannot be opened is said so in its words.
#include <gtest/gtest.h>
#include <signal.h>

#include "support/ProgramRun.h"

namespace {

TEST(ProcessEnd, SignalsEndItWhileABoxIsOpen) {
    for (int signal : {SIGTERM, SIGINT}) {
        // A desktop session on the offscreen platform: the box is a real one.
        ProgramRun run({},
                       {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}, {"QUORLINE_TRACE_SHOWN", "1"}});
        ASSERT_TRUE(run.WaitFor(run.err, "shown QuorLine\n")) << ProgramRun::ReadAll(run.err);
        kill(run.pid, signal);
        EXPECT_EQ(run.Wait(10), 0) << signal;
    }
}

TEST(ProcessEnd, HeadlessIsOffscreenWhateverThePlatformAndStandardErrorHoldsOnlyBoxes) {
    ProgramRun run({"--headless"},
                   {{"DISPLAY", ":31999"}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", std::nullopt}},
                   "headless");
    ASSERT_TRUE(run.WaitFor(run.hive, "\"connection\"")) << ProgramRun::ReadAll(run.err);
    kill(run.pid, SIGTERM);
    EXPECT_EQ(run.Wait(10), 0);
    EXPECT_EQ(ProgramRun::ReadAll(run.err),
              "[message box] QuorLine: No available DUN entry found, Check Dial-Up Networking settings.\n");
}

TEST(ProcessEnd, TheToolkitsPlatformOptionReachesItAndHeadlessStillWins) {
    const ProgramRun::Environment nowhere = {{"DISPLAY", ":31999"},
                                             {"QT_QPA_PLATFORM", std::nullopt},
                                             {"WAYLAND_DISPLAY", std::nullopt},
                                             {"QUORLINE_TRACE_SHOWN", "1"}};
    // The display cannot be opened: the window shows only because the
    // toolkit took -platform (and -style, -reverse beside it).
    ProgramRun window({"-platform", "offscreen", "-style", "Fusion", "-reverse"}, nowhere);
    ASSERT_TRUE(window.WaitFor(window.err, "shown QuorLine\n")) << ProgramRun::ReadAll(window.err);
    kill(window.pid, SIGTERM);
    EXPECT_EQ(window.Wait(10), 0);
    // Headless runs offscreen whatever -platform asks for.
    ProgramRun headless({"--headless", "-platform", "xcb"}, nowhere, "headless");
    ASSERT_TRUE(headless.WaitFor(headless.hive, "\"connection\"")) << ProgramRun::ReadAll(headless.err);
    kill(headless.pid, SIGTERM);
    EXPECT_EQ(headless.Wait(10), 0);
}

TEST(ProcessEnd, ADisplayThatCannotBeOpenedIsNamedAndEndsWithStatusOne) {
    ProgramRun run(
        {}, {{"DISPLAY", ":31999"}, {"QT_QPA_PLATFORM", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
    EXPECT_EQ(run.Wait(30), 1) << ProgramRun::ReadAll(run.err);
    EXPECT_NE(ProgramRun::ReadAll(run.err).find(
                  "quorline: cannot open the display ':31999' (DISPLAY); --headless runs without one"),
              std::string::npos)
        << ProgramRun::ReadAll(run.err);
}

}  // namespace
