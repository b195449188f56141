#include "platform/afx/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/reg/HiveFile.h"

namespace {
std::atomic<unsigned> g_temps{0};

// The stdio mode for flags; "e": close-on-exec, like every descriptor of ours.
const char* ModeOf(UINT flags) {
    if (flags & CFile::modeCreate) return (flags & CFile::modeReadWrite) ? "w+be" : "wbe";
    if (flags & (CFile::modeReadWrite | CFile::modeWrite)) return "r+be";
    return "rbe";
}
}  // namespace

CFile::CFile() = default;

CFile::~CFile() {
    if (m_file) std::fclose(m_file);
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
}

BOOL CFile::Fail() {
    m_error = std::strerror(errno);
    return FALSE;
}

BOOL CFile::GetStatus(const char* path, CFileStatus& status) {
    struct stat st {};
    if (::lstat(path ? path : "", &st) != 0) return FALSE;
    status.m_size = static_cast<std::uint64_t>(st.st_size);
    return TRUE;
}

BOOL CFile::Open(const char* path, UINT flags) {
    if (m_file) Close();
    m_read = 0;
    errno = 0;
    return (flags & modeCreate) ? OpenReplacement(path ? path : "", flags)
                                : OpenExisting(path ? path : "", flags);
}

BOOL CFile::OpenExisting(const char* path, UINT flags) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int access = (flags & (modeReadWrite | modeWrite)) ? O_RDWR : O_RDONLY;
    const int fd = ::open(path, access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Fail();
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = ENODEV;  // a FIFO, a device, a socket: no end to read to
    else if (static_cast<std::uint64_t>(st.st_size) > kMaxReadBytes)
        error = EFBIG;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error == 0 && !(m_file = ::fdopen(fd, ModeOf(flags)))) error = errno;
    if (error) {
        ::close(fd);
        errno = error;
        return Fail();
    }
    return TRUE;
}

BOOL CFile::OpenReplacement(const char* path, UINT flags) {
    // Through a link to its target; what is there keeps its permissions.
    const std::string target = reg::HiveTarget(path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        return Fail();
    }
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(g_temps++);
        // A new file of the umask's mode, never something already there.
        fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return Fail();
    }
    if (fd < 0) return Fail();
    if ((exists && ::fchmod(fd, st.st_mode & 07777) != 0) || !(m_file = ::fdopen(fd, ModeOf(flags)))) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = error;
        return Fail();
    }
    m_target = target;
    m_temp = temp;
    return TRUE;
}

BOOL CFile::Write(const void* data, UINT count) {
    if (!m_file) {
        errno = EBADF;
        return Fail();
    }
    if (count && std::fwrite(data, 1, count, m_file) != count) return Fail();
    return TRUE;
}

BOOL CFile::Close() {
    if (!m_file) return TRUE;
    bool ok = std::fflush(m_file) == 0;
    if (!ok) Fail();
    // A new file reaches the disk before it takes the old one's name.
    if (ok && !m_temp.empty() && ::fsync(fileno(m_file)) != 0) ok = Fail();
    if (std::fclose(m_file) != 0 && ok) ok = Fail();
    m_file = nullptr;
    if (!m_temp.empty()) {
        if (ok && ::rename(m_temp.c_str(), m_target.c_str()) != 0) ok = Fail();
        if (!ok) ::unlink(m_temp.c_str());
        m_temp.clear();
        m_target.clear();
    }
    return ok ? TRUE : FALSE;
}

BOOL CStdioFile::ReadString(CString& line) {
    line.clear();
    if (!m_file) return FALSE;
    int c;
    bool any = false;
    bool ended = false;  // a NUL ended the line's text
    while (m_read < kMaxReadBytes && (c = std::fgetc(m_file)) != EOF) {
        ++m_read;
        any = true;
        if (c == '\n') {
            if (!ended && !line.empty() && line.back() == '\r') line.pop_back();
            return TRUE;
        }
        if (c == '\0') ended = true;
        if (!ended) line += static_cast<char>(c);
    }
    return any ? TRUE : FALSE;
}
