#include "platform/reg/HiveStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "platform/reg/HiveText.h"
#include "platform/reg/RegApi.h"
#include "platform/win/WinApi.h"

namespace reg {

namespace {

constexpr const char* kCaption = "QuorLine Registry Error";

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

LONG ErrorOf(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case ENOMEM:
            return ERROR_OUTOFMEMORY;
        default:
            return ERROR_CANTWRITE;
    }
}

// What tells one version of the file from another. Rename puts a new inode
// in place for every write; in-place edits by other tools change the size or
// the times.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    timespec ctime{};

    explicit FileId(const struct stat& st)
        : dev(st.st_dev), ino(st.st_ino), size(st.st_size), mtime(st.st_mtim), ctime(st.st_ctim) {}
    FileId() = default;
    bool operator==(const FileId& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// The last parse, reused while the file is unchanged. It keeps the file
// open, so the file's inode number cannot be given to a later file and an
// equal FileId really is the same file.
struct Cache {
    std::mutex mutex;
    std::string path;
    FileId id;
    int fd = -1;
    std::shared_ptr<const Hive> hive;

    std::shared_ptr<const Hive> Find(const std::string& p, const FileId& i) {
        std::lock_guard lock(mutex);
        return (fd >= 0 && path == p && id == i) ? hive : nullptr;
    }
    void Keep(const std::string& p, const FileId& i, int f, std::shared_ptr<const Hive> h) {
        std::lock_guard lock(mutex);
        if (fd >= 0) ::close(fd);
        path = p;
        id = i;
        fd = f;
        hive = std::move(h);
    }
};
Cache& TheCache() {
    static Cache* cache = new Cache;  // never destroyed: threads may still read at exit
    return *cache;
}

// An flock on hive + ".lock", a file that is never renamed. Without the
// folder nothing is stored yet, and a reader goes on without a lock.
class FileLock {
  public:
    FileLock(const std::string& hive, bool exclusive) {
        const std::string path = hive + ".lock";
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0 && errno != ENOENT) m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        while (::flock(m_fd, exclusive ? LOCK_EX : LOCK_SH) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~FileLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing lets the lock go
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return m_fd >= 0; }
    int error() const { return m_error; }

  private:
    int m_fd = -1;
    int m_error = 0;
};

struct Loaded {
    enum Status { Ok, Unreadable, Unparseable } status = Ok;
    std::shared_ptr<const Hive> hive;
    int error = 0;    // Unreadable: errno
    std::string why;  // Unparseable: where the text goes wrong
};

Loaded Found(std::shared_ptr<const Hive> hive) {
    return Loaded{Loaded::Ok, std::move(hive), 0, {}};
}
Loaded Nothing() {
    return Found(std::make_shared<const Hive>());
}
Loaded Failed(int error) {
    return Loaded{Loaded::Unreadable, nullptr, error, {}};
}

// The hive as the file holds it now; the caller holds the lock. A missing
// or empty file is an empty hive.
Loaded Load(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return Nothing();
        return Failed(errno);
    }
    if (auto hive = TheCache().Find(path, FileId(st))) return Found(std::move(hive));

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Nothing() : Failed(errno);
    std::string text;
    if (::fstat(fd, &st) == 0) text.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int error = errno;
            ::close(fd);
            return Failed(error);
        }
    }
    std::shared_ptr<const Hive> hive;
    std::string why;
    if (text.empty()) {
        hive = std::make_shared<const Hive>();
    } else if (auto parsed = ParseHive(text, &why)) {
        hive = std::make_shared<const Hive>(std::move(*parsed));
    } else {
        ::close(fd);
        return Loaded{Loaded::Unparseable, nullptr, 0, why};
    }
    TheCache().Keep(path, FileId(st), fd, hive);
    return Found(std::move(hive));
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Puts a complete new file in place of the hive; the caller holds the
// exclusive lock. The data reach the kernel before the rename, which is what
// keeps every write through the death of any process. There is no fsync per
// write: it would cost a disk flush for each of the hundreds of values that
// one page stores, and the rename over the old file lets the common Linux
// file systems (ext4, XFS, btrfs) commit the new data before the new name.
LONG Store(const std::string& path, std::shared_ptr<const Hive> hive) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return ErrorOf(errno);
    int error = 0;
    struct stat st {};
    if (!WriteAll(fd, FormatHive(*hive)) || ::rename(temp.c_str(), path.c_str()) != 0 ||
        ::fstat(fd, &st) != 0) {
        error = errno ? errno : EIO;
        ::close(fd);
        ::unlink(temp.c_str());
        return ErrorOf(error);
    }
    TheCache().Keep(path, FileId(st), fd, std::move(hive));
    return ERROR_SUCCESS;
}

// Creates the hive's folder and its missing parents, private to the user.
void MakeFolder(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos) break;
    }
}

std::string AsideName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".unreadable-" + stamp;
    std::string name = base;
    struct stat st {};
    for (int n = 2; ::lstat(name.c_str(), &st) == 0; ++n) name = base + "-" + std::to_string(n);
    return name;
}

// Keeps an unparseable hive under a new name; the caller holds the
// exclusive lock. Returns whether the hive's place is free now, and in
// *notice what the user is to be told (once).
bool SetAside(const std::string& path, const std::string& why, std::string* notice) {
    const std::string aside = AsideName(path);
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        *notice = "The settings file\n" + path + "\ncannot be read (" + why + ").\n\nIt has been kept as\n" +
                  aside + "\nand QuorLine goes on with empty settings.";
        return true;
    }
    const int error = errno;
    // Told once per process: the file stays as it is, and every operation
    // would find it again.
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard lock(mutex);
    if (told.insert(path).second) {
        *notice = "The settings file\n" + path + "\ncannot be read (" + why + ") and cannot be kept aside (" +
                  ErrnoText(error) +
                  ").\n\nQuorLine goes on with empty settings and leaves the file as it is.";
    }
    return false;
}

}  // namespace

LONG HiveStore::Read(const std::function<LONG(const Hive& hive)>& read) {
    const std::string path = HivePath();
    Loaded loaded;
    {
        FileLock lock(path, false);
        loaded = Load(path);
    }
    if (loaded.status == Loaded::Ok) return read(*loaded.hive);
    if (loaded.status == Loaded::Unreadable) return ErrorOf(loaded.error);
    // Setting the file aside takes the exclusive lock: a write that changes
    // nothing.
    return Write([&](Hive& hive, bool* changed) {
        *changed = false;
        return read(hive);
    });
}

LONG HiveStore::Write(const std::function<LONG(Hive& hive, bool* changed)>& write) {
    const std::string path = HivePath();
    std::string notice;
    LONG result = ERROR_SUCCESS;
    {
        std::optional<FileLock> lock(std::in_place, path, true);
        if (!lock->held() && lock->error() == ENOENT) {
            MakeFolder(HiveFolder());
            lock.emplace(path, true);
        }
        if (!lock->held()) return ErrorOf(lock->error());
        Loaded loaded = Load(path);
        if (loaded.status == Loaded::Unreadable) return ErrorOf(loaded.error);
        bool mayStore = true;
        if (loaded.status == Loaded::Unparseable) {
            mayStore = SetAside(path, loaded.why, &notice);
            loaded.hive = std::make_shared<const Hive>();
        }
        auto hive = std::make_shared<Hive>(*loaded.hive);
        bool changed = false;
        result = write(*hive, &changed);
        if (changed) {
            const LONG stored = mayStore ? Store(path, std::move(hive)) : ERROR_BADDB;
            if (stored != ERROR_SUCCESS) result = stored;
        }
    }
    // The box waits for the user: never while the lock is held.
    if (!notice.empty()) MessageBoxA(nullptr, notice.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
    return result;
}

}  // namespace reg
