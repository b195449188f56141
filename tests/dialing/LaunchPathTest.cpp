/*
 * Checks that SplitLaunchPath cuts at the last slash or backslash, whichever comes later, so
 * /opt/a\b gives /opt/a and b. The separator is dropped, except that a lone leading slash stays as
 * the root folder.
 */
#include "dialing/LaunchPath.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitLaunchPath, FolderAndFileName) {
    const struct {
        const char* value;
        const char* folder;
        const char* fileName;
    } cases[] = {
        {"/usr/bin/xterm", "/usr/bin", "xterm"},
        {"xterm", "", "xterm"},
        {"", "", ""},
        {"/xterm", "/", "xterm"},
        {"/opt/tools/", "/opt/tools", ""},
        {"C:\\Tools\\a.exe", "C:\\Tools", "a.exe"},
        {"/opt/odd\\dir/b", "/opt/odd\\dir", "b"},
        {"/opt/a\\b", "/opt/a", "b"},
        {"\\a.exe", "", "a.exe"},
    };
    for (const auto& c : cases) {
        const LaunchPath path = SplitLaunchPath(c.value);
        EXPECT_EQ(path.folder, c.folder) << c.value;
        EXPECT_EQ(path.fileName, c.fileName) << c.value;
    }
}

}  // namespace
