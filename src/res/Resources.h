// The program's resources: dialog templates, menus and help texts.
#pragma once

namespace res {
// Hands the program's resources to the layer; call before any window exists.
void RegisterProgramResources();
}  // namespace res
