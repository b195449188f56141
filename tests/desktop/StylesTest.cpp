// The settings sheet in two styles under a window manager: the window
// manager gives it the size it asks for (nothing of it is cut off at the
// frame), its whole frame lies in the work area, and its size comes from the
// style it runs in (the tab bar and the buttons are measured there, not
// guessed).
#include <gtest/gtest.h>
#include <QStyleFactory>

#include <map>
#include <regex>

#include "desktop/DesktopProgram.h"

namespace {

// The smallest size the window asks the window manager for (WM_NORMAL_HINTS).
bool MinimumSize(const DesktopSession& session, DesktopSession::Window w, int& width, int& height) {
    const std::string hints = session.Run("xprop -id " + std::to_string(w) + " WM_NORMAL_HINTS");
    std::smatch m;
    if (!std::regex_search(hints, m, std::regex("minimum size: ([0-9]+) by ([0-9]+)"))) return false;
    width = std::stoi(m[1].str());
    height = std::stoi(m[2].str());
    return true;
}

std::string Text(const DesktopSession::Rect& r) {
    return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

TEST(DesktopStyles, TheSheetGetsTheSizeItAsksForAndFitsTheWorkAreaInEachStyle) {
    if (!QStyleFactory::keys().contains("Adwaita", Qt::CaseInsensitive))
        GTEST_SKIP() << "no Adwaita style to test with (scripts/setup.sh test installs adwaita-qt6)";
    std::map<std::string, DesktopSession::Rect> sheets;
    for (const std::string style : {"Fusion", "Adwaita"}) {
        SCOPED_TRACE(style);
        DesktopSession session;
        SKIP_WITHOUT_DESKTOP(session);
        DesktopProgram program(session, "", {}, "style-" + style, {"-style", style});
        ASSERT_NE(program.main(), 0u) << ProgramRun::ReadAll(program.run().err);
        DesktopSession::Window sheet = program.OpenSettings();
        ASSERT_NE(sheet, 0u);
        const DesktopSession::Rect client = session.Geometry(sheet), frame = session.Frame(sheet);
        const DesktopSession::Rect area = session.WorkArea();
        int width = 0, height = 0;
        ASSERT_TRUE(MinimumSize(session, sheet, width, height));
        EXPECT_GE(client.w, width) << Text(client);
        EXPECT_GE(client.h, height) << Text(client);
        EXPECT_TRUE(frame.x >= area.x && frame.y >= area.y && frame.right() <= area.right() &&
                    frame.bottom() <= area.bottom())
            << "frame " << Text(frame) << ", work area " << Text(area);
        EXPECT_TRUE(client.x >= frame.x && client.y >= frame.y && client.right() <= frame.right() &&
                    client.bottom() <= frame.bottom())
            << "client " << Text(client) << ", frame " << Text(frame);
        sheets[style] = client;
        session.Keys("Escape");
        EXPECT_TRUE(
            DesktopSession::WaitUntil([&] { return session.Windows("^QuorLine Settings$").empty(); }, 5));
        EXPECT_TRUE(program.Exit());
    }
    EXPECT_NE(std::make_pair(sheets["Fusion"].w, sheets["Fusion"].h),
              std::make_pair(sheets["Adwaita"].w, sheets["Adwaita"].h))
        << "the sheet is " << Text(sheets["Fusion"]) << " in both styles";
}

}  // namespace
