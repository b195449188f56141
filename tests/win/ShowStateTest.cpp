// A show state that a window's own WM_SHOWWINDOW handler sets stands: the
// showing that delivered the message does not overwrite it afterwards.
#include <gtest/gtest.h>

#include "platform/win/WinApi.h"
#include "platform/win/Window.h"

namespace {

struct Case {
    int outer;   // the showing that delivers WM_SHOWWINDOW
    int nested;  // what the handler does then
    bool visible, zoomed;
};

TEST(ShowState, TheHandlersOwnShowStateWins) {
    for (const Case& c :
         {Case{SW_SHOW, SW_HIDE, false, false}, Case{SW_SHOWNORMAL, SW_SHOWMAXIMIZED, true, true},
          Case{SW_SHOW, SW_SHOW, true, false}}) {
        HWND h = win::CreateWindowObject("#32770", nullptr, 0, 0)->handle;
        int delivered = 0;
        win::Find(h)->proc = [&](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            if (msg == WM_SHOWWINDOW && wp && delivered++ == 0) ::ShowWindow(w, c.nested);
            return win::DefaultProc(w, msg, wp, lp);
        };
        ::ShowWindow(h, c.outer);
        EXPECT_EQ(::IsWindowVisible(h) != 0, c.visible) << c.outer << " " << c.nested;
        EXPECT_EQ(::IsZoomed(h) != 0, c.zoomed) << c.outer << " " << c.nested;
        ::DestroyWindow(h);
    }
}

}  // namespace
