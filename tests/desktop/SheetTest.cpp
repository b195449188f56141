// The settings sheet under a window manager: modal for the main window and
// owned by it, a box of its pages owned by it, the focus back where the page
// puts it.
#include <gtest/gtest.h>

#include "desktop/DesktopProgram.h"

namespace {

// A point of the main window's client area over its Start button (the
// window's first control, below the menu bar).
void ClickStart(const DesktopSession& session, DesktopSession::Window main) {
    DesktopSession::Rect r = session.Geometry(main);
    session.Click(r.x + 20, r.y + r.h / 6 + 12);
}

std::string StatusTitle(const DesktopSession& session, DesktopSession::Window main) {
    return session.Title(main);
}

TEST(DesktopSheet, IsOwnedByTheMainWindowAndBlocksItsInputOnly) {
    for (bool onTop : {false, true}) {
        SCOPED_TRACE(onTop ? "always on top" : "normal");
        DesktopSession session;
        SKIP_WITHOUT_DESKTOP(session);
        DesktopProgram program(session, onTop ? "\"Always on top\"=dword:00000001\r\n" : "", {},
                               onTop ? "on-top" : "normal");
        ASSERT_NE(program.main(), 0u) << ProgramRun::ReadAll(program.run().err);
        const std::string idle = StatusTitle(session, program.main());
        DesktopSession::Window sheet = program.OpenSettings();
        ASSERT_NE(sheet, 0u);
        EXPECT_EQ(session.TransientFor(sheet), program.main());
        EXPECT_TRUE(
            DesktopSession::WaitUntil([&] { return session.HasState(sheet, "_NET_WM_STATE_MODAL"); }, 5));
        EXPECT_EQ(session.HasState(sheet, "_NET_WM_STATE_ABOVE"), onTop)
            << ::testing::PrintToString(session.State(sheet))
            << ::testing::PrintToString(session.State(program.main()));

        // A click on the main window (the sheet moved off it first): Start
        // does not dial, and the sheet stays in front.
        DesktopSession::Rect m = session.Frame(program.main());
        session.Run("xdotool windowmove --sync " + std::to_string(sheet) + " " +
                    std::to_string(m.right() + 10) + " 0");
        ClickStart(session, program.main());
        EXPECT_TRUE(session.Above(sheet, program.main()));
        EXPECT_EQ(StatusTitle(session, program.main()), idle);

        // Cancel ends the run; the main window takes input again.
        session.Run("xdotool windowactivate --sync " + std::to_string(sheet));
        session.Keys("Escape");
        EXPECT_TRUE(
            DesktopSession::WaitUntil([&] { return session.Windows("^QuorLine Settings$").empty(); }, 5));
        EXPECT_TRUE(program.Exit());
    }
}

// A value the page refuses at OK: its box is answered by the keyboard, and
// what the user types next lands in the box the page named, the sheet
// active again (not the main window, nor no window at all).
TEST(DesktopSheet, AfterAValidationBoxTheTypedTextLandsInTheControlThePageNamed) {
    DesktopSession session;
    SKIP_WITHOUT_DESKTOP(session);
    DesktopProgram program(session, "", {}, "refused");
    ASSERT_NE(program.main(), 0u) << ProgramRun::ReadAll(program.run().err);
    DesktopSession::Window sheet = program.OpenSettings();
    ASSERT_NE(sheet, 0u);
    // The Configuration page, its redial delay emptied, then OK.
    session.Keys("ctrl+Tab Tab Tab Tab ctrl+a BackSpace Return");
    DesktopSession::Window box = program.WaitBox();
    ASSERT_NE(box, 0u);
    EXPECT_EQ(session.TransientFor(box), sheet);
    session.Keys("Return");
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return !session.Mapped(box); }));
    EXPECT_TRUE(DesktopSession::WaitUntil([&] { return session.Active() == sheet; }, 5))
        << "active: " << session.Active() << " (sheet " << sheet << ", main " << program.main() << ")";
    EXPECT_TRUE(session.Above(sheet, program.main()));

    session.Type("42");
    session.Keys("Return");
    EXPECT_TRUE(DesktopSession::WaitUntil([&] { return session.Windows("^QuorLine Settings$").empty(); }, 5));
    EXPECT_TRUE(ProgramRun::WaitFor(program.run().hive, "\"delay\"=dword:0000002a", 10)) << program.Hive();
    EXPECT_TRUE(program.Exit());
}

}  // namespace
