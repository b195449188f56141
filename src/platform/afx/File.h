// CFile and CStdioFile: a plain file of bytes, and a text file read line by
// line. Opening reports failure as FALSE with the reason kept.
#pragma once

#include <cstdio>

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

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

    CFile();
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual BOOL Open(const char* path, UINT flags);
    // Writes every byte or reports FALSE.
    BOOL Write(const void* data, UINT count);
    // Flushes and closes; FALSE when what was written did not all reach the file.
    BOOL Close();
    // Why the last operation failed, in the system's words.
    CString ErrorText() const { return m_error; }

  protected:
    std::FILE* m_file = nullptr;
    CString m_error;
    BOOL Fail();
};

class CStdioFile : public CFile {
  public:
    // Reads one line without its line end (LF, or CR LF: text mode); a CR
    // not followed by LF stays in the line. FALSE at the end of the file.
    BOOL ReadString(CString& line);
};
