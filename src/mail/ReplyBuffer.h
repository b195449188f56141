// The bytes a POP3 server has sent that no reply has taken yet: replies are
// cut out of it line by line, however the bytes arrived.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

class CReplyBuffer {
  public:
    void Append(const char* bytes, size_t count) { m_bytes.append(bytes, count); }
    // Takes the next whole line (up to LF, without its CR LF) into line;
    // FALSE when no whole line has arrived yet.
    BOOL TakeLine(CString& line);
    // The same without a copy: line points into the buffer and holds until
    // the next Append, TakeLine or Clear.
    BOOL TakeLine(std::string_view& line);
    // Takes whole lines without looking at them, up to and with the line
    // that holds only "." (a multi-line reply's end), adding each line's
    // length without its CR LF, plus two, to bytes. Stops after the line
    // that takes bytes past limit (longest: that line's length), or when no
    // whole line is left.
    enum class Skip { NeedMore, End, OverLimit };
    Skip SkipToEndLine(size_t& bytes, size_t limit, size_t& longest);
    // Bytes held, of which none forms a whole line yet after a failed TakeLine.
    size_t size() const { return m_bytes.size() - m_start; }
    void Clear();

  private:
    CString m_bytes;
    size_t m_start = 0;    // where the untaken bytes begin
    size_t m_scanned = 0;  // bytes known to hold no LF, from m_start
};
