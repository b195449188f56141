// The Numbers page: the plan's values, import and export of number-list files.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/NumberList.h"
#include "config/SheetDriver.h"

namespace {

using namespace settings;

std::string Dir() {
    return std::getenv("QL_TEST_DIR");
}
std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = Dir() + "/" + name;
    // Binary mode keeps CR LF and lone LF exactly as given. The stream is a temporary, closed at
    // the end of this statement, so the bytes are in the file before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}
// Reads in binary too, so that line ends are compared byte for byte. A file that cannot be opened
// reads as empty.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(NumberList, LinesBecomeOneNumberALine) {
    struct Case {
        const char* line;
        const char* numbers;
    } cases[] = {
        {"123 456", "123\r\n456\r\n"},
        {"  789  ", "789\r\n"},
        {"\t 12   34 \r", "12\r\n34\r\n"},
        {"1\t2 3", "1\t2\r\n3\r\n"},  // only spaces separate
        {" \t\r\v\f", ""},
        {"5\r6", "5\r6\r\n"},  // a lone CR ends nothing
    };
    for (const auto& c : cases) {
        CString normal;
        // Blank ends are trimmed, tabs and CR included, and each run of spaces inside becomes one
        // line end, so the third case gives 12 and 34, each with its CR LF. AppendLine adds to its
        // target, which is why each case starts with an empty one.
        numberlist::AppendLine(c.line, &normal);
        EXPECT_EQ(normal, c.numbers) << c.line;
    }
    // Only the last extension counts, whatever its case: .TXT is left alone, while a.txt.bak ends
    // in .bak and gets .txt added.
    EXPECT_EQ(numberlist::ExportPath("/Home/Me/Numbers"), "/Home/Me/Numbers.txt");
    EXPECT_EQ(numberlist::ExportPath("/Home/Me/List.TXT"), "/Home/Me/List.TXT");
    EXPECT_EQ(numberlist::ExportPath("/x/a.txt.bak"), "/x/a.txt.bak.txt");
}

TEST(NumbersPage, ImportReplacesTheListAndMarksThePage) {
    // The same numbers with CR LF, with LF alone and without a last line end.
    for (const char* file : {"123 456\r\n\r\n  789  ", "123 456\n\n  789  \n"}) {
        std::string path = Write("import.txt", file);
        Scenario s;
        s.SetString(kNormal, "555\r\n", kNumbersKey);
        s.Run([&path](Scenario& s) {
            AnswerFiles(s, {path});
            WithSheet(s, [&s](Sheet& sheet) {
                sheet.Click(ids::kImport);
                // The old 555 is gone. "123 456" gives two numbers, the blank line none and "  789
                // " one, so both files end in the same list.
                EXPECT_EQ(sheet.Text(ids::kNormal), "123\r\n456\r\n789\r\n");
                EXPECT_TRUE(sheet.ApplyEnabled());
                auto dialogs = s.modals().events();
                ASSERT_FALSE(dialogs.empty());
                EXPECT_EQ(dialogs.back().kind, modal::Kind::FileDialog);
                EXPECT_EQ(dialogs.back().items,
                          (std::vector<std::string>{"Text files(*.txt)|*.txt", "All files(*.*)|*.*"}));
                sheet.Ok();
            });
        });
        EXPECT_EQ(Setting(kNormal, kNumbersKey), "123\r\n456\r\n789\r\n");
    }
}

TEST(NumbersPage, ImportOfBlankLinesOrAMissingFileChangesNothing) {
    std::string blank = Write("blank.txt", "  \r\n\t\n\n");
    Scenario s;
    s.SetString(kNormal, "555\r\n", kNumbersKey);
    s.Run([&](Scenario& s) {
        // One answer for each of the three clicks on Import, used in this order: a file with
        // nothing but blanks, a path that does not exist, and an empty name that stands for
        // Cancel.
        AnswerFiles(s, {blank, Dir() + "/missing.txt", ""});
        WithSheet(s, [&s](Sheet& sheet) {
            sheet.Click(ids::kImport);
            EXPECT_EQ(sheet.Text(ids::kNormal), "555\r\n");
            EXPECT_FALSE(sheet.ApplyEnabled());
            sheet.Click(ids::kImport);
            sheet.Click(ids::kImport);  // cancelled
            EXPECT_EQ(s.modals().boxTexts(),
                      std::vector<std::string>{"QuorLine: Could not open file.        "});
            EXPECT_EQ(s.modals().boxes()[0].style & MB_ICONMASK, MB_ICONHAND);
            EXPECT_FALSE(sheet.ApplyEnabled());
        });
    });
}

// Fails the test (by ending the process) instead of hanging it.
struct Deadline {
    Deadline() { ::alarm(30); }
    ~Deadline() { ::alarm(0); }
};

TEST(NumbersPage, ImportOfWhatIsNotARegularFileTellsTheUserWithoutWaiting) {
    Deadline deadline;
    const std::string fifo = Dir() + "/numbers-fifo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Scenario s;
    s.SetString(kNormal, "555\r\n", kNumbersKey);
    s.Run([&](Scenario& s) {
        AnswerFiles(s, {fifo, "/dev/zero", Dir()});
        WithSheet(s, [&s](Sheet& sheet) {
            for (int i = 0; i < 3; ++i) sheet.Click(ids::kImport);
            EXPECT_EQ(s.modals().boxTexts(),
                      std::vector<std::string>(3, "QuorLine: Could not open file.        "));
            EXPECT_EQ(sheet.Text(ids::kNormal), "555\r\n");
            EXPECT_FALSE(sheet.ApplyEnabled());
        });
    });
}

TEST(NumbersPage, ANulInAnImportedFileEndsOnlyItsOwnLine) {
    const std::string path = Write("nul.txt", std::string("111\n22\0 33\n444\n", 16));
    Scenario s;
    s.Run([&](Scenario& s) {
        AnswerFiles(s, {path});
        WithSheet(s, [](Sheet& sheet) {
            sheet.Click(ids::kImport);
            EXPECT_EQ(sheet.Text(ids::kNormal), "111\r\n22\r\n444\r\n");
            sheet.Ok();
        });
    });
    EXPECT_EQ(Setting(kNormal, kNumbersKey), "111\r\n22\r\n444\r\n");
}

TEST(NumbersPage, ExportOntoAFifoAsksAndThenTellsWithoutWaiting) {
    Deadline deadline;
    const std::string fifo = Dir() + "/export-fifo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Scenario s;
    s.SetString(kNormal, "1", kNumbersKey);
    s.Run([&](Scenario& s) {
        AnswerFiles(s, {fifo});
        s.modals().Answer(modal::Kind::MessageBox, IDYES);
        WithSheet(s, [](Sheet& sheet) { sheet.Click(ids::kExport); });
        const auto boxes = s.modals().boxTexts();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], "QuorLine: File already exists, overwrite?        ");
        EXPECT_NE(boxes[1].find("Could not write the file " + fifo), std::string::npos) << boxes[1];
    });
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The normal numbers get a line end even when there are none, which is why the second file starts
// with an empty line. Empty super numbers add nothing, and the third one is written without a line
// end of its own.
TEST(NumbersPage, ExportWritesNormalThenSuperNumbers) {
    struct Case {
        const char* normal;
        const char* super1;
        const char* super3;
        const char* file;
    } cases[] = {
        {"0123\r\n0456", "0999", "", "0123\r\n0456\r\n0999\r\n"},
        {"", "", "777", "\r\n777"},
    };
    for (const auto& c : cases) {
        std::filesystem::create_directories(Dir() + "/My Lists");
        std::string chosen = Dir() + "/My Lists/Numbers";
        // Both cases export to the same name. A file left from the first would bring up the
        // overwrite question, and no box is expected here.
        std::filesystem::remove(chosen + ".txt");
        Scenario s;
        s.SetString(kNormal, c.normal, kNumbersKey);
        s.SetString(kSuper[0], c.super1, kNumbersKey);
        s.SetString(kSuper[2], c.super3, kNumbersKey);
        s.Run([&](Scenario& s) {
            AnswerFiles(s, {chosen});
            WithSheet(s, [](Sheet& sheet) {
                sheet.Click(ids::kExport);
                EXPECT_FALSE(sheet.ApplyEnabled());
            });
            EXPECT_TRUE(s.modals().boxes().empty());
        });
        EXPECT_EQ(Read(chosen + ".txt"), c.file);
    }
}

TEST(NumbersPage, ExportAsksBeforeOverwritingAndNoShowsTheDialogAgain) {
    std::string existing = Write("old.txt", "keep");
    std::string other = Dir() + "/new.TXT";
    Scenario s;
    s.SetString(kNormal, "1", kNumbersKey);
    s.Run([&](Scenario& s) {
        AnswerFiles(s, {existing, other});
        s.modals().Answer(modal::Kind::MessageBox, IDNO);
        // One click shows the file dialog twice: No to overwriting old.txt brings it back, and the
        // second answer names new.TXT, whose extension is kept.
        WithSheet(s, [](Sheet& sheet) { sheet.Click(ids::kExport); });
        EXPECT_EQ(s.modals().boxTexts(),
                  std::vector<std::string>{"QuorLine: File already exists, overwrite?        "});
        EXPECT_EQ(s.modals().boxes()[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    });
    EXPECT_EQ(Read(existing), "keep");
    EXPECT_EQ(Read(other), "1\r\n");
}

TEST(NumbersPage, ExportWithoutNumbersOrWithoutAFolderTellsTheUser) {
    Scenario s;
    s.Run([](Scenario& s) {
        AnswerFiles(s, {Dir() + "/no/such/folder/list"});
        WithSheet(s, [&s](Sheet& sheet) {
            // The check for numbers comes before the file dialog, so the queued answer is still
            // there for the second click.
            sheet.Click(ids::kExport);
            EXPECT_EQ(s.modals().boxTexts(),
                      std::vector<std::string>{
                          "QuorLine: No Phone Numbers found, input phone number then hit button Import"});
            for (const auto& e : s.modals().events()) EXPECT_NE(e.kind, modal::Kind::FileDialog);
            // One super number is enough to export. The failure then names the path with .txt
            // added and gives the system's reason.
            sheet.Type(ids::kSuper2, "42");
            sheet.Click(ids::kExport);
            auto boxes = s.modals().boxes();
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_NE(boxes[1].text.find(Dir() + "/no/such/folder/list.txt"), std::string::npos)
                << boxes[1].text;
            EXPECT_NE(boxes[1].text.find("No such file or directory"), std::string::npos) << boxes[1].text;
            EXPECT_EQ(boxes[1].style & MB_ICONMASK, MB_ICONHAND);
        });
    });
}

TEST(NumbersPage, ExportThenImportMovesSuperNumbersIntoTheNormalOnes) {
    std::string path = Dir() + "/round.txt";
    Scenario s;
    s.SetString(kNormal, "1\r\n2", kNumbersKey);
    s.SetString(kSuper[0], "9", kNumbersKey);
    s.Run([&](Scenario& s) {
        AnswerFiles(s, {path, path});
        WithSheet(s, [](Sheet& sheet) {
            sheet.Click(ids::kExport);
            // Export writes 1, 2 and 9 as plain lines, so nothing in the file tells that 9 was a
            // super number. Import takes all three as normal numbers and leaves the super boxes
            // alone, and 9 is now in both.
            sheet.Click(ids::kImport);
            EXPECT_EQ(sheet.Text(ids::kNormal), "1\r\n2\r\n9\r\n");
            EXPECT_EQ(sheet.Text(ids::kSuper1), "9");
            sheet.Type(ids::kPrefix, "0");
            sheet.Click(ids::kRetry);
            sheet.Type(ids::kAfter, "3");
            sheet.Ok();
        });
    });
    EXPECT_EQ(Setting(kNormal, kNumbersKey), "1\r\n2\r\n9\r\n");
    EXPECT_EQ(Setting(kPrefix, kNumbersKey), "0");
    EXPECT_EQ(Setting(kAfter, kNumbersKey), "3");
    // Prefix and After are stored as text, Retry as a number, set by the one click above.
    EXPECT_EQ(Number(kRetry, kNumbersKey), 1u);
}

}  // namespace
