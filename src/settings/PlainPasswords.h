// Passwords written into the settings by hand, as plain text, are stored
// protected in place the first time the program starts after that (the
// server list keeps its order and positions). One that cannot be protected
// is left as it is; nothing of it is logged. While the key is missing and
// protected passwords are stored, none is protected: a new key would open
// none of them.
#pragma once

void ProtectPlainPasswords();

// At start-up: when stored protected passwords do not open (the key is
// missing, damaged or another), the user is told once what happened and to
// enter them again in Configuration. The stored values stay as they are.
void TellOfUnopenedPasswords();
