// The Connection page (pick boxes, the default entry, the stored login) and
// the Launch page (the list of programs and its limit of 17).
#include <sys/stat.h>

#include <QListWidget>
#include <QTextBlock>

#include "config/SheetDriver.h"
#include "platform/reg/RegApi.h"
#include "settings/ListWriter.h"
#include "settings/Passwords.h"

namespace {

using namespace settings;

// Double-clicks line `line` of a multi-line box, or a single-line box.
void DoubleClick(Sheet& sheet, int id, int line) {
    // Peer gives the Qt widget behind a dialog item. A QPlainTextEdit receives its mouse events on
    // the viewport, so the click has to go there; any other widget takes the click itself, and
    // `line` is then not used.
    QWidget* peer = sheet.Peer(id);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(peer)) {
        // Blocks count from 0 and a final line end opens one more: with Office and Home listed, 0
        // is Office, 1 is Home and 2 is an empty block.
        QTextCursor c(edit->document()->findBlockByNumber(line));
        QPoint at = edit->cursorRect(c).center() + QPoint(4, 0);
        QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, at);
    } else {
        QTest::mouseDClick(peer, Qt::LeftButton, {}, QPoint(8, peer->height() / 2));
    }
}

void Phonebook(Scenario& s) {
    s.SetPhonebook("[Office]\nnumber = 555-0101\n\n[Home]\nnumber = 555-0102\n");
}

// No default is stored here, so the page falls back to Office, the first phonebook entry. The
// connection box then goes to Home, to empty and to Office, one double click at a time.
TEST(ConnectionPage, DefaultIsTheFirstEntryAndDoubleClicksPickLines) {
    Scenario s;
    Phonebook(s);
    s.SetString(kConnection, "Office");
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(2);
            EXPECT_EQ(sheet.Text(ids::kDefaultConnection), "Office");
            EXPECT_EQ(sheet.Text(ids::kAvailableConnections), "Office\r\nHome\r\n");
            EXPECT_FALSE(sheet.ApplyEnabled());

            DoubleClick(sheet, ids::kAvailableConnections, 1);
            EXPECT_EQ(sheet.Text(ids::kConnection), "Home");
            auto* edit = qobject_cast<QPlainTextEdit*>(sheet.Peer(ids::kAvailableConnections));
            EXPECT_EQ(edit->textCursor().selectedText(), "Home");
            EXPECT_TRUE(sheet.ApplyEnabled());

            DoubleClick(sheet, ids::kAvailableConnections, 2);  // the empty line below the last
            EXPECT_EQ(sheet.Text(ids::kConnection), "");

            sheet.Peer(ids::kDefaultConnection)->setFocus();
            QTest::keyClicks(sheet.Peer(ids::kDefaultConnection), "zz");
            EXPECT_EQ(sheet.Text(ids::kDefaultConnection), "Office");
            QTest::keyClicks(edit, "x");
            EXPECT_EQ(sheet.Text(ids::kAvailableConnections), "Office\r\nHome\r\n");
            // No real pointer moves into the widget during the test, so the Enter event is sent by
            // hand before the cursor shape is read.
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(edit->viewport(), &enter);
            EXPECT_NE(edit->viewport()->cursor().shape(), Qt::IBeamCursor);

            DoubleClick(sheet, ids::kDefaultConnection, 0);
            EXPECT_EQ(sheet.Text(ids::kConnection), "Office");
            sheet.Ok();
        });
    });
    EXPECT_EQ(Setting(kConnection), "Office");
    // Office was only shown as the default. OK must not store that fallback, or a later change of
    // the first phonebook entry would no longer be followed.
    EXPECT_EQ(Setting(kDefault, kRemoteAccessKey), "");
}

TEST(ConnectionPage, StoresTheLoginWithThePasswordProtected) {
    Scenario s;
    Phonebook(s);
    s.SetString(kDefault, "Home", kRemoteAccessKey);
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(2);
            EXPECT_EQ(sheet.Text(ids::kDefaultConnection), "Home");
            sheet.Type(ids::kConnection, "Elsewhere");
            sheet.Type(ids::kUserName, "me");
            sheet.Type(ids::kPassword, "pass word");
            EXPECT_EQ(qobject_cast<QLineEdit*>(sheet.Peer(ids::kPassword))->echoMode(), QLineEdit::Password);
            sheet.Ok();
        });
        EXPECT_EQ(s.dlg().m_connection, "Elsewhere");
        EXPECT_EQ(UnprotectPassword(s.dlg().m_password), "pass word");
    });
    CString stored = Setting(kPassword);
    EXPECT_EQ(stored.rfind(kPasswordMarker, 0), 0u) << stored;
    EXPECT_EQ(UnprotectPassword(stored), "pass word");
    EXPECT_EQ(Setting(kUserName), "me");
    EXPECT_EQ(Setting(kDefault, kRemoteAccessKey), "Home");
}

TEST(ConnectionPage, AStoredPasswordThatCannotBeOpenedNowIsKeptThroughAnApply) {
    Scenario s;
    CString sealed;
    // Sealing comes before the chmod below, while the key file still has the mode under which it
    // is accepted.
    ASSERT_TRUE(ProtectPassword("dial secret", &sealed));
    s.SetString(kPassword, sealed);
    // Readable by others, the key is refused until the user puts it right:
    // the password reads as empty meanwhile.
    const std::string key = reg::HiveFolder() + "/key";
    ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(2);
            EXPECT_EQ(sheet.Text(ids::kPassword), "");
            // Only the user name is edited. The password box is empty because the stored value
            // could not be opened, and OK must not take that for a cleared password and write it
            // back.
            sheet.Type(ids::kUserName, "me");
            sheet.Ok();
        });
    });
    // The mode has to be put back first, or UnprotectPassword below would be refused the key as
    // the page was.
    ASSERT_EQ(::chmod(key.c_str(), 0600), 0);
    EXPECT_EQ(Setting(kUserName), "me");
    EXPECT_EQ(UnprotectPassword(Setting(kPassword)), "dial secret");
}

// Fills positions 1 to count: position 2 becomes value launch2 holding /bin/program2.
void StoreLaunch(Scenario& s, int count) {
    for (int i = 1; i <= count; ++i)
        s.SetString(ListValueName(kLaunchStem, i).c_str(), "/bin/program" + std::to_string(i));
}

std::vector<std::string> ListItems(Sheet& sheet) {
    return win::Find(sheet.Item(ids::kLaunchList))->items;
}

TEST(LaunchPage, SeventeenAreShownAndStoredWithoutAWord) {
    Scenario s;
    StoreLaunch(s, 17);
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(3);
            EXPECT_EQ(ListItems(sheet).size(), 17u);
            EXPECT_EQ(ListItems(sheet)[16], "/bin/program17");
            EXPECT_EQ(::SendMessageA(sheet.Item(ids::kLaunchList), LB_GETHORIZONTALEXTENT, 0, 0), 700);
            sheet.Click(ids::kRemove);  // no current line
            EXPECT_EQ(ListItems(sheet).size(), 17u);
            auto* list = qobject_cast<QListWidget*>(sheet.Peer(ids::kLaunchList));
            EXPECT_EQ(list->selectionMode(), QAbstractItemView::MultiSelection);
            list->setCurrentRow(0);
            sheet.Click(ids::kRemove);
            EXPECT_EQ(ListItems(sheet)[0], "/bin/program2");
            sheet.Ok();
        });
        // This one box, from the Remove without a current line, is the whole record, so loading
        // and storing raised none. boxTexts puts the caption before the text, and the wording has
        // to match to the last blank.
        EXPECT_EQ(s.modals().boxTexts(),
                  std::vector<std::string>{
                      "QuorLine: Select one intem in the list box above then click Remove.  "});
    });
    EXPECT_EQ(Setting("launch1"), "/bin/program2");
    // The 16 programs left move up by one, program2 to launch1 and program17 to launch16. launch17
    // has to be emptied, or program17 would be listed twice on the next load.
    EXPECT_EQ(Setting("launch16"), "/bin/program17");
    EXPECT_EQ(Setting("launch17"), "");
}

TEST(LaunchPage, MoreThanSeventeenAreCutBothWays) {
    Scenario s;
    StoreLaunch(s, 18);
    s.Run([](Scenario& s) {
        AnswerFiles(s, {"/usr/bin/browsed"});
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(3);
            EXPECT_EQ(ListItems(sheet).size(), 17u);
            sheet.Type(ids::kLaunchPath, "/opt/typed");
            sheet.Click(ids::kAddNew);
            EXPECT_EQ(sheet.Text(ids::kLaunchPath), "");
            sheet.Click(ids::kAddNew);  // empty: browse
            EXPECT_EQ(ListItems(sheet).back(), "/usr/bin/browsed");
            EXPECT_EQ(ListItems(sheet).size(), 19u);
            sheet.Ok();
        });
        auto boxes = s.modals().boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text,
                  "Program encouter an error on reading system registry.\r\nLaunch program more than 17.   ");
        EXPECT_EQ(boxes[0].style & MB_ICONMASK, MB_ICONINFORMATION);
        EXPECT_EQ(boxes[1].text, "No more than 17 launch programs.   ");
        EXPECT_EQ(boxes[1].style & MB_ICONMASK, MB_ICONHAND);
        for (const auto& e : s.modals().events()) {
            if (e.kind == modal::Kind::FileDialog) {
                EXPECT_EQ(e.items,
                          (std::vector<std::string>{"Executable files(*.exe)|*.EXE", "All files(*.*)|*.*"}));
            }
        }
    });
    EXPECT_EQ(Setting("launch17"), "/bin/program17");
    // Emptied, so the next opening tells of no list too long.
    EXPECT_EQ(Setting("launch18"), "");
}

TEST(LaunchPage, AnEmptiedListClearsEveryStoredEntry) {
    Scenario s;
    StoreLaunch(s, 3);
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(3);
            auto* list = qobject_cast<QListWidget*>(sheet.Peer(ids::kLaunchList));
            for (int i = 0; i < 3; ++i) {
                list->setCurrentRow(0);
                sheet.Click(ids::kRemove);
            }
            EXPECT_TRUE(sheet.ApplyEnabled());
            sheet.Ok();
        });
    });
    // Storing an empty list has to clear the old positions too; writing only the lines present
    // would touch none of them.
    for (const char* name : {"launch1", "launch2", "launch3"}) EXPECT_EQ(Setting(name), "") << name;
}

}  // namespace
