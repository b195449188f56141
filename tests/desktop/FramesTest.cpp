// The frames the window manager draws: a modal frame (the settings sheet,
// its message boxes, the About box) is a dialog to it that can be moved and
// closed, and asks for no minimise or maximise button; the main window asks
// for both. Openbox keeps a minimise button on every normal window and
// dialog whatever a window asks (its own rule), so that one is read from the
// Motif hints the window sets, the rest from what the window manager allows.
#include <gtest/gtest.h>

#include <sstream>

#include "desktop/DesktopProgram.h"

namespace {

// The Motif hints' flags, functions and decorations.
constexpr unsigned long kFuncMinimize = 0x08, kFuncMaximize = 0x10;
constexpr unsigned long kDecorMinimize = 0x20, kDecorMaximize = 0x40;

std::string Property(const DesktopSession& session, DesktopSession::Window w, const char* name) {
    return session.Run("xprop -id " + std::to_string(w) + " " + name);
}

std::vector<unsigned long> MotifHints(const DesktopSession& session, DesktopSession::Window w) {
    std::string text = Property(session, w, "_MOTIF_WM_HINTS");
    std::vector<unsigned long> values;
    auto at = text.find(" = ");
    if (at == std::string::npos) return values;
    std::istringstream in(text.substr(at + 3));
    std::string item;
    while (std::getline(in, item, ',')) values.push_back(std::stoul(item, nullptr, 0));
    return values;
}

void ExpectModalFrame(const DesktopSession& session, DesktopSession::Window w, const std::string& what) {
    ASSERT_NE(w, 0u) << what << " never came";
    std::string type = Property(session, w, "_NET_WM_WINDOW_TYPE");
    EXPECT_NE(type.find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << what << ": " << type;
    auto motif = MotifHints(session, w);
    ASSERT_GE(motif.size(), 3u) << what << ": no Motif hints";
    if (motif[0] & 1) {
        EXPECT_EQ(motif[1] & (kFuncMinimize | kFuncMaximize), 0u) << what << ": functions";
    }
    if (motif[0] & 2) {
        EXPECT_EQ(motif[2] & (kDecorMinimize | kDecorMaximize), 0u) << what << ": buttons";
    }
    std::string actions = Property(session, w, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << what << ": " << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << what << ": " << actions;
    EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << what << ": " << actions;
    EXPECT_NE(actions.find("_NET_WM_ACTION_MOVE"), std::string::npos) << what << ": " << actions;
}

}  // namespace

TEST(DesktopFrames, ModalFramesAskForNeitherMinimiseNorMaximise) {
    DesktopSession session;
    SKIP_WITHOUT_DESKTOP(session);
    DesktopProgram program(session);
    ASSERT_NE(program.main(), 0u) << ProgramRun::ReadAll(program.run().err);
    std::string mainActions = Property(session, program.main(), "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_NE(mainActions.find("_NET_WM_ACTION_MINIMIZE"), std::string::npos) << mainActions;
    EXPECT_NE(mainActions.find("_NET_WM_ACTION_MAXIMIZE_HORZ"), std::string::npos) << mainActions;

    program.FocusMain();
    session.Keys("alt+h Up Return");  // Help > About, the last item
    DesktopSession::Window about = session.WaitWindow("^About Quorline$", 10);
    ExpectModalFrame(session, about, "the About box");
    session.Keys("Return");
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return !session.Mapped(about); }));

    DesktopSession::Window sheet = program.OpenSettings();
    ExpectModalFrame(session, sheet, "the settings sheet");
    // The Configuration page, its delay box emptied: OK brings a box.
    session.Keys("ctrl+Tab Tab Tab Tab ctrl+a BackSpace Return");
    DesktopSession::Window box = program.WaitBox();
    ExpectModalFrame(session, box, "the message box");
    session.Keys("Return");
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return !session.Mapped(box); }));
    // Cancel the sheet; where the focus goes after the box is not this test's.
    auto sheetGone = [&] { return session.Windows("^QuorLine Settings$").empty(); };
    for (int i = 0; i < 5 && !sheetGone(); ++i) {
        session.Run("xdotool windowactivate --sync " + std::to_string(sheet));
        session.Keys("Escape");
        DesktopSession::WaitUntil(sheetGone, 2);
    }
    ASSERT_TRUE(sheetGone());
    EXPECT_TRUE(program.Exit());
}
