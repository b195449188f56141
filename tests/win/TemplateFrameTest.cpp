// What each template asks of the window manager for its frame: a modal
// frame is a dialog without minimise and maximise buttons, the main window
// keeps both (the desktop suite reads the same from a real window manager).
#include <gtest/gtest.h>

#include "platform/win/Peer.h"
#include "platform/win/Template.h"
#include "platform/win/WinApi.h"

namespace {

TEST(TemplateFrames, ModalFramesAreDialogsWithoutMinimiseOrMaximise) {
    constexpr Qt::WindowFlags kMinMax = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    int modal = 0;
    for (const res::DialogTemplate& t : res::GetCatalog()->dialogs) {
        if (t.style & WS_CHILD) continue;  // a page: framed by its sheet
        HWND dialog = win::BuildDialog(t, nullptr, nullptr);
        ASSERT_TRUE(dialog) << t.id;
        Qt::WindowFlags flags = win::Find(dialog)->peer->windowFlags();
        if (t.style & DS_MODALFRAME) {
            ++modal;
            EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog) << t.id;
            EXPECT_FALSE(flags & kMinMax) << t.id;
        } else {
            EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window) << t.id;
            EXPECT_EQ(flags & kMinMax, kMinMax) << t.id;
        }
        ::DestroyWindow(dialog);
    }
    EXPECT_GE(modal, 3);  // About, the notice and the check-now dialog at least
}

}  // namespace
