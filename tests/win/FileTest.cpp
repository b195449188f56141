// Files of the layer: what it opens stays out of the programs it starts;
// only regular files are read, and a file written anew replaces the old one
// whole or not at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/afx/File.h"

namespace {

// The flags of the descriptor of ours that has path (or a file beside it
// whose name begins with path) open, or -1.
int FlagsOfDescriptorFor(const std::string& path) {
    // The entries of /proc/self/fd are links to what each descriptor has open. A closed number
    // makes readlink fail and is passed over, and rfind(path, 0) == 0 is true only for a name that
    // begins with path. The file must still be open when this runs.
    for (int fd = 0; fd < 1024; ++fd) {
        char link[4096] = {};
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = readlink(proc.c_str(), link, sizeof link - 1);
        if (n > 0 && std::string(link).rfind(path, 0) == 0) return fcntl(fd, F_GETFD);
    }
    return -1;
}

// A fresh folder for one test, removed with its contents at the end of the scope. A constructor
// cannot use ASSERT, so a failed mkdtemp aborts.
struct Folder {
    Folder() {
        char name[] = "/tmp/quorline-file-test-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        path = name;
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fails the test (by ending the process) instead of hanging it.
struct Deadline {
    // The unhandled SIGALRM ends the process after 30 seconds. A process has one alarm, so two of
    // these must not overlap.
    Deadline() { ::alarm(30); }
    ~Deadline() { ::alarm(0); }
};

TEST(File, EveryWayOfOpeningIsCloseOnExec) {
    char folder[] = "/tmp/quorline-file-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/list.txt";
    // The creating ways come first: they put list.txt in place for the three that open an existing
    // file.
    const UINT ways[] = {CFile::modeCreate | CFile::modeWrite, CFile::modeCreate | CFile::modeReadWrite,
                         CFile::modeRead, CFile::modeWrite, CFile::modeReadWrite};
    for (UINT flags : ways) {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), flags)) << flags << " " << file.ErrorText();
        const int descriptorFlags = FlagsOfDescriptorFor(path);
        ASSERT_GE(descriptorFlags, 0) << flags;
        EXPECT_TRUE(descriptorFlags & FD_CLOEXEC) << flags;
        EXPECT_TRUE(file.Close());  // a file created is in place from here on
    }
    unlink(path.c_str());
    rmdir(folder);
}

TEST(File, OnlyRegularFilesAreReadAndNothingBlocks) {
    Deadline deadline;
    Folder folder;
    const std::string fifo = folder.path + "/fifo", big = folder.path + "/big";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(big).close();
    std::filesystem::resize_file(big, CFile::kMaxReadBytes + 1);  // sparse: no disk used
    // Each would go wrong differently: the fifo has no writer, so a plain open would block;
    // /dev/zero never ends; a folder has no text; big is one byte over the limit.
    for (const std::string& path : {fifo, std::string("/dev/zero"), folder.path, big}) {
        CStdioFile file;
        EXPECT_FALSE(file.Open(path.c_str(), CFile::modeRead | CFile::typeText)) << path;
        EXPECT_FALSE(file.ErrorText().empty()) << path;
    }
    // Exactly the limit is still accepted.
    std::filesystem::resize_file(big, CFile::kMaxReadBytes);
    CStdioFile file;
    EXPECT_TRUE(file.Open(big.c_str(), CFile::modeRead));
}

TEST(File, ANulEndsOnlyTheTextOfItsOwnLine) {
    Folder folder;
    const std::string path = folder.path + "/list.txt";
    // The length is given because a plain C string would stop at the NUL after 22. The 17 bytes
    // are 5 + 8 + 3 and the literal's own final NUL, so the last line carries one too.
    std::ofstream(path, std::ios::binary) << std::string("111\r\n22\0 33\r\n444", 17);
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    std::vector<std::string> lines;
    for (CString line; file.ReadString(line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"111", "22", "444"}));
}

TEST(File, AFileWrittenAnewKeepsItsModeGoesThroughALinkAndIsWholeOrUntouched) {
    Folder folder;
    const std::string target = folder.path + "/list.txt", link = folder.path + "/link.txt";
    std::ofstream(target) << "old";
    // A mode unlike the usual 0600 or 0644 of a new file, so the check below can tell that it was
    // carried over.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(symlink("list.txt", link.c_str()), 0);
    {
        CFile file;
        ASSERT_TRUE(file.Open(link.c_str(), CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(file.Write("new", 3));
        EXPECT_EQ(Text(target), "old");  // until it is closed
        ASSERT_TRUE(file.Close());
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Text(target), "new");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    {
        CFile abandoned;  // not closed: the old file stays
        ASSERT_TRUE(abandoned.Open(target.c_str(), CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(abandoned.Write("lost", 4));
    }
    EXPECT_EQ(Text(target), "new");

    // A write that fails half-way (the disk full) leaves the old file whole.
    const pid_t child = fork();
    // The size limit holds for the whole process, so a child takes it. With SIGXFSZ ignored,
    // writing past 4096 bytes fails with an error instead of killing the child.
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit small{4096, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(10);
        // The inner block destroys the file before _exit, which runs no destructors; the count of
        // leftovers below depends on that cleanup.
        bool written = false;
        {
            CFile file;
            if (!file.Open(target.c_str(), CFile::modeCreate | CFile::modeWrite)) _exit(11);
            const std::string big(100000, 'b');
            // Either call may report the failure, as buffered bytes may reach the disk only at
            // Close. Exit status 0 means the failure was reported, 12 that it went unnoticed.
            written = file.Write(big.data(), static_cast<UINT>(big.size())) && file.Close();
        }
        _exit(written ? 12 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Text(target), "new");
    // The two entries are list.txt and link.txt.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 2)  // nothing left over
        << "leftovers beside the file";
}

TEST(File, AFileWrittenAnewRefusesWhatIsNotARegularFileWithoutWaiting) {
    Deadline deadline;
    Folder folder;
    const std::string fifo = folder.path + "/fifo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CFileStatus status;
    EXPECT_TRUE(CFile::GetStatus(fifo.c_str(), status));
    EXPECT_FALSE(CFile::GetStatus((folder.path + "/none").c_str(), status));
    CFile file;
    // A plain open of a fifo for writing waits for a reader, and there is none here.
    EXPECT_FALSE(file.Open(fifo.c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_FALSE(file.ErrorText().empty());
}

}  // namespace
