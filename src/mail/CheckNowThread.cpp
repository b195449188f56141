// The check-now dialog's worker: the same visit of the mailboxes as the
// background check, with its progress written into the dialog. It finds the
// dialog by its title before every write and stops when it is gone.
#include "mail/CheckMailDlg.h"
#include "mail/MailboxSweep.h"
#include "res/ResourceIds.h"
#include "settings/ServerEntry.h"

namespace {

constexpr int kFirstLineScroll = 999;
constexpr int kLaterScroll = 9999;

class CProgressSweep : public CMailboxSweep {
  protected:
    BOOL OnServer(const CServerEntry& entry) override {
        m_progress += entry.server + " " + entry.login + " ... ";
        return Show(kFirstLineScroll);
    }
    BOOL OnLoginFailed() override { return Append("Failed.\r\n"); }
    // Ended like a failed login, so the next server's name starts a line.
    BOOL OnStatFailed() override { return Append("Failed.\r\n"); }
    BOOL OnCount(int count) override {
        if (count < 1) return Append("no new Email.\r\n");
        HWND dialog = Dialog();
        HWND countField = dialog ? ::GetDlgItem(dialog, ids::kMailCount) : nullptr;
        if (!countField || !::SetWindowTextA(countField, afx::Decimal(count).c_str())) return FALSE;
        return Append(afx::Decimal(count) + " new Email.\r\n");
    }
    BOOL OnMessage(const CString& line) override { return Append(line); }
    BOOL OnServerDone() override {
        HWND progress = ProgressField();
        return progress && ::PostMessageA(progress, EM_LINESCROLL, 0, kLaterScroll);
    }

  private:
    static HWND Dialog() { return ::FindWindowA(nullptr, CCheckMailDlg::kTitle); }
    static HWND ProgressField() {
        HWND dialog = Dialog();
        HWND first = dialog ? ::GetWindow(dialog, GW_CHILD) : nullptr;
        return first ? ::GetWindow(first, GW_HWNDNEXT) : nullptr;
    }
    BOOL Append(const CString& text) {
        m_progress += text;
        return Show(kLaterScroll);
    }
    BOOL Show(int scroll) {
        HWND progress = ProgressField();
        if (!progress || !::SetWindowTextA(progress, m_progress.c_str())) return FALSE;
        ::PostMessageA(progress, EM_LINESCROLL, 0, scroll);
        return TRUE;
    }
    CString m_progress;
};

}  // namespace

UINT CheckNowThread(void* param) {
    HWND dialog = static_cast<HWND>(param);
    CProgressSweep sweep;
    if (!sweep.Run()) return 0;  // the dialog is gone
    if (!sweep.summary().empty() && !sweep.failed())
        if (HWND summary = ::GetDlgItem(dialog, ids::kCheckSummary))
            ::SetWindowTextA(summary, sweep.summary().c_str());
    return 0;
}
