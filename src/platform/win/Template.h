// Dialog templates and menus as data: what res/ holds and the layer builds
// into windows. Sizes and places are in dialog units; template order is tab
// order and child order.
#pragma once

#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

// Window and control styles, with the platform's values.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_ETCHEDHORZ = 0x0010;
constexpr DWORD SS_ETCHEDFRAME = 0x0012;
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;

namespace res {

struct ControlTemplate {
    int id;
    // "Button", "Edit", "Static", "ListBox", "msctls_updown32", "SysTabControl32"
    std::string className;
    std::string text;
    int x, y, w, h;
    DWORD style;  // WS_* with the class's own styles; WS_VISIBLE unless hidden
    // A label, group box or check box that is the caption of another
    // control: that control's id (0: none). A screen reader names the
    // control by it.
    int captionOf = 0;
    // The name a screen reader gives a control that no caption names.
    std::string name = {};
};

struct DialogTemplate {
    UINT id;
    std::string caption;
    int w, h;
    std::string font;
    int pointSize;
    DWORD style;
    DWORD exStyle;
    UINT menu;  // 0: none
    std::vector<ControlTemplate> controls;
};

struct MenuItem {
    UINT id;           // 0 for a separator or a popup
    std::string text;  // empty for a separator
    std::vector<MenuItem> popup;
};

struct MenuTemplate {
    UINT id;
    std::vector<MenuItem> items;  // the menu bar: popups
};

// Help topics for context pop-ups, by context id.
struct HelpTopic {
    DWORD contextId;
    std::string text;
};

struct Catalog {
    std::vector<DialogTemplate> dialogs;
    std::vector<MenuTemplate> menus;
    std::vector<HelpTopic> helpTopics;
    std::string helpIndex;  // the program's help index text ("&Contents")
};

// The program registers its resources before it creates a window.
void SetCatalog(const Catalog* catalog);
const Catalog* GetCatalog();
const DialogTemplate* FindDialog(UINT id);
const MenuTemplate* FindMenu(UINT id);

}  // namespace res
