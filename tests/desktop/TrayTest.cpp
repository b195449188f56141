// The tray's commands while the main window is hidden in it: the check-now
// dialog comes up centred in the work area (the tray's strip kept out), in
// front and active; a second Configuration while the sheet runs brings that
// sheet forward, and there is still one sheet only; the new-mail notice of
// a scheduled check comes up centred and active too.
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop/DesktopProgram.h"
#include "mail/DovecotServer.h"

namespace {

const char kSheetTitle[] = "^QuorLine Settings$";
const char kCheckTitle[] = "^Quorline Checking Email$";

// The program hidden in the tray of a session of its own.
struct TrayDesktop {
    DesktopSession session;
    std::unique_ptr<DesktopProgram> program;
    DesktopSession::Window icon = 0;
    std::string reason;

    explicit TrayDesktop(const std::string& hive, const std::string& settings = "",
                         const std::string& line = DesktopProgram::kBusyLine) {
        if (!session.ready() || !session.StartTray()) {
            reason = session.reason();
            return;
        }
        // No session bus: the toolkit embeds its icon in the X tray. The
        // line's state is the run's own: a connection it leaves behind is
        // not the next case's.
        const ProgramRun::Environment env = {
            {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
            {"QUORLINE_RAS_DIR", std::string(std::getenv("QL_TEST_DIR")) + "/" + hive + "-ras"}};
        program =
            std::make_unique<DesktopProgram>(session, settings, env, hive, std::vector<std::string>{}, line);
        icon = session.WaitTrayIcon("quorline");
    }

    // The tray menu's item by its mnemonic; the popup opens on the right
    // button's release over the icon (the pointer goes away first: a move
    // to where it is already would wait for a motion that never comes).
    // The pause lets the popup map before its key comes, with room for a
    // loaded machine (0.4 s was seen too short under CI's load).
    void TrayCommand(const std::string& mnemonic) const {
        DesktopSession::Rect r = session.Geometry(icon);
        session.Run("xdotool mousemove 0 " + std::to_string(session.height() / 2) + " mousemove --sync " +
                    std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2) +
                    " click 3 sleep 1.2 key " + mnemonic);
    }
};

#define SKIP_WITHOUT_TRAY(d) \
    if (!(d).reason.empty()) GTEST_SKIP() << (d).reason

void ExpectCentredIn(const DesktopSession::Rect& frame, const DesktopSession::Rect& area) {
    // Centred to the pixel, bar an odd pixel left over.
    EXPECT_LE(std::abs((frame.x - area.x) - (area.right() - frame.right())), 1)
        << frame.x << "," << frame.y << " " << frame.w << "x" << frame.h << " in " << area.x << "," << area.y
        << " " << area.w << "x" << area.h;
    EXPECT_LE(std::abs((frame.y - area.y) - (area.bottom() - frame.bottom())), 1)
        << frame.x << "," << frame.y << " " << frame.w << "x" << frame.h << " in " << area.x << "," << area.y
        << " " << area.w << "x" << area.h;
}

TEST(DesktopTray, CheckNowAndASecondConfigurationComeForwardWhileTheMainWindowIsInTheTray) {
    TrayDesktop d("tray");
    SKIP_WITHOUT_TRAY(d);
    const DesktopSession& session = d.session;
    ASSERT_NE(d.program->main(), 0u) << ProgramRun::ReadAll(d.program->run().err);
    ASSERT_NE(d.icon, 0u) << "no tray icon";
    ASSERT_FALSE(session.Mapped(d.program->main())) << "the main window did not go into the tray";
    ASSERT_FALSE(session.HasState(d.program->main(), "_NET_WM_STATE_HIDDEN")) << "minimised, not in the tray";
    const DesktopSession::Rect area = session.WorkArea();
    ASSERT_GT(area.y, 0) << "the tray's strip is not kept out of the work area";

    // Configuration from the tray.
    d.TrayCommand("o");
    DesktopSession::Window sheet = session.WaitWindow(kSheetTitle, 10);
    ASSERT_NE(sheet, 0u);

    // Check Email Now: the dialog maps over the sheet, centred and active.
    d.TrayCommand("Down Return");
    DesktopSession::Window check = session.WaitWindow(kCheckTitle, 10);
    ASSERT_NE(check, 0u);
    EXPECT_TRUE(DesktopSession::WaitUntil([&] { return session.Active() == check; }, 5))
        << "active: " << session.Active() << " (dialog " << check << ")";
    EXPECT_TRUE(session.Above(check, sheet));
    ExpectCentredIn(session.Frame(check), area);

    // Configuration again: the sheet that runs comes forward, no second one.
    d.TrayCommand("o");
    EXPECT_TRUE(DesktopSession::WaitUntil([&] { return session.Active() == sheet; }, 5))
        << "active: " << session.Active() << " (sheet " << sheet << ")";
    EXPECT_TRUE(session.Above(sheet, check));
    EXPECT_EQ(session.Windows(kSheetTitle), std::vector<DesktopSession::Window>{sheet});
}

// The schedule's check a minute after start, on a line that answers, finds
// new mail: the notice maps centred in the work area, in front and active,
// the main window still in the tray.
TEST(DesktopTray, TheNewMailNoticeComesCentredAndActiveWhileTheMainWindowIsInTheTray) {
    DovecotServer server;
    server.AddMailbox("ann", "secret", {"From: Ann <ann@example.org>\r\nSubject: First\r\n\r\nHello.\r\n"});
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    TrayDesktop d("notice",
                  "\"schedule\"=dword:00000001\r\n\"interval\"=dword:00000001\r\n"
                  "\"LimitedTime\"=dword:0000003c\r\n\"server1\"=\"" +
                      server.address() + " ann secret\"\r\n",
                  "calls = connect\nanswer-after = 1\n");
    SKIP_WITHOUT_TRAY(d);
    const DesktopSession& session = d.session;
    ASSERT_NE(d.program->main(), 0u) << ProgramRun::ReadAll(d.program->run().err);
    ASSERT_NE(d.icon, 0u) << "no tray icon";
    ASSERT_FALSE(session.Mapped(d.program->main())) << "the main window did not go into the tray";

    DesktopSession::Window notice = session.WaitWindow("^Quorline New Email Notify$", 100);
    ASSERT_NE(notice, 0u) << ProgramRun::ReadAll(d.program->run().err) << server.Log();
    EXPECT_TRUE(DesktopSession::WaitUntil([&] { return session.Active() == notice; }, 5))
        << "active: " << session.Active() << " \"" << session.Title(session.Active()) << "\" (notice "
        << notice << ")";
    ExpectCentredIn(session.Frame(notice), session.WorkArea());
    EXPECT_FALSE(session.Mapped(d.program->main()));
}

}  // namespace
