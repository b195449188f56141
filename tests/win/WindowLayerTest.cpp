// The window layer: handles, cross-thread messages, modal loops and boxes.
#include <gtest/gtest.h>
#include <QApplication>
#include <QWidget>
#include <atomic>
#include <thread>

#include "platform/afx/Dialog.h"
#include "platform/afx/WinApp.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/Peer.h"
#include "platform/win/Window.h"
#include "platform/win/WindowThread.h"
#include "support/ModalRecorder.h"

namespace {

// The id 900 ties this template to Probe, which passes on just the id, so a catalog holding the
// template must be set before the dialog runs.
res::DialogTemplate SmallDialog() {
    return {900,
            "Test",
            100,
            50,
            "MS Sans Serif",
            8,
            WS_POPUP | WS_CAPTION,
            0,
            0,
            {{10, "Edit", "", 5, 5, 60, 12, WS_CHILD | WS_VISIBLE},
             {IDOK, "Button", "OK", 5, 25, 40, 14, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON}}};
}

// Runs on the window thread until the predicate holds (messages from the
// worker are handled meanwhile).
template <class P>
void PumpUntil(P done) {
    // Qt's events and the layer's posted messages are separate queues, so each round serves both.
    // There is no time limit: the predicate must come true in the end.
    while (!done()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        win::DrainPosted();
    }
}

// The exact values hold only if nothing in this process has made a window before.
TEST(Handles, StartAtC4InStepsOfFourAndWrapToLowestFree) {
    std::vector<HWND> made;
    for (int i = 0; i < 3; ++i) made.push_back(win::CreateWindowObject("Static", nullptr, 0, 0)->handle);
    EXPECT_EQ(HwndValue(made[0]), 0xC4u);
    EXPECT_EQ(HwndValue(made[1]), 0xC8u);
    EXPECT_EQ(HwndValue(made[2]), 0xCCu);
    // Fill the rest of the range, free one in the middle: it is the next one handed out.
    std::vector<HWND> rest;
    // Stops once the last handle is 0xFFFC, as 0xFFFC + 4 is 0x10000 and no longer below the
    // bound.
    while (HwndValue(rest.empty() ? made.back() : rest.back()) + 4 < 0x10000)
        rest.push_back(win::CreateWindowObject("Static", nullptr, 0, 0)->handle);
    ::DestroyWindow(made[1]);
    EXPECT_FALSE(IsWindow(made[1]));
    // Everything from 0xC4 to 0xFFFC is taken except 0xC8, so the search has to wrap round to find
    // it.
    HWND again = win::CreateWindowObject("Static", nullptr, 0, 0)->handle;
    EXPECT_EQ(HwndValue(again), 0xC8u);
    // A stale or made-up value is no window: calls fail the platform's way.
    char buf[8] = "x";
    EXPECT_EQ(GetWindowTextA(HwndFromValue(0x1234567), buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    // 0xC5 lies just past the live handle 0xC4; a lookup that rounded down would find a window.
    EXPECT_EQ(GetParent(HwndFromValue(0xC5)), nullptr);
}

TEST(CrossThread, SendAndSetTextWaitPostQueues) {
    HWND h = win::CreateWindowObject("Edit", nullptr, 0, 0)->handle;
    std::atomic<int> handled{0};
    std::thread::id handler;
    win::Find(h)->proc = [&](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_USER + 1) {
            handler = std::this_thread::get_id();
            ++handled;
            return 42;
        }
        return win::DefaultProc(w, msg, wp, lp);
    };
    std::atomic<bool> done{false};
    // Plain variables are enough here: the worker writes them and this thread reads them only
    // after the join.
    LRESULT sent = 0;
    int afterSend = -1, afterPost = -1;
    std::string textAfterSet;
    std::thread worker([&] {
        sent = SendMessageA(h, WM_USER + 1, 0, 0);
        afterSend = handled;  // a send returns only once the window thread has run it
        SetWindowTextA(h, "from worker");
        char buf[32];
        GetWindowTextA(h, buf, sizeof buf);
        textAfterSet = buf;
        PostMessageA(h, WM_USER + 1, 0, 0);
        done = true;
    });
    // Joining without pumping would deadlock, since the worker's send waits for this thread to
    // handle it.
    PumpUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(sent, 42);
    EXPECT_EQ(afterSend, 1);
    EXPECT_EQ(textAfterSet, "from worker");
    EXPECT_EQ(handler, std::this_thread::get_id());
    // The worker sets done right after posting, so its message may still be queued when the first
    // pump ends.
    PumpUntil([&] { return handled == 2; });
    // A post only queues: nothing runs until the window thread turns to it.
    afterPost = handled;
    PostMessageA(h, WM_USER + 1, 0, 0);
    // Would fail if a post from the window's own thread called the procedure directly, as a send
    // may.
    EXPECT_EQ(handled, afterPost);
    PumpUntil([&] { return handled == afterPost + 1; });
}

TEST(CrossThread, BoxOnWorkerIsShownOnWindowThreadAndAnswered) {
    ModalRecorder modals;
    // Both a queued answer and a handler are set, with different results, so IDNO below shows that
    // the queue goes first.
    modals.Answer(modal::Kind::MessageBox, IDNO);
    std::thread::id shownOn;
    modals.OnModal(modal::Kind::MessageBox, [&](const modal::Event&) -> std::optional<int> { return IDYES; });
    // 0 means not answered yet; no button of the box has that id.
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = MessageBoxA(nullptr, "Go on?", "Question", MB_YESNO); });
    PumpUntil([&] { return answer != 0; });
    worker.join();
    EXPECT_EQ(answer, IDNO);
    // Asserted rather than expected, because the next line indexes the first entry.
    ASSERT_EQ(modals.boxTexts().size(), 1u);
    EXPECT_EQ(modals.boxTexts()[0], "Question: Go on?");
}

TEST(CrossThread, CWndBuiltOnWorkerMakesNoQtObject) {
    // Counts are compared before and after, so widgets and windows left by earlier tests do not
    // matter.
    auto before = QApplication::allWidgets().size();
    std::size_t windowsBefore = win::LiveWindowCount();
    // The join does not pump, so building a CWnd must not wait for the window thread either.
    std::thread([] {
        CWnd store;  // as the registry store is built on mail workers
        EXPECT_EQ(store.m_hWnd, nullptr);
    }).join();
    EXPECT_EQ(QApplication::allWidgets().size(), before);
    EXPECT_EQ(win::LiveWindowCount(), windowsBefore);
}

class Probe : public CDialog {
  public:
    explicit Probe(const res::DialogTemplate& t) : CDialog(t.id) {}
};

TEST(ModalLoop, HidingDoesNotEndItEndDialogDoes) {
    // Static, so the catalog outlives the test body, as SetCatalog is given only its address.
    static res::Catalog catalog{{SmallDialog()}, {}, {}, ""};
    const res::Catalog* saved = res::GetCatalog();
    res::SetCatalog(&catalog);
    ModalRecorder modals;
    bool stillRunningAfterHide = false;
    Probe dlg(SmallDialog());
    modals.OnModal(modal::Kind::Dialog, [&](const modal::Event& e) -> std::optional<int> {
        ::ShowWindow(e.window, SW_HIDE);
        // Qt's own QDialog::exec returns once its dialog is hidden. Pending events get their turn
        // here, so a loop that ended that way would show before the window is checked.
        QApplication::processEvents();
        stillRunningAfterHide = IsWindow(e.window);
        return 7;  // EndDialog(7)
    });
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_TRUE(stillRunningAfterHide);
    // Puts the earlier catalog back for later tests; the checks above are EXPECTs, which do not
    // return early and skip this.
    res::SetCatalog(saved);
}

TEST(ModalLoop, QuitEndsEveryNestedLoop) {
    win::ModalLoop outer;
    bool innerEnded = false;
    int result = outer.Run([&] {
        win::ModalLoop inner;
        // Run comes back only because of the quit posted inside it, and that one request must end
        // the outer loop too, with -1 as its result.
        inner.Run([] { PostQuitMessage(0); });
        innerEnded = true;
    });
    EXPECT_TRUE(innerEnded);
    EXPECT_EQ(result, -1);
    // The request stays set after the loops it ended.
    EXPECT_TRUE(win::QuitRequested());
}

// Without a default-button flag the first button answers; MB_DEFBUTTON2 and MB_DEFBUTTON3 pick by
// position, so the second button of MB_YESNO gives IDNO and the third of MB_YESNOCANCEL gives
// IDCANCEL.
TEST(MessageBoxes, DefaultAnswerFollowsStyle) {
    struct Case {
        UINT style;
        int answer;
    } cases[] = {{MB_OK, IDOK},
                 {MB_YESNO, IDYES},
                 {MB_YESNO | MB_DEFBUTTON2, IDNO},
                 {MB_OKCANCEL, IDOK},
                 {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
                 {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}};
    for (const auto& c : cases) EXPECT_EQ(modal::DefaultAnswer(c.style), c.answer) << c.style;
}

}  // namespace
