// Where no tray shows the icon, a balloon goes to the desktop's notification
// server on the session bus: here a server of the test's own on a bus of its
// own. What it is sent follows the server's capabilities, a new balloon
// replaces the last one, and the default action reaches the icon's owner as
// a click on the balloon.
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/win/WinApi.h"
#include "platform/win/Window.h"
#include "platform/win/WindowThread.h"
#include "support/FakeNotificationServer.h"

namespace {

constexpr UINT kCallback = WM_USER + 77, kIconId = 3;
constexpr char kTitle[] = "New Emails detected on Server";
constexpr char kText[] = "2 messages, the first from Ann <ann@example.org> Fish & chips";

// Runs the window thread's events until the predicate holds; false after
// the limit (the bus is another process).
template <class P>
bool PumpUntil(P done, int limitMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        win::DrainPosted();
    }
    return true;
}

// An owner window with a tray icon on the offscreen platform (no tray
// there), recording the icon's callback messages.
class Owner {
  public:
    Owner() {
        win::Window* w = win::CreateWindowObject("#32770", nullptr, 0, 0);
        hWnd = w->handle;
        w->proc = [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (msg == kCallback && wParam == kIconId) clicks.push_back(static_cast<UINT>(lParam));
            return 0;
        };
        NOTIFYICONDATAA data = Record(NIF_MESSAGE | NIF_TIP);
        data.uCallbackMessage = kCallback;
        std::strcpy(data.szTip, "QuorLine");
        EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
        EXPECT_FALSE(IsTrayIconShown(hWnd, kIconId));
    }
    ~Owner() {
        NOTIFYICONDATAA data = Record(0);
        Shell_NotifyIconA(NIM_DELETE, &data);
        ::DestroyWindow(hWnd);
    }
    void Balloon(const char* title, const char* text) {
        NOTIFYICONDATAA data = Record(NIF_INFO);
        std::strcpy(data.szInfoTitle, title);
        std::strcpy(data.szInfo, text);
        EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &data));
    }
    HWND hWnd;
    std::vector<UINT> clicks;

  private:
    NOTIFYICONDATAA Record(UINT flags) {
        NOTIFYICONDATAA data{};
        data.cbSize = sizeof data;
        data.hWnd = hWnd;
        data.uID = kIconId;
        data.uFlags = flags;
        return data;
    }
};

// The bus of the test's own, as the session bus of this process.
std::unique_ptr<PrivateSessionBus> SessionBus() {
    auto bus = std::make_unique<PrivateSessionBus>();
    if (!bus->address().empty()) setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
    return bus;
}

#define SKIP_WITHOUT_BUS(bus) \
    if ((bus)->address().empty()) GTEST_SKIP() << "dbus-daemon --session cannot start here"

TEST(DesktopNotification, ABalloonWithoutATrayIsSentAsTheServerCanShowIt) {
    struct Case {
        QStringList capabilities;
        QString body;
        QStringList actions;
    } cases[] = {
        // Markup: the sender's address and the '&' are text, not a tag and an entity.
        {{"body", "body-markup", "actions"},
         "2 messages, the first from Ann &lt;ann@example.org&gt; Fish &amp; chips",
         {"default", "Show"}},
        {{"body"}, kText, {}},
    };
    auto bus = SessionBus();
    SKIP_WITHOUT_BUS(bus);
    for (const Case& c : cases) {
        FakeNotificationServer server(bus->address(), c.capabilities);
        ASSERT_TRUE(server.registered());
        Owner owner;
        owner.Balloon(kTitle, kText);
        ASSERT_TRUE(PumpUntil([&] { return !server.received().empty(); }))
            << c.capabilities.join(",").toStdString();
        const auto& n = server.received().front();
        EXPECT_EQ(n.appName, "QuorLine");
        EXPECT_EQ(n.appIcon, "org.quorline.QuorLine");
        EXPECT_EQ(n.summary, kTitle);
        EXPECT_EQ(n.body, c.body);
        EXPECT_EQ(n.actions, c.actions);
        EXPECT_EQ(n.hints.value("desktop-entry").toString(), "org.quorline.QuorLine");
        EXPECT_EQ(n.expireTimeout, -1);
    }
}

TEST(DesktopNotification, ANewBalloonReplacesTheLastAndTheDefaultActionIsAClickOnIt) {
    auto bus = SessionBus();
    SKIP_WITHOUT_BUS(bus);
    Owner owner;
    // No server yet: nothing shows, and nothing is left half done.
    owner.Balloon(kTitle, "1 message, the first from nobody");
    FakeNotificationServer server(bus->address(), {"actions"});
    ASSERT_TRUE(server.registered());
    owner.Balloon(kTitle, "1 message, the first from Ann");
    ASSERT_TRUE(PumpUntil([&] { return server.received().size() == 1; }));
    EXPECT_EQ(server.received()[0].replacesId, 0u);
    EXPECT_EQ(server.received()[0].body, "1 message, the first from Ann");
    // Its default action is a click on the balloon, once the server's number
    // for it is back (until then the action is not known as ours).
    const auto clickedBy = [&](uint id) {
        return PumpUntil([&] {
            server.Invoke(id, "default");
            return PumpUntil([&] { return !owner.clicks.empty(); }, 100);
        });
    };
    ASSERT_TRUE(clickedBy(41));
    EXPECT_EQ(owner.clicks.front(), NIN_BALLOONUSERCLICK);
    owner.Balloon(kTitle, "2 messages, the first from Ann");
    ASSERT_TRUE(PumpUntil([&] { return server.received().size() == 2; }));
    EXPECT_EQ(server.received()[1].replacesId, 41u);
    owner.clicks.clear();
    ASSERT_TRUE(clickedBy(42));
    // The replaced notification's action, or another action, is no click.
    owner.clicks.clear();
    server.Invoke(41, "default");
    server.Invoke(42, "other");
    server.Invoke(42, "default");
    ASSERT_TRUE(PumpUntil([&] { return !owner.clicks.empty(); }));
    PumpUntil([&] { return owner.clicks.size() > 1; }, 500);  // none should follow
    EXPECT_EQ(owner.clicks, std::vector<UINT>{NIN_BALLOONUSERCLICK});
}

}  // namespace
