#include "keeping/IcqWindow.h"

#include <cstdint>
#include <cstring>

#include "platform/win/WinApi.h"

namespace {
// Window handles are probed by value, over the whole range they are given in.
constexpr std::uintptr_t kFirstHandle = 0xC4;
constexpr std::uintptr_t kLastHandle = 0x10000;
constexpr std::uintptr_t kHandleStep = 4;
}  // namespace

HWND FindChildByText(HWND window, const char* text) {
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char childText[256] = {};
        ::GetWindowTextA(child, childText, sizeof childText);
        if (std::strcmp(childText, text) == 0) return child;
    }
    return nullptr;
}

HWND FindIcqWindow() {
    for (std::uintptr_t value = kFirstHandle; value <= kLastHandle; value += kHandleStep) {
        HWND button = HwndFromValue(value);
        // The short buffers make a class that begins with "Button" and a text
        // that begins with "ICQ" match too.
        char className[7] = {};
        if (::GetClassNameA(button, className, sizeof className) == 0 ||
            std::strcmp(className, "Button") != 0)
            continue;
        char text[4] = {};
        ::SendMessageA(button, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        if (std::strcmp(text, "ICQ") != 0) continue;
        HWND parent = ::GetParent(button);
        for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            if (FindChildByText(child, "All")) return parent;
        return nullptr;
    }
    return nullptr;
}
