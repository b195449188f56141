// The bytes a POP3 server has sent that no reply has taken yet: replies are
// cut out of it line by line, however the bytes arrived.
#pragma once

#include <cstddef>

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

class CReplyBuffer {
  public:
    void Append(const char* bytes, size_t count) { m_bytes.append(bytes, count); }
    // Takes the next whole line (up to LF, without its CR LF) into line;
    // FALSE when no whole line has arrived yet.
    BOOL TakeLine(CString& line);
    // Bytes held, of which none forms a whole line yet after a failed TakeLine.
    size_t size() const { return m_bytes.size() - m_start; }
    void Clear();

  private:
    CString m_bytes;
    size_t m_start = 0;    // where the untaken bytes begin
    size_t m_scanned = 0;  // bytes known to hold no LF, from m_start
};
