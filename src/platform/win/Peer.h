// The Qt side of the layer's windows: building widgets from templates and
// keeping them in step with the window objects. Internal to the layer.
#pragma once

#include "platform/win/Template.h"
#include "platform/win/Window.h"

namespace win {

// Builds a dialog window and its controls from a template; the procedure
// receives the dialog's messages. Returns null when no window can be made.
HWND BuildDialog(const res::DialogTemplate& dialog, HWND parent, WindowProc proc);

void SyncText(Window* w);
void SyncVisible(Window* w);
void SyncEnabled(Window* w);
void SyncCheck(Window* w);
void SyncItems(Window* w);
void SyncPlacement(Window* w);
void SyncIcon(Window* w);
void SyncTopmost(Window* w);
void ScrollLines(Window* w, int lines);
void FocusPeer(Window* w);
void RaisePeer(Window* w);
// Reads the widget's geometry into the window's normal rectangle.
void ReadGeometry(Window* w);
// Deletes the window's widget (the window object goes with Remove).
void DropPeer(Window* w);

}  // namespace win
