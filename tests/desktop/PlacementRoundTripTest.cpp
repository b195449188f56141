// The main window's placement under a window manager: what a run stores is
// what the next run shows, start after start, in every show state, with and
// without Always on top, at scale factors 1 and 2 (the rectangle is the
// window's frame in the screen's pixels).
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>

#include "desktop/DesktopSession.h"
#include "platform/win/WinTypes.h"

namespace {

struct Case {
    int showCmd;
    bool onTop;
    int scale;
};

std::string Name(const Case& c) {
    return "ShowCmd" + std::to_string(c.showCmd) + (c.onTop ? "OnTop" : "") + "Scale" +
           std::to_string(c.scale);
}

std::string Dword(const char* name, long value) {
    char line[96];
    std::snprintf(line, sizeof line, "\"%s\"=dword:%08lx\r\n", name, static_cast<unsigned long>(value));
    return line;
}

long Stored(const std::string& hive, const char* name) {
    std::smatch m;
    const std::string text = ProgramRun::ReadAll(hive);
    if (!std::regex_search(text, m, std::regex(std::string("\"") + name + "\"=dword:([0-9a-f]{8})")))
        return -1;
    return static_cast<long>(std::stoul(m[1].str(), nullptr, 16));
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << Name(c);
}

class PlacementRoundTrip : public testing::TestWithParam<Case> {};

TEST_P(PlacementRoundTrip, ThreeStartsAndExitsStoreTheFirstRectangleAgain) {
    const Case c = GetParam();
    DesktopSession session;
    SKIP_WITHOUT_DESKTOP(session);
    const std::string dir = std::getenv("QL_TEST_DIR");
    const std::string hive = dir + "/placement.reg";
    // Device pixels: on the 1280 x 800 screen at either scale, and above the
    // window's least size at both. The run dials
    // at once, so the window stays in view instead of going to the taskbar.
    const long left = 100, top = 50, right = 1100, bottom = 750;
    std::ofstream(hive) << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\r\n"
                           "\"version\"=\"3.01\"\r\n\"connection\"=\"Demo ISP\"\r\n"
                        << Dword("MinimizeStart", 0) << Dword("AutoStartDial", 1)
                        << Dword("Always on top", c.onTop) << Dword("NormalLeft", left)
                        << Dword("NormalTop", top) << Dword("NormalRight", right)
                        << Dword("NormalBottom", bottom) << Dword("ShowCmd", c.showCmd) << Dword("Flags", 0)
                        << "\r\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine\\Numbers]\r\n"
                           "\"normal\"=\"555-0100\"\r\n";
    std::ofstream(dir + "/simulated-line.conf") << "[Demo ISP]\nnumber = 555-0100\ncalls = busy\n";
    ProgramRun::Environment env = session.Environment();
    env["QUORLINE_TRACE_SHOWN"] = "1";
    if (c.scale != 1) env["QT_SCALE_FACTOR"] = std::to_string(c.scale);
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE("start " + std::to_string(cycle));
        ProgramRun run({}, env, "placement");
        ASSERT_TRUE(ProgramRun::WaitFor(run.err, "shown ", 20)) << ProgramRun::ReadAll(run.err);
        // The window manager frames and maps it (or minimises it) meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        if (c.showCmd == SW_SHOWNORMAL) {
            // Where the screen shows it: the frame at the stored rectangle.
            auto windows = session.Windows("^QuorLine");
            ASSERT_FALSE(windows.empty());
            const DesktopSession::Rect f = session.Frame(windows.front());
            EXPECT_NEAR(f.x, left, 1);
            EXPECT_NEAR(f.y, top, 1);
            EXPECT_NEAR(f.right(), right, 1);
            EXPECT_NEAR(f.bottom(), bottom, 1);
        }
        kill(run.pid, SIGTERM);  // the program's Exit
        ASSERT_TRUE(run.Wait(15).has_value());
        EXPECT_EQ(Stored(hive, "NormalLeft"), left);
        EXPECT_EQ(Stored(hive, "NormalTop"), top);
        EXPECT_EQ(Stored(hive, "NormalRight"), right);
        EXPECT_EQ(Stored(hive, "NormalBottom"), bottom);
        EXPECT_EQ(Stored(hive, "ShowCmd"), c.showCmd);
    }
}

std::vector<Case> Cases() {
    std::vector<Case> out;
    for (int scale : {1, 2})
        for (bool onTop : {false, true})
            for (int showCmd : {1, 2, 3}) out.push_back({showCmd, onTop, scale});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Desktop, PlacementRoundTrip, testing::ValuesIn(Cases()),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
