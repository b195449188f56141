/*
 * Loads the 32-byte key from disk, or makes it on request, and turns each way this can fail into a
 * Problem value that picks the user's wording. Load and WhyUnusable both go through LoadKey, which
 * opens the file, has ReadKey check it, and turns to MakeKey only when the file is absent and make
 * is set. Two pieces of shared state hold back the notice: g_told for the process and t_quiet for
 * the thread.
 */
#include "platform/protect/KeyFile.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/reg/RegApi.h"
#include "platform/win/WinApi.h"

namespace protect {
namespace {

enum class Problem { None, Missing, Exposed, Foreign, NotFile, Damaged, Unreadable, CannotMake };

// What the user is told, once, about a key that cannot be used.
struct ProblemText {
    Problem problem;
    const char* text;
};
constexpr ProblemText kProblemTexts[] = {
    {Problem::Missing, "is missing"},
    {Problem::Exposed, "can be read by other users; make it readable by you alone (chmod 600)"},
    {Problem::Foreign, "belongs to another user"},
    {Problem::NotFile, "is not a plain file"},
    {Problem::Damaged, "is damaged"},
    {Problem::Unreadable, "cannot be read"},
    {Problem::CannotMake, "cannot be made"},
};
constexpr char kCaption[] = "QuorLine";

std::atomic<bool> g_told{false};
thread_local int t_quiet = 0;  // the CQuietKeyProblems alive on this thread

const char* ReasonOf(Problem problem) {
    for (const ProblemText& p : kProblemTexts)
        if (p.problem == problem) return p.text;
    return "cannot be used";
}

void TellOnce(Problem problem, const std::string& path) {
    // The quiet test comes first, so a silenced thread does not use up the one notice. The
    // exchange tests and sets in one step: of two threads failing together, one shows the box.
    if (t_quiet > 0 || g_told.exchange(true)) return;
    std::string text = "The key that protects your stored passwords, " + path + ", " + ReasonOf(problem) +
                       ".\r\nUntil this is put right, the stored passwords cannot be opened (nothing that "
                       "needs one is sent) and new ones are not stored.";
    MessageBoxA(nullptr, text.c_str(), kCaption, MB_ICONEXCLAMATION);
}

bool ReadAll(int fd, unsigned char* out, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 is the end of the file: a key cut short after its size was checked fails
        // here instead of passing half filled.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

Problem ReadKey(int fd, unsigned char* key) {
    struct stat st {};
    // Asks the open descriptor, not the path, so the checks and the bytes read concern the same
    // file even if the name is replaced meanwhile.
    if (fstat(fd, &st) != 0) return Problem::Unreadable;
    if (!S_ISREG(st.st_mode)) return Problem::NotFile;
    if (st.st_uid != geteuid()) return Problem::Foreign;
    // Any group or other bit refuses the key, not just the read bits: 0640 leaves 040, while 0600
    // leaves 0.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) return Problem::Exposed;
    if (st.st_size != static_cast<off_t>(kKeyBytes)) return Problem::Damaged;
    return ReadAll(fd, key, kKeyBytes) ? Problem::None : Problem::Unreadable;
}

// Makes every missing folder of path, readable by the user alone.
bool MakeFolders(const std::string& path) {
    // Starts at 1 to skip the leading slash and runs to size() to include the last folder: "/a/b"
    // makes "/a" at 2 and "/a/b" at 4.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos < path.size() && path[pos] != '/') continue;
        std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what mkdir gives for a plain file of that name, so the finished path must
    // still prove to be a folder.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes a fresh key under a private name and links it into place: the file
// is 0600 from its first moment, is complete before anyone can open it, and
// a process that loses the race to another simply reads the winner's key.
Problem MakeKey(const std::string& folder, const std::string& path) {
    if (!MakeFolders(folder)) return Problem::CannotMake;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".new.%08x", randombytes_random());
        temp = path + suffix;
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a taken name is worth another suffix; other errors end the loop at once.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Problem::CannotMake;

    unsigned char fresh[kKeyBytes];
    randombytes_buf(fresh, sizeof fresh);
    bool written = WriteAll(fd, fresh, sizeof fresh) && fsync(fd) == 0;
    sodium_memzero(fresh, sizeof fresh);
    // close stands first so that it runs even after a failed write, and its own error counts as
    // one.
    written = close(fd) == 0 && written;

    bool placed = false;
    if (written) {
        // Unlike rename, link fails when the name exists, so a key already in use is never
        // replaced.
        placed = link(temp.c_str(), path.c_str()) == 0;
        if (placed) {
            int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                fsync(dir);
                close(dir);
            }
        } else if (errno == EEXIST) {
            placed = true;  // another process was first; its key is the one
        }
    }
    unlink(temp.c_str());
    return placed ? Problem::None : Problem::CannotMake;
}

Problem LoadKey(unsigned char* key, const std::string& folder, const std::string& path, bool make) {
    if (sodium_init() < 0) return Problem::CannotMake;
    // The first round may find no file and make one; the second reads it back through the same
    // checks, whichever process made it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_NONBLOCK keeps a FIFO under this name from blocking the open; O_NOFOLLOW turns a
        // symbolic link into ELOOP, reported below as NotFile.
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            Problem problem = ReadKey(fd, key);
            close(fd);
            return problem;
        }
        if (errno == ELOOP) return Problem::NotFile;
        bool missing = errno == ENOENT || errno == ENOTDIR;  // the key, or its folder
        if (missing && !make) return Problem::Missing;
        if (!missing || attempt > 0) return Problem::Unreadable;
        Problem made = MakeKey(folder, path);
        if (made != Problem::None) return made;
    }
    return Problem::Unreadable;
}

}  // namespace

std::string CKeyFile::Path() {
    return reg::HiveFolder() + "/key";
}

bool CKeyFile::Load(unsigned char* key, bool make) {
    const std::string path = Path();
    Problem problem = LoadKey(key, reg::HiveFolder(), path, make);
    if (problem == Problem::None) return true;
    // A read that failed midway may have left part of the key here.
    sodium_memzero(key, kKeyBytes);
    TellOnce(problem, path);
    return false;
}

std::string CKeyFile::WhyUnusable() {
    unsigned char* key = static_cast<unsigned char*>(sodium_init() < 0 ? nullptr : sodium_malloc(kKeyBytes));
    if (!key) return ReasonOf(Problem::CannotMake);
    const Problem problem = LoadKey(key, reg::HiveFolder(), Path(), false);
    sodium_free(key);
    return problem == Problem::None ? std::string() : ReasonOf(problem);
}

void CKeyFile::Told() {
    g_told = true;
}

// A count rather than a flag, so nested objects keep the thread quiet until the last one goes.
CQuietKeyProblems::CQuietKeyProblems() {
    ++t_quiet;
}

CQuietKeyProblems::~CQuietKeyProblems() {
    --t_quiet;
}

}  // namespace protect
