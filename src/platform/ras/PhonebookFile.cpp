/*
 * Locates, creates and reads a phonebook file, and tells whether it has changed since the last
 * good read. Read builds a stamp from the file's identity, size and modification time, and loads
 * the contents only when it differs from m_stamp. The new stamp is stored last, so a read that
 * failed is tried again at the next call.
 */
#include "platform/ras/PhonebookFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/reg/RegApi.h"

namespace ras {

namespace {

constexpr size_t kMaxPhonebook = 1024 * 1024;

bool ReadWhole(int fd, std::string* text) {
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text->append(buffer, static_cast<size_t>(n));
        // Exactly 1 MiB still passes; one byte more makes the read fail.
        if (text->size() > kMaxPhonebook) return false;
    }
}

// Writes the first text unless a file is there already (another process
// may create it at the same moment).
bool CreateFirst(const std::string& path, const char* first, std::string* error) {
    reg::MakeFolders(reg::FolderOf(path));
    // The text is completed under a name of this process's own and then linked into place, so no
    // reader finds the phonebook half written.
    const std::string temp = path + ".new-" + std::to_string(getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    const size_t size = std::strlen(first);
    bool ok = fd >= 0 && write(fd, first, size) == static_cast<ssize_t>(size);
    if (fd >= 0 && close(fd) != 0) ok = false;
    // link() never replaces a file that appeared meanwhile.
    if (ok && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
    // Built before the unlink below, which may change errno.
    if (!ok) *error = "cannot create the phonebook " + path + ": " + std::strerror(errno);
    unlink(temp.c_str());
    return ok;
}

}  // namespace

std::string PhonebookFile::Path() {
    // Once resolved, the path is kept: a link pointed elsewhere later is not followed by this
    // object.
    if (m_path.empty()) {
        const std::string path = reg::HiveFolder() + "/" + m_name;
        char* real = realpath(path.c_str(), nullptr);
        if (!real) return path;  // resolved once the file is there
        m_path = real;
        std::free(real);
    }
    return m_path;
}

bool PhonebookFile::Read(std::string* text, bool* changed, std::string* error) {
    *changed = false;
    const std::string path = Path();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (!CreateFirst(path, m_first, error)) return false;
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        *error = "cannot read the phonebook " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    fstat(fd, &st);
    const std::string stamp = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
                              std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                              std::to_string(st.st_mtim.tv_nsec);
    // The inode number is part of the stamp, so a file renamed into place is noticed even if its
    // size and time are the same. On a match the caller goes on with what it already has.
    if (stamp == m_stamp) {
        close(fd);
        return true;
    }
    std::string read;
    // A directory can be opened for reading as well; the mode test turns it away.
    const bool ok = S_ISREG(st.st_mode) && ReadWhole(fd, &read);
    close(fd);
    if (!ok) {
        *error = "cannot read the phonebook " + path;
        return false;
    }
    *text = std::move(read);
    *changed = true;
    m_stamp = stamp;
    return true;
}

}  // namespace ras
