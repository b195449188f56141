// Dialogs whose template says centred come up in the middle of the work area
// of their owner's screen, also while the owner is hidden.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "platform/afx/Dialog.h"
#include "platform/win/Window.h"
#include "res/ResourceIds.h"

namespace {

TEST(Centring, TheNoticeAndTheCheckNowDialogAreCentredInTheWorkArea) {
    for (UINT id : {ids::kNewMailDialog, ids::kCheckMailDialog})
        for (int ownerShow : {SW_SHOW, SW_HIDE}) {
            SCOPED_TRACE(std::to_string(id) + (ownerShow == SW_SHOW ? " shown owner" : " hidden owner"));
            CDialog owner(ids::kMainDialog);
            ASSERT_TRUE(owner.CreateIndirect(*res::FindDialog(ids::kMainDialog)));
            owner.ShowWindow(ownerShow);
            CDialog dialog(id);
            ASSERT_TRUE(dialog.Create(id, &owner));
            dialog.ShowWindow(SW_SHOW);
            QWidget* peer = win::Find(dialog.m_hWnd)->peer;
            const QRect area = peer->screen()->availableGeometry();
            const QPoint off = peer->frameGeometry().center() - area.center();
            EXPECT_LE(std::abs(off.x()), 2) << off.x() << "," << off.y();
            EXPECT_LE(std::abs(off.y()), 2) << off.x() << "," << off.y();
            dialog.DestroyWindow();
            owner.DestroyWindow();
        }
}

}  // namespace
