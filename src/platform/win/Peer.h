// The Qt side of the layer's windows: building widgets from templates and
// keeping them in step with the window objects. Internal to the layer.
#pragma once

#include "platform/win/Template.h"
#include "platform/win/Window.h"

#include <QPoint>
#include <QSize>
#include <optional>
#include <vector>

namespace win {

// Builds a dialog window and its controls from a template; the procedure
// receives the dialog's messages. Returns null when no window can be made.
HWND BuildDialog(const res::DialogTemplate& dialog, HWND parent, WindowProc proc);

// A control tells its dialog of something (WM_COMMAND with the code).
void SendCommand(HWND control, WORD code);
void SyncText(Window* w);
void SyncVisible(Window* w);
void SyncEnabled(Window* w);
void SyncCheck(Window* w);
void SyncItems(Window* w);
void SyncPlacement(Window* w);
void SyncIcon(Window* w);
// Topmost by itself or through its owner; what it owns follows it.
void SyncTopmost(Window* w);
// Makes a top-level window transient for its owner (while the owner is
// shown and not minimised) and topmost with it; before each showing.
void SyncOwner(Window* w);
void ScrollLines(Window* w, int lines);
void FocusPeer(Window* w);
void RaisePeer(Window* w);
// Reads the widget's geometry into the window's normal rectangle: for a
// top-level window its frame, in the screen's pixels.
void ReadGeometry(Window* w);
// A top-level window placed before the window manager framed it gets the
// size of its placed frame once the frame is known.
void SettleFrame(Window* w);
// Screen rectangles in the screen's own pixels and in the toolkit's.
QRect ToDevice(const QRect& logical);
QRect FromDevice(const QRect& device);
// Centres a top-level window in the work area of its owner's screen.
void Centre(Window* w);
// Deletes the window's widget (the window object goes with Remove).
void DropPeer(Window* w);

// Dialogs of their own kind: a page built from its template as a child of
// another dialog, at (x, y) pixels of that dialog's client area.
HWND BuildChildDialog(const res::DialogTemplate& dialog, HWND parent, int x, int y);
// The size in pixels of a dialog built from the template.
QSize TemplateSize(const res::DialogTemplate& dialog);
// Lays a property sheet out around pages of that size: the tab control as
// wide and tall as its tab bar asks in the live style, with the page inside
// its frame under the tabs, and the buttons below at their own size hint.
// Returns where the pages go in the sheet's client area.
QPoint LayoutSheet(HWND sheet, HWND tabControl, const std::vector<HWND>& buttons, QSize page);
// A label or check box whose text is cut by up to slack pixels grows to show it.
void FitText(QWidget* peer, int slack);
// The common controls (up-down, tab) and the input every control shares.
QWidget* MakeUpDown(Window* w, QWidget* parent);
QWidget* MakeTabControl(Window* w, QWidget* parent);
// Routes a control's keys, mouse and help requests through its window's
// messages (WM_CHAR, WM_LBUTTONDBLCLK, WM_SETCURSOR, WM_HELP).
void InstallControlInput(QWidget* peer, HWND control);
// The default processing of the messages of edits, up-down and tab
// controls beyond text; nothing when the message is not one of theirs.
std::optional<LRESULT> ControlProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam);
// Whether the default processing ran for the input message last delivered.
bool TakeDefaultInput();
// A property sheet's page keys (Ctrl+Tab, Ctrl+PgDn and back) and Shift+F1
// for the "?" mode.
void InstallSheetKeys(HWND sheet, HWND tabControl);
// The focus to a dialog's first control that takes it.
void FocusFirstControl(HWND dialog);
// Whether the focus is on the window or one of its controls.
bool HasFocus(HWND window);
// Shows a dialog's extended styles (the title bar's help button).
void SyncExStyle(Window* w);

}  // namespace win
