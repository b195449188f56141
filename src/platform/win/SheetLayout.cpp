// A property sheet's layout comes from what its parts ask for in the live
// style and font: the tab bar's size hint (tabs are wider and taller in some
// styles than in others), the largest page, and the buttons' own hints.
#include <QFrame>
#include <QTabBar>

#include "platform/win/DialogUnits.h"
#include "platform/win/Peer.h"

namespace win {
namespace {
// The gaps of the platform's sheet, in dialog units of the sheet's font.
constexpr int kMargin = 4, kButtonGap = 4;
}  // namespace

QPoint LayoutSheet(HWND sheet, HWND tabControl, const std::vector<HWND>& buttons, QSize page) {
    Window* s = Find(sheet);
    Window* tc = Find(tabControl);
    if (!s || !s->peer || !tc || !tc->peer) return {};
    auto* bar = tc->peer->findChild<QTabBar*>();
    auto* frame = tc->peer->findChild<QFrame*>();
    if (!bar || !frame) return {};
    QRect gaps = Units(s->peer->font()).Rect(0, 0, kMargin, kMargin);
    const int mx = gaps.width(), my = gaps.height();
    const int gap = Units(s->peer->font()).Rect(0, 0, kButtonGap, 0).width();

    const QSize tabs = bar->sizeHint();
    const int insetX = frame->frameWidth() + mx, insetY = frame->frameWidth() + my;
    int boxW = std::max(page.width() + 2 * insetX, tabs.width());
    const int boxH = tabs.height() + page.height() + 2 * insetY;

    // The buttons share one size: the template's, or more where the style asks.
    QSize button;
    for (HWND b : buttons)
        if (Window* bw = Find(b); bw && bw->peer)
            button = button.expandedTo(bw->peer->size().expandedTo(bw->peer->sizeHint()));
    const int count = static_cast<int>(buttons.size());
    const int rowW = count * button.width() + std::max(0, count - 1) * gap;

    const int clientW = std::max(boxW, rowW) + 2 * mx;
    boxW = clientW - 2 * mx;
    const int clientH = my + boxH + my + button.height() + my;
    tc->peer->setGeometry(mx, my, boxW, boxH);
    int x = clientW - mx - rowW;
    for (HWND b : buttons) {
        if (Window* bw = Find(b); bw && bw->peer)
            bw->peer->setGeometry(x, clientH - my - button.height(), button.width(), button.height());
        x += button.width() + gap;
    }
    s->peer->setFixedSize(clientW, clientH);
    return {mx + insetX + (boxW - 2 * insetX - page.width()) / 2, my + tabs.height() + insetY};
}

}  // namespace win
