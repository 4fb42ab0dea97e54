// Starts a program on the current X display and reports how long it took until its window
// showed an expected colour at a probe point (its first frame), and its peak resident
// memory then. Usage: first_frame <title> <x> <y> <rrggbb> <program> [args...]
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool named(Display* d, Window w, const char* title) {
    char* name = nullptr;
    if (!XFetchName(d, w, &name) || !name) {
        return false;
    }
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    return match;
}

long peakRssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
} // a window may vanish while we look

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s <title> <x> <y> <rrggbb> <program> [args...]\n", argv[0]);
        return 2;
    }
    const char* title = argv[1];
    const int px = std::atoi(argv[2]), py = std::atoi(argv[3]);
    const unsigned long want = std::strtoul(argv[4], nullptr, 16);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "first_frame: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);

    // New windows are heard of as they are made rather than looked for in the whole tree:
    // a walk of the tree costs a round trip per window, and polled while the program
    // starts it would keep the display server busy beside the program being timed, the
    // more so under a window manager with many windows of its own.
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[5], argv + 5);
        _exit(127);
    }
    const auto deadline = start + std::chrono::seconds(20);
    double ms = -1;
    Window w = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // A window is named after it is made: each new one is asked for its name then and
        // again whenever its name changes, until the one with the title turns up.
        while (!w && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == CreateNotify && e.xcreatewindow.parent == root) {
                const Window made = e.xcreatewindow.window;
                XSelectInput(d, made, PropertyChangeMask);
                if (named(d, made, title)) {
                    w = made;
                }
            } else if (e.type == PropertyNotify && e.xproperty.atom == XA_WM_NAME &&
                       named(d, e.xproperty.window, title)) {
                w = e.xproperty.window;
            }
        }
        XWindowAttributes a;
        if (w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) {
            if (XImage* img = XGetImage(d, w, px, py, 1, 1, AllPlanes, ZPixmap)) {
                const unsigned long pixel = XGetPixel(img, 0, 0) & 0xffffff;
                XDestroyImage(img);
                if (pixel == want) {
                    ms = std::chrono::duration<double, std::milli>(
                             std::chrono::steady_clock::now() - start)
                             .count();
                    break;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Let the program settle after its first frame before reading its peak memory.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long rss = peakRssKb(pid);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    XCloseDisplay(d);
    if (ms < 0) {
        std::fprintf(stderr, "first_frame: no frame with %06lx at (%d, %d)\n", want, px, py);
        return 1;
    }
    std::printf("%.1f %ld\n", ms, rss);
    return 0;
}
