// CFile and CStdioFile: a plain file of bytes, and a text file read line by
// line. Opening reports failure as FALSE with the reason kept.
//
// Only regular files are read: a FIFO, a device or a folder is refused
// without blocking on it, and so is a file larger than kMaxReadBytes. A file
// created for writing is written beside its target and put in its place by
// Close, so a failed write leaves the old file as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

struct CFileStatus {
    std::uint64_t m_size = 0;
};

class CFile {
  public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    // Far above any list of numbers or programs.
    static constexpr std::uint64_t kMaxReadBytes = std::uint64_t{64} << 20;

    CFile();
    virtual ~CFile();  // a file created and not closed is left out: the old one stays
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual BOOL Open(const char* path, UINT flags);
    // Writes every byte or reports FALSE.
    BOOL Write(const void* data, UINT count);
    // Flushes and closes (a created file then takes its target's place);
    // FALSE when what was written did not all reach the file.
    BOOL Close();
    // Why the last operation failed, in the system's words.
    CString ErrorText() const { return m_error; }
    // Whether something is at path (a link to nothing counts), without opening it.
    static BOOL GetStatus(const char* path, CFileStatus& status);

  protected:
    std::FILE* m_file = nullptr;
    CString m_error;
    std::uint64_t m_read = 0;  // bytes read so far, up to kMaxReadBytes
    BOOL Fail();

  private:
    BOOL OpenExisting(const char* path, UINT flags);
    BOOL OpenReplacement(const char* path, UINT flags);
    std::string m_target;  // a created file: where it goes on Close
    std::string m_temp;    // and where it is written until then
};

class CStdioFile : public CFile {
  public:
    // Reads one line without its line end (LF, or CR LF: text mode); a CR
    // not followed by LF stays in the line. A NUL ends the line's text, as a
    // line read into an 8-bit string ends there; the next line is read on.
    // FALSE at the end of the file.
    BOOL ReadString(CString& line);
};
