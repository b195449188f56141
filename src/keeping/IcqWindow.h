// Finding the instant-messaging client's window among all windows, by the
// class, texts and child structure it is known by.
#pragma once

#include "platform/win/WinTypes.h"

// The client's window: the parent of the first "Button" whose text begins
// with "ICQ", if one of the parent's children has a child titled "All";
// otherwise none. Only the first such button is looked at.
HWND FindIcqWindow();

// The first child of window whose text equals text exactly, or none.
HWND FindChildByText(HWND window, const char* text);
