// Asks an EWMH window manager which frame it will give the window (_NET_REQUEST_FRAME_EXTENTS)
// on a connection of our own, so that waiting for its answer does not take events away
// from Qt's own connection.
#include "frame_extents.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace telvaro {

namespace {

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a property, empty when it is not set.
std::vector<std::uint32_t> values(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                  xcb_atom_t type) {
    const Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr));
    if (!r || r->format != 32) {
        return {};
    }
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    return std::vector<std::uint32_t>(v, v + xcb_get_property_value_length(r.get()) / 4);
}

// An EWMH window manager names a window of its own on the root, which names itself.
bool windowManagerRuns(xcb_connection_t* c, xcb_window_t root, xcb_atom_t check) {
    const auto named = values(c, root, check, XCB_ATOM_WINDOW);
    return !named.empty() && values(c, named[0], check, XCB_ATOM_WINDOW) == named;
}

} // namespace

std::optional<QMargins> AskFrameExtents(QWidget* window, int timeoutMs) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Other platforms may speak X11 for their own ends (offscreen does, for GL).
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection()) {
        return std::nullopt;
    }
    const auto id = xcb_window_t(window->winId());
    // The window and the hints Qt gives it (no maximise button) must be on the server
    // before the window manager works out its frame.
    xcb_connection_t* qt = x11->connection();
    std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));

    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, Disconnect> owned(xcb_connect(nullptr, &screenNumber));
    xcb_connection_t* c = owned.get();
    if (xcb_connection_has_error(c)) {
        return std::nullopt;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) {
        xcb_screen_next(&it);
    }
    const xcb_window_t root = it.data->root;
    if (!windowManagerRuns(c, root, atom(c, "_NET_SUPPORTING_WM_CHECK"))) {
        return QMargins();
    }
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    const auto supported = values(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (std::find(supported.begin(), supported.end(), request) == supported.end()) {
        return std::nullopt;
    }

    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &mask);
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = id;
    ask.type = request;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);

    // An answer set before the request took effect counts as well.
    auto answer = [&]() -> std::optional<QMargins> {
        const auto v = values(c, id, extents, XCB_ATOM_CARDINAL);
        if (v.size() != 4) {
            return std::nullopt;
        }
        // The property lists left, right, top and bottom in device pixels.
        const double ratio = window->devicePixelRatioF();
        auto logical = [&](std::uint32_t d) { return int(std::lround(d / ratio)); };
        return QMargins(logical(v[0]), logical(v[2]), logical(v[1]), logical(v[3]));
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        while (const Reply<xcb_generic_event_t> e{xcb_poll_for_event(c)}) {
            if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<const xcb_property_notify_event_t*>(e.get())->atom == extents) {
                if (auto m = answer()) {
                    return m;
                }
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(c)) {
            return answer();
        }
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, int(left.count()));
    }
}

} // namespace telvaro
