// The instant-messaging keeper of timer 10 against an outside client built in
// the window table: its main window with an "ICQ" button and an "All" child
// two levels down, its two error boxes, and a decoy button found first.
#include <gtest/gtest.h>

#include "keeping/IcqWindow.h"
#include "keeping/KeepingFixture.h"
#include "platform/ras/Service.h"
#include "platform/win/Window.h"
#include "res/ResourceIds.h"

namespace {

using namespace keeping_test;

constexpr clk::Ms kKeeperPeriod = 7000;
constexpr WPARAM kStayOnline = 61422;

HWND Make(const char* className, HWND parent, const std::string& text) {
    win::Window* w = win::CreateWindowObject(className, parent, 0, 0);
    w->text = text;
    return w->handle;
}

// A window of another program that records the commands it receives.
struct OutsideWindow {
    HWND top;
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    explicit OutsideWindow(const std::string& title) : top(Make("#32770", nullptr, title)) {
        win::Find(top)->proc = [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) {
            if (msg == WM_COMMAND) commands.emplace_back(wp, lp);
            return win::DefaultProc(h, msg, wp, lp);
        };
    }
    ~OutsideWindow() {
        if (::IsWindow(top)) ::DestroyWindow(top);
    }
};

// The client: a button whose text begins with "ICQ", then a pane whose
// second child is "All". Without the pane it is the decoy.
struct Client : OutsideWindow {
    explicit Client(bool withAll = true) : OutsideWindow("ICQ") {
        Make("Static", top, "Contacts");
        Make("Button", top, "ICQ 2000b");
        if (!withAll) return;
        HWND pane = Make("Static", top, "");
        Make("Static", pane, "Alle");
        Make("Static", pane, "All");
    }
};

const char* const kErrorBoxes[] = {"ICQ Security Error !", "ICQ Network Error"};

void Online(Scenario&) {
    HRASCONN h = 0;
    ASSERT_EQ(ras::Service::Get().Connect("Net", "", &h), 0u);
}

// Keep-ICQ switched on from the menu, which starts the keeper.
void KeepIcq(Scenario& s) {
    s.Command(ids::kCmdKeepIcq);
    ASSERT_EQ(s.TimerPeriod(10), kKeeperPeriod);
}

TEST(IcqKeeper, ClientAbsentNothingIsSentNorLogged) {
    Scenario s;
    Configure(s);
    s.Run([](Scenario& s) {
        Online(s);
        KeepIcq(s);
        std::string log = s.Log();
        OutsideWindow other("Another program");
        s.Advance(3 * kKeeperPeriod);
        EXPECT_EQ(s.Log(), log);
        EXPECT_TRUE(other.commands.empty());
        EXPECT_TRUE(::IsWindow(other.top));
        EXPECT_EQ(FindIcqWindow(), nullptr);
    });
}

TEST(IcqKeeper, ErrorBoxesAreClosedOnTheNextTickEvenOffline) {
    Scenario s;
    Configure(s);
    s.Run([](Scenario& s) {
        KeepIcq(s);
        OutsideWindow security(kErrorBoxes[0]), network(kErrorBoxes[1]);
        s.Advance(kKeeperPeriod - 1);
        EXPECT_TRUE(::IsWindow(security.top));
        s.Advance(1);
        EXPECT_FALSE(::IsWindow(security.top));
        EXPECT_FALSE(::IsWindow(network.top));
    });
}

TEST(IcqKeeper, ClientIsFoundAndKeptOnlyWhileOurLineIsUp) {
    Scenario s;
    Configure(s);
    s.Run([](Scenario& s) {
        KeepIcq(s);
        Client client;
        EXPECT_EQ(FindIcqWindow(), client.top);
        s.Advance(2 * kKeeperPeriod);
        EXPECT_TRUE(client.commands.empty());  // offline

        Online(s);
        s.Advance(2 * kKeeperPeriod);
        using Command = std::pair<WPARAM, LPARAM>;
        EXPECT_EQ(client.commands, (std::vector<Command>{{kStayOnline, 0}, {kStayOnline, 0}}));

        s.Command(ids::kCmdKeepIcq);  // off: no more ticks
        s.Advance(2 * kKeeperPeriod);
        EXPECT_EQ(client.commands.size(), 2u);
    });
}

// Only the first button titled "ICQ" decides: a decoy at a lower handle
// value ends the search, and the client behind it is not kept.
TEST(IcqKeeper, ADecoyFoundFirstEndsTheSearch) {
    Scenario s;
    Configure(s);
    s.Run([](Scenario& s) {
        Online(s);
        KeepIcq(s);
        Client decoy(false);
        Client client;
        ASSERT_LT(HwndValue(decoy.top), HwndValue(client.top));
        EXPECT_EQ(FindIcqWindow(), nullptr);
        s.Advance(2 * kKeeperPeriod);
        EXPECT_TRUE(client.commands.empty());
        EXPECT_TRUE(decoy.commands.empty());
    });
}

// The probe matches by the short buffers it reads through: a class that
// begins with "Button" and a text that begins with "ICQ"; the child's text
// must be "All" exactly.
TEST(IcqWindow, MatchesByTheLimitsOfItsBuffers) {
    OutsideWindow top("client");
    HWND button = Make("ButtonEx", top.top, "ICQ");
    HWND pane = Make("Static", top.top, "");
    HWND all = Make("Static", pane, std::string(300, 'x'));
    EXPECT_EQ(FindIcqWindow(), nullptr);
    win::Find(all)->text = "All";
    EXPECT_EQ(FindIcqWindow(), top.top);
    EXPECT_EQ(FindChildByText(pane, "All"), all);
    EXPECT_EQ(FindChildByText(pane, "Al"), nullptr);
    win::Find(button)->className = "Butto";
    EXPECT_EQ(FindIcqWindow(), nullptr);

    // The platform's limits: n bytes hold at most n - 1 characters.
    char text[256];
    EXPECT_EQ(::GetWindowTextA(pane, text, 4), 0);
    win::Find(all)->text = std::string(300, 'y');
    EXPECT_EQ(::GetWindowTextA(all, text, sizeof text), 255);
    EXPECT_EQ(::SendMessageA(all, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(text)), 3);
    char className[7];
    EXPECT_EQ(::GetClassNameA(button, className, sizeof className), 5);
    win::Find(button)->className = "ButtonEx";
    EXPECT_EQ(::GetClassNameA(button, className, sizeof className), 6);
    EXPECT_STREQ(className, "Button");
    // A value that is no window answers at once, with nothing.
    HWND none = HwndFromValue(0xFFFC);
    EXPECT_EQ(::GetClassNameA(none, className, sizeof className), 0);
    EXPECT_STREQ(className, "");
    EXPECT_EQ(::GetParent(none), nullptr);
    EXPECT_EQ(::GetWindow(none, GW_CHILD), nullptr);
}

}  // namespace
