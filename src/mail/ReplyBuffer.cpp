#include "mail/ReplyBuffer.h"

#include <cstring>

BOOL CReplyBuffer::TakeLine(CString& line) {
    std::string_view taken;
    if (!TakeLine(taken)) return FALSE;
    line.assign(taken);
    return TRUE;
}

BOOL CReplyBuffer::TakeLine(std::string_view& line) {
    // Drop the taken bytes once they outweigh the rest, so that taking many
    // lines costs no more than reading them (here, not after a take: the
    // line last taken is still looked at).
    if (m_start > 4096 && m_start * 2 > m_bytes.size()) {
        m_bytes.erase(0, m_start);
        m_start = 0;
    }
    const char* data = m_bytes.data();
    const size_t from = m_start + m_scanned;
    const void* found =
        from < m_bytes.size() ? std::memchr(data + from, '\n', m_bytes.size() - from) : nullptr;
    if (!found) {
        m_scanned = m_bytes.size() - m_start;
        return FALSE;
    }
    const size_t lf = static_cast<size_t>(static_cast<const char*>(found) - data);
    size_t end = lf;
    if (end > m_start && data[end - 1] == '\r') --end;
    line = std::string_view(data + m_start, end - m_start);
    m_start = lf + 1;
    m_scanned = 0;
    return TRUE;
}

CReplyBuffer::Skip CReplyBuffer::SkipToEndLine(size_t& bytes, size_t limit, size_t& longest) {
    // TakeLine's steps without its copy out, line after line.
    std::string_view line;
    while (TakeLine(line)) {
        bytes += line.size() + 2;
        if (bytes > limit) {
            longest = line.size();
            return Skip::OverLimit;
        }
        if (line.size() == 1 && line[0] == '.') return Skip::End;
    }
    return Skip::NeedMore;
}

void CReplyBuffer::Clear() {
    m_bytes.clear();
    m_start = 0;
    m_scanned = 0;
}
