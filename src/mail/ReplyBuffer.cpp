#include "mail/ReplyBuffer.h"

BOOL CReplyBuffer::TakeLine(CString& line) {
    size_t lf = m_bytes.find('\n', m_start + m_scanned);
    if (lf == CString::npos) {
        m_scanned = m_bytes.size() - m_start;
        return FALSE;
    }
    size_t end = lf;
    if (end > m_start && m_bytes[end - 1] == '\r') --end;
    line.assign(m_bytes, m_start, end - m_start);
    m_start = lf + 1;
    m_scanned = 0;
    // Drop the taken bytes once they outweigh the rest, so that taking many
    // lines costs no more than reading them.
    if (m_start > 4096 && m_start * 2 > m_bytes.size()) {
        m_bytes.erase(0, m_start);
        m_start = 0;
    }
    return TRUE;
}

void CReplyBuffer::Clear() {
    m_bytes.clear();
    m_start = 0;
    m_scanned = 0;
}
