// CPropertySheet: a modal sheet of pages under tabs, with OK, Cancel, Apply
// and Help. Its loop is the layer's own, like a dialog's, and goes through
// the one modal seam; the owner's timers keep running while it is open.
#pragma once

#include <vector>

#include "platform/afx/PropertyPage.h"

class CPropertySheet : public CWnd {
  public:
    explicit CPropertySheet(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    // Pages in tab order; the sheet does not own them.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const { return GetPage(m_active); }

    // IDOK or IDCANCEL (-1 after a quit).
    virtual long DoModal();
    virtual BOOL OnInitDialog();
    void EndDialog(int result);
    // A page reports a change: Apply follows the pages' marks.
    void PageChanged();

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    static constexpr int kTabControl = 0x3020;
    // The Help button asks for the topic of the page on top: its template's
    // id above this base.
    static constexpr DWORD kPageHelpBase = 0x20000;

  private:
    // Sizes the sheet around its tabs, its largest page and its buttons.
    void Layout();
    void ShowPage(int index);
    // Leaves the page on top and applies every page made; FALSE when a page
    // refused.
    BOOL ApplyAll();
    void OnButton(int id);

    CString m_caption;
    CWnd* m_owner;
    UINT m_startPage;
    std::vector<CPropertyPage*> m_pages;
    int m_active = -1;
    int m_pageX = 0, m_pageY = 0;  // where the pages go, in pixels
};
