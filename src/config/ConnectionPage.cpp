/*
 * Lets the user choose the phonebook entry to dial and the user name and password for it. The
 * constructor gathers the stored choice, the default entry and the list of all entries; the two
 * pick boxes are tied to the connection box, whose text is what OnApply stores. The default and
 * the list serve only as sources to pick from and are never written back.
 */
#include "config/ConnectionPage.h"

#include "dialing/PhonebookEntries.h"
#include "platform/afx/DataExchange.h"
#include "res/ResourceIds.h"
#include "settings/Passwords.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

const afx::RuntimeClass CConnectionPage::kClass{"CConnectionPage", &afx::Create<CConnectionPage>};

CConnectionPage::CConnectionPage() : CSettingsPage(ids::kConnectionPage) {
    using namespace settings;
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    m_connection = reg.ReadString(kConnection);
    // This value comes from the Remote Access key, not from the program's own settings.
    m_defaultConnection = reg.ReadString(kDefault, kRemoteAccessKey, HKEY_CURRENT_USER);
    m_availableConnections = EnumPhonebookEntries();
    m_password = ReadPassword(reg, kPassword);
    m_userName = reg.ReadString(kUserName);
    // Both pick boxes aim at a sibling member, so the pointers hold as long as the page does.
    m_defaultBox.m_target = &m_connectionBox;
    m_availableBox.m_target = &m_connectionBox;
}

CConnectionPage::~CConnectionPage() = default;

const afx::MessageMap<CConnectionPage>& CConnectionPage::Messages() {
    using T = CConnectionPage;
    static const afx::MessageMap<T> map = {
        afx::Notify<T>(ids::kAvailableConnections, EN_CHANGE, &T::OnControlChanged),
        afx::Notify<T>(ids::kConnection, EN_CHANGE, &T::OnControlChanged),
        afx::Notify<T>(ids::kDefaultConnection, EN_CHANGE, &T::OnControlChanged),
        afx::Notify<T>(ids::kPassword, EN_CHANGE, &T::OnControlChanged),
        afx::Notify<T>(ids::kUserName, EN_CHANGE, &T::OnControlChanged),
    };
    return map;
}

BOOL CConnectionPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return Route(Messages(), message, wParam, lParam, result);
}

void CConnectionPage::DoDataExchange(CDataExchange* dx) {
    CSettingsPage::DoDataExchange(dx);
    DDX_Control(dx, ids::kDefaultConnection, m_defaultBox);
    DDX_Control(dx, ids::kConnection, m_connectionBox);
    DDX_Control(dx, ids::kAvailableConnections, m_availableBox);
    DDX_Text(dx, ids::kConnection, m_connection);
    DDX_Text(dx, ids::kDefaultConnection, m_defaultConnection);
    DDX_Text(dx, ids::kAvailableConnections, m_availableConnections);
    DDX_Text(dx, ids::kPassword, m_password);
    DDX_Text(dx, ids::kUserName, m_userName);
}

BOOL CConnectionPage::OnInitDialog() {
    CSettingsPage::OnInitDialog();
    // Without a default of Dial-Up Networking's own, the first entry stands for it.
    if (m_defaultConnection.empty() && !m_availableConnections.empty()) {
        // The list has one entry per line: "Home\r\nWork" gives "Home". With a single entry and no
        // line break, find returns npos and substr takes the whole text.
        m_defaultConnection = m_availableConnections.substr(0, m_availableConnections.find("\r\n"));
        // The base class has already filled the controls, so the new default needs a second pass
        // to appear.
        UpdateData(FALSE);
    }
    return TRUE;
}

BOOL CConnectionPage::OnApply() {
    using namespace settings;
    UpdateData(TRUE);
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    reg.WriteString(kConnection, m_connection);
    reg.WriteString(kUserName, m_userName);
    // Goes through the counterpart of the constructor's ReadPassword; the two must change
    // together, or a stored password would no longer read back.
    WritePassword(reg, kPassword, m_password);
    ReloadMainWindow();
    return TRUE;
}
