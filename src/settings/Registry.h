// CRegistry: the one way the program reads and writes its settings. A
// short-lived value object bound to a default key; every operation opens the
// key, does one read or write and closes it again.
#pragma once

#include "platform/afx/Wnd.h"
#include "platform/win/WinTypes.h"

class CRegistry : public CWnd {
  public:
    // keyPath must outlive the object (callers pass literals).
    CRegistry(const char* keyPath, HKEY root);

    CString ReadString(const char* name, const char* keyPath = nullptr, HKEY root = nullptr);
    DWORD ReadNumber(const char* name, const char* keyPath = nullptr, HKEY root = nullptr);
    void WriteString(const char* name, const CString& text, const char* keyPath = nullptr,
                     HKEY root = nullptr);
    void WriteNumber(const char* name, DWORD number, const char* keyPath = nullptr, HKEY root = nullptr);

    // The box a writer shows for a value that cannot be set; also shown by
    // callers that refuse a value before it reaches the store.
    void ReportCannotSet(const char* name);

    static constexpr int kMaxString = 9999;

  private:
    // Creates or opens the key, sets one value and reports a failure.
    void WriteValue(const char* name, DWORD type, const BYTE* data, DWORD size, const char* keyPath,
                    HKEY root);

    const char* m_subKey;
    HKEY m_root;
};
