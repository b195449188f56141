// What a screen reader hears: every control of every dialog, walked through
// the toolkit's accessibility interface, has a name; the names of edits,
// lists and up-down controls are the captions their dialogs give them, and
// a caption that is a label is that control's buddy.
#include <QAccessible>
#include <QLabel>
#include <QTabBar>

#include "config/SheetDriver.h"
#include "platform/win/Peer.h"

namespace {

// Builds the dialogs, walks their controls through Qt's accessibility interface and checks the
// names found there. WalkNames goes over one dialog's direct children and returns the names it
// found by control id; CheckExpected compares that map with the table and looks up label buddies
// in the live widgets. The sheet test selects a tab first and then walks the page it brings up,
// because controls that are not visible are left out of the walk. A widget without an
// accessibility interface yields an empty name, which the walk reports as a failure.
QString NameOf(QWidget* w) {
    QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(w);
    return ai ? ai->text(QAccessible::Name) : QString();
}

// Lines, frames, untitled group boxes and icons are drawing, not controls.
bool Decoration(const win::Window* w) {
    // The button's type is a value in the masked low bits, not a flag, so it is masked and
    // compared. A group box with a title still has to offer a name.
    if (w->className == "Button" && (w->style & BS_TYPEMASK) == BS_GROUPBOX) return w->text.empty();
    if (w->className != "Static") return false;
    DWORD type = w->style & SS_TYPEMASK;
    return type == SS_ETCHEDHORZ || type == SS_ETCHEDFRAME || type == SS_ICON;
}

// Every shown control of the dialog has a name; returns the names by id.
std::map<int, std::string> WalkNames(HWND dialog, const std::string& where) {
    std::map<int, std::string> names;
    for (HWND child : win::Find(dialog)->children) {
        win::Window* c = win::Find(child);
        // Nested dialogs ("#32770") are skipped: a sheet's page is one, and it is walked by a call
        // of its own with its own ids.
        if (!c || !c->visible || !c->peer || Decoration(c) || c->className == "#32770") continue;
        if (c->className == "SysTabControl32") {
            // The tabs are what the user reaches.
            QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(c->peer->findChild<QTabBar*>());
            EXPECT_NE(bar, nullptr) << where;
            // EXPECT_NE does not stop the walk, so the loop tests bar again before it dereferences
            // it.
            for (int i = 0; bar && i < bar->childCount(); ++i)
                EXPECT_FALSE(bar->child(i)->text(QAccessible::Name).isEmpty()) << where << ": tab " << i;
            continue;
        }
        QString name = NameOf(c->peer);
        EXPECT_FALSE(name.isEmpty()) << where << ": control " << c->id << " (" << c->className << " \""
                                     << c->text << "\") has no name";
        // Ids are the keys, so of several controls sharing an id only the last name stays in the
        // map. The check for emptiness above has already covered each of them.
        names[c->id] = name.toStdString();
    }
    return names;
}

struct Expected {
    UINT dialog;
    int control;
    const char* name;
    const char* label;  // the label whose buddy the control is, if any
};
// Rows are picked by dialog and control together: kPassword is on two pages, as "Password:" on one
// and "Password" on the other. An up-down control expects the caption of its edit but no label,
// since a QLabel has just one buddy and that is the edit.
const Expected kExpected[] = {
    {ids::kConfigurationPage, ids::kDelay, "Delay", "Delay"},
    {ids::kConfigurationPage, ids::kLimitedTime, "Cancel the call if not connected in",
     "Cancel the call if not connected in"},
    {ids::kConfigurationPage, ids::kDelaySpin, "Delay", nullptr},
    {ids::kConfigurationPage, ids::kLimitedTimeSpin, "Cancel the call if not connected in", nullptr},
    {ids::kConfigurationPage, ids::kAutoStartDial, "Auto start dial", nullptr},
    {ids::kNumbersPage, ids::kSuper1, "1", "1"},
    {ids::kNumbersPage, ids::kSuper3, "3", "3"},
    {ids::kNumbersPage, ids::kNormal, "Normal Numbers", nullptr},
    {ids::kNumbersPage, ids::kAfter, "Retry these numbers after", nullptr},
    {ids::kNumbersPage, ids::kPrefix, "Prefix", "Prefix"},
    {ids::kConnectionPage, ids::kAvailableConnections, "Available connections", "Available connections"},
    {ids::kConnectionPage, ids::kPassword, "Password:", "Password:"},
    {ids::kLaunchPage, ids::kLaunchList, "Programs to be launched", "Programs to be launched"},
    {ids::kEmailPage, ids::kPassword, "Password", "Password"},
    {ids::kEmailPage, ids::kInterval, "Connect and Check every", "Connect and Check every"},
    {ids::kEmailPage, ids::kShortInterval, "Checking Email every", nullptr},
};

void CheckExpected(UINT dialog, HWND window, const std::map<int, std::string>& names) {
    for (const Expected& e : kExpected) {
        if (e.dialog != dialog) continue;
        auto it = names.find(e.control);
        // This leaves only CheckExpected, before the end iterator is used; the caller goes on with
        // its next page.
        ASSERT_NE(it, names.end()) << dialog << ": control " << e.control << " not shown";
        EXPECT_EQ(it->second, e.name) << dialog << ": control " << e.control;
        if (!e.label) continue;
        QWidget* control = win::Find(::GetDlgItem(window, e.control))->peer;
        bool buddy = false;
        // Both the text and the buddy must match on the same label, so a label with the right
        // words beside the control is not enough.
        for (QLabel* l : control->parentWidget()->findChildren<QLabel*>())
            buddy |= l->text() == e.label && l->buddy() == control;
        EXPECT_TRUE(buddy) << dialog << ": control " << e.control << " is not the buddy of \"" << e.label
                           << "\"";
    }
}

TEST(AccessibleNames, EveryControlOfTheSheetAndItsPagesIsNamed) {
    Scenario s;
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            auto buttons = WalkNames(sheet.handle(), "the sheet");
            // Indexing adds an empty name when the button was not found, so a missing Apply fails
            // the comparison here.
            EXPECT_EQ(buttons[ID_APPLY_NOW], "Apply");
            // The order must be that of the sheet's tabs, because the loop index serves both as
            // the tab to select and as the place in this array.
            const UINT pages[] = {ids::kNumbersPage, ids::kConfigurationPage, ids::kConnectionPage,
                                  ids::kLaunchPage, ids::kEmailPage};
            for (int i = 0; i < 5; ++i) {
                sheet.Tab(i);
                ASSERT_EQ(sheet.CurrentTab(), i);
                std::string where = "page " + std::to_string(pages[i]);
                CheckExpected(pages[i], sheet.Page(), WalkNames(sheet.Page(), where));
            }
        });
    });
}

TEST(AccessibleNames, EveryControlOfTheOtherDialogsIsNamed) {
    for (UINT id : {ids::kMainDialog, ids::kAboutDialog, ids::kNewMailDialog, ids::kCheckMailDialog}) {
        const res::DialogTemplate* t = res::FindDialog(id);
        ASSERT_NE(t, nullptr) << id;
        // The dialogs are built straight from their templates, without a parent or a dialog
        // object, so the names checked are those the template alone provides.
        HWND dialog = win::BuildDialog(*t, nullptr, nullptr);
        ASSERT_NE(dialog, nullptr) << id;
        auto names = WalkNames(dialog, "dialog " + std::to_string(id));
        if (id == ids::kNewMailDialog) {
            EXPECT_EQ(names[ids::kMailText], "New Emails detected on Server");
        }
        ::DestroyWindow(dialog);
    }
}

}  // namespace
