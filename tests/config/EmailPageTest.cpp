// The Email page: the two lists of accounts, their validation and limits,
// the schedule values and their ranges.
#include <QListWidget>
#include <cstdio>

#include "config/SheetDriver.h"
#include "settings/ListWriter.h"
#include "settings/Passwords.h"
#include "settings/ServerEntry.h"

namespace {

using namespace settings;

constexpr int kEmailTab = 4;

// Stores accounts 1 to count through ToStored, so the values have the form the page itself reads.
// Position 2 becomes value server2 with server2, login2 and the password "pw 2", whose blank must
// survive the trip.
void StoreAccounts(Scenario& s, int count) {
    for (int i = 1; i <= count; ++i) {
        CString stored;
        CServerEntry{"server" + std::to_string(i), "login" + std::to_string(i), "pw " + std::to_string(i)}
            .ToStored(&stored);
        s.SetString(ListValueName(kServerStem, i).c_str(), stored);
    }
}

std::vector<std::string> Visible(Sheet& sheet) {
    return win::Find(sheet.Item(ids::kServers))->items;
}
void Select(Sheet& sheet, int line) {
    qobject_cast<QListWidget*>(sheet.Peer(ids::kServers))->setCurrentRow(line);
}
// Reads one position, counted from 1, straight from the registry and decodes it, independent of
// any open sheet. A cleared position comes back with an empty server name.
CServerEntry Stored(int position) {
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    return CServerEntry::FromStored(reg.ReadString(ListValueName(kServerStem, position).c_str()));
}

TEST(EmailPage, FreshSettingsShowDefaultsAndDeleteOrUpdateNeedASelection) {
    Scenario s;
    s.Run([](Scenario& s) {
        WithSheet(s, [&s](Sheet& sheet) {
            sheet.Tab(kEmailTab);
            EXPECT_EQ(sheet.Text(ids::kInterval), "180");
            EXPECT_EQ(sheet.Text(ids::kShortInterval), "30");
            EXPECT_FALSE(sheet.Checked(ids::kSchedule));
            EXPECT_TRUE(Visible(sheet).empty());
            EXPECT_FALSE(sheet.ApplyEnabled());
            sheet.Click(ids::kDeleteServer);
            sheet.Click(ids::kUpdateServer);
            // Two clicks but one message: Delete without a selection complains, Update does
            // nothing and says nothing.
            EXPECT_EQ(s.modals().boxTexts(),
                      std::vector<std::string>{
                          "QuorLine: Select one intem in the list box above then click Delete.  "});
            EXPECT_FALSE(sheet.ApplyEnabled());
            // The page's Add and New share their ids with the main window's
            // hidden Event and Dial commands: they stop at the page.
            sheet.Click(ids::kNewServer);
            sheet.Click(ids::kAddServer);
        });
        // Had the click on New passed on to the main window, its hidden Dial command would have
        // left this word in the log.
        EXPECT_EQ(s.Log().find("Dialing"), std::string::npos) << s.Log();
        auto boxes = s.modals().boxes();
        // The first is the one from Delete above, the second comes from Add with empty fields, and
        // New raises none.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text,
                  "No Server Name specified, input Server Name for this mail account, eg: pop.example.com.");
        EXPECT_EQ(boxes[1].style & MB_ICONMASK, MB_ICONINFORMATION);
    });
}

TEST(EmailPage, EachMissingFieldHasItsMessageAndNothingIsAdded) {
    struct Case {
        const char *server, *login, *password, *message;
    } cases[] = {
        {"", "me", "pw",
         "No Server Name specified, input Server Name for this mail account, eg: pop.example.com."},
        {"pop", "", "pw", "No Login Name specified, input Login Name for this mail account, eg: john"},
        {"pop", "me", "", "No Password specified, input password for this mail account."},
    };
    // Each case leaves one field empty and fills the other two, so the message can only come from
    // that field. A new Scenario per case keeps the recorded boxes apart.
    for (const auto& c : cases) {
        Scenario s;
        s.Run([&c](Scenario& s) {
            WithSheet(s, [&](Sheet& sheet) {
                sheet.Tab(kEmailTab);
                sheet.Type(ids::kServerName, c.server);
                sheet.Type(ids::kLoginName, c.login);
                sheet.Type(ids::kPassword, c.password);
                sheet.Click(ids::kAddServer);
                EXPECT_TRUE(Visible(sheet).empty());
                EXPECT_FALSE(sheet.ApplyEnabled());
            });
            EXPECT_EQ(s.modals().boxTexts(), std::vector<std::string>{std::string("QuorLine: ") + c.message});
        });
    }
}

TEST(EmailPage, SelectionShowsAnAccountAndUpdateMovesItToTheEnd) {
    Scenario s;
    StoreAccounts(s, 3);
    s.SetNumber(kSchedule, 1);
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(kEmailTab);
            EXPECT_EQ(Visible(sheet),
                      (std::vector<std::string>{"server1 login1", "server2 login2", "server3 login3"}));
            // Nothing was selected yet: the page opens with the first account current and its
            // fields filled in.
            EXPECT_EQ(sheet.Text(ids::kServerName), "server1");
            Select(sheet, 1);
            EXPECT_EQ(sheet.Text(ids::kServerName), "server2");
            EXPECT_EQ(sheet.Text(ids::kLoginName), "login2");
            EXPECT_EQ(sheet.Text(ids::kPassword), "pw 2");
            EXPECT_FALSE(sheet.ApplyEnabled());
            Select(sheet, 0);
            sheet.Type(ids::kPassword, "new pass word");
            EXPECT_FALSE(sheet.ApplyEnabled());  // typing marks nothing
            // Update takes the current account out and appends it with the fields as typed, so 1,
            // 2, 3 becomes 2, 3, 1. Only this marks the page; selecting and typing did not.
            sheet.Click(ids::kUpdateServer);
            EXPECT_TRUE(sheet.ApplyEnabled());
            EXPECT_EQ(Visible(sheet),
                      (std::vector<std::string>{"server2 login2", "server3 login3", "server1 login1"}));
            sheet.Ok();
        });
        EXPECT_TRUE(s.dlg().m_schedule);
    });
    EXPECT_EQ(Stored(1).server, "server2");
    EXPECT_EQ(Stored(3).server, "server1");
    EXPECT_EQ(Stored(3).password, "new pass word");
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    // Stored(3) decoded the new password, while the raw value must not show it in plain text.
    EXPECT_EQ(reg.ReadString("server3").find("new pass word"), std::string::npos);
}

TEST(EmailPage, DeleteKeepsTheIndexSoTheNextDeleteTakesTheFollowingAccount) {
    Scenario s;
    StoreAccounts(s, 3);
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(kEmailTab);
            Select(sheet, 0);
            sheet.Click(ids::kDeleteServer);
            // No new selection in between. Index 0 stays current: the first click removes server1,
            // server2 moves up to index 0 and the second click removes it.
            sheet.Click(ids::kDeleteServer);
            EXPECT_EQ(Visible(sheet), std::vector<std::string>{"server3 login3"});
            sheet.Ok();
        });
    });
    EXPECT_EQ(Stored(1).server, "server3");
    // The stored list is renumbered from 1, and position 2, now past the end, is emptied so that
    // the old server2 does not come back.
    EXPECT_EQ(Stored(2).server, "");
}

TEST(EmailPage, BlanksInNamesAndPasswordsAsStored) {
    Scenario s;
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(kEmailTab);
            sheet.Type(ids::kServerName, "pop host");
            sheet.Type(ids::kLoginName, "me");
            sheet.Type(ids::kPassword, "a b  c");
            sheet.Click(ids::kAddServer);
            EXPECT_EQ(Visible(sheet), std::vector<std::string>{"pop host me"});
            sheet.Ok();
        });
    });
    CServerEntry e = Stored(1);
    // Blanks separate the fields in storage. "pop host me a b  c" is cut at its first two blanks,
    // giving pop and host, and all that follows is the password, double blank included.
    EXPECT_EQ(e.server, "pop");
    EXPECT_EQ(e.login, "host");
    EXPECT_EQ(e.password, "me a b  c");
}

TEST(EmailPage, TwoHundredFiftySixAccountsSilentlyAndTheNextIsWarned) {
    Scenario s;
    StoreAccounts(s, 256);
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(kEmailTab);
            EXPECT_EQ(Visible(sheet).size(), 256u);
            sheet.Apply();
        });
        // Exactly 256 is within the limit both when loaded and when applied. The check stands
        // between the two sheets so that a box from the first is not put down to the second.
        EXPECT_TRUE(s.modals().boxes().empty());
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(kEmailTab);
            sheet.Type(ids::kServerName, "server257");
            sheet.Type(ids::kLoginName, "x");
            sheet.Type(ids::kPassword, "y");
            sheet.Click(ids::kAddServer);
            sheet.Ok();
        });
        auto boxes = s.modals().boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "No more than 256 Email servers.   ");
        EXPECT_EQ(boxes[0].style & MB_ICONMASK, MB_ICONHAND);
    });
    // The 257th account is dropped at the limit: position 256 keeps its account and server257 is
    // not written.
    EXPECT_EQ(Stored(256).server, "server256");
    EXPECT_EQ(Stored(256).password, "pw 256");
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    EXPECT_EQ(reg.ReadString("server257"), "");
}

TEST(EmailPage, MoreThan256StoredAreCutWithTheReadingMessage) {
    Scenario s;
    StoreAccounts(s, 257);
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(kEmailTab);
            // The sheet is not confirmed here; the message comes from loading alone, and the 257th
            // account is not listed.
            EXPECT_EQ(Visible(sheet).size(), 256u);
        });
        EXPECT_EQ(s.modals().boxTexts(),
                  std::vector<std::string>{"QuorLine: Program encouter an error on reading system "
                                           "registry.\r\nMore than 256 Email servers.   "});
    });
}

TEST(EmailPage, IntervalsAreRangeCheckedAndStoredAsEntered) {
    // A null message marks a case that must be accepted. The values sit on the edges of 1 to 6000
    // and of 1 to 180; 0, 6001 and 181 are the first ones outside, and an empty box has a message
    // of its own.
    struct Case {
        const char *interval, *shortInterval, *message;
    } cases[] = {
        {"1", "1", nullptr},
        {"6000", "180", nullptr},
        {"0", "30", "Please enter an integer between 1 and 6000."},
        {"6001", "30", "Please enter an integer between 1 and 6000."},
        {"180", "181", "Please enter an integer between 1 and 180."},
        {"", "30", "Please enter an integer."},
    };
    for (const auto& c : cases) {
        // An accepted case stores its intervals, so the file that holds the settings is removed
        // before the next Scenario is set up.
        std::remove(std::getenv("QUORLINE_HIVE"));
        Scenario s;
        s.Run([&c](Scenario& s) {
            WithSheet(s, [&](Sheet& sheet) {
                sheet.Tab(kEmailTab);
                sheet.Type(ids::kInterval, c.interval);
                sheet.Type(ids::kShortInterval, c.shortInterval);
                sheet.Click(ids::kCheckEmail);
                sheet.Ok();
                // A refused value keeps the sheet open; OK closes it otherwise. This has to be
                // asked inside WithSheet, while the sheet is still at hand.
                EXPECT_EQ(sheet.Open(), c.message != nullptr) << c.interval << " " << c.shortInterval;
            });
            auto boxes = s.modals().boxes();
            if (c.message) {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, c.message);
                EXPECT_EQ(boxes[0].style & MB_ICONMASK, MB_ICONEXCLAMATION);
            } else {
                EXPECT_TRUE(boxes.empty());
                EXPECT_TRUE(s.dlg().m_checkOnline);
                EXPECT_EQ(s.dlg().m_shortInterval, std::stoi(c.shortInterval));
            }
        });
        if (!c.message) {
            EXPECT_EQ(Number(kInterval), static_cast<DWORD>(std::stoi(c.interval)));
            EXPECT_EQ(Number(kCheckEmail), 1u);
        }
    }
}

TEST(EmailPage, AnEmptiedListEmptiesTheStoredOne) {
    Scenario s;
    StoreAccounts(s, 2);
    s.Run([](Scenario& s) {
        WithSheet(s, [](Sheet& sheet) {
            sheet.Tab(kEmailTab);
            // No Select is needed: the first account is current from the start, and the index
            // stays at 0 for the second click.
            sheet.Click(ids::kDeleteServer);
            sheet.Click(ids::kDeleteServer);
            EXPECT_TRUE(Visible(sheet).empty());
            sheet.Ok();
        });
    });
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    // With no accounts left there is nothing to write, so both old values have to be cleared in
    // their own right.
    EXPECT_EQ(reg.ReadString("server1"), "");
    EXPECT_EQ(reg.ReadString("server2"), "");
}

}  // namespace
