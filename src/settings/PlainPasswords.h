// Passwords written into the settings by hand, as plain text, are stored
// protected in place the first time the program starts after that (the
// server list keeps its order and positions). One that cannot be protected
// is left as it is; nothing of it is logged.
#pragma once

void ProtectPlainPasswords();
