// Dialog units: a template's sizes follow its font, as the platform's do
// (horizontal unit = average character width / 4, vertical = height / 8).
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRect>

#include "platform/win/Template.h"

namespace win {

// "MS Sans Serif" and its kin are the desktop's sans serif here.
inline QFont DialogFont(const res::DialogTemplate& t) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!(t.font.empty() || t.font.find("Sans Serif") != std::string::npos || t.font == "MS Shell Dlg"))
        font.setFamily(QString::fromStdString(t.font));
    font.setPointSize(t.pointSize > 0 ? t.pointSize : 8);
    return font;
}

struct Units {
    double x, y;  // pixels per dialog unit
    explicit Units(const QFont& font) {
        QFontMetrics fm(font);
        int avg = (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
        x = avg / 4.0;
        y = fm.height() / 8.0;
    }
    QRect Rect(int l, int t, int w, int h) const {
        return QRect(static_cast<int>(l * x + 0.5), static_cast<int>(t * y + 0.5),
                     static_cast<int>(w * x + 0.5), static_cast<int>(h * y + 0.5));
    }
};

}  // namespace win
