// Nothing is clipped whatever the style: every text of every dialog fits its
// control, and the settings sheet's tabs, pages and buttons fit the sheet,
// measured in the live style with the font the setup installs. Run at the
// scale factors CTest sets too (QT_SCALE_FACTOR).
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTest>

#include "config/SheetDriver.h"
#include "platform/afx/PropertySheet.h"
#include "platform/win/Peer.h"

namespace {

// Text widths hold only for this font, so the test skips itself when the dialog font resolves to
// another family.
constexpr char kPinnedFont[] = "DejaVu Sans";  // Debian's fonts-dejavu-core
// Looked up in the factory's list whatever their case. A style that is not installed is reported
// and passed over, but at least two must have been measured by the end.
const char* const kStyles[] = {"Fusion", "Windows", "Adwaita", "Adwaita-Dark"};

// Window coordinates let widgets with different parents be compared with each other.
QRect InWindow(QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// From the pen's start to the right end of the ink: what is lost when cut.
int Ink(const QFontMetrics& fm, const QString& text) {
    // The rectangle is relative to the pen at 0 and right() is its last pixel column, hence the +
    // 1: ink of 40 px that starts at 1 has right() 40 and needs 41 px.
    return fm.tightBoundingRect(text.trimmed()).right() + 1;
}

// The widest single word, since wrapping breaks a text between words but does not narrow a word.
int LongestWord(const QFontMetrics& fm, const QString& text) {
    int longest = 0;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
        longest = std::max(longest, Ink(fm, word));
    return longest;
}

// What the control's text needs against the room the style gives it there.
void CheckText(QWidget* peer, const std::string& where) {
    QStyle* style = peer->style();
    QFontMetrics fm(peer->font());
    if (auto* label = qobject_cast<QLabel*>(peer); label && !label->text().isEmpty()) {
        // The height the text takes when laid out at the label's present width; if it is more than
        // the label has, lines are lost.
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << where;
        // A word too wide for the label can be cut at the side even where the height is enough.
        EXPECT_LE(LongestWord(fm, label->text()), label->width()) << where;
    } else if (auto* box = qobject_cast<QGroupBox*>(peer); box && !box->title().isEmpty()) {
        // The widget's own initStyleOption is protected, so the option is filled by hand: initFrom
        // brings only the general state, and the title, parts and alignment must be added for the
        // style to place the title.
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        opt.textAlignment = box->alignment();
        QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        EXPECT_TRUE(box->rect().contains(label)) << where << ": the title leaves its frame";
        EXPECT_GE(label.width(), Ink(fm, box->title())) << where;
    } else if (auto* button = qobject_cast<QAbstractButton*>(peer); button && !button->text().isEmpty()) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        bool push = qobject_cast<QPushButton*>(button);
        // The room left for the text depends on the kind, because radio buttons and check boxes
        // give part of their width to the indicator. A button that is neither push nor radio is
        // measured as a check box.
        QStyle::SubElement contents = push                                  ? QStyle::SE_PushButtonContents
                                      : qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                                            : QStyle::SE_CheckBoxContents;
        QRect room = style->subElementRect(contents, &opt, button);
        // The mnemonic's ampersand is not drawn, so it must not count in the width.
        QString text = button->text().remove('&');
        EXPECT_GE(room.width(), Ink(fm, text)) << where << ": " << room.width() << " px";
        EXPECT_GE(button->height(), fm.height()) << where;
    }
}

// Takes the direct children only, so a page's controls need a call with the page's own handle.
// Children that are hidden or have no widget are passed over.
void CheckDialogTexts(HWND dialog, const std::string& where) {
    for (HWND child : win::Find(dialog)->children) {
        win::Window* c = win::Find(child);
        if (!c || !c->peer || !c->visible) continue;
        CheckText(c->peer, where + ", control " + std::to_string(c->id) + " \"" + c->text + "\"");
    }
}

// The tabs in the tab bar, the bar over the page, the page and the buttons
// inside the window and clear of each other.
void CheckSheet(Sheet& sheet, const std::string& where) {
    QWidget* window = win::Find(sheet.handle())->peer;
    QWidget* tabControl = win::Find(::GetDlgItem(sheet.handle(), CPropertySheet::kTabControl))->peer;
    auto* bar = tabControl->findChild<QTabBar*>();
    QRect client = window->rect();
    EXPECT_TRUE(client.contains(InWindow(tabControl))) << where << ": the tabs leave the window";
    // A bar narrower than its size hint has to shorten or scroll its tabs.
    EXPECT_GE(bar->width(), bar->sizeHint().width()) << where << ": the tab bar is cut";
    for (int i = 0; i < bar->count(); ++i) {
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << where << ": tab " << i << " is cut";
    }
    // Taken once, before the loop: the clicks change the page, while the bar is expected to stay
    // where it is.
    QRect tabs = InWindow(bar);
    for (int i = 0; i < bar->count(); ++i) {
        // A click where the user sees a tab selects that tab.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        ASSERT_EQ(sheet.CurrentTab(), i) << where;
        QWidget* page = win::Find(sheet.Page())->peer;
        QRect shown = InWindow(page);
        // bottom() is the bar's last pixel row: a bar at 10 that is 30 high ends at 39, and a page
        // may start at 39 or lower. The buttons further down must start strictly below the frame's
        // last row.
        EXPECT_GE(shown.top(), tabs.bottom()) << where << ": page " << i << " sits under the tabs";
        EXPECT_TRUE(InWindow(tabControl).contains(shown)) << where << ": page " << i << " leaves its frame";
        CheckDialogTexts(sheet.Page(), where + ", page " + std::to_string(i));
    }
    QRect frame = InWindow(tabControl);
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP}) {
        QRect button = InWindow(win::Find(::GetDlgItem(sheet.handle(), id))->peer);
        EXPECT_TRUE(client.contains(button)) << where << ": button " << id << " leaves the window";
        EXPECT_GT(button.top(), frame.bottom()) << where << ": button " << id << " on the page";
    }
    CheckDialogTexts(sheet.handle(), where + ", the sheet");
}

// Checks the font first, then for each installed style builds every dialog template on its own and
// opens the sheet in a new scenario, all under that style.
TEST(StyleFit, NothingIsClippedInAnyStyle) {
    {
        HWND probe = win::BuildDialog(*res::FindDialog(ids::kAboutDialog), nullptr, nullptr);
        // QFontInfo tells the family really in use, where QFont would only repeat the one asked
        // for.
        QString family = QFontInfo(win::Find(probe)->peer->font()).family();
        ::DestroyWindow(probe);
        if (family != kPinnedFont)
            GTEST_SKIP() << "the dialog font is " << family.toStdString() << ", not " << kPinnedFont;
    }
    const QStringList available = QStyleFactory::keys();
    QStyle* before = QApplication::style();
    // The name is kept because setStyle deletes the style it replaces: after the first change the
    // pointer is dead, and the style can only be created anew from its name.
    std::string beforeName = before->name().toStdString();
    int measured = 0;
    for (const char* name : kStyles) {
        if (!available.contains(name, Qt::CaseInsensitive)) {
            std::cout << "style " << name << " is not installed: not measured\n";
            continue;
        }
        QApplication::setStyle(QStyleFactory::create(name));
        std::string where =
            std::string(name) + " at scale " + qEnvironmentVariable("QT_SCALE_FACTOR", "1").toStdString();
        for (const res::DialogTemplate& t : res::GetCatalog()->dialogs) {
            HWND dialog = win::BuildDialog(t, nullptr, nullptr);
            ASSERT_TRUE(dialog);
            CheckDialogTexts(dialog, where + ", dialog " + std::to_string(t.id));
            ::DestroyWindow(dialog);
        }
        Scenario s;
        s.Run([&](Scenario& s) { WithSheet(s, [&](Sheet& sheet) { CheckSheet(sheet, where); }); });
        ++measured;
    }
    QApplication::setStyle(QStyleFactory::create(QString::fromStdString(beforeName)));
    // Without this a machine with none of the styles would pass with nothing measured.
    EXPECT_GE(measured, 2) << "fewer than two styles measured";
}

}  // namespace
