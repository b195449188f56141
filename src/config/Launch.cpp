/*
 * Lets the user edit a list of program paths that lives in the list box until it is applied.
 * OnInitDialog fills the box from numbered registry values, OnAddNew and OnRemove change only the
 * box and mark the page modified, and OnApply writes its lines back and reloads the main window.
 * OnWndMsg leads the two button commands to their handlers through the table in Messages.
 */
#include "config/Launch.h"

#include <vector>

#include "platform/afx/DataExchange.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/WinApp.h"
#include "res/ResourceIds.h"
#include "settings/ListWriter.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

namespace {
// Label and pattern pairs separated by bars; the double bar ends the list.
constexpr char kFilter[] = "Executable files(*.exe)|*.EXE|All files(*.*)|*.*||";
constexpr int kExtent = 700;
}  // namespace

const afx::RuntimeClass CLaunch::kClass{"CLaunch", &afx::Create<CLaunch>};

CLaunch::CLaunch() : CSettingsPage(ids::kLaunchPage) {}

CLaunch::~CLaunch() = default;

const afx::MessageMap<CLaunch>& CLaunch::Messages() {
    using T = CLaunch;
    static const afx::MessageMap<T> map = {
        afx::Command<T>(ids::kAddNew, &T::OnAddNew),
        afx::Command<T>(ids::kRemove, &T::OnRemove),
    };
    return map;
}

BOOL CLaunch::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return Route(Messages(), message, wParam, lParam, result);
}

void CLaunch::DoDataExchange(CDataExchange* dx) {
    CSettingsPage::DoDataExchange(dx);
    DDX_Control(dx, ids::kLaunchList, m_list);
    DDX_Text(dx, ids::kLaunchPath, m_path);
}

BOOL CLaunch::OnInitDialog() {
    using namespace settings;
    CSettingsPage::OnInitDialog();
    m_list.SetHorizontalExtent(kExtent);
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    std::vector<CString> programs = ReadList(reg, kLaunchStem, kLaunchLimit);
    for (const CString& program : programs) m_list.AddString(program);
    // Only when exactly kLaunchLimit programs were read can a further one be stored, so just then
    // the value numbered one higher is looked up.
    if (programs.size() == kLaunchLimit &&
        !reg.ReadString(ListValueName(kLaunchStem, kLaunchLimit + 1).c_str()).empty())
        AfxMessageBox(
            "Program encouter an error on reading system registry.\r\nLaunch program more than 17.   ",
            MB_ICONINFORMATION);
    return TRUE;
}

void CLaunch::OnAddNew() {
    UpdateData(TRUE);
    // A typed path wins, and the return below skips the file dialog; that opens only when the box
    // is empty.
    if (!m_path.empty()) {
        m_list.AddString(m_path);
        // Emptied so that the next click does not add the same path again.
        m_path.clear();
        UpdateData(FALSE);
        SetModified(TRUE);
        return;
    }
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kFilter, nullptr);
    if (dialog.DoModal() == IDOK && !dialog.GetPathName().empty()) {
        m_list.AddString(dialog.GetPathName());
        SetModified(TRUE);
    }
}

void CLaunch::OnRemove() {
    int line = m_list.GetCurSel();
    if (line == LB_ERR) {
        AfxMessageBox("Select one intem in the list box above then click Remove.  ", MB_ICONINFORMATION);
        return;
    }
    m_list.DeleteString(line);
    SetModified(TRUE);
}

BOOL CLaunch::OnApply() {
    using namespace settings;
    UpdateData(TRUE);
    std::vector<CString> lines;
    for (int i = 0, n = m_list.GetCount(); i < n; ++i) lines.push_back(m_list.GetText(i));
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    WriteList(reg, kLaunchStem, kLaunchLimit, lines);
    // The message follows the write and does not stop it; the page still reports success.
    if (lines.size() > static_cast<std::size_t>(kLaunchLimit))
        AfxMessageBox("No more than 17 launch programs.   ", MB_ICONHAND);
    ReloadMainWindow();
    return TRUE;
}
