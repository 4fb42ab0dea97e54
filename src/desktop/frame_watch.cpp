// Speaks EWMH on Qt's own X connection: a few round trips to the display server when the
// window is made, and the window's property changes as they arrive among Qt's events.
#include "frame_watch.h"

#include "desktop/qt_xcb.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace telvaro {

namespace {

xcb_get_property_cookie_t askProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                      xcb_atom_t type) {
    return xcb_get_property(c, 0, w, property, type, 0, 4096);
}

// The 32-bit values of a property asked for, empty when it is not set or the window is
// gone.
std::vector<std::uint32_t> values(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    const XcbReply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookie, nullptr));
    if (!r || r->format != 32) {
        return {};
    }
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    return std::vector<std::uint32_t>(v, v + xcb_get_property_value_length(r.get()) / 4);
}

enum Atom { Check, Supported, Request, Extents, AtomCount };

} // namespace

QMargins MarginsFromFrameExtents(std::uint32_t left, std::uint32_t right, std::uint32_t top,
                                 std::uint32_t bottom, double ratio) {
    auto logical = [&](std::uint32_t d) { return int(std::lround(d / ratio)); };
    return QMargins(logical(left), logical(top), logical(right), logical(bottom));
}

FrameWatch::FrameWatch(QWidget* window) : QObject(window), window_(window) {
    id_ = std::uint32_t(window->winId());
    xcb_connection_t* c = QtXcbConnection();
    if (!c) {
        return;
    }
    x11_ = true;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    static constexpr std::array<const char*, AtomCount> names = {
        "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS",
        "_NET_FRAME_EXTENTS"};
    std::array<xcb_intern_atom_cookie_t, AtomCount> asked{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        asked[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(names[i])), names[i]);
    }
    std::array<xcb_atom_t, AtomCount> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const XcbReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, asked[i], nullptr));
        atoms[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    extents_ = atoms[Extents];

    // An EWMH window manager names a window of its own on the root, which names itself. A
    // window manager that has gone leaves the root's name behind, but its window went with
    // it.
    const auto checkCookie = askProperty(c, root, atoms[Check], XCB_ATOM_WINDOW);
    const auto supportedCookie = askProperty(c, root, atoms[Supported], XCB_ATOM_ATOM);
    const auto named = values(c, checkCookie);
    const auto supported = values(c, supportedCookie);
    windowManager_ = !named.empty() &&
                     values(c, askProperty(c, named[0], atoms[Check], XCB_ATOM_WINDOW)) == named;
    if (!windowManager_) {
        return;
    }
    // Qt hears the window's property changes on its own connection; so do we, from here on.
    QCoreApplication::instance()->installNativeEventFilter(this);
    listening_ = true;
    if (std::find(supported.begin(), supported.end(), atoms[Request]) != supported.end()) {
        // The window and the hints Qt gives it (no maximise button) are on the server
        // before this request, which comes after them on the same connection.
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = id_;
        ask.type = atoms[Request];
        xcb_send_event(c, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&ask));
        xcb_flush(c);
    }
}

FrameWatch::~FrameWatch() {
    stopListening();
}

void FrameWatch::stopListening() {
    if (listening_) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        listening_ = false;
    }
}

std::optional<QMargins> FrameWatch::frame() const {
    if (!x11_) {
        // Where the platform draws the frame itself, it knows it.
        const QMargins drawn = window_->windowHandle()->frameMargins();
        return drawn.isNull() ? std::nullopt : std::optional<QMargins>(drawn);
    }
    if (!windowManager_) {
        return QMargins();
    }
    xcb_connection_t* c = QtXcbConnection();
    const auto v = values(c, askProperty(c, id_, extents_, XCB_ATOM_CARDINAL));
    if (v.size() != 4) {
        return std::nullopt;
    }
    return MarginsFromFrameExtents(v[0], v[1], v[2], v[3], window_->devicePixelRatioF());
}

bool FrameWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    if (p->window != id_ || p->atom != extents_ || p->state != XCB_PROPERTY_NEW_VALUE) {
        return false;
    }
    if (const auto known = frame()) {
        stopListening();
        emit frameTold(*known);
    }
    return false; // Qt hears of it too
}

} // namespace telvaro
