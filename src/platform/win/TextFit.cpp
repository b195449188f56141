// Dialog units come from the average character, but this desktop's fonts
// are not the ones the templates were drawn for: a text can come out a pixel
// or two wider than its control, and some styles put more before a check
// box's text. Such a control grows to show its text whole, by no more than
// one character, so it never spreads over its neighbours.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/win/Peer.h"

namespace win {
namespace {

// From the pen's start to the right end of the ink.
int Ink(const QFontMetrics& fm, const QString& text) {
    return text.trimmed().isEmpty() ? 0 : fm.tightBoundingRect(text.trimmed()).right() + 1;
}

// The width the control needs to show its text whole; 0: it needs none.
int NeededWidth(QWidget* peer) {
    QFontMetrics fm(peer->font());
    if (auto* label = qobject_cast<QLabel*>(peer)) {
        // A wrapping label breaks between words, never inside one.
        int longest = 0;
        for (const QString& word : label->text().split(' ', Qt::SkipEmptyParts))
            longest = std::max(longest, Ink(fm, word));
        return longest;
    }
    auto* button = qobject_cast<QAbstractButton*>(peer);
    bool radio = qobject_cast<QRadioButton*>(peer);
    if (!button || !(radio || qobject_cast<QCheckBox*>(peer)) || button->text().isEmpty()) return 0;
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    QRect room = peer->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, button);
    return peer->width() - room.width() + Ink(fm, button->text().remove('&'));
}

}  // namespace

void FitText(QWidget* peer, int slack) {
    int need = NeededWidth(peer);
    if (need > peer->width() && need - peer->width() <= slack) peer->resize(need, peer->height());
}

}  // namespace win
