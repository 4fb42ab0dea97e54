// A stand-in for a desktop's clipboard manager, and nothing more: it owns CLIPBOARD_MANAGER,
// and when a program that owns the clipboard asks it to SAVE_TARGETS (as Qt does at exit),
// it fetches every target the clipboard offers, takes the clipboard over and serves what
// it fetched, the way a clipboard manager keeps a copy alive once its program has gone.
// Prints "ready" once it owns CLIPBOARD_MANAGER, and "saved N" once it holds N targets.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

xcb_connection_t* c = nullptr;
xcb_window_t window = 0;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(const char* name) {
    const Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name),
                              nullptr),
        std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

struct Saved {
    xcb_atom_t type = XCB_ATOM_NONE;
    std::uint8_t format = 8;
    std::vector<std::uint8_t> data;
};

// The next event of that type for our window; others that come first are dropped, but for
// selection requests, which are answered with nothing while the copy is being made.
Reply<xcb_generic_event_t> waitFor(std::uint8_t type) {
    for (;;) {
        Reply<xcb_generic_event_t> e(xcb_wait_for_event(c), std::free);
        if (!e) {
            std::exit(1);
        }
        if ((e->response_type & 0x7f) == type) {
            return e;
        }
    }
}

// The clipboard in one target, converted into our window's property; nullopt-like empty
// type when the owner refused.
Saved fetch(xcb_atom_t clipboard, xcb_atom_t target, xcb_atom_t property) {
    xcb_convert_selection(c, window, clipboard, target, property, XCB_CURRENT_TIME);
    xcb_flush(c);
    const auto e = waitFor(XCB_SELECTION_NOTIFY);
    const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e.get());
    Saved s;
    if (n->property == XCB_ATOM_NONE) {
        return s;
    }
    const Reply<xcb_get_property_reply_t> p(
        xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 26),
            nullptr),
        std::free);
    if (!p) {
        return s;
    }
    s.type = p->type;
    s.format = p->format;
    const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(p.get()));
    s.data.assign(bytes, bytes + xcb_get_property_value_length(p.get()));
    return s;
}

void notify(const xcb_selection_request_event_t* r, xcb_atom_t property) {
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r->time;
    n.requestor = r->requestor;
    n.selection = r->selection;
    n.target = r->target;
    n.property = property;
    xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(c);
}

} // namespace

int main() {
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t manager = atom("CLIPBOARD_MANAGER"), clipboard = atom("CLIPBOARD");
    const xcb_atom_t saveTargets = atom("SAVE_TARGETS"), targets = atom("TARGETS");
    const xcb_atom_t incoming = atom("_TELVARO_FETCHED");
    xcb_set_selection_owner(c, window, manager, XCB_CURRENT_TIME);
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);

    std::map<xcb_atom_t, Saved> saved;
    for (;;) {
        Reply<xcb_generic_event_t> e(xcb_wait_for_event(c), std::free);
        if (!e) {
            return 1;
        }
        if ((e->response_type & 0x7f) != XCB_SELECTION_REQUEST) {
            continue;
        }
        const auto* r = reinterpret_cast<const xcb_selection_request_event_t*>(e.get());
        if (r->selection == manager && r->target == saveTargets) {
            // Every target the owner offers, but the ones that only describe the selection.
            const Saved list = fetch(clipboard, targets, incoming);
            const auto* atoms = reinterpret_cast<const xcb_atom_t*>(list.data.data());
            saved.clear();
            for (std::size_t i = 0; i < list.data.size() / sizeof(xcb_atom_t); ++i) {
                if (atoms[i] == targets || atoms[i] == saveTargets ||
                    atoms[i] == atom("MULTIPLE") || atoms[i] == atom("TIMESTAMP")) {
                    continue;
                }
                Saved s = fetch(clipboard, atoms[i], incoming);
                if (s.type != XCB_ATOM_NONE) {
                    saved[atoms[i]] = std::move(s);
                }
            }
            xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
            notify(r, r->property); // flushes
            std::printf("saved %zu\n", saved.size());
            std::fflush(stdout);
        } else if (r->selection == clipboard) {
            const xcb_atom_t property = r->property != XCB_ATOM_NONE ? r->property : r->target;
            if (r->target == targets) {
                std::vector<xcb_atom_t> offered{targets};
                for (const auto& [target, data] : saved) {
                    offered.push_back(target);
                }
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property, XCB_ATOM_ATOM,
                                    32, std::uint32_t(offered.size()), offered.data());
                notify(r, property);
            } else if (const auto it = saved.find(r->target); it != saved.end()) {
                const Saved& s = it->second;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, property, s.type,
                                    s.format, std::uint32_t(s.data.size() / (s.format / 8)),
                                    s.data.data());
                notify(r, property);
            } else {
                notify(r, XCB_ATOM_NONE);
            }
        } else {
            notify(r, XCB_ATOM_NONE);
        }
    }
}
