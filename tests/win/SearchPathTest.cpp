// Looking a program up before starting it.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include "platform/win/WinApi.h"

namespace {

namespace fs = std::filesystem;

// Two search folders with a decoy in each: a/plain.exe has no execute permission and b/dir.exe is
// a directory, so a lookup by name alone would give wrong hits.
struct Folders {
    Folders() {
        fs::create_directories(root / "a");
        fs::create_directories(root / "b" / "dir.exe");
        Make("a/plain.exe", fs::perms::owner_read | fs::perms::owner_write);
        Make("b/plain.exe", fs::perms::owner_all);
        Make("b/mon.exe", fs::perms::owner_all);
    }
    void Make(const std::string& name, fs::perms perms) {
        // Both tests use the same root, so the file may exist already; each mode used here keeps
        // owner write, so it can be reopened.
        std::ofstream(root / name) << "#!/bin/sh\n";
        fs::permissions(root / name, perms);
    }
    std::string Path() const { return (root / "a").string() + ":" + (root / "b").string(); }
    fs::path root = fs::path(std::getenv("QL_TEST_DIR")) / "search";
};

TEST(SearchPath, FindsOnlyExecutableFilesInTheFoldersInOrder) {
    Folders f;
    const std::string b = (f.root / "b").string();
    struct Case {
        const char* name;
        const char* extension;
        std::string expected;  // empty: not found
    } cases[] = {
        {"plain.exe", nullptr, b + "/plain.exe"},  // the first folder's copy cannot be run
        {"mon", ".exe", b + "/mon.exe"},
        {"mon.exe", ".com", b + "/mon.exe"},  // a name with an extension keeps it
        {"dir.exe", nullptr, ""},             // a folder is no program
        {"rasmon.exe", nullptr, ""},
        {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        char buffer[512] = "unchanged";
        char* part = nullptr;
        DWORD n = SearchPathA(f.Path().c_str(), c.name, c.extension, sizeof buffer, buffer, &part);
        // A hit returns the length without the terminator and a miss returns 0, which is also the
        // size of the empty expected string.
        EXPECT_EQ(n, c.expected.size()) << c.name;
        // After a miss there is no path to compare, and part may still be null.
        if (c.expected.empty()) continue;
        EXPECT_EQ(std::string(buffer), c.expected) << c.name;
        EXPECT_EQ(std::string(part), fs::path(c.expected).filename().string()) << c.name;
    }
}

TEST(SearchPath, PathNamesAndBuffersAndTheEnvironment) {
    Folders f;
    const std::string full = (f.root / "b" / "mon.exe").string();
    char small[4] = "abc";
    // Four bytes cannot hold the path, so the call returns the size needed, terminator included,
    // and leaves the buffer alone.
    EXPECT_EQ(SearchPathA(f.Path().c_str(), "mon.exe", nullptr, sizeof small, small, nullptr),
              full.size() + 1);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(SearchPathA(nullptr, full.c_str(), nullptr, 0, nullptr, nullptr), full.size() + 1);
    // A full path skips the search but not the check for execute permission.
    EXPECT_EQ(SearchPathA(nullptr, (f.root / "a" / "plain.exe").c_str(), nullptr, 0, nullptr, nullptr), 0u);
    // Copied into a string, because setenv may invalidate the pointer getenv returned.
    std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", f.Path().c_str(), 1);
    EXPECT_EQ(SearchPathA(nullptr, "mon.exe", nullptr, 0, nullptr, nullptr), full.size() + 1);
    setenv("PATH", saved.c_str(), 1);
    // With the old PATH back the name is no longer found, which assumes that the machine has no
    // mon.exe of its own there.
    EXPECT_EQ(SearchPathA(nullptr, "mon.exe", nullptr, 0, nullptr, nullptr), 0u);
}

}  // namespace
