// CFileDialog: the platform's open and save dialogs, with filters written the
// platform's way ("Text files(*.txt)|*.txt|All files(*.*)|*.*||"). It goes
// through the one modal seam; the toolkit asks no question of its own.
#pragma once

#include <vector>

#include "platform/afx/Wnd.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;

class CFileDialog {
  public:
    CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parent = nullptr);

    // IDOK with a chosen file, else IDCANCEL.
    long DoModal();
    CString GetPathName() const { return m_path; }

    // The filter pairs of a platform filter string, as "description|patterns".
    static std::vector<CString> SplitFilter(const char* filter);

  private:
    BOOL m_open;
    CString m_defaultExt;
    CString m_fileName;
    DWORD m_flags;
    std::vector<CString> m_filters;
    CWnd* m_parent;
    CString m_path;
};
