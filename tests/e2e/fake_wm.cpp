// Plays the part of an EWMH window manager as far as the frame request goes, and nothing
// more: it frames, moves and decorates nothing, so where the window stands is where the
// program put it.
//   fake_wm answer L R T B       answers _NET_REQUEST_FRAME_EXTENTS at once
//   fake_wm answer-when-mapped L R T B
//                                answers only once the window asking is on the screen
//   fake_wm silent               takes the request (lists it) and never answers
//   fake_wm gone                 announces itself and ends, as a window manager that has
//                                gone leaves the root's _NET_SUPPORTING_WM_CHECK behind
// Prints "ready" once it is announced; runs until it is ended (but for "gone"). Then, for
// each window that asked for its frame, "mapped ID X Y W H" with its geometry when it is
// mapped, "moved ID X Y W H" each time its geometry changes after that, and "gone ID" when
// it is destroyed.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

void setCardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                  const std::vector<std::uint32_t>& v) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 32, std::uint32_t(v.size()),
                        v.data());
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool answers = mode == "answer" || mode == "answer-when-mapped";
    if (!(answers && argc == 6) && !((mode == "silent" || mode == "gone") && argc == 2)) {
        std::fprintf(stderr, "usage: fake_wm answer|answer-when-mapped L R T B | silent | gone\n");
        return 2;
    }
    std::vector<std::uint32_t> extents;
    for (int i = 2; i < argc; ++i) {
        extents.push_back(std::uint32_t(std::strtoul(argv[i], nullptr, 10)));
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "fake_wm: cannot open the display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t root = screen->root;
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t frameExtents = atom(c, "_NET_FRAME_EXTENTS");

    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_window_t own = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, own, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    setCardinals(c, own, check, XCB_ATOM_WINDOW, {own});
    setCardinals(c, root, check, XCB_ATOM_WINDOW, {own});
    setCardinals(c, root, supported, XCB_ATOM_ATOM, {request, frameExtents});
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (mode == "gone") {
        xcb_disconnect(c); // its window goes with it; the root's name for it stays
        std::puts("ready");
        return 0;
    }
    std::puts("ready");
    std::fflush(stdout);

    std::vector<xcb_window_t> waiting; // asked, answered when mapped
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Geometry&) const = default;
    };
    std::map<xcb_window_t, Geometry> geometry; // of every window on the root, as last told
    std::set<xcb_window_t> asked, mapped;
    const auto report = [&](const char* what, xcb_window_t w) {
        const Geometry& g = geometry[w];
        std::printf("%s %u %d %d %d %d\n", what, unsigned(w), g.x, g.y, g.width, g.height);
        std::fflush(stdout);
    };
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const int type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* n = reinterpret_cast<const xcb_create_notify_event_t*>(e);
            geometry[n->window] = {n->x, n->y, n->width, n->height};
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* n = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
            const Geometry now{n->x, n->y, n->width, n->height};
            const bool changed = !(geometry[n->window] == now);
            geometry[n->window] = now;
            if (changed && mapped.count(n->window) != 0) {
                report("moved", n->window);
            }
        }
        if (type == XCB_MAP_NOTIFY) {
            const auto* n = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            if (asked.count(n->window) != 0 && mapped.insert(n->window).second) {
                report("mapped", n->window);
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto* n = reinterpret_cast<const xcb_destroy_notify_event_t*>(e);
            if (asked.erase(n->window) != 0) {
                std::printf("gone %u\n", unsigned(n->window));
                std::fflush(stdout);
            }
            mapped.erase(n->window);
            geometry.erase(n->window);
        }
        if (type == XCB_CLIENT_MESSAGE && answers) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
            if (m->type == request) {
                asked.insert(m->window);
                if (mode == "answer") {
                    setCardinals(c, m->window, frameExtents, XCB_ATOM_CARDINAL, extents);
                } else {
                    waiting.push_back(m->window);
                }
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            for (std::size_t i = 0; i < waiting.size(); ++i) {
                if (waiting[i] == m->window) {
                    setCardinals(c, m->window, frameExtents, XCB_ATOM_CARDINAL, extents);
                    waiting.erase(waiting.begin() + std::ptrdiff_t(i));
                    break;
                }
            }
        }
        std::free(e);
        xcb_flush(c);
    }
    return 0;
}
