// The sheet from the keyboard: keys go to the sheet's window the way the
// window system hands them over (to the focus widget, shortcuts first).
#include <QApplication>
#include <QTest>
#include <QWhatsThis>

#include "config/SheetDriver.h"

namespace {

using namespace settings;

QWidget* SheetWidget(Sheet& sheet) {
    return win::Find(sheet.handle())->peer;
}

// The sheet is the active window, as a user sees it after opening it.
void Activate(Sheet& sheet) {
    QWidget* w = SheetWidget(sheet);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // An activation of the main window still queued from the sheet's opening
    // comes after; the sheet, its owner's modal, takes the activation back.
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->isActiveWindow(); }));
}

void Press(Sheet& sheet, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(SheetWidget(sheet)->windowHandle(), static_cast<Qt::Key>(key), modifiers);
}

void TypeKeys(Sheet& sheet, const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(SheetWidget(sheet)->windowHandle(), *c);
}

TEST(SheetKeys, CtrlTabAndCtrlPageKeysTurnPagesAlsoFromTheNumbersBox) {
    Scenario s;
    s.SetString(kNormal, "5550101", kNumbersKey);
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            Activate(sheet);
            sheet.Peer(ids::kNormal)->setFocus();
            Press(sheet, Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(sheet.CurrentTab(), 1);
            EXPECT_EQ(sheet.Page(), ::GetParent(sheet.Item(ids::kDelay)));
            // Shift turns Tab into Backtab on the way in.
            Press(sheet, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(sheet.CurrentTab(), 0);
            sheet.Peer(ids::kNormal)->setFocus();
            Press(sheet, Qt::Key_PageDown, Qt::ControlModifier);
            Press(sheet, Qt::Key_PageDown, Qt::ControlModifier);
            EXPECT_EQ(sheet.CurrentTab(), 2);
            Press(sheet, Qt::Key_PageUp, Qt::ControlModifier);
            Press(sheet, Qt::Key_PageUp, Qt::ControlModifier);
            EXPECT_EQ(sheet.CurrentTab(), 0);
            Press(sheet, Qt::Key_PageUp, Qt::ControlModifier);  // round to the last
            EXPECT_EQ(sheet.CurrentTab(), 4);
            Press(sheet, Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(sheet.CurrentTab(), 0);
            EXPECT_EQ(sheet.Text(ids::kNormal), "5550101");  // no tab typed into the box
        });
    });
}

TEST(SheetKeys, TurningRefusedByAPageThatFailsItsCheck) {
    Scenario s;
    s.Run([&s](Scenario&) {
        WithSheet(s, [&s](Sheet& sheet) {
            Activate(sheet);
            sheet.Tab(1);
            sheet.Type(ids::kDelay, "");
            Press(sheet, Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(sheet.CurrentTab(), 1);
            ASSERT_EQ(s.modals().boxes().size(), 1u);
            EXPECT_EQ(s.modals().boxes()[0].text, "Please enter an integer.");
        });
    });
}

TEST(SheetKeys, FirstFocusIsThePagesFirstControl) {
    Scenario s;
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            Activate(sheet);
            EXPECT_EQ(QApplication::focusWidget(), sheet.Peer(ids::kSuper1));
            Press(sheet, Qt::Key_PageDown, Qt::ControlModifier);
            EXPECT_EQ(QApplication::focusWidget(), sheet.Peer(ids::kAutoStartDial));
            Press(sheet, Qt::Key_PageDown, Qt::ControlModifier);
            EXPECT_EQ(QApplication::focusWidget(), sheet.Peer(ids::kConnection));
            // Turning from the tabs themselves leaves the focus there.
            auto* tabs = win::Find(::GetDlgItem(sheet.handle(), 0x3020))->peer->findChild<QTabBar*>();
            tabs->setFocus();
            Press(sheet, Qt::Key_Right);
            EXPECT_EQ(sheet.CurrentTab(), 3);
            EXPECT_EQ(QApplication::focusWidget(), tabs);
        });
    });
}

TEST(SheetKeys, EnterIsOkExceptInTheNumbersBoxWhereItMakesANewLine) {
    Scenario s;
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            Activate(sheet);
            sheet.Peer(ids::kNormal)->setFocus();
            TypeKeys(sheet, "5550101");
            Press(sheet, Qt::Key_Return);
            TypeKeys(sheet, "5550102");
            ASSERT_TRUE(sheet.Open());
            EXPECT_EQ(sheet.Text(ids::kNormal), "5550101\r\n5550102");
            sheet.Peer(ids::kPrefix)->setFocus();
            TypeKeys(sheet, "9,");
            Press(sheet, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_FALSE(sheet.Open());
        });
    });
    EXPECT_EQ(Setting(kPrefix, kNumbersKey), "9,");
    EXPECT_EQ(Setting(kNormal, kNumbersKey), "5550101\r\n5550102");
}

TEST(SheetKeys, EscapeIsCancel) {
    Scenario s;
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            Activate(sheet);
            sheet.Peer(ids::kNormal)->setFocus();
            TypeKeys(sheet, "5550101");
            Press(sheet, Qt::Key_Escape);
            EXPECT_FALSE(sheet.Open());
        });
    });
    EXPECT_EQ(Setting(kNormal, kNumbersKey), "");
}

// The title bar's "?" is the window manager's to draw, so the sheet also
// answers Shift+F1: the next click on a control asks for its pop-up topic.
TEST(SheetKeys, ShiftF1AndAClickAskForTheControlsTopic) {
    Scenario s;
    s.Run([&s](Scenario&) {
        WithSheet(s, [&s](Sheet& sheet) {
            Activate(sheet);
            sheet.Tab(1);
            Press(sheet, Qt::Key_F1, Qt::ShiftModifier);
            ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
            QTest::mouseClick(sheet.Peer(ids::kKeepIcqAlive), Qt::LeftButton);
            auto boxes = s.modals().boxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].helpContext, 394263u);  // the "Keep ICQ Online" box's topic
            EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
            EXPECT_FALSE(sheet.Checked(ids::kKeepIcqAlive));  // the click asked; it did not tick
            QTest::mouseClick(sheet.Peer(ids::kKeepIcqAlive), Qt::LeftButton);
            EXPECT_TRUE(sheet.Checked(ids::kKeepIcqAlive));
            EXPECT_EQ(s.modals().boxes().size(), 1u);
        });
    });
}

}  // namespace
