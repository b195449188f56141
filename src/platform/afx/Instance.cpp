/*
 * Settles which process owns a hive and lets a later one ask the owner to show itself. Take locks
 * a file beside the hive and records its device and inode; AskToShow and Listen derive the same
 * socket name from those numbers, so Take has to run before either. The talk is one byte each way,
 * kShow from the asker and kShown from the owner. The owner's side runs from a socket notifier and
 * needs the application's event loop.
 */
#include "platform/afx/Instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

#include "platform/reg/RegApi.h"

namespace afx {
namespace {

constexpr char kShow = 'S';
constexpr char kShown = 'K';
// Longer than the request limit, so an asker can sit out an owner that is still waiting on another
// connection.
constexpr int kAnswerLimitMs = 5000;
constexpr int kRequestLimitMs = 1000;  // the window thread waits this long at most

// An abstract socket: no file to leave behind, gone with the process.
bool Address(const std::string& name, sockaddr_un* address, socklen_t* length) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // The first byte of sun_path stays zero, which marks the name as abstract and leaves one byte
    // less for it. The length covers just the name, since trailing zeros would count as part of
    // it.
    if (name.size() + 1 > sizeof address->sun_path) return false;
    std::memcpy(address->sun_path + 1, name.data(), name.size());
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return true;
}

bool WaitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    // A timeout, an interrupted wait or a hang-up without the wanted event all give false.
    return ::poll(&p, 1, ms) == 1 && (p.revents & events);
}

}  // namespace

Instance::~Instance() {
    if (m_listen >= 0) ::close(m_listen);
    if (m_lock >= 0) ::close(m_lock);  // releases the claim
}

Instance::Claim Instance::Take(const std::string& hive) {
    const std::string path = hive + ".instance";
    reg::MakeFolders(reg::FolderOf(path));
    // Close-on-exec matters for the lock: a program started from here would otherwise inherit the
    // descriptor and hold the claim after this process ends.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = path + ": " + std::strerror(errno);
        return Claim::Unknown;
    }
    struct stat st {};
    ::fstat(fd, &st);
    m_device = st.st_dev;
    m_inode = st.st_ino;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, because later calls may overwrite errno.
        int e = errno;
        if (e != EWOULDBLOCK) {
            m_error = path + ": " + std::strerror(e);
            ::close(fd);
            return Claim::Unknown;
        }
        // One byte is held back so the text stays terminated for strtol. An empty file gives 0,
        // which can happen when the owner has the lock but has not yet written its number.
        char text[32] = {};
        ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        m_runningPid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
        ::close(fd);
        return Claim::Running;
    }
    std::string pid = std::to_string(::getpid()) + "\n";
    // The old number is wiped only once the lock is held, so a later start cannot erase the
    // owner's.
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The claim holds all the same; only the number for others is missing.
    }
    // The descriptor stays open because closing it would release the lock.
    m_lock = fd;
    return Claim::First;
}

std::string Instance::SocketName() const {
    // The lock file's identity, so every path to the same hive meets here.
    return "quorline/" + std::to_string(::getuid()) + "/" + std::to_string(m_device) + ":" +
           std::to_string(m_inode);
}

bool Instance::AskToShow() const {
    sockaddr_un address;
    socklen_t length;
    if (!Address(SocketName(), &address, &length)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    char answer = 0;
    // The steps run in order and the first failure ends the chain, so true means the owner sent
    // kShown.
    bool shown = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                 ::send(fd, &kShow, 1, MSG_NOSIGNAL) == 1 && WaitFor(fd, POLLIN, kAnswerLimitMs) &&
                 ::recv(fd, &answer, 1, 0) == 1 && answer == kShown;
    ::close(fd);
    return shown;
}

void Instance::Listen(std::function<void()> onShow) {
    // Only the holder of the lock listens, and a second call changes nothing.
    if (m_lock < 0 || m_listen >= 0) return;
    sockaddr_un address;
    socklen_t length;
    if (!Address(SocketName(), &address, &length)) return;
    // Non-blocking, so accept4 returns at once if the caller has already gone, instead of holding
    // up the window thread.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return;
    }
    m_listen = fd;
    m_onShow = std::move(onShow);
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    // The handler uses this object, which must therefore outlive the delivery of requests.
    QObject::connect(notifier, &QSocketNotifier::activated, [this] {
        int peer = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) return;
        // Only the same user may ask; anyone can reach an abstract socket.
        ucred cred{};
        socklen_t size = sizeof cred;
        char request = 0;
        if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::getuid() &&
            WaitFor(peer, POLLIN, kRequestLimitMs) && ::recv(peer, &request, 1, 0) == 1 && request == kShow) {
            // Runs before the reply is sent, so the asker hears kShown only after the callback has
            // returned.
            if (m_onShow) m_onShow();
            ::send(peer, &kShown, 1, MSG_NOSIGNAL);
        }
        ::close(peer);
    });
}

}  // namespace afx
