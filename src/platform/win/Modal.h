// The one seam through which every modal (message boxes, dialogs, file
// dialogs, popup menus, the property sheet) can be seen and answered: by the
// tests, and by the headless run, which prints boxes and takes their default.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace modal {

enum class Kind { MessageBox, Dialog, FileDialog, PopupMenu, PropertySheet };

struct Event {
    explicit Event(Kind k) : kind(k) {}
    Kind kind;
    HWND window = nullptr;  // the modal's own window (dialogs, sheets) or null
    HWND owner = nullptr;
    std::string caption;
    std::string text;                // message-box text; file dialog: initial name
    UINT style = 0;                  // MB_* for boxes, TPM_* or flags otherwise
    int templateId = 0;              // dialog template id
    DWORD helpContext = 0;           // help pop-ups and topics: the context asked for
    std::vector<std::string> items;  // popup-menu item texts, file filters
    std::vector<UINT> itemIds;       // popup-menu command ids (0 = separator)
    std::vector<bool> itemChecked;
};

// Returns the answer (the button id, the chosen command, IDOK/IDCANCEL with
// the chosen file in *path) or nothing to let the modal run as shown. For
// dialogs and sheets the hook runs once the window is up, inside its modal
// loop; it may end the dialog itself (EndDialog) before returning.
using Hook = std::function<std::optional<int>(const Event&)>;

// Installs the hook; returns the one it replaces.
Hook SetHook(Hook hook);
const Hook& GetHook();
// A file dialog answer set by a hook.
void SetFileAnswer(const std::string& path);
std::string TakeFileAnswer();

// Headless runs print boxes to standard error and take their default.
void SetHeadless(bool headless);
bool IsHeadless();

// Offers an event to the hook, then to the headless default. Used by the
// layer's modals.
std::optional<int> Offer(const Event& event);

// The default answer of a message box style (its default button).
int DefaultAnswer(UINT style);

}  // namespace modal
