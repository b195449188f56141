#include "platform/win/WindowManagerState.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace win {
namespace {
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = XCB_ATOM_NONE;
    if (r) a = r->atom;
    std::free(r);
    return a;
}
}  // namespace

void MarkModal(QWidget* window) {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE"), modal = Atom(c, "_NET_WM_STATE_MODAL");
    if (state == XCB_ATOM_NONE || modal == XCB_ATOM_NONE) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (!window->isVisible()) {
        // Not mapped yet: the window's own state, which the toolkit adds its
        // states to when it maps it.
        std::vector<xcb_atom_t> atoms;
        if (xcb_get_property_reply_t* r =
                xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr)) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            if (r->format == 32) atoms.assign(data, data + xcb_get_property_value_length(r) / 4);
            std::free(r);
        }
        if (std::find(atoms.begin(), atoms.end(), modal) == atoms.end()) atoms.push_back(modal);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.data());
        xcb_flush(c);
        return;
    }
    // Mapped: asked of the window manager.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = state;
    event.data.data32[0] = 1;  // add
    event.data.data32[1] = modal;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

}  // namespace win
