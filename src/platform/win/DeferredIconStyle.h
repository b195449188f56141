// The desktop's style, with the icons of the tool bars' extension buttons
// made when first drawn instead of when asked for. Every menu bar builds such
// a button at once, and the style reads and decodes a set of image files for
// its icon, at start-up, for a button that shows only when the window is too
// narrow for its menus. Internal to the layer.
#pragma once

#include <QProxyStyle>

namespace win {

class DeferredIconStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    // Puts itself over the application's style (the one the desktop or the
    // user chose); before the first widget is made.
    static void Install();

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace win
