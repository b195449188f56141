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
#include <shared_mutex>
#include <system_error>

#include "platform/reg/HiveFile.h"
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
// equal FileId really is the same file. Only the holders of the hive's lock
// use it: readers under the shared lock, and a writer under the exclusive
// one changes it in place, so that a write copies nothing.
struct Cache {
    std::mutex mutex;
    std::string path;
    FileId id;
    int fd = -1;
    std::shared_ptr<Hive> hive;

    std::shared_ptr<Hive> Find(const std::string& p, const FileId& i) {
        std::lock_guard lock(mutex);
        return (fd >= 0 && path == p && id == i) ? hive : nullptr;
    }
    void Keep(const std::string& p, const FileId& i, int f, std::shared_ptr<Hive> h) {
        std::lock_guard lock(mutex);
        if (fd >= 0) ::close(fd);
        path = p;
        id = i;
        fd = f;
        hive = std::move(h);
    }
    // After a change that did not reach the file.
    void Forget() { Keep({}, {}, -1, nullptr); }
};
Cache& TheCache() {
    static Cache* cache = new Cache;  // never destroyed: threads may still read at exit
    return *cache;
}

// The last name a hive was set aside under by this process.
std::mutex g_asideMutex;
std::string* g_aside = new std::string;  // never destroyed, as the cache

void NoteSetAside(const std::string& aside) {
    std::lock_guard lock(g_asideMutex);
    *g_aside = aside;
}

// Whether the user is to be told of something about a file, the first time
// in this process only: every operation would find it again.
bool FirstTime(const std::string& what) {
    static std::mutex mutex;
    static auto* told = new std::set<std::string>;  // never destroyed, as the cache
    std::lock_guard lock(mutex);
    return told->insert(what).second;
}

// The threads of this process exclude each other by the flock already. A
// writer changes the kept parse in place, which readers of other threads
// use: this lock makes the same exclusion one that the language's memory
// model (and the race checker) sees.
std::shared_mutex& ThreadLock() {
    static auto* lock = new std::shared_mutex;  // never destroyed, as the cache
    return *lock;
}

// An flock on the hive's target + ".lock", a file that is never renamed, so
// that writers through a link and through its target exclude each other.
// Without the folder nothing is stored yet, and a reader goes on without a
// lock.
class FileLock {
  public:
    FileLock(const std::string& target, bool exclusive) : m_exclusive(exclusive) {
        if (exclusive) {
            ThreadLock().lock();
        } else {
            ThreadLock().lock_shared();
        }
        const std::string path = target + ".lock";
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
        if (m_exclusive) {
            ThreadLock().unlock();
        } else {
            ThreadLock().unlock_shared();
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return m_fd >= 0; }
    int error() const { return m_error; }

  private:
    bool m_exclusive;
    int m_fd = -1;
    int m_error = 0;
};

struct Loaded {
    // Unreachable: the path leads nowhere (a file stands where a folder
    // should); each operation fails with the error. Unreadable: the file is
    // there but cannot be read; it is left as it is and never written over.
    // Unparseable (or empty, which a power cut can leave): it is kept aside.
    enum Status { Ok, Unreachable, Unreadable, Unparseable } status = Ok;
    std::shared_ptr<Hive> hive;
    std::string why;      // Unreadable, Unparseable: what is wrong with the file
    int error = 0;        // Unreachable: errno
    bool exists = false;  // the file is there
    mode_t mode = 0600;   // and its permissions
    bool empty = false;   // Unparseable: it holds no byte
};

// The hive as the file holds it now. A missing file is an empty hive. The
// kept parse is used only when the caller holds the lock (a reader goes on
// without one where there is no folder yet).
Loaded Load(const std::string& target, bool locked) {
    Loaded loaded;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) return Loaded{Loaded::Unreachable, nullptr, {}, errno};
        loaded.hive = std::make_shared<Hive>();
        return loaded;
    }
    loaded.exists = true;
    loaded.mode = st.st_mode & 07777;
    if (locked && (loaded.hive = TheCache().Find(target, FileId(st)))) return loaded;

    HiveBytes bytes = ReadHiveFile(target);
    if (bytes.status == HiveBytes::Missing) {  // gone since the stat
        loaded.exists = false;
        loaded.hive = std::make_shared<Hive>();
        return loaded;
    }
    if (bytes.status == HiveBytes::Failed) {
        loaded.status = Loaded::Unreadable;
        loaded.why = bytes.why;
        return loaded;
    }
    loaded.mode = bytes.st.st_mode & 07777;
    std::string why;
    std::optional<Hive> parsed;
    if (bytes.text.empty()) {
        loaded.empty = true;
        why = "it is empty";
    } else {
        parsed = ParseHive(bytes.text, &why);
    }
    if (!parsed) {
        ::close(bytes.fd);
        loaded.status = Loaded::Unparseable;
        loaded.why = why;
        return loaded;
    }
    loaded.hive = std::make_shared<Hive>(std::move(*parsed));
    if (locked) {
        TheCache().Keep(target, FileId(bytes.st), bytes.fd, loaded.hive);
    } else {
        ::close(bytes.fd);
    }
    return loaded;
}

// Puts a complete new file in place of the hive; the caller holds the
// exclusive lock. The new file keeps the old one's permissions.
LONG Store(const std::string& target, const Loaded& loaded, std::shared_ptr<Hive> hive) {
    int fd = -1;
    struct stat st {};
    const bool keepBackup = loaded.exists && loaded.status == Loaded::Ok;
    const int error = StoreHiveFile(target, FormatChangedHive(*hive), loaded.exists ? loaded.mode : 0600,
                                    keepBackup, &fd, &st);
    if (error) return ErrorOf(error);
    TheCache().Keep(target, FileId(st), fd, std::move(hive));
    return ERROR_SUCCESS;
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

// The copy kept before the last write, linked beside the file set aside so
// that the writes that follow cannot replace it; empty when there is none
// that parses.
std::string KeepBackup(const std::string& target, const std::string& aside) {
    const std::string backup = target + ".bak";
    HiveBytes bytes = ReadHiveFile(backup);
    if (bytes.fd >= 0) ::close(bytes.fd);
    std::string why;
    if (bytes.status != HiveBytes::Ok || bytes.text.empty() || !ParseHive(bytes.text, &why)) return {};
    const std::string kept = aside + ".bak";
    return ::link(backup.c_str(), kept.c_str()) == 0 ? kept : backup;
}

// What became of an unparseable hive; the box is shown once the lock is let go.
struct Aside {
    bool placeFree = false;  // the hive's place is free for a new file
    std::string notice;      // what the user is to be told (once)
    std::string backup;      // a copy that parses, offered in place of empty settings
};

// Keeps an unparseable hive under a new name; the caller holds the
// exclusive lock.
Aside SetAside(const std::string& target, const std::string& shown, const Loaded& loaded) {
    Aside out;
    const std::string aside = AsideName(target);
    if (::rename(target.c_str(), aside.c_str()) == 0) {
        out.placeFree = true;
        NoteSetAside(aside);
        out.notice = "The settings file\n" + shown + "\ncannot be read (" + loaded.why +
                     ").\n\nIt has been kept as\n" + aside + "\n";
        out.backup = KeepBackup(target, aside);
        if (!out.backup.empty()) {
            out.notice += "\nThe settings as they were before their last change are in\n" + out.backup +
                          "\n\nGo on with them? With No, QuorLine goes on with empty settings.";
        } else {
            out.notice +=
                "and QuorLine goes on with empty settings. To have the old ones back, quit QuorLine, "
                "mend the kept file and copy it to\n" +
                shown;
        }
        return out;
    }
    const int error = errno;
    if (FirstTime("aside " + target)) {
        out.notice = "The settings file\n" + shown + "\ncannot be read (" + loaded.why +
                     ") and cannot be kept aside (" + ErrnoText(error) +
                     ").\n\nQuorLine goes on with empty settings and leaves the file as it is.";
    }
    return out;
}

// Puts the offered copy in the hive's place, unless a file is there again.
void TakeBackup(const std::string& target, const std::string& backup) {
    FileLock lock(target, true);
    struct stat st {};
    if (!lock.held() || ::lstat(target.c_str(), &st) == 0) return;
    HiveBytes bytes = ReadHiveFile(backup);
    if (bytes.status != HiveBytes::Ok) return;
    ::close(bytes.fd);
    int fd = -1;
    if (StoreHiveFile(target, {bytes.text}, bytes.st.st_mode & 07777, false, &fd, &st) == 0) ::close(fd);
}

std::string UnreadableNotice(const std::string& shown, const std::string& why) {
    if (!FirstTime("unreadable " + shown)) return {};
    return "The settings file\n" + shown + "\ncannot be read (" + why +
           ").\n\nQuorLine goes on with empty settings and leaves the file as it is.";
}

std::string ReadOnlyNotice(const std::string& shown) {
    if (!FirstTime("read-only " + shown)) return {};
    return "The settings file\n" + shown +
           "\nis read-only.\n\nChanges to the settings are not stored until it is made writable.";
}

// The box waits for the user: never while the lock is held.
void Tell(const std::string& notice) {
    if (!notice.empty()) MessageBoxA(nullptr, notice.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

std::string HiveSetAside() {
    std::lock_guard lock(g_asideMutex);
    return *g_aside;
}

LONG HiveStore::Read(const std::function<LONG(const Hive& hive)>& read) {
    const std::string shown = HivePath();  // what the user knows it by
    const std::string target = ResolvedHivePath();
    if (const std::string why = RefusalOf(target); !why.empty()) {
        Tell(UnreadableNotice(shown, why));
        return ERROR_WRITE_PROTECT;  // no lock file beside a device or a folder
    }
    Loaded loaded;
    {
        FileLock lock(target, false);
        loaded = Load(target, lock.held());
        // Still under the lock: a writer changes the kept parse in place.
        if (loaded.status == Loaded::Ok) return read(*loaded.hive);
    }
    if (loaded.status == Loaded::Unreachable) return ErrorOf(loaded.error);
    if (loaded.status == Loaded::Unreadable) {
        Tell(UnreadableNotice(shown, loaded.why));
        return ERROR_WRITE_PROTECT;
    }
    // Setting the file aside takes the exclusive lock: a write that changes
    // nothing.
    return Write([&](Hive& hive, bool* changed) {
        *changed = false;
        return read(hive);
    });
}

LONG HiveStore::Write(const std::function<LONG(Hive& hive, bool* changed)>& write) {
    const std::string shown = HivePath();
    const std::string target = ResolvedHivePath();
    if (const std::string why = RefusalOf(target); !why.empty()) {
        Tell(UnreadableNotice(shown, why));
        return ERROR_WRITE_PROTECT;
    }
    // A hive set aside with a good copy offered: once the user has answered,
    // the write starts again on what is in place then.
    for (;;) {
        std::string offered, notice;
        const LONG result = WriteOnce(shown, target, write, &notice, &offered);
        if (offered.empty()) {
            Tell(notice);
            return result;
        }
        if (MessageBoxA(nullptr, notice.c_str(), kCaption, MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
            TakeBackup(target, offered);
    }
}

LONG HiveStore::WriteOnce(const std::string& shown, const std::string& target,
                          const std::function<LONG(Hive& hive, bool* changed)>& write, std::string* notice,
                          std::string* offered) {
    LONG result = ERROR_SUCCESS;
    {
        std::optional<FileLock> lock(std::in_place, target, true);
        if (!lock->held() && lock->error() == ENOENT) {
            MakeFolders(FolderOf(target));
            lock.emplace(target, true);
        }
        if (!lock->held()) return ErrorOf(lock->error());
        Loaded loaded = Load(target, true);
        if (loaded.status == Loaded::Unreachable) return ErrorOf(loaded.error);
        bool mayStore = true;
        if (loaded.status == Loaded::Unreadable) {
            *notice = UnreadableNotice(shown, loaded.why);
            result = ERROR_WRITE_PROTECT;
        } else {
            if (loaded.status == Loaded::Unparseable) {
                Aside aside = SetAside(target, shown, loaded);
                *notice = aside.notice;
                if (!aside.backup.empty()) {
                    *offered = aside.backup;
                    return ERROR_SUCCESS;  // nothing written yet
                }
                mayStore = aside.placeFree;
                loaded.exists = !mayStore;
                loaded.hive = std::make_shared<Hive>();
            }
            bool changed = false;
            result = write(*loaded.hive, &changed);
            // A file the user made read-only is left so, and only a change
            // finds out: writing what is stored already needs no file.
            LONG stored = ERROR_SUCCESS;
            if (changed && loaded.exists && (loaded.mode & 0222) == 0) {
                *notice = ReadOnlyNotice(shown);
                stored = ERROR_WRITE_PROTECT;
            } else if (changed) {
                stored = mayStore ? Store(target, loaded, loaded.hive) : ERROR_WRITE_PROTECT;
            }
            if (stored != ERROR_SUCCESS) {
                // The change was made to the kept parse, and the file does
                // not hold it.
                TheCache().Forget();
                result = stored;
            }
        }
    }
    return result;
}

void HiveStore::RenewBackup() {
    const std::string target = ResolvedHivePath();
    if (!RefusalOf(target).empty()) return;
    FileLock lock(target, true);
    if (lock.held()) RenewHiveBackup(target);
}

}  // namespace reg
