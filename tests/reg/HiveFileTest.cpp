// What stands at the hive's path and how it is kept: stored bytes that a
// parse must not change, things that are not a hive file, links, read-only
// files, the copy kept before each write, an empty file and the file-size
// limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TempHive.h"
#include "platform/protect/ProcessGuard.h"
#include "platform/reg/RegApi.h"
#include "settings/Registry.h"

namespace {

constexpr const char* kKey = "Software\\Kelvane Software\\QuorLine";
// Ends right after the section line of kKey, so a test appends value lines to it directly.
const std::string kHead = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n";

// A file that cannot be opened gives an empty string too, so a result of "" does not prove that
// the file exists.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps the permission, set-id and sticky bits and drops the file type. 0 also stands for a path
// that cannot be examined.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Fails the test (by ending the process) instead of hanging it.
struct Deadline {
    // SIGALRM ends the process by default. The destructor cancels the alarm, so it cannot strike a
    // later test.
    Deadline() { ::alarm(30); }
    ~Deadline() { ::alarm(0); }
};

}  // namespace

TEST(HiveFile, WritesByOthersLeaveStoredBytesAsTheyAre) {
    TempHive hive;
    // Both values end in zero bytes that code reading them as C strings would drop: v is an x and
    // three zeros, h is an A (41) and two.
    hive.SetText(kHead + "\"v\"=\"x\\x00\\x00\\x00\"\n\"h\"=hex(1):41,00,00\n");
    CRegistry store(kKey, HKEY_CURRENT_USER);
    // Every write parses the whole file again.
    for (int i = 0; i < 3; ++i) store.WriteNumber(("Other" + std::to_string(i)).c_str(), i + 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    for (const auto& [name, bytes] :
         {std::pair{"v", std::string("x\0\0\0", 4)}, {"h", std::string("A\0\0", 3)}}) {
        char data[16];
        DWORD size = sizeof data, type = 0;
        ASSERT_EQ(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, REG_SZ) << name;
        // Built with the size the query gave back, so a dropped zero byte or an added terminator
        // shows: v must come back as 4 bytes, h as 3.
        EXPECT_EQ(std::string(data, size), bytes) << name;
    }
    RegCloseKey(key);
    EXPECT_TRUE(hive.boxes.empty());
}

TEST(HiveFile, WhatIsNotARegularFileIsNeitherReadNorReplacedAndToldOnce) {
    const struct {
        const char* what;
        std::function<void(const TempHive&)> make;
        const char* why;
    } cases[] = {
        {"a FIFO", [](const TempHive& h) { ASSERT_EQ(::mkfifo(h.path.c_str(), 0600), 0); },
         "not a regular file"},
        {"a link to /dev/zero",
         [](const TempHive& h) { ASSERT_EQ(::symlink("/dev/zero", h.path.c_str()), 0); },
         "not a regular file"},
        {"a folder", [](const TempHive& h) { ASSERT_EQ(::mkdir(h.path.c_str(), 0700), 0); },
         "not a regular file"},
        {"a file of 65 MB",
         [](const TempHive& h) {
             // The file starts as a proper hive, so its size is the one thing wrong with it.
             // truncate extends it to 65 * 2^20 bytes as a hole, which takes next to no disk
             // space.
             std::ofstream(h.path) << kHead;
             ASSERT_EQ(::truncate(h.path.c_str(), off_t{65} << 20), 0);
         },
         "larger than 64 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempHive hive;
        // No store has written at this path yet, and the FIFO, link, folder or file can be made
        // only in a folder that exists.
        std::filesystem::create_directories(hive.folder);
        c.make(hive);
        struct stat before {};
        // lstat looks at the link itself, where stat would follow it to /dev/zero. A writer that
        // renamed a new file over the path would leave another inode number there.
        ASSERT_EQ(::lstat(hive.path.c_str(), &before), 0);
        {
            // Opening a FIFO that has no writer can block for good, and reading /dev/zero finds no
            // end. The deadline covers the store's calls alone.
            Deadline deadline;
            CRegistry store(kKey, HKEY_CURRENT_USER);
            EXPECT_EQ(store.ReadString("Name"), "");
            store.WriteString("Name", "new");
            store.WriteNumber("Port", 110);
            // The write was refused, so the number reads as 0 and not as 110 from some copy in
            // memory.
            EXPECT_EQ(store.ReadNumber("Port"), 0u);
        }
        struct stat after {};
        ASSERT_EQ(::lstat(hive.path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // No lock file beside what is no file at all.
        if (std::string(c.why) == "not a regular file") {
            EXPECT_FALSE(std::filesystem::exists(hive.path + ".lock"));
        }
        // Two reads and two writes met the same obstacle, yet one box in all is allowed, giving
        // the reason and the path.
        ASSERT_EQ(hive.boxes.size(), 1u);
        EXPECT_NE(hive.boxes[0].text.find(c.why), std::string::npos) << hive.boxes[0].text;
        EXPECT_NE(hive.boxes[0].text.find(hive.path), std::string::npos);
    }
}

TEST(HiveFile, AHiveThatIsALinkIsWrittenThroughToItsTarget) {
    TempHive hive;
    const std::string real = hive.root + "/real";
    std::filesystem::create_directories(real);
    std::filesystem::create_directories(hive.folder);
    // The target does not exist yet, so the first write has to create it at the far end of a
    // dangling link. The ".." is resolved from the folder that holds the link.
    ASSERT_EQ(::symlink("../real/hkcu.reg", hive.path.c_str()), 0);  // relative, as users make them

    CRegistry(kKey, HKEY_CURRENT_USER).WriteString("Name", "through the link");
    // Names the same file without the link, as a second program might, so that both ways of
    // writing meet in one file.
    reg::SetHivePath(real + "/hkcu.reg");
    CRegistry(kKey, HKEY_CURRENT_USER).WriteString("Other", "through the target");
    reg::SetHivePath(hive.path);
    EXPECT_EQ(CRegistry(kKey, HKEY_CURRENT_USER).ReadString("Other"), "through the target");

    // A rename onto the link's own path would have put a plain file in its place and left the
    // target behind.
    EXPECT_TRUE(std::filesystem::is_symlink(hive.path));
    const std::string text = FileText(real + "/hkcu.reg");
    // The first value must have outlived the second write, which came by the other path.
    EXPECT_NE(text.find("\"Name\"=\"through the link\""), std::string::npos) << text;
    // Both kinds of writer lock the one file beside the target.
    EXPECT_TRUE(hive.Exists(real + "/hkcu.reg.lock"));
    EXPECT_FALSE(hive.Exists(hive.path + ".lock"));
    EXPECT_TRUE(hive.boxes.empty());
}

TEST(HiveFile, AReadOnlyHiveKeepsItsModeAndRefusesChangesWithOneBox) {
    TempHive hive;
    hive.SetText(kHead + "\"Name\"=\"old\"\n");
    // Renaming over a file asks for rights on its folder, not on the file, so mode 0444 by itself
    // would not hold back a writer that replaces it.
    ASSERT_EQ(::chmod(hive.path.c_str(), 0444), 0);
    CRegistry store(kKey, HKEY_CURRENT_USER);
    store.WriteString("Name", "old");  // no change: nothing to refuse
    EXPECT_TRUE(hive.boxes.empty());
    for (int i = 0; i < 5; ++i) store.WriteString(("Value" + std::to_string(i)).c_str(), "new");
    EXPECT_EQ(store.ReadString("Name"), "old");
    // A refused value must not linger in memory either: it reads as missing, as it is in the file.
    EXPECT_EQ(store.ReadString("Value0"), "");
    EXPECT_EQ(ModeOf(hive.path), 0444u);
    ASSERT_EQ(hive.boxes.size(), 1u);
    EXPECT_NE(hive.boxes[0].text.find("read-only"), std::string::npos) << hive.boxes[0].text;

    // Other permissions the user chose are kept by a write.
    ASSERT_EQ(::chmod(hive.path.c_str(), 0640), 0);
    store.WriteString("Name", "changed");
    EXPECT_EQ(store.ReadString("Name"), "changed");
    // A file newly made for the write would bring a mode of its own, so the old one has to be
    // carried over.
    EXPECT_EQ(ModeOf(hive.path), 0640u);
}

TEST(HiveFile, EachWriteKeepsThePreviousFileAndAnEmptyHiveOffersIt) {
    TempHive hive;
    CRegistry store(kKey, HKEY_CURRENT_USER);
    store.WriteString("Name", "first");
    // The text after one write. The second write must leave exactly these bytes in the .bak.
    const std::string first = hive.Text();
    store.WriteString("Name", "second");
    EXPECT_EQ(FileText(hive.path + ".bak"), first);
    EXPECT_FALSE(hive.Exists(hive.path + ".tmp"));

    // What a power cut can leave: the hive empty.
    hive.SetText("");
    // This read is what finds the empty file and sets it aside along with the .bak, before the
    // next two writes can replace that .bak.
    EXPECT_EQ(store.ReadString("Name"), "");
    store.WriteString("Name", "third");
    store.WriteString("Name", "fourth");  // replaces the .bak, not the copy offered
    ASSERT_EQ(hive.boxes.size(), 1u);
    const std::string& text = hive.boxes[0].text;
    EXPECT_NE(text.find("empty"), std::string::npos) << text;
    const std::string offered = hive.path + ".unreadable-";
    // The search starts at "before" so as to pass over an earlier mention of the name with
    // .unreadable- in it. If the word is missing, the inner find gives npos, the outer one then
    // finds nothing, and the assertion below fails.
    const size_t at = text.find(offered, text.find("before"));
    ASSERT_NE(at, std::string::npos) << text;
    // The name runs to the end of its line, or to the end of the text if no line break follows.
    const std::string name = text.substr(at, text.find('\n', at) - at);
    EXPECT_EQ(name.substr(name.size() - 4), ".bak");
    EXPECT_EQ(FileText(name), first);
    // The copy was merely offered: the hive went on from empty with the new writes.
    EXPECT_EQ(store.ReadString("Name"), "fourth");
}

TEST(HiveFile, AHiveThatCannotBeParsedOffersTheLastGoodCopy) {
    struct Case {
        const char* broken;  // what stands in the hive
        int answer;          // to the offer
    };
    for (const Case& c : {Case{"", IDYES}, Case{"garbage\n", IDYES}, Case{"garbage\n", IDNO}}) {
        SCOPED_TRACE(std::string(c.broken) + (c.answer == IDYES ? " yes" : " no"));
        TempHive hive;
        CRegistry store(kKey, HKEY_CURRENT_USER);
        store.WriteString("Name", "good");
        const std::string good = hive.Text();
        store.WriteString("Other", "later");  // the copy kept is the one with "good" alone
        hive.SetText(c.broken);
        std::vector<modal::Event> boxes;
        // Stands in for the hook TempHive put in, so boxes land in the local list and a yes/no
        // question gets this case's answer. It refers to locals of this round, so the old hook
        // must be back before they go.
        modal::Hook recorder = modal::SetHook([&](const modal::Event& e) -> std::optional<int> {
            boxes.push_back(e);
            return (e.style & MB_TYPEMASK) == MB_YESNO ? c.answer : IDOK;
        });
        // The first read meets the broken file and asks. Yes brings back the copy with "Name"
        // alone; no goes on with empty settings. "Other" is gone either way, as the copy was taken
        // before it was written.
        EXPECT_EQ(store.ReadString("Name"), c.answer == IDYES ? "good" : "");
        EXPECT_EQ(store.ReadString("Other"), "");
        modal::SetHook(recorder);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].style & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
        EXPECT_NE(boxes[0].text.find(reg::HiveSetAside()), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(reg::HiveSetAside() + ".bak"), std::string::npos) << boxes[0].text;
        // The broken bytes are kept unchanged whatever the answer, also when the file was empty.
        EXPECT_EQ(FileText(reg::HiveSetAside()), c.broken);
        if (c.answer == IDYES) {
            EXPECT_EQ(hive.Text(), good);
        }
        store.WriteString("Next", "value");  // goes on from there, asking nothing more
        EXPECT_EQ(store.ReadString("Name"), c.answer == IDYES ? "good" : "");
        EXPECT_EQ(boxes.size(), 1u);
    }
}

TEST(HiveFile, AHiveThatCannotBeParsedWithoutAGoodCopySaysWhatToDo) {
    // An empty .bak, one that does not parse, and none at all. The list's type is spelled out
    // because nullptr among string literals leaves nothing to deduce it from.
    for (const char* backup : std::initializer_list<const char*>{"", "garbage too\n", nullptr}) {
        TempHive hive;
        CRegistry store(kKey, HKEY_CURRENT_USER);
        store.WriteString("Name", "good");
        // The second write is the one that leaves a .bak, which the case then overwrites or
        // removes.
        store.WriteString("Name", "newer");
        // Tests the pointer, not the text: "" still writes a file, an empty one.
        if (backup)
            std::ofstream(hive.path + ".bak", std::ios::binary) << backup;
        else
            std::filesystem::remove(hive.path + ".bak");
        hive.SetText("garbage\n");
        EXPECT_EQ(store.ReadString("Name"), "");
        ASSERT_EQ(hive.boxes.size(), 1u);
        const std::string& text = hive.boxes[0].text;
        // With no good copy there is nothing to choose, so the box has just an OK button and must
        // say in words where the file went and how to put one back.
        EXPECT_EQ(hive.boxes[0].style & MB_TYPEMASK, static_cast<UINT>(MB_OK));
        EXPECT_NE(text.find("kept as\n" + reg::HiveSetAside() + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("empty settings"), std::string::npos) << text;
        EXPECT_NE(text.find("copy it to\n" + hive.path), std::string::npos) << text;
    }
}

TEST(HiveFile, AWriteBeyondTheFileSizeLimitFailsInsteadOfKillingTheWriter) {
    TempHive hive;
    CRegistry(kKey, HKEY_CURRENT_USER).WriteString("Name", "small");
    const std::string before = hive.Text();
    // The size limit holds for a whole process and cannot be allowed to reach the test's own, so a
    // child takes it on.
    const pid_t child = fork();
    if (child == 0) {
        // A write past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. The guard
        // goes in before the limit is set, so that the write comes back with an error.
        protect::GuardProcess();
        // The small hive fits in 4096 bytes; one with the 8000-byte value below cannot. Each exit
        // code from 10 to 13 names the step that went wrong.
        const rlimit small{4096, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(10);
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            _exit(11);
        const std::string big(8000, 'b');
        const LONG rc = RegSetValueExA(key, "Big", 0, REG_SZ, reinterpret_cast<const BYTE*>(big.data()),
                                       static_cast<DWORD>(big.size()));
        if (rc == ERROR_SUCCESS) _exit(12);
        // What was not stored is not read back either.
        DWORD size = 0;
        _exit(RegQueryValueExA(key, "Big", nullptr, nullptr, nullptr, &size) == ERROR_FILE_NOT_FOUND ? 0
                                                                                                     : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The failed write must leave the old file whole, and no half-written .tmp beside it.
    EXPECT_EQ(hive.Text(), before);
    EXPECT_FALSE(hive.Exists(hive.path + ".tmp"));
}
