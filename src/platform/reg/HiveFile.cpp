#include "platform/reg/HiveFile.h"

#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace reg {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on a path

// The pieces one after the other, as few calls as the kernel takes them in.
bool WriteAll(int fd, const std::vector<std::string_view>& pieces) {
    std::vector<iovec> left;
    left.reserve(pieces.size());
    for (const std::string_view piece : pieces) {
        if (!piece.empty()) left.push_back(iovec{const_cast<char*>(piece.data()), piece.size()});
    }
    size_t first = 0;
    while (first < left.size()) {
        const int count = static_cast<int>(std::min<size_t>(left.size() - first, IOV_MAX));
        ssize_t n = ::writev(fd, left.data() + first, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A short write ends inside some piece: go on from there.
        for (; first < left.size() && static_cast<size_t>(n) >= left[first].iov_len; ++first) {
            n -= static_cast<ssize_t>(left[first].iov_len);
        }
        if (n > 0) {
            left[first].iov_base = static_cast<char*>(left[first].iov_base) + n;
            left[first].iov_len -= static_cast<size_t>(n);
        }
    }
    return true;
}

HiveBytes Fail(std::string why) {
    HiveBytes bytes;
    bytes.status = HiveBytes::Failed;
    bytes.why = std::move(why);
    return bytes;
}

HiveBytes FailErrno(int error) {
    return Fail(std::generic_category().message(error));
}

// Makes target + ".bak" a link of target: linked to a new name, then renamed
// over the old copy, so that a copy is there at every moment, also when the
// writer is killed in between.
bool LinkBackup(const std::string& target) {
    const std::string backup = target + ".bak";
    const std::string fresh = backup + ".tmp";
    ::unlink(fresh.c_str());
    const bool linked =
        ::link(target.c_str(), fresh.c_str()) == 0 && ::rename(fresh.c_str(), backup.c_str()) == 0;
    // A rename between two links of one file (the copy was the hive already)
    // does nothing and leaves the new name.
    ::unlink(fresh.c_str());
    return linked;
}

}  // namespace

std::string HiveTarget(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), buffer, sizeof buffer);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer)) break;  // not a link (or missing)
        std::string to(buffer, static_cast<size_t>(n));
        if (to[0] != '/') {
            const size_t slash = at.find_last_of('/');
            if (slash != std::string::npos) to = at.substr(0, slash + 1) + to;
        }
        at = std::move(to);
    }
    return at;
}

std::string RefusalOf(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return "it is not a regular file";
}

HiveBytes::~HiveBytes() {
    ::explicit_bzero(text.data(), text.capacity());
}

HiveBytes ReadHiveFile(const std::string& target) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer that may
    // never come, and every other process would wait on our lock.
    const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return HiveBytes{HiveBytes::Missing, {}, {}, -1, {}};
        return FailErrno(errno);
    }
    HiveBytes bytes;
    if (::fstat(fd, &bytes.st) != 0) {
        const int error = errno;
        ::close(fd);
        return FailErrno(error);
    }
    if (!S_ISREG(bytes.st.st_mode)) {
        ::close(fd);
        return Fail("it is not a regular file");
    }
    constexpr const char* kTooLarge = "it is larger than 64 MB";
    if (bytes.st.st_size > kMaxHiveBytes) {
        ::close(fd);
        return Fail(kTooLarge);
    }
    bytes.text.reserve(static_cast<size_t>(bytes.st.st_size));
    char buffer[65536];
    // The last pieces read stay on the stack otherwise.
    struct Wiped {
        char* bytes;
        ~Wiped() { ::explicit_bzero(bytes, sizeof buffer); }
    } wiped{buffer};
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.text.append(buffer, static_cast<size_t>(n));
            // A file that grows while it is read is cut off all the same.
            if (bytes.text.size() > static_cast<size_t>(kMaxHiveBytes)) {
                ::close(fd);
                return Fail(kTooLarge);
            }
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int error = errno;
            ::close(fd);
            return FailErrno(error);
        }
    }
    bytes.fd = fd;
    return bytes;
}

int StoreHiveFile(const std::string& target, const std::vector<std::string_view>& text, mode_t mode,
                  bool keepBackup, int* fd, struct stat* st) {
    const std::string temp = target + ".tmp";
    // What a writer killed in the middle left behind goes first; O_EXCL then
    // makes sure the file written is a new one of ours.
    ::unlink(temp.c_str());
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) return errno;
    // The flush before the rename: without it a power cut can leave the new
    // name on an empty file on some file systems.
    errno = 0;
    bool ok = ::fchmod(out, mode) == 0 && WriteAll(out, text) && ::fsync(out) == 0;
    // A hard link: the previous version stays as it was, at no copy. A hive
    // without a backup is still stored.
    if (ok && keepBackup) LinkBackup(target);
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0 && ::fstat(out, st) == 0;
    if (!ok) {
        const int error = errno ? errno : EIO;
        ::close(out);
        ::unlink(temp.c_str());
        return error;
    }
    *fd = out;
    return 0;
}

void RenewHiveBackup(const std::string& target) {
    const std::string backup = target + ".bak";
    struct stat st {};
    if (::lstat(backup.c_str(), &st) != 0) return;
    if (!LinkBackup(target)) ::unlink(backup.c_str());  // better no copy than one that holds the secret
}

}  // namespace reg
