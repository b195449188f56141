// Message maps as tables: each entry names a message (or a command id) and
// the handler that takes it. A class looks its map up in OnWndMsg and hands
// what it does not handle to its base.
#pragma once

#include <functional>
#include <vector>

#include "platform/win/WinTypes.h"

namespace afx {

template <class T>
struct MessageEntry {
    UINT message;  // WM_COMMAND for commands
    UINT id;       // command id, for WM_COMMAND
    WORD code;     // notification code, for WM_COMMAND
    std::function<LRESULT(T&, WPARAM, LPARAM)> call;
};

template <class T>
using MessageMap = std::vector<MessageEntry<T>>;

// A command (menu item, button click) handled by a member without arguments.
template <class T>
MessageEntry<T> Command(UINT id, void (T::*handler)()) {
    return {WM_COMMAND, id, 0, [handler](T& self, WPARAM, LPARAM) {
                (self.*handler)();
                return LRESULT{0};
            }};
}

// A control notification (EN_CHANGE, LBN_SELCHANGE, ...).
template <class T>
MessageEntry<T> Notify(UINT id, WORD code, void (T::*handler)()) {
    return {WM_COMMAND, id, code, [handler](T& self, WPARAM, LPARAM) {
                (self.*handler)();
                return LRESULT{0};
            }};
}

// Any other message, with a function that unpacks its parameters.
template <class T>
MessageEntry<T> Message(UINT message, std::function<LRESULT(T&, WPARAM, LPARAM)> call) {
    return {message, 0, 0, std::move(call)};
}

// Looks the message up; true when an entry handled it.
template <class T>
bool Dispatch(const MessageMap<T>& map, T& self, UINT message, WPARAM wParam, LPARAM lParam,
              LRESULT* result) {
    for (const auto& entry : map) {
        if (entry.message != message) continue;
        if (message == WM_COMMAND && (entry.id != LOWORD(wParam) || entry.code != HIWORD(wParam))) continue;
        LRESULT r = entry.call(self, wParam, lParam);
        if (result) *result = r;
        return true;
    }
    return false;
}

}  // namespace afx
