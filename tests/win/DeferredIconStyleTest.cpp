// The style's extension-button icons are made when first drawn: building a
// menu bar asks for none, and the button, once it shows, draws the style's
// own icon.
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QProxyStyle>
#include <QToolButton>
#include <QWidget>

#include "platform/win/DeferredIconStyle.h"

namespace {

// The desktop's style, counting the icons asked of it.
class CountingStyle : public QProxyStyle {
  public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton) ++asked;
        return QProxyStyle::standardIcon(which, option, widget);
    }
    mutable int asked = 0;
};

}  // namespace

TEST(DeferredIconStyle, AMenuBarAsksForNoIconUntilItsExtensionButtonIsDrawn) {
    auto* counting = new CountingStyle;
    QApplication::setStyle(new win::DeferredIconStyle(counting));  // which owns counting
    QWidget window;
    auto* bar = new QMenuBar(&window);
    for (const char* title : {"&Connect", "&Settings", "&Help", "&Window", "&Tools"}) bar->addMenu(title);
    EXPECT_EQ(counting->asked, 0);

    // Too narrow for its menus: the extension button shows, with the icon.
    auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(extension, nullptr);
    bar->setGeometry(0, 0, 60, bar->sizeHint().height());
    window.resize(60, 40);
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(extension->isVisible());
    extension->grab();
    EXPECT_EQ(counting->asked, 1);
    const QImage drawn = extension->icon().pixmap(16, 16).toImage();
    const QImage own = counting->QProxyStyle::standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                           .pixmap(16, 16)
                           .toImage();
    EXPECT_FALSE(own.isNull());
    EXPECT_EQ(drawn, own);
    EXPECT_EQ(counting->asked, 1);  // made once
}
