#include "platform/afx/PropertySheet.h"

#include <algorithm>

#include "platform/afx/ModalRun.h"
#include "platform/afx/WinApp.h"
#include "platform/win/Peer.h"

namespace {
// The sheet's frame around its largest page, in dialog units.
constexpr int kMargin = 4;
constexpr int kTabHeight = 16;
constexpr int kTabPadding = 12;
constexpr int kButtonWidth = 50, kButtonHeight = 14, kButtonGap = 4;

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
constexpr int kButtonCount = static_cast<int>(std::size(kButtons));
}  // namespace

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : m_caption(caption ? caption : ""), m_owner(parent), m_startPage(selectPage) {}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* page) {
    m_pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

long CPropertySheet::DoModal() {
    int pageW = 0, pageH = 0;
    for (CPropertyPage* p : m_pages)
        if (const res::DialogTemplate* t = res::FindDialog(p->templateId())) {
            pageW = std::max(pageW, t->w);
            pageH = std::max(pageH, t->h);
        }
    int buttonsW = kButtonCount * kButtonWidth + (kButtonCount - 1) * kButtonGap;
    // Wide enough for every tab: a character is about four dialog units.
    int tabsW = 0;
    for (CPropertyPage* p : m_pages) tabsW += 4 * static_cast<int>(p->GetCaption().size()) + kTabPadding;
    int w = std::max({pageW + 6 * kMargin, buttonsW + 2 * kMargin, tabsW + 3 * kMargin});
    int tabH = pageH + kTabHeight + 2 * kMargin;
    int h = kMargin + tabH + 2 * kMargin + kButtonHeight + kMargin;
    m_pageX = (w - pageW) / 2;
    m_pageY = kMargin + kTabHeight + kMargin;

    res::DialogTemplate t{0,
                          m_caption,
                          w,
                          h,
                          "MS Sans Serif",
                          8,
                          DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                          0,
                          0,
                          {}};
    t.controls.push_back({kTabControl, "SysTabControl32", "", kMargin, kMargin, w - 2 * kMargin, tabH,
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP});
    int x = w - kMargin - buttonsW;
    for (const auto& b : kButtons) {
        t.controls.push_back({b.id, "Button", b.text, x, h - kMargin - kButtonHeight, kButtonWidth,
                              kButtonHeight, WS_CHILD | WS_VISIBLE | WS_TABSTOP | b.style});
        x += kButtonWidth + kButtonGap;
    }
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
    ShowPage(start);
    return TRUE;
}

void CPropertySheet::EndDialog(int result) {
    afx::EndModal(m_hWnd, result);
}

void CPropertySheet::PageChanged() {
    bool changed =
        std::any_of(m_pages.begin(), m_pages.end(), [](CPropertyPage* p) { return p->IsModified(); });
    ::EnableWindow(::GetDlgItem(m_hWnd, ID_APPLY_NOW), changed ? TRUE : FALSE);
}

void CPropertySheet::ShowPage(int index) {
    CPropertyPage* page = GetPage(index);
    if (!page) return;
    if (CPropertyPage* current = GetActivePage(); current && current->m_hWnd) current->ShowWindow(SW_HIDE);
    m_active = index;
    ::SendMessageA(::GetDlgItem(m_hWnd, kTabControl), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (!page->m_hWnd && !page->CreatePage(this, m_pageX, m_pageY)) return;
    page->ShowWindow(SW_SHOW);
    page->OnSetActive();
}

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
                if (result) *result = current && !current->OnKillActive() ? TRUE : FALSE;
            } else if (note->code == TCN_SELCHANGE) {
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
