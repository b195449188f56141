/*
 * Keeps the mail accounts in two list boxes that double as the page's working copy: a hidden one
 * with the full account lines and a visible one without passwords. OnInitDialog fills both from
 * the registry, and a single index, m_selected, addresses the same account in both, so additions
 * and deletions are made in pairs. Selecting an account splits its hidden line into the three edit
 * boxes; Add and Update go the other way after ValidateServerEntry. The registry changes only in
 * OnApply, which stores the hidden list and the schedule values and then has the main window
 * reload.
 */
#include "config/EmailPage.h"

#include <vector>

#include "app/MainDlg.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/PropertySheet.h"
#include "platform/afx/WinApp.h"
#include "res/ResourceIds.h"
#include "settings/ListWriter.h"
#include "settings/Registry.h"
#include "settings/ServerEntry.h"
#include "settings/SettingsKeys.h"

namespace {
// Horizontal scroll width in pixels, so that lines wider than the box can be scrolled into view.
constexpr int kExtent = 700;
constexpr int kDefaultInterval = 180;
constexpr int kDefaultShortInterval = 30;
}  // namespace

const afx::RuntimeClass CEmailPage::kClass{"CEmailPage", &afx::Create<CEmailPage>};

CEmailPage::CEmailPage() : CSettingsPage(ids::kEmailPage) {}

CEmailPage::~CEmailPage() = default;

const afx::MessageMap<CEmailPage>& CEmailPage::Messages() {
    using T = CEmailPage;
    // Typing in the account boxes marks nothing: Add, Update and Delete do.
    static const afx::MessageMap<T> map = {
        afx::Command<T>(ids::kNewServer, &T::OnNewServer),
        afx::Command<T>(ids::kAddServer, &T::OnAddServer),
        afx::Command<T>(ids::kUpdateServer, &T::OnUpdateServer),
        afx::Command<T>(ids::kDeleteServer, &T::OnDeleteServer),
        afx::Notify<T>(ids::kServers, LBN_SELCHANGE, &T::OnSelChangeServer),
        afx::Notify<T>(ids::kSchedule, BN_CLICKED, &T::OnControlChanged),
        afx::Notify<T>(ids::kCheckEmail, BN_CLICKED, &T::OnControlChanged),
        afx::Notify<T>(ids::kInterval, EN_CHANGE, &T::OnControlChanged),
        afx::Notify<T>(ids::kShortInterval, EN_CHANGE, &T::OnControlChanged),
    };
    return map;
}

BOOL CEmailPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return Route(Messages(), message, wParam, lParam, result);
}

void CEmailPage::DoDataExchange(CDataExchange* dx) {
    CSettingsPage::DoDataExchange(dx);
    DDX_Control(dx, ids::kHiddenServers, m_hiddenList);
    DDX_Control(dx, ids::kServers, m_visibleList);
    // The three account boxes come before the interval checks, because ValidateServerEntry reads
    // them even if a later range check stops the exchange.
    DDX_Text(dx, ids::kLoginName, m_login);
    DDX_Text(dx, ids::kPassword, m_password);
    DDX_Text(dx, ids::kServerName, m_server);
    DDX_Text(dx, ids::kInterval, m_interval);
    DDV_MinMaxInt(dx, m_interval, 1, 6000);
    DDX_Check(dx, ids::kSchedule, m_schedule);
    DDX_Text(dx, ids::kShortInterval, m_shortInterval);
    DDV_MinMaxInt(dx, m_shortInterval, 1, 180);
    DDX_Check(dx, ids::kCheckEmail, m_checkEmail);
}

BOOL CEmailPage::OnInitDialog() {
    using namespace settings;
    CSettingsPage::OnInitDialog();
    m_visibleList.SetHorizontalExtent(kExtent);
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    m_schedule = static_cast<BOOL>(reg.ReadNumber(kSchedule));
    m_interval = static_cast<int>(reg.ReadNumber(kInterval));
    // Zero lies outside the 1 to 6000 that DoDataExchange accepts, so a zero read here becomes
    // 180.
    if (m_interval == 0) m_interval = kDefaultInterval;
    m_checkEmail = static_cast<BOOL>(reg.ReadNumber(kCheckEmail));
    m_shortInterval = static_cast<int>(reg.ReadNumber(kShortInterval));
    if (m_shortInterval == 0) m_shortInterval = kDefaultShortInterval;
    UpdateData(FALSE);
    std::vector<CServerEntry> accounts = ReadServerList(reg);
    for (const CServerEntry& account : accounts) m_hiddenList.AddString(account.Join());
    // Fewer accounts than the limit mean the list ended by itself; only a full list can have one
    // more value stored behind it, and finding that value brings up the message.
    if (accounts.size() == kServerLimit &&
        !reg.ReadString(ListValueName(kServerStem, kServerLimit + 1).c_str()).empty())
        AfxMessageBox(
            "Program encouter an error on reading system registry.\r\nMore than 256 Email servers.   ",
            MB_ICONINFORMATION);
    // The password never shows in the visible list.
    for (const CServerEntry& account : accounts)
        m_visibleList.AddString(account.server + " " + account.login);
    // Selecting by code sends no LBN_SELCHANGE, so the handler is called directly. With no
    // accounts GetCurSel gives -1 and the edit boxes stay empty.
    m_visibleList.SetCurSel(0);
    OnSelChangeServer();
    return TRUE;
}

void CEmailPage::OnSelChangeServer() {
    m_selected = m_visibleList.GetCurSel();
    ShowSelectedServer();
}

void CEmailPage::ShowSelectedServer() {
    // -1 is LB_ERR, no selection; the edit boxes then keep their contents.
    if (m_selected == -1 || m_hiddenList.GetCount() == 0) return;
    CServerEntry account = CServerEntry::Split(m_hiddenList.GetText(m_selected));
    m_server = account.server;
    m_login = account.login;
    m_password = account.password;
    UpdateData(FALSE);
}

BOOL CEmailPage::ValidateServerEntry() {
    // The account is judged from its three boxes even when an interval box
    // fails the exchange (their values are taken in before).
    UpdateData(TRUE);
    struct Required {
        const CString& value;
        int box;
        const char* message;
    };
    const Required required[] = {
        {m_server, ids::kServerName,
         "No Server Name specified, input Server Name for this mail account, eg: pop.example.com."},
        {m_login, ids::kLoginName,
         "No Login Name specified, input Login Name for this mail account, eg: john"},
        {m_password, ids::kPassword, "No Password specified, input password for this mail account."},
    };
    for (const auto& r : required) {
        // The loop ends at the first empty box: with login and password both empty, only the login
        // message appears and the focus goes to that box.
        if (!r.value.empty()) continue;
        AfxMessageBox(r.message, MB_ICONINFORMATION);
        if (CWnd* box = GetDlgItem(r.box)) box->SetFocus();
        return FALSE;
    }
    return TRUE;
}

void CEmailPage::OnAddServer() {
    if (!ValidateServerEntry()) return;
    m_visibleList.AddString(m_server + " " + m_login);
    // Joined as in OnInitDialog, so ShowSelectedServer can split it again.
    m_hiddenList.AddString(CServerEntry{m_server, m_login, m_password}.Join());
    SetModified(TRUE);
    if (GetSheet()) GetSheet()->SetFocus();
}

void CEmailPage::OnDeleteServer() {
    if (m_selected == -1) {
        AfxMessageBox("Select one intem in the list box above then click Delete.  ", MB_ICONINFORMATION);
        return;
    }
    // Both lists lose the same line; dropping it from one alone would pair later visible lines
    // with the wrong accounts.
    m_hiddenList.DeleteString(m_selected);
    m_visibleList.DeleteString(m_selected);
    SetModified(TRUE);
    if (GetSheet()) GetSheet()->SetFocus();
}

void CEmailPage::OnNewServer() {
    // Only the boxes are cleared: m_selected stays, so Update after New still replaces the account
    // selected before.
    m_server.clear();
    m_login.clear();
    m_password.clear();
    UpdateData(FALSE);
    if (CWnd* box = GetDlgItem(ids::kServerName)) box->SetFocus();
}

void CEmailPage::OnUpdateServer() {
    if (m_selected == -1) return;
    // Checked before deleting, so a rejected entry leaves the old account in place. OnAddServer
    // checks the same boxes again.
    if (!ValidateServerEntry()) return;
    // The edited account goes to the end of the list.
    m_visibleList.DeleteString(m_selected);
    m_hiddenList.DeleteString(m_selected);
    OnAddServer();
}

BOOL CEmailPage::OnApply() {
    using namespace settings;
    UpdateData(TRUE);
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    reg.WriteNumber(kSchedule, static_cast<DWORD>(m_schedule));
    reg.WriteNumber(kInterval, static_cast<DWORD>(m_interval));
    reg.WriteNumber(kCheckEmail, static_cast<DWORD>(m_checkEmail));
    reg.WriteNumber(kShortInterval, static_cast<DWORD>(m_shortInterval));
    std::vector<CString> lines;
    // Taken from the hidden list, as the visible lines lack the password.
    for (int i = 0, n = m_hiddenList.GetCount(); i < n; ++i) lines.push_back(m_hiddenList.GetText(i));
    // The stored list is replaced as a whole, emptied when the list is.
    WriteServerList(reg, lines);
    if (!lines.empty()) {
        if (lines.size() > static_cast<std::size_t>(kServerLimit))
            AfxMessageBox("No more than 256 Email servers.   ", MB_ICONHAND);
        // Reached only with at least one account in the list. The cast gives null when there is no
        // main window of this class.
        if (auto* main = dynamic_cast<CMainDlg*>(AfxGetMainWnd())) main->ApplySchedule(m_schedule);
    }
    ReloadMainWindow();
    return TRUE;
}
