/*
 * Puts up a modeless dialog that says a connection was lost, and keeps the open ones in a set for
 * counting. Open creates and registers the object; the buttons and WM_CLOSE lead to Close, which
 * destroys the window, and PostNcDestroy then unregisters and deletes the object. The set has no
 * lock, so all of this belongs on the window thread.
 */
#include "platform/ras/ReconnectPrompt.h"

#include <cstdio>
#include <set>

namespace ras {

namespace {

constexpr int kTextId = 100;

// The prompts that are up (window thread only). A prompt nobody closed is
// still the service's when the process ends, not a lost object.
std::set<ReconnectPrompt*>& Prompts() {
    static auto* prompts = new std::set<ReconnectPrompt*>;
    return *prompts;
}

res::DialogTemplate PromptTemplate(const std::string& entry) {
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    return res::DialogTemplate{
        0,
        ReconnectPrompt::kTitle,
        230,
        68,
        "MS Sans Serif",
        8,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
        0,
        0,
        {
            {kTextId, "Static", "The connection \"" + entry + "\" was lost.\nDo you want to dial it again?",
             10, 10, 210, 24, WS_CHILD | WS_VISIBLE | SS_LEFT},
            {IDOK, "Button", "Reconnect", 60, 44, 50, 14, button | BS_DEFPUSHBUTTON},
            {IDCANCEL, "Button", "Cancel", 120, 44, 50, 14, button | BS_PUSHBUTTON},
        },
    };
}

}  // namespace

ReconnectPrompt::ReconnectPrompt(const std::string& entry) : CDialog(0), m_template(PromptTemplate(entry)) {}

void ReconnectPrompt::Open(const std::string& entry) {
    auto* prompt = new ReconnectPrompt(entry);
    Prompts().insert(prompt);
    if (!prompt->CreateIndirect(prompt->m_template)) {
        std::fprintf(stderr, "quorline: cannot put up the \"%s\" prompt\n", kTitle);
        Prompts().erase(prompt);
        delete prompt;
    }
}

int ReconnectPrompt::OpenCount() {
    return static_cast<int>(Prompts().size());
}

void ReconnectPrompt::Close() {
    // Destroying the window can bring in further messages, and the flag keeps a second close from
    // destroying it again.
    if (m_closing) return;
    m_closing = true;
    // PostNcDestroy may have deleted the object by the time this returns, so no member may be
    // touched afterwards.
    DestroyWindow();
}

void ReconnectPrompt::OnOK() {
    Close();
}

void ReconnectPrompt::OnCancel() {
    Close();
}

BOOL ReconnectPrompt::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_CLOSE) {
        Close();
        // Uses only the caller's pointer, because the object may be gone after Close.
        if (result) *result = 0;
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void ReconnectPrompt::PostNcDestroy() {
    Prompts().erase(this);
    delete this;
}

}  // namespace ras
