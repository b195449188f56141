/*
 * Carries eight settings from the registry to the page's controls and back. The constructor reads
 * them into members before any window exists, the data exchange moves them between members and
 * controls, and OnApply collects the controls and stores the lot. Edits in between touch only the
 * page, so a cancelled sheet leaves the registry as it was since the last Apply.
 */
#include "config/ConfigurationPage.h"

#include "platform/afx/DataExchange.h"
#include "res/ResourceIds.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

const afx::RuntimeClass CConfigurationPage::kClass{"CConfigurationPage", &afx::Create<CConfigurationPage>};

CConfigurationPage::CConfigurationPage() : CSettingsPage(ids::kConfigurationPage) {
    using namespace settings;
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    m_autoStartDial = static_cast<BOOL>(reg.ReadNumber(kAutoStartDial));
    m_exitWhenConnected = static_cast<BOOL>(reg.ReadNumber(kExitWhenConnected));
    m_minimizeStart = static_cast<BOOL>(reg.ReadNumber(kMinimizeStart));
    m_alwaysOnTop = static_cast<BOOL>(reg.ReadNumber(kAlwaysOnTop));
    m_limitedTime = static_cast<int>(reg.ReadNumber(kLimitedTime));
    m_delay = static_cast<int>(reg.ReadNumber(kDelay));
    m_keepIcqAlive = static_cast<BOOL>(reg.ReadNumber(kKeepIcqAlive));
    // The main window's own Keep Online command writes this same setting, so the page shows a
    // change made from the menu when it is next built.
    m_keepOnline = static_cast<BOOL>(reg.ReadNumber(kKeepOnline));
}

CConfigurationPage::~CConfigurationPage() = default;

const afx::MessageMap<CConfigurationPage>& CConfigurationPage::Messages() {
    using T = CConfigurationPage;
    // "Minimize start" (1012) has no entry: its value is read at OK or Apply.
    static const afx::MessageMap<T> map = {
        afx::Notify<T>(ids::kAutoStartDial, BN_CLICKED, &T::OnControlChanged),
        afx::Notify<T>(ids::kExitWhenConnected, BN_CLICKED, &T::OnControlChanged),
        afx::Notify<T>(ids::kAlwaysOnTop, BN_CLICKED, &T::OnControlChanged),
        afx::Notify<T>(ids::kKeepOnline, BN_CLICKED, &T::OnControlChanged),
        afx::Notify<T>(ids::kDelay, EN_CHANGE, &T::OnControlChanged),
        afx::Notify<T>(ids::kLimitedTime, EN_CHANGE, &T::OnControlChanged),
        afx::Notify<T>(ids::kKeepIcqAlive, BN_CLICKED, &T::OnKeepIcqOnline),
    };
    return map;
}

BOOL CConfigurationPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return Route(Messages(), message, wParam, lParam, result);
}

// Runs in both directions: UpdateData(TRUE) fills the members from the controls, UpdateData(FALSE)
// the controls from the members. The spins and the box must be attached here before other methods
// can use them.
void CConfigurationPage::DoDataExchange(CDataExchange* dx) {
    CSettingsPage::DoDataExchange(dx);
    DDX_Control(dx, ids::kKeepIcqAlive, m_keepIcqBox);
    DDX_Control(dx, ids::kLimitedTimeSpin, m_limitedTimeSpin);
    DDX_Control(dx, ids::kDelaySpin, m_delaySpin);
    DDX_Check(dx, ids::kAutoStartDial, m_autoStartDial);
    DDX_Check(dx, ids::kExitWhenConnected, m_exitWhenConnected);
    DDX_Check(dx, ids::kMinimizeStart, m_minimizeStart);
    DDX_Check(dx, ids::kAlwaysOnTop, m_alwaysOnTop);
    DDX_Text(dx, ids::kLimitedTime, m_limitedTime);
    DDX_Text(dx, ids::kDelay, m_delay);
    DDX_Check(dx, ids::kKeepIcqAlive, m_keepIcqAlive);
    DDX_Check(dx, ids::kKeepOnline, m_keepOnline);
}

BOOL CConfigurationPage::OnInitDialog() {
    // The base class goes first because its data exchange attaches the two spin controls, which
    // have no window to work on until then.
    CSettingsPage::OnInitDialog();
    m_limitedTimeSpin.SetBuddy(GetDlgItem(ids::kLimitedTime));
    m_delaySpin.SetBuddy(GetDlgItem(ids::kDelay));
    m_limitedTimeSpin.SetRange(0, 999);
    m_delaySpin.SetRange(0, 999);
    return TRUE;
}

// Stands in for OnControlChanged on this one box, so it has to mark the page as modified itself.
// Clearing the box leaves Keep Online as it is; only ticking it pulls the other along.
void CConfigurationPage::OnKeepIcqOnline() {
    UpdateData(TRUE);
    // Keeping the ICQ client online needs the line kept up too.
    if (m_keepIcqAlive) {
        // The UpdateData(TRUE) above matters here: UpdateData(FALSE) rewrites every control, so
        // without it a delay just typed would fall back to the older member value.
        m_keepOnline = TRUE;
        UpdateData(FALSE);
    }
    SetModified(TRUE);
}

BOOL CConfigurationPage::OnApply() {
    using namespace settings;
    UpdateData(TRUE);
    CRegistry reg(kSettingsKey, HKEY_CURRENT_USER);
    reg.WriteNumber(kAutoStartDial, static_cast<DWORD>(m_autoStartDial));
    reg.WriteNumber(kExitWhenConnected, static_cast<DWORD>(m_exitWhenConnected));
    reg.WriteNumber(kMinimizeStart, static_cast<DWORD>(m_minimizeStart));
    reg.WriteNumber(kDelay, static_cast<DWORD>(m_delay));
    reg.WriteNumber(kLimitedTime, static_cast<DWORD>(m_limitedTime));
    reg.WriteNumber(kAlwaysOnTop, static_cast<DWORD>(m_alwaysOnTop));
    reg.WriteNumber(kKeepIcqAlive, static_cast<DWORD>(m_keepIcqAlive));
    reg.WriteNumber(kKeepOnline, static_cast<DWORD>(m_keepOnline));
    // Comes last, when all eight values are stored, so that a reload finds the complete new set.
    ReloadMainWindow();
    return TRUE;
}
