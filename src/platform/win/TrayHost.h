// Which kind of tray host shows our icons. Internal to the layer.
#pragma once

namespace win {

enum class TrayHost {
    XEmbed,          // draws our icon window: reports double-clicks and right buttons
    StatusNotifier,  // draws the icon itself: no double-clicks; may draw the menu itself
};

// The host the toolkit talks to: asked once, the first time, the same
// question the toolkit asks (is a StatusNotifier host registered on the
// session bus), since it too decides once per process.
TrayHost HostKind();
// Tests: the kind the virtual tray stands for.
void SetVirtualHost(TrayHost host);
void UseVirtualHost(bool on);

}  // namespace win
