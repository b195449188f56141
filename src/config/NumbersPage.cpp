#include "config/NumbersPage.h"

#include "config/NumberList.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/File.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/WinApp.h"
#include "res/ResourceIds.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

namespace {
constexpr char kFilter[] = "Text files(*.txt)|*.txt|All files(*.*)|*.*||";
}  // namespace

const afx::RuntimeClass CNumbersPage::kClass{"CNumbersPage", &afx::Create<CNumbersPage>};

CNumbersPage::CNumbersPage() : CSettingsPage(ids::kNumbersPage) {
    using namespace settings;
    // Read here rather than when the dialog opens, so the values are in the members before any
    // exchange copies them to the controls.
    CRegistry reg(kNumbersKey, HKEY_CURRENT_USER);
    m_after = reg.ReadString(kAfter);
    m_super1 = reg.ReadString(kSuper[0]);
    m_super2 = reg.ReadString(kSuper[1]);
    m_super3 = reg.ReadString(kSuper[2]);
    m_retry = static_cast<BOOL>(reg.ReadNumber(kRetry));
    m_normal = reg.ReadString(kNormal);
    m_prefix = reg.ReadString(kPrefix);
}

CNumbersPage::~CNumbersPage() = default;

const afx::MessageMap<CNumbersPage>& CNumbersPage::Messages() {
    using T = CNumbersPage;
    static const afx::MessageMap<T> map = {
        afx::Notify<T>(ids::kRetry, BN_CLICKED, &T::OnControlChanged),
        afx::Notify<T>(ids::kAfter, EN_CHANGE, &T::OnControlChanged),
        afx::Notify<T>(ids::kNormal, EN_CHANGE, &T::OnControlChanged),
        afx::Notify<T>(ids::kSuper1, EN_CHANGE, &T::OnControlChanged),
        afx::Notify<T>(ids::kSuper2, EN_CHANGE, &T::OnControlChanged),
        afx::Notify<T>(ids::kSuper3, EN_CHANGE, &T::OnControlChanged),
        afx::Notify<T>(ids::kPrefix, EN_CHANGE, &T::OnControlChanged),
        afx::Command<T>(ids::kImport, &T::OnImport),
        afx::Command<T>(ids::kExport, &T::OnExport),
    };
    return map;
}

BOOL CNumbersPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return Route(Messages(), message, wParam, lParam, result);
}

void CNumbersPage::DoDataExchange(CDataExchange* dx) {
    CSettingsPage::DoDataExchange(dx);
    // The same control is bound twice: here as an object, so OnExport can focus it, and below as
    // text.
    DDX_Control(dx, ids::kNormal, m_normalEdit);
    DDX_Text(dx, ids::kAfter, m_after);
    DDX_Text(dx, ids::kSuper1, m_super1);
    DDX_Text(dx, ids::kSuper2, m_super2);
    DDX_Text(dx, ids::kSuper3, m_super3);
    DDX_Check(dx, ids::kRetry, m_retry);
    DDX_Text(dx, ids::kNormal, m_normal);
    DDX_Text(dx, ids::kPrefix, m_prefix);
}

BOOL CNumbersPage::OnApply() {
    using namespace settings;
    // Takes in the boxes first; otherwise the values last exchanged would be stored.
    UpdateData(TRUE);
    CRegistry reg(kNumbersKey, HKEY_CURRENT_USER);
    reg.WriteString(kAfter, m_after);
    reg.WriteString(kNormal, m_normal);
    reg.WriteString(kSuper[0], m_super1);
    reg.WriteString(kSuper[1], m_super2);
    reg.WriteString(kSuper[2], m_super3);
    reg.WriteString(kPrefix, m_prefix);
    reg.WriteNumber(kRetry, static_cast<DWORD>(m_retry));
    ReloadMainWindow();
    return TRUE;
}

void CNumbersPage::OnImport() {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kFilter, nullptr);
    if (dialog.DoModal() != IDOK) return;
    CStdioFile file;
    if (!file.Open(dialog.GetPathName().c_str(), CFile::modeRead | CFile::typeText)) {
        AfxMessageBox("Could not open file.        ", MB_ICONHAND);
        return;
    }
    // The file's numbers replace the previous ones; they are not appended.
    m_normal = numberlist::ReadNumbers(file);
    file.Close();
    // A file without a number leaves the box and the page as they were.
    if (m_normal.empty()) return;
    SetModified(TRUE);
    UpdateData(FALSE);
}

void CNumbersPage::OnExport() {
    UpdateData(TRUE);
    if (m_normal.empty() && m_super1.empty() && m_super2.empty() && m_super3.empty()) {
        AfxMessageBox("No Phone Numbers found, input phone number then hit button Import",
                      MB_ICONINFORMATION);
        m_normalEdit.SetFocus();
        return;
    }
    CString path;
    for (;;) {
        CFileDialog dialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY, kFilter, nullptr);
        if (dialog.DoModal() != IDOK) return;
        path = numberlist::ExportPath(dialog.GetPathName());
        CFileStatus existing;
        if (!CFile::GetStatus(path.c_str(), existing)) break;
        if (AfxMessageBox("File already exists, overwrite?        ", MB_YESNO | MB_ICONQUESTION) == IDYES)
            break;
    }
    CString text = numberlist::ExportText(m_normal, m_super1, m_super2, m_super3);
    CFile file;
    bool written = file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite) &&
                   file.Write(text.data(), static_cast<UINT>(text.size())) && file.Close();
    if (!written)
        AfxMessageBox(("Could not write the file " + path + ": " + file.ErrorText() + ".").c_str(),
                      MB_ICONHAND);
}
