// Qt's own X connection, and xcb's replies freed by their owner: what both desktop
// watchers (the frame and the look) need to ask the X server.
#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace telvaro {

struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
// An xcb reply, freed with free() as xcb asks.
template <class T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// Qt's connection while Qt runs on X11; null elsewhere. Other platforms may speak X11 for
// their own ends (offscreen does, for GL), which is none of ours.
inline xcb_connection_t* QtXcbConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace telvaro
