/*
 * Wraps a C stdio stream for writing bytes and reading lines. Open, Write and Close go through
 * Fail, which keeps the errno text, so errno must be right at the moment Fail is called;
 * ReadString only returns FALSE.
 */
#include "platform/afx/File.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

CFile::CFile() = default;

CFile::~CFile() {
    if (m_file) std::fclose(m_file);
}

BOOL CFile::Fail() {
    m_error = std::strerror(errno);
    return FALSE;
}

BOOL CFile::Open(const char* path, UINT flags) {
    if (m_file) Close();
    const char* mode = "rbe";  // "e": close-on-exec, like every descriptor of ours
    if (flags & modeCreate)
        mode = (flags & modeReadWrite) ? "w+be" : "wbe";
    else if (flags & (modeReadWrite | modeWrite))
        mode = "r+be";
    errno = 0;
    m_file = std::fopen(path ? path : "", mode);
    if (!m_file) return Fail();
    struct stat st {};
    // fopen can open a directory for reading, so that case is turned into a failure here. errno is
    // set after fclose, which could change it.
    if (fstat(fileno(m_file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(m_file);
        m_file = nullptr;
        errno = EISDIR;
        return Fail();
    }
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
    // Buffered bytes may fail only now. The stream is closed either way, and the first error is
    // the one kept.
    bool ok = std::fflush(m_file) == 0;
    if (!ok) Fail();
    if (std::fclose(m_file) != 0 && ok) {
        ok = false;
        Fail();
    }
    m_file = nullptr;
    return ok ? TRUE : FALSE;
}

BOOL CStdioFile::ReadString(CString& line) {
    line.clear();
    if (!m_file) return FALSE;
    int c;
    bool any = false;
    while ((c = std::fgetc(m_file)) != EOF) {
        any = true;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return TRUE;
        }
        line += static_cast<char>(c);
    }
    // A last line without a line end still counts: "a\r\nb" gives "a", then "b", then FALSE.
    return any ? TRUE : FALSE;
}
