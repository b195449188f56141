/*
 * Keeps the state that several processes share as small text files in one private folder. Open
 * picks and checks the folder and has to succeed first, since the other calls build their paths
 * from m_path. A caller then holds a Lock while it reads records or counts and writes them back,
 * which makes the read and the write one step for processes and threads alike. A file is replaced
 * whole by a rename, so a reader meets the old text or the new. Separate flock files beside a
 * record show whether a process still has a part in the call.
 */
#include "platform/ras/StateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

#include "platform/ras/RasApi.h"
#include "platform/ras/StateText.h"

namespace ras {

namespace {

constexpr const char* kCountsKind = "quorline-ras counts 1";
constexpr size_t kMaxStateFile = 64 * 1024;

std::string ErrnoText() {
    return std::strerror(errno);
}

// A folder only this user can enter: created with mode 0700; an existing one
// must be a real folder (not a link) owned by this user, and is made private.
bool EnsurePrivateFolder(const std::string& path, std::string* error) {
    // EEXIST is no failure, as an earlier run or another process may have made the folder; the
    // checks below decide whether it will do.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = "cannot create " + path + ": " + ErrnoText();
        return false;
    }
    struct stat st {};
    // lstat looks at the name itself, so a link to a folder fails S_ISDIR instead of passing for
    // its target.
    if (lstat(path.c_str(), &st) != 0) {
        *error = "cannot examine " + path + ": " + ErrnoText();
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        *error = path + " is not a folder of this user";
        return false;
    }
    // An existing folder of mode 0755 gives 0755 & 077 = 055 and is narrowed; 0700 gives 0 and is
    // left alone.
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) {
        *error = "cannot make " + path + " private: " + ErrnoText();
        return false;
    }
    return true;
}

// Creates the folders above path as needed (they need not be private).
void CreateParents(const std::string& path) {
    // The search starts at 1 to pass the root's slash: "/a/b/c" makes /a and /a/b and leaves c to
    // the caller. Results are ignored, since folders that exist fail too and a real failure shows
    // when the caller uses the path.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
}

// A relative value counts as unset, because it would name a different folder for each working
// directory.
std::string Absolute(const char* env) {
    const char* value = std::getenv(env);
    return value && value[0] == '/' ? value : "";
}

// The product wraps modulo 2^64 by design. The result becomes part of a folder's name, so changing
// a constant would send new processes to another folder than the one that holds the existing
// records.
std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The folder's name: the line, the phonebook's file name (readable) and a
// hash of its full path (unique).
std::string FolderName(const std::string& lineName, const std::string& phonebookPath) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path.
    std::string base = phonebookPath.substr(phonebookPath.find_last_of('/') + 1);
    for (char& c : base)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(phonebookPath)));
    // "my book" and "my_book" both read "my_book" here, and the name is cut at 40 characters; the
    // hash, taken from the unchanged path, still tells them apart.
    return lineName + "-" + base.substr(0, 40) + "-" + hash;
}

// Accepts a text only when the whole of it is a number that fits T: "12x" stops at the x and is
// refused, as is an empty text.
template <class T>
bool ToNumber(const std::string& text, T* out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Where the records of a line whose links outlive the session are kept: the
// login manager empties $XDG_RUNTIME_DIR at the last logout, and a link
// kept up past it must still be listed and hung up. The process identities
// in the records tell a reboot. Empty: no home to keep them in.
std::string LastingBase() {
    std::string base = Absolute("XDG_STATE_HOME");
    if (base.empty()) {
        base = Absolute("HOME");
        if (base.empty()) return base;
        base += "/.local/state";
    }
    // The added slash makes CreateParents create base itself, not just the folders above it.
    CreateParents(base + "/");
    struct stat st {};
    // A base that cannot be written gives an empty result, and Open then falls back to the runtime
    // folder.
    return stat(base.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(base.c_str(), W_OK) == 0 ? base : "";
}

// The folder SetStateFolder chose; empty: none.
std::string& ChosenFolder() {
    static std::string* folder = new std::string;  // never destroyed: service threads outlive exit
    return *folder;
}

}  // namespace

// The contents of the counts file. A nextHandle of 0 means that no starting handle has been chosen
// yet; NewHandle then picks one.
struct StateFolder::Counts {
    HRASCONN nextHandle = 0;
    std::uint64_t nextSeq = 1;
    std::map<std::string, std::uint64_t> counts;
};

// "call-" and eight hex digits make 13 characters, so "call-0001f3a2" gives 0x1f3a2. The length
// test also keeps out the lock files, such as "call-0001f3a2.owner". Handle 0 is refused because
// it stands for no call.
bool StateFolder::IsCallName(const char* name, HRASCONN* handle) {
    if (std::strncmp(name, "call-", 5) != 0 || std::strlen(name) != 13) return false;
    auto [end, ec] = std::from_chars(name + 5, name + 13, *handle, 16);
    return ec == std::errc() && end == name + 13 && *handle != 0;
}

// Only Open reads this, so a folder set later does not move one already opened. Nothing guards the
// string: set it before other threads may call Open.
void SetStateFolder(const std::string& folder) {
    ChosenFolder() = folder;
}

// The folder set by the program wins over the environment variable, and that over the default
// places. A variable that is set but empty counts as not set. m_path changes only on success.
bool StateFolder::Open(const std::string& lineName, const std::string& phonebookPath, std::string* error) {
    const char* own = std::getenv("QUORLINE_RAS_DIR");
    std::string folder = !ChosenFolder().empty() ? ChosenFolder() : own ? own : "";
    if (!folder.empty()) {
        CreateParents(folder);
    } else {
        std::string base = lineName == "pppd" ? LastingBase() : "";
        if (base.empty()) base = Absolute("XDG_RUNTIME_DIR");
        if (!base.empty()) {
            base += "/quorline-ras";
        } else {
            // The temporary folder is shared between users, so the user's id goes into the name to
            // keep their folders apart.
            std::string tmp = Absolute("TMPDIR");
            base = (tmp.empty() ? std::string("/tmp") : tmp) + "/quorline-ras-" + std::to_string(geteuid());
        }
        // The base is made private before the folder in it is looked at, so that other users
        // cannot change what lies below.
        if (!EnsurePrivateFolder(base, error)) return false;
        folder = base + "/" + FolderName(lineName, phonebookPath);
    }
    if (!EnsurePrivateFolder(folder, error)) return false;
    m_path = folder;
    return true;
}

// Waits until the lock is free. flock belongs to the opened file, not to the process, so a thread
// that makes a second Lock while its first still lives waits for itself for ever. Check held()
// before touching the state.
StateFolder::Lock::Lock(const StateFolder& folder) {
    const std::string path = folder.m_path + "/lock";
    // Callers answer with an error code when the lock cannot be had (the
    // folder is gone, say); nothing to tell here.
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) return;
    while (flock(m_fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        close(m_fd);
        m_fd = -1;
        return;
    }
}

// The lock file stays in the folder. Were it deleted, one process could hold the old file and
// another a new one of the same name, both believing they had the lock.
StateFolder::Lock::~Lock() {
    if (m_fd >= 0) close(m_fd);  // closing drops the lock
}

std::string StateFolder::CallPath(HRASCONN handle) const {
    char name[16];
    // Zero padding gives the fixed eight digits that IsCallName expects; with the final null that
    // is 14 of the 16 bytes.
    std::snprintf(name, sizeof name, "call-%08x", handle);
    return m_path + "/" + name;
}

void StateFolder::ReportOnce(const std::string& path, const std::string& what) const {
    std::lock_guard lock(m_reportMutex);
    // The reason is part of the key, so a second, different trouble with the same file is still
    // told.
    if (!m_reported.insert(path + "\n" + what).second) return;
    std::fprintf(stderr, "quorline: %s: %s; passed over\n", path.c_str(), what.c_str());
}

// A missing file gives false without a message, being an ordinary case. On false the text may hold
// part of the file and must not be used.
bool StateFolder::ReadFile(const std::string& path, std::string* text) const {
    text->clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT) ReportOnce(path, "cannot be read: " + ErrnoText());
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= kMaxStateFile;
    if (!ok) ReportOnce(path, "is not a state file of the line");
    char buffer[4096];
    while (ok) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        text->append(buffer, static_cast<size_t>(n));
        // Checked again while reading, since the file may have grown after fstat: 65536 bytes
        // still pass, one more does not.
        ok = text->size() <= kMaxStateFile;
    }
    close(fd);
    return ok;
}

bool StateFolder::WriteFile(const std::string& path, const std::string& text) const {
    static std::atomic<unsigned> serial{0};
    // The process id and the serial keep writers apart. The name fails IsCallName, so ReadCalls
    // never takes a half-written file for a record, and being in the same folder lets rename
    // replace the target in one step.
    const std::string temp = m_path + "/.tmp-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // close can be the first to report a failed write, so its result counts before the rename.
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
    std::fprintf(stderr, "quorline: cannot write the line's state %s: %s\n", path.c_str(),
                 ErrnoText().c_str());
    if (fd >= 0) unlink(temp.c_str());
    return false;
}

std::vector<CallRecord> StateFolder::ReadCalls() const {
    std::vector<CallRecord> calls;
    DIR* dir = opendir(m_path.c_str());
    if (!dir) return calls;
    while (const dirent* d = readdir(dir)) {
        HRASCONN handle = 0;
        if (!IsCallName(d->d_name, &handle)) continue;
        const std::string path = m_path + "/" + d->d_name;
        std::string text;
        if (!ReadFile(path, &text)) continue;
        auto record = ParseRecord(text);
        // The handle inside must match the file's name, or a copied record would make one call
        // show up twice.
        if (!record || record->handle != handle) {
            ReportOnce(path, "is damaged or not a call of this line");
            continue;
        }
        calls.push_back(std::move(*record));
    }
    closedir(dir);
    // readdir gives no useful order. Equal seq values can occur when the counts were lost and
    // began again at 1; the handle then keeps the order fixed.
    std::sort(calls.begin(), calls.end(), [](const CallRecord& a, const CallRecord& b) {
        return a.seq != b.seq ? a.seq < b.seq : a.handle < b.handle;
    });
    return calls;
}

std::optional<CallRecord> StateFolder::ReadCall(HRASCONN handle) const {
    const std::string path = CallPath(handle);
    std::string text;
    if (!ReadFile(path, &text)) return std::nullopt;
    auto record = ParseRecord(text);
    if (!record || record->handle != handle) {
        ReportOnce(path, "is damaged or not a call of this line");
        return std::nullopt;
    }
    return record;
}

bool StateFolder::WriteCall(const CallRecord& record) const {
    return WriteFile(CallPath(record.handle), FormatRecord(record));
}

// Compares the text forms before and after, so only changes that FormatRecord writes out count.
// The caller's record stays changed even when the write fails.
bool StateFolder::ChangeCall(CallRecord& record, const std::function<void(CallRecord&)>& change) const {
    const std::string before = FormatRecord(record);
    change(record);
    const std::string after = FormatRecord(record);
    return after == before || WriteFile(CallPath(record.handle), after);
}

// A process may still hold a lock on one of the deleted files, but Held looks by name and from
// here on reports false.
void StateFolder::RemoveCall(HRASCONN handle) const {
    const std::string path = CallPath(handle);
    unlink(path.c_str());
    unlink((path + ".owner").c_str());
    unlink((path + ".release").c_str());
}

StateFolder::Counts StateFolder::ReadCounts() const {
    Counts c;
    const std::string path = m_path + "/counts";
    std::string text;
    Fields fields;
    if (ReadFile(path, &text)) {
        if (!ParseFields(text, kCountsKind, &fields)) {
            ReportOnce(path, "is damaged; the counts start again");
            // Drops what was parsed before the damage, so the counts come either from a sound file
            // or from the defaults.
            fields.clear();
        }
    }
    for (const auto& [key, value] : fields) {
        std::uint64_t n = 0;
        if (!ToNumber(value, &n)) continue;
        if (key == "next-handle")
            c.nextHandle = static_cast<HRASCONN>(n);
        else if (key == "next-seq")
            c.nextSeq = n;
        else if (key.rfind("count:", 0) == 0)
            c.counts[key.substr(6)] = n;
    }
    return c;
}

void StateFolder::WriteCounts(const Counts& c) const {
    Fields fields = {{"next-handle", std::to_string(c.nextHandle)}, {"next-seq", std::to_string(c.nextSeq)}};
    for (const auto& [key, n] : c.counts) fields.emplace_back("count:" + key, std::to_string(n));
    WriteFile(m_path + "/counts", FormatFields(kCountsKind, fields));
}

HRASCONN StateFolder::NewHandle(std::uint64_t* seq) const {
    Counts c = ReadCounts();
    if (c.nextHandle == 0) {
        // A fresh folder starts at a random place, so handles of an earlier
        // folder (wiped with the runtime folder) are not met again soon.
        std::random_device random;
        // Setting bit 16 keeps the start from being 0, which would read as not chosen yet.
        c.nextHandle = static_cast<HRASCONN>(random()) | 0x10000u;
    }
    HRASCONN handle = c.nextHandle;
    // Skips 0 and handles whose record still exists. With next-handle at 0x12345 and call-00012345
    // present, the call gets 0x12346 and 0x12347 is stored.
    struct stat st {};
    while (handle == 0 || lstat(CallPath(handle).c_str(), &st) == 0) ++handle;
    c.nextHandle = handle + 1;
    *seq = c.nextSeq++;
    WriteCounts(c);
    return handle;
}

std::uint64_t StateFolder::NextCount(const std::string& key) const {
    Counts c = ReadCounts();
    // A key not met before starts at 0, so the first call returns 0 and stores 1.
    const std::uint64_t n = c.counts[key]++;
    WriteCounts(c);
    return n;
}

// Does not wait: -1 means that the file could not be opened or that the lock is held elsewhere.
// The lock lasts as long as the returned descriptor stays open, so the system drops it even when
// the process crashes.
int StateFolder::Hold(HRASCONN handle, const char* kind) const {
    const std::string path = CallPath(handle) + "." + kind;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool StateFolder::Held(HRASCONN handle, const char* kind) const {
    const std::string path = CallPath(handle) + "." + kind;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // Tests by trying to take the lock; if that works nobody held it, and close gives it back. For
    // that instant a Hold would fail, one reason why both run under the folder's lock.
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

}  // namespace ras
