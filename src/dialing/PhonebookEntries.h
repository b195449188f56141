// The names of the phonebook entries, each followed by CR LF, in the order
// the Remote Access service gives them; empty when there is none or the
// service fails (it then says so in a message box).
#pragma once

#include "platform/afx/String.h"

CString EnumPhonebookEntries();
