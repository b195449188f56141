#include "platform/afx/PropertySheet.h"

#include <algorithm>

#include "platform/afx/ModalRun.h"
#include "platform/afx/WinApp.h"
#include "platform/win/Peer.h"

namespace {
// The platform's button size, in dialog units: the least the buttons get.
constexpr int kButtonWidth = 50, kButtonHeight = 14;

struct SheetButton {
    int id;
    const char* text;
    DWORD style;
};
constexpr SheetButton kButtons[] = {
    {IDOK, "OK", BS_DEFPUSHBUTTON},
    {IDCANCEL, "Cancel", BS_PUSHBUTTON},
    {ID_APPLY_NOW, "&Apply", BS_PUSHBUTTON | WS_DISABLED},
    {IDHELP, "Help", BS_PUSHBUTTON},
};
}  // namespace

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : m_caption(caption ? caption : ""), m_owner(parent), m_startPage(selectPage) {}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* page) {
    m_pages.push_back(page);
}

// An index out of range gives null, so GetActivePage returns null while m_active is -1.
CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

long CPropertySheet::DoModal() {
    // Laid out around the pages once the tabs are in (OnInitDialog).
    res::DialogTemplate t{
        0, m_caption, 0, 0, "MS Sans Serif", 8, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, {}};
    t.controls.push_back(
        {kTabControl, "SysTabControl32", "", 0, 0, 0, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP});
    for (const auto& b : kButtons)
        t.controls.push_back({b.id, "Button", b.text, 0, 0, kButtonWidth, kButtonHeight,
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | b.style});
    HWND owner = afx::SafeOwner(m_owner);
    HWND sheet = win::BuildDialog(t, owner, nullptr);
    if (!sheet) return -1;
    Attach(sheet);
    modal::Event e{modal::Kind::PropertySheet};
    e.caption = m_caption;
    long result = afx::RunModal(*this, owner, e, true, [this] { SendMessage(WM_INITDIALOG, 0, 0); });
    m_active = -1;
    return result;
}

BOOL CPropertySheet::OnInitDialog() {
    HWND tab = ::GetDlgItem(m_hWnd, kTabControl);
    for (CPropertyPage* p : m_pages) {
        CString caption = p->GetCaption();
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        ::SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(GetPageCount()),
                       reinterpret_cast<LPARAM>(&item));
    }
    int start = static_cast<int>(m_startPage) < GetPageCount() ? static_cast<int>(m_startPage) : 0;
    Layout();
    win::InstallSheetKeys(m_hWnd, tab);
    ShowPage(start);
    return TRUE;
}

void CPropertySheet::Layout() {
    QSize page;
    for (CPropertyPage* p : m_pages)
        if (const res::DialogTemplate* t = res::FindDialog(p->templateId()))
            page = page.expandedTo(win::TemplateSize(*t));
    std::vector<HWND> buttons;
    for (const auto& b : kButtons) buttons.push_back(::GetDlgItem(m_hWnd, b.id));
    QPoint at = win::LayoutSheet(m_hWnd, ::GetDlgItem(m_hWnd, kTabControl), buttons, page);
    m_pageX = at.x();
    m_pageY = at.y();
}

void CPropertySheet::EndDialog(int result) {
    afx::EndModal(m_hWnd, result);
}

// One marked page is enough to keep Apply enabled, so clearing the mark of another does not
// disable it.
void CPropertySheet::PageChanged() {
    bool changed =
        std::any_of(m_pages.begin(), m_pages.end(), [](CPropertyPage* p) { return p->IsModified(); });
    ::EnableWindow(::GetDlgItem(m_hWnd, ID_APPLY_NOW), changed ? TRUE : FALSE);
}

void CPropertySheet::ShowPage(int index) {
    CPropertyPage* page = GetPage(index);
    if (!page) return;
    // Turning pages from the tab bar leaves the focus on the tabs.
    bool onTabs = win::HasFocus(::GetDlgItem(m_hWnd, kTabControl));
    if (CPropertyPage* current = GetActivePage(); current && current->m_hWnd) current->ShowWindow(SW_HIDE);
    m_active = index;
    ::SendMessageA(::GetDlgItem(m_hWnd, kTabControl), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (!page->m_hWnd && !page->CreatePage(this, m_pageX, m_pageY)) return;
    page->ShowWindow(SW_SHOW);
    if (!onTabs) win::FocusFirstControl(page->m_hWnd);
    page->OnSetActive();
}

// Only the page on top still needs OnKillActive, as the others passed it when they were left. A
// refusal stops the loop at that page; the pages before it stay applied and unmarked.
BOOL CPropertySheet::ApplyAll() {
    if (CPropertyPage* current = GetActivePage(); current && !current->OnKillActive()) return FALSE;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (!page->m_hWnd) continue;  // never shown: nothing to write
        if (!page->OnApply()) {
            ShowPage(i);
            return FALSE;
        }
        page->m_modified = FALSE;
    }
    PageChanged();
    return TRUE;
}

void CPropertySheet::OnButton(int id) {
    switch (id) {
        case IDOK:
            if (ApplyAll()) EndDialog(IDOK);
            break;
        case ID_APPLY_NOW:
            ApplyAll();
            break;
        case IDCANCEL:
            EndDialog(IDCANCEL);
            break;
        case IDHELP:
            if (CPropertyPage* page = GetActivePage(); page && AfxGetApp())
                AfxGetApp()->WinHelp(kPageHelpBase + page->templateId(), HELP_CONTEXT);
            break;
        default:
            break;
    }
}

BOOL CPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (result) *result = 0;
    switch (message) {
        case WM_INITDIALOG:
            if (result) *result = OnInitDialog();
            return TRUE;
        case WM_CLOSE:
            OnButton(IDCANCEL);
            return TRUE;
        case WM_NOTIFY: {
            const auto* note = reinterpret_cast<const NMHDR*>(lParam);
            if (!note || note->idFrom != static_cast<UINT_PTR>(kTabControl)) return FALSE;
            if (note->code == TCN_SELCHANGING) {
                CPropertyPage* current = GetActivePage();
                // TRUE vetoes the change of tab, so a page whose exchange failed stays selected.
                if (result) *result = current && !current->OnKillActive() ? TRUE : FALSE;
            } else if (note->code == TCN_SELCHANGE) {
                // The control has already moved its selection by now, so the new index is read
                // back from it.
                ShowPage(static_cast<int>(::SendMessageA(note->hwndFrom, TCM_GETCURSEL, 0, 0)));
            }
            return TRUE;
        }
        case WM_COMMAND:
            // The sheet's buttons; anything else stops here and never reaches
            // the owner (a page's ids may be the owner's commands too).
            if (HIWORD(wParam) == BN_CLICKED) OnButton(LOWORD(wParam));
            return TRUE;
        default:
            return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
}
