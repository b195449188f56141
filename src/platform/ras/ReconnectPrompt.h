// The "Reestablish Connection" prompt that the service puts up in the
// process that dialled a connection when its line drops. Reconnect, Cancel
// and WM_CLOSE all just close it; the program decides itself whether to
// dial again.
#pragma once

#include <string>

#include "platform/afx/Dialog.h"

namespace ras {

class ReconnectPrompt : public CDialog {
  public:
    // Puts up a prompt for the entry; call on the window thread. The prompt
    // deletes itself when it closes.
    static void Open(const std::string& entry);
    // How many prompts are up.
    static int OpenCount();

    static constexpr const char* kTitle = "Reestablish Connection";

    void OnOK() override;
    void OnCancel() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override;

  private:
    explicit ReconnectPrompt(const std::string& entry);
    void Close();

    res::DialogTemplate m_template;
    bool m_closing = false;
};

}  // namespace ras
