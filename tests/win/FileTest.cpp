// Files of the layer: what it opens stays out of the programs it starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/afx/File.h"

namespace {

// The flags of the descriptor of ours that has path open, or -1.
int FlagsOfDescriptorFor(const std::string& path) {
    for (int fd = 0; fd < 1024; ++fd) {
        char link[4096] = {};
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = readlink(proc.c_str(), link, sizeof link - 1);
        if (n > 0 && path == link) return fcntl(fd, F_GETFD);
    }
    return -1;
}

TEST(File, EveryWayOfOpeningIsCloseOnExec) {
    char folder[] = "/tmp/quorline-file-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/list.txt";
    const UINT ways[] = {CFile::modeCreate | CFile::modeWrite, CFile::modeCreate | CFile::modeReadWrite,
                         CFile::modeRead, CFile::modeWrite, CFile::modeReadWrite};
    for (UINT flags : ways) {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), flags)) << flags;
        const int descriptorFlags = FlagsOfDescriptorFor(path);
        ASSERT_GE(descriptorFlags, 0) << flags;
        EXPECT_TRUE(descriptorFlags & FD_CLOEXEC) << flags;
    }
    unlink(path.c_str());
    rmdir(folder);
}

}  // namespace
