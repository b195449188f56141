// Every static text of every dialog template fits its control, measured in
// the font the setup installs (widths depend on the fonts a machine has).
#include <gtest/gtest.h>
#include <QFontInfo>
#include <QLabel>

#include "platform/win/Peer.h"
#include "platform/win/Template.h"
#include "platform/win/WinApi.h"
#include "platform/win/Window.h"

namespace {

constexpr char kPinnedFont[] = "DejaVu Sans";  // Debian's fonts-dejavu-core

TEST(Templates, EveryStaticTextFitsItsControl) {
    const res::Catalog* catalog = res::GetCatalog();
    ASSERT_TRUE(catalog);
    for (const res::DialogTemplate& t : catalog->dialogs) {
        HWND dialog = win::BuildDialog(t, nullptr, nullptr);
        ASSERT_TRUE(dialog) << t.id;
        win::Window* w = win::Find(dialog);
        const QString family = QFontInfo(w->peer->font()).family();
        if (family != kPinnedFont) {
            ::DestroyWindow(dialog);
            GTEST_SKIP() << "the dialog font is " << family.toStdString() << ", not " << kPinnedFont;
        }
        for (HWND child : w->children) {
            win::Window* c = win::Find(child);
            auto* label = qobject_cast<QLabel*>(c ? c->peer.data() : nullptr);
            if (!label || label->text().isEmpty()) continue;
            EXPECT_LE(label->heightForWidth(label->width()), label->height())
                << "dialog " << t.id << ": \"" << c->text << "\" needs more room than " << label->width()
                << " x " << label->height();
        }
        ::DestroyWindow(dialog);
    }
}

}  // namespace
