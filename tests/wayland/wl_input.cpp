// A keyboard and a pointer for a Wayland compositor whose seat has none (sway's headless
// backend): one virtual keyboard and one virtual pointer, made when this program starts
// and kept until its standard input ends, so that a client sees the same two devices for
// the whole run, as it would a real keyboard and mouse. A keyboard made anew for each
// keystroke (as wtype does) comes with a new keymap each time, and the client drops the
// first keys that follow one.
//
// Usage: telvaro_wl_input WIDTH HEIGHT   (the size of the compositor's layout, in pixels)
//
// It prints "ready" once both devices exist, then reads one command a line:
//   key NAME...   each NAME pressed and released in turn: an xkb keysym name ("Return",
//                 "Right", "1", "o"), after modifiers joined by '+' ("alt+o", "shift+Tab");
//                 a keysym on the shifted level of its key is typed with Shift
//   type TEXT     each character of TEXT as its key
//   move X Y      the pointer to (X, Y) in the layout
//   down [N]      button N pressed (1 left, 2 middle, 3 right; 1 when left out)
//   up [N]        button N released
// and answers each with "ok" once the compositor has had every request of it (a round
// trip), or with "error: ..." for a command it cannot carry out.
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t KeyReleased = 0, KeyPressed = 1;
constexpr std::uint32_t ButtonReleased = 0, ButtonPressed = 1;
// Linux input event codes (linux/input-event-codes.h), which the pointer's buttons and
// the keyboard's keys are sent in.
constexpr std::uint32_t BtnLeft = 0x110, BtnRight = 0x111, BtnMiddle = 0x112;
// xkb keycodes are the evdev codes plus 8.
constexpr std::uint32_t EvdevOffset = 8;

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
};

void announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t) {
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat) {
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        g->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        g->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void removed(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener RegistryListener = {announced, removed};

std::uint32_t nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::uint32_t(std::uint64_t(t.tv_sec) * 1000u + std::uint64_t(t.tv_nsec) / 1000000u);
}

// Where a keysym is on the keyboard: its key, and whether Shift reaches it.
struct Place {
    xkb_keycode_t key = 0;
    bool shifted = false;
};

class Keyboard {
public:
    Keyboard(zwp_virtual_keyboard_manager_v1* manager, wl_seat* seat) {
        context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        // The layout of Xvfb's default keymap, so that the same key names mean the same keys
        // in the X11 runs beside these.
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        keymap_.reset(
            xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (!keymap_) {
            return;
        }
        state_.reset(xkb_state_new(keymap_.get()));
        learnPlaces();
        device_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
        sendKeymap();
    }
    ~Keyboard() {
        if (device_) {
            zwp_virtual_keyboard_v1_destroy(device_);
        }
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool ok() const { return device_ != nullptr && keymapSent_; }

    // One key name with its modifiers, such as "alt+o": the modifiers pressed in order, the
    // key pressed and released, the modifiers released in the reverse order.
    std::optional<std::string> press(const std::string& combo) {
        std::vector<std::string> parts;
        std::stringstream in(combo);
        for (std::string part; std::getline(in, part, '+');) {
            parts.push_back(part);
        }
        if (parts.empty() || parts.back().empty()) {
            return "no key in \"" + combo + "\"";
        }
        std::vector<xkb_keycode_t> held;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            const std::optional<xkb_keycode_t> m = modifierKey(parts[i]);
            if (!m) {
                return "no modifier \"" + parts[i] + "\"";
            }
            held.push_back(*m);
        }
        xkb_keysym_t sym = xkb_keysym_from_name(parts.back().c_str(), XKB_KEYSYM_NO_FLAGS);
        if (sym == XKB_KEY_NoSymbol) {
            sym = xkb_keysym_from_name(parts.back().c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
        }
        return strike(sym, held, parts.back());
    }

    std::optional<std::string> typeText(const std::string& text) {
        // The text is UTF-8; each code point is one keysym.
        for (std::size_t i = 0; i < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const int length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
            std::uint32_t cp = length == 1 ? c : c & (0x3f >> (length - 1));
            for (int k = 1; k < length && i + std::size_t(k) < text.size(); ++k) {
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3fu);
            }
            if (auto error =
                    strike(xkb_utf32_to_keysym(cp), {}, text.substr(i, std::size_t(length)))) {
                return error;
            }
            i += std::size_t(length);
        }
        return std::nullopt;
    }

private:
    struct ContextFree {
        void operator()(xkb_context* c) const { xkb_context_unref(c); }
    };
    struct KeymapFree {
        void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
    };
    struct StateFree {
        void operator()(xkb_state* s) const { xkb_state_unref(s); }
    };

    // The first key that gives each keysym on the first or the second (shifted) level of
    // the first layout.
    void learnPlaces() {
        for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap_.get());
             key <= xkb_keymap_max_keycode(keymap_.get()); ++key) {
            const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_.get(), key, 0);
            for (xkb_level_index_t level = 0; level < levels && level < 2; ++level) {
                const xkb_keysym_t* syms = nullptr;
                const int n = xkb_keymap_key_get_syms_by_level(keymap_.get(), key, 0, level, &syms);
                for (int i = 0; i < n; ++i) {
                    places_.try_emplace(syms[i], Place{key, level == 1});
                }
            }
        }
    }

    std::optional<xkb_keycode_t> modifierKey(const std::string& name) const {
        static const std::map<std::string, xkb_keysym_t> modifiers = {
            {"alt", XKB_KEY_Alt_L},
            {"shift", XKB_KEY_Shift_L},
            {"ctrl", XKB_KEY_Control_L},
            {"control", XKB_KEY_Control_L},
            {"super", XKB_KEY_Super_L}};
        std::string lower = name;
        for (char& ch : lower) {
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        }
        const auto m = modifiers.find(lower);
        if (m == modifiers.end()) {
            return std::nullopt;
        }
        const auto place = places_.find(m->second);
        return place == places_.end() ? std::nullopt : std::optional(place->second.key);
    }

    std::optional<std::string> strike(xkb_keysym_t sym, std::vector<xkb_keycode_t> held,
                                      const std::string& name) {
        const auto place = places_.find(sym);
        if (sym == XKB_KEY_NoSymbol || place == places_.end()) {
            return "no key for \"" + name + "\"";
        }
        if (place->second.shifted) {
            held.push_back(places_.at(XKB_KEY_Shift_L).key);
        }
        for (const xkb_keycode_t m : held) {
            send(m, KeyPressed);
        }
        send(place->second.key, KeyPressed);
        send(place->second.key, KeyReleased);
        for (auto m = held.rbegin(); m != held.rend(); ++m) {
            send(*m, KeyReleased);
        }
        return std::nullopt;
    }

    // A key event, followed by the modifier state it leaves, as a keyboard's driver in the
    // compositor would report it: the virtual keyboard's key events do not change the
    // modifiers on their own.
    void send(xkb_keycode_t key, std::uint32_t state) {
        zwp_virtual_keyboard_v1_key(device_, nowMs(), key - EvdevOffset, state);
        xkb_state_update_key(state_.get(), key, state == KeyPressed ? XKB_KEY_DOWN : XKB_KEY_UP);
        zwp_virtual_keyboard_v1_modifiers(
            device_, xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE));
    }

    // The keymap goes to the compositor as a file it maps: the text with its final NUL.
    void sendKeymap() {
        std::unique_ptr<char, void (*)(void*)> text(
            xkb_keymap_get_as_string(keymap_.get(), XKB_KEYMAP_FORMAT_TEXT_V1), std::free);
        if (!text) {
            return;
        }
        const std::size_t size = std::strlen(text.get()) + 1;
        const int fd = memfd_create("telvaro-keymap", MFD_CLOEXEC);
        if (fd < 0) {
            return;
        }
        std::size_t written = 0;
        while (written < size) {
            const ssize_t n = write(fd, text.get() + written, size - written);
            if (n <= 0) {
                close(fd);
                return;
            }
            written += std::size_t(n);
        }
        zwp_virtual_keyboard_v1_keymap(device_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       std::uint32_t(size));
        close(fd); // the request carries its own copy of the descriptor
        keymapSent_ = true;
    }

    std::unique_ptr<xkb_context, ContextFree> context_;
    std::unique_ptr<xkb_keymap, KeymapFree> keymap_;
    std::unique_ptr<xkb_state, StateFree> state_;
    std::map<xkb_keysym_t, Place> places_;
    zwp_virtual_keyboard_v1* device_ = nullptr;
    bool keymapSent_ = false;
};

class Pointer {
public:
    Pointer(zwlr_virtual_pointer_manager_v1* manager, wl_seat* seat, std::uint32_t width,
            std::uint32_t height)
        : device_(zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat)),
          width_(width), height_(height) {}
    ~Pointer() { zwlr_virtual_pointer_v1_destroy(device_); }
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    // Absolute motion counts from 0 to the extent; with the layout's own size as the
    // extent, each unit is one pixel of the layout.
    void move(std::uint32_t x, std::uint32_t y) {
        zwlr_virtual_pointer_v1_motion_absolute(device_, nowMs(), x, y, width_, height_);
        zwlr_virtual_pointer_v1_frame(device_);
    }
    std::optional<std::string> button(int n, std::uint32_t state) {
        const std::uint32_t codes[] = {BtnLeft, BtnMiddle, BtnRight};
        if (n < 1 || n > 3) {
            return "no button " + std::to_string(n);
        }
        zwlr_virtual_pointer_v1_button(device_, nowMs(), codes[n - 1], state);
        zwlr_virtual_pointer_v1_frame(device_);
        return std::nullopt;
    }

private:
    zwlr_virtual_pointer_v1* device_;
    std::uint32_t width_, height_;
};

std::optional<std::string> carryOut(const std::string& line, Keyboard& keyboard, Pointer& pointer) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "key") {
        bool any = false;
        for (std::string combo; in >> combo; any = true) {
            if (auto error = keyboard.press(combo)) {
                return error;
            }
        }
        return any ? std::nullopt : std::optional<std::string>("key wants a key name");
    }
    if (command == "type") {
        const std::size_t at = line.find("type") + 4;
        return at < line.size() ? keyboard.typeText(line.substr(at + 1)) : std::nullopt;
    }
    if (command == "move") {
        long x = -1, y = -1;
        if (!(in >> x >> y) || x < 0 || y < 0) {
            return "move wants two coordinates of zero or more";
        }
        pointer.move(std::uint32_t(x), std::uint32_t(y));
        return std::nullopt;
    }
    if (command == "down" || command == "up") {
        int n = 1;
        in >> n;
        return pointer.button(n, command == "down" ? ButtonPressed : ButtonReleased);
    }
    return "unknown command \"" + command + "\"";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: telvaro_wl_input WIDTH HEIGHT\n", stderr);
        return 2;
    }
    const auto width = std::uint32_t(std::stoul(argv[1]));
    const auto height = std::uint32_t(std::stoul(argv[2]));
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fputs("telvaro_wl_input: no Wayland display\n", stderr);
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.keyboards || !globals.pointers) {
        std::fputs("telvaro_wl_input: the compositor has no seat, or no virtual keyboards or "
                   "pointers\n",
                   stderr);
        return 1;
    }
    int status = 0;
    {
        Keyboard keyboard(globals.keyboards, globals.seat);
        Pointer pointer(globals.pointers, globals.seat, width, height);
        if (!keyboard.ok() || wl_display_roundtrip(display) < 0) {
            std::fputs("telvaro_wl_input: the virtual keyboard could not be made\n", stderr);
            return 1;
        }
        std::cout << "ready" << std::endl;
        for (std::string line; std::getline(std::cin, line);) {
            const std::optional<std::string> error = carryOut(line, keyboard, pointer);
            if (wl_display_roundtrip(display) < 0) {
                std::fputs("telvaro_wl_input: the compositor closed the connection\n", stderr);
                status = 1;
                break;
            }
            std::cout << (error ? "error: " + *error : std::string("ok")) << std::endl;
        }
    }
    zwp_virtual_keyboard_manager_v1_destroy(globals.keyboards);
    zwlr_virtual_pointer_manager_v1_destroy(globals.pointers);
    wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return status;
}
