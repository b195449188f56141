// Protection of secrets with the user's key file beside the hive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/protect/Protect.h"
#include "platform/reg/RegApi.h"
#include "support/ModalRecorder.h"

namespace fs = std::filesystem;

namespace {

// Asked anew on each call, so it follows the hive when a test moves it with SetHivePath.
std::string KeyPath() {
    return reg::HiveFolder() + "/key";
}

// Gives an empty string when the file cannot be opened.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A failed ASSERT returns from this helper only, so the calling test goes on.
void WriteFile(const std::string& path, const std::string& bytes, mode_t mode) {
    fs::create_directories(fs::path(path).parent_path());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The mode given to open is cut by the umask and ignored for a file that already exists; this
    // sets it exactly, so a 0644 case really is 0644.
    fchmod(fd, mode);
    close(fd);
}

std::string Protected(const std::string& plain) {
    std::string blob;
    EXPECT_TRUE(protect::ProtectData(plain, &blob));
    return blob;
}

}  // namespace

TEST(Protect, RoundTripOfAnyBytes) {
    ModalRecorder recorder;
    // The explicit length carries the string past its embedded zero byte: 15 takes in the 14
    // characters written and the terminating zero.
    const std::string cases[] = {"", "secret", std::string("nul\0and\xff bytes", 15), std::string(5000, 'x')};
    for (const std::string& plain : cases) {
        std::string blob = Protected(plain);
        // An empty string is found at position 0 of any blob, so the check would fail for it
        // without meaning anything.
        if (!plain.empty()) {
            EXPECT_EQ(blob.find(plain), std::string::npos);
        }
        // Starts filled, so that a result added to the old text instead of replacing it would
        // show.
        std::string back = "left over";
        ASSERT_TRUE(protect::UnprotectData(blob, &back));
        EXPECT_EQ(back, plain);
    }
    EXPECT_NE(Protected("secret"), Protected("secret")) << "each blob has its own nonce";
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST(Protect, DamagedBlobIsAFailureNeverGarbage) {
    std::string blob = Protected("secret");
    std::string flippedFirst = blob, flippedLast = blob;
    flippedFirst[0] ^= 1;
    flippedLast.back() ^= 0x80;
    // Besides a changed bit at either end, the blob is tried one byte short, cut to 39 bytes,
    // empty and one byte too long. A caller's string must stay as it was each time.
    const std::string cases[] = {flippedFirst,       flippedLast, blob.substr(0, blob.size() - 1),
                                 blob.substr(0, 39), "",          blob + "x"};
    for (const std::string& damaged : cases) {
        std::string plain = "untouched";
        EXPECT_FALSE(protect::UnprotectData(damaged, &plain)) << damaged.size();
        EXPECT_EQ(plain, "untouched");
    }
}

TEST(Protect, KeyIsMadeOnFirstUseForTheUserAlone) {
    ASSERT_FALSE(fs::exists(KeyPath()));
    std::string blob = Protected("secret");
    struct stat st {};
    ASSERT_EQ(stat(KeyPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    std::string key = ReadFile(KeyPath());

    std::string plain;
    ASSERT_TRUE(protect::UnprotectData(blob, &plain));
    EXPECT_EQ(ReadFile(KeyPath()), key) << "the key is made once and then kept";
    // A name containing "key." would be a temporary file left from making the key.
    for (const auto& entry : fs::directory_iterator(reg::HiveFolder()))
        EXPECT_EQ(entry.path().filename().string().find("key."), std::string::npos) << entry.path();
}

// Eight processes find no key and try to make one together. The parent then opens each child's
// blob with the key that remained, which works only if every child used that same key.
TEST(Protect, ProcessesStartingAtOnceAgreeOnOneKey) {
    constexpr int kChildren = 8;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<int> results;
    std::vector<pid_t> children;
    for (int i = 0; i < kChildren; ++i) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The read below ends only when all write ends of the pipe are closed, so a child that
            // kept its own copy would wait for itself forever.
            close(go[1]);
            char c;
            (void)!read(go[0], &c, 1);  // all start when the parent closes the pipe
            std::string blob;
            bool ok = protect::ProtectData("child " + std::to_string(i), &blob);
            if (ok) (void)!write(out[1], blob.data(), blob.size());
            // _exit leaves without running the exit handlers or flushing the stdio buffers
            // inherited from the test process.
            _exit(ok ? 0 : 1);
        }
        // With the parent's write end closed, a child that failed without writing gives end of
        // file in the read below and not an endless wait.
        close(out[1]);
        results.push_back(out[0]);
        children.push_back(pid);
    }
    close(go[0]);
    // Closing the last write end lets the waiting children go.
    close(go[1]);
    // The children are waited for before their pipes are read; this works because a blob this
    // small fits in the pipe's buffer and the write does not block.
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int i = 0; i < kChildren; ++i) {
        char buffer[256];
        ssize_t n = read(results[i], buffer, sizeof buffer);
        close(results[i]);
        std::string plain;
        ASSERT_GT(n, 0);
        EXPECT_TRUE(protect::UnprotectData(std::string(buffer, n), &plain)) << "child " << i;
        EXPECT_EQ(plain, "child " + std::to_string(i));
    }
    int files = 0;
    for (const auto& entry : fs::directory_iterator(reg::HiveFolder()))
        files += entry.path().filename().string().rfind("key", 0) == 0;
    EXPECT_EQ(files, 1) << "no temporary key file is left behind";
}

// Opening and protecting treat an absent key differently: a failed open must leave none behind,
// while protecting makes one.
TEST(Protect, AMissingKeyIsMadeToProtectNeverToOpen) {
    ModalRecorder recorder;
    std::string blob = Protected("secret");
    fs::remove(KeyPath());
    std::string plain = "untouched";
    EXPECT_FALSE(protect::UnprotectData(blob, &plain));
    EXPECT_FALSE(protect::UnprotectData(blob, &plain));
    EXPECT_EQ(plain, "untouched");
    EXPECT_FALSE(fs::exists(KeyPath())) << "a new key would open nothing";
    // Two failed calls, one box: the second failure is silent.
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_NE(recorder.boxes()[0].text.find("is missing"), std::string::npos) << recorder.boxes()[0].text;
    // Storing a secret makes one again.
    Protected("new secret");
    EXPECT_TRUE(fs::exists(KeyPath()));
}

TEST(Protect, BlobUnderAnotherKeyDoesNotOpen) {
    ModalRecorder recorder;
    std::string blob = Protected("secret");
    // The size and mode are those of a proper key, so the file itself is accepted and only the
    // blob fails to open, without a notice.
    WriteFile(KeyPath(), std::string(32, '\x5a'), 0600);
    std::string plain = "untouched";
    EXPECT_FALSE(protect::UnprotectData(blob, &plain));
    EXPECT_EQ(plain, "untouched");
    EXPECT_TRUE(recorder.boxes().empty()) << "another key is not a refused key";
}

// A key file that cannot be trusted or used is refused: every call fails, the
// file is left as it is, and the user is told once.
struct BadKey {
    const char* name;
    // Runs before the first call to the protection code in the test, so that the bad key is what
    // it finds.
    void (*make)(const std::string& path);
};

class RefusedKey : public testing::TestWithParam<BadKey> {};

TEST_P(RefusedKey, EveryCallFailsAndTheUserIsToldOnce) {
    ModalRecorder recorder;
    GetParam().make(KeyPath());
    // A folder or an absent file has no contents to compare, so the last check is skipped for
    // them. A symlink is followed, and its target is compared.
    std::string before = fs::is_regular_file(KeyPath()) ? ReadFile(KeyPath()) : std::string();

    // Three rounds make six failed calls, against which the single box below is counted.
    for (int i = 0; i < 3; ++i) {
        std::string blob = "untouched", plain = "untouched";
        EXPECT_FALSE(protect::ProtectData("secret", &blob));
        EXPECT_FALSE(protect::UnprotectData(std::string(60, 'b'), &plain));
        EXPECT_EQ(blob, "untouched");
        EXPECT_EQ(plain, "untouched");
    }
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].style, MB_ICONEXCLAMATION);
    EXPECT_NE(recorder.boxes()[0].text.find(reg::HiveFolder()), std::string::npos)
        << recorder.boxes()[0].text;
    if (fs::is_regular_file(KeyPath())) {
        EXPECT_EQ(ReadFile(KeyPath()), before) << "a refused key file is left as it is";
    }
}

// Each bad file is wrong in one respect: the two readable ones have the right size, and the one of
// 10 bytes has the right mode.
INSTANTIATE_TEST_SUITE_P(
    Protect, RefusedKey,
    testing::Values(
        BadKey{"ReadableByOthers", [](const std::string& p) { WriteFile(p, std::string(32, 'k'), 0644); }},
        BadKey{"ReadableByGroup", [](const std::string& p) { WriteFile(p, std::string(32, 'k'), 0640); }},
        BadKey{"WrongSize", [](const std::string& p) { WriteFile(p, std::string(10, 'k'), 0600); }},
        BadKey{"Symlink",
               [](const std::string& p) {
                   // The target would be a good key by itself, so the link is the only reason to
                   // refuse it.
                   WriteFile(p + "-real", std::string(32, 'k'), 0600);
                   fs::create_symlink(p + "-real", p);
               }},
        BadKey{"Folder", [](const std::string& p) { fs::create_directories(p); }},
        BadKey{"CannotBeMade",
               [](const std::string& p) {
                   // The hive's folder lies under a plain file, so it cannot be made.
                   std::string blocker = fs::path(p).parent_path().string() + "/blocker";
                   WriteFile(blocker, "x", 0600);
                   // A path through a plain file cannot be created even by root, whom a folder's
                   // permissions would not stop. KeyPath now points below it.
                   reg::SetHivePath(blocker + "/sub/hkcu.reg");
               }}),
    [](const testing::TestParamInfo<BadKey>& info) { return std::string(info.param.name); });
