#!/usr/bin/python3
"""The real telvaro binary as a screen reader meets it: through the AT-SPI accessibility
bus, under its own Xvfb, driven by xdotool.

Usage: dbus-run-session -- /usr/bin/python3 tst_a11y.py /path/to/telvaro

It needs a session bus of its own (dbus-run-session gives one and ends it, with the
accessibility bus it started, when this script ends) and Debian's python3-pyatspi, which
only /usr/bin/python3 can import. Exits 0 when every check holds, 1 when one fails.
"""

import os
import signal
import subprocess
import sys
import time
import traceback

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

# What the window's controls are called, frame by frame, written down from the layout:
# the frames by their titles (the last frame has none), the buttons by their captions
# without the access-key ampersand, the option buttons by their captions and the fields by
# the labels level with them, runs of blanks read as one.
FRAMES = [
    ("FILTER TYPE", [
        (pyatspi.ROLE_RADIO_BUTTON, "Low pass filter"),
        (pyatspi.ROLE_RADIO_BUTTON, "Band pass filter"),
        (pyatspi.ROLE_RADIO_BUTTON, "High pass filter"),
        (pyatspi.ROLE_RADIO_BUTTON, "Band stopp filter"),
    ]),
    ("FILTER CHARACTERISTICS", [
        (pyatspi.ROLE_RADIO_BUTTON, "Maximally flat amplitude"),
        (pyatspi.ROLE_RADIO_BUTTON, "Chebychev"),
        (pyatspi.ROLE_RADIO_BUTTON, "Maximally flat delay"),
        (pyatspi.ROLE_RADIO_BUTTON, "Bessel"),
        (pyatspi.ROLE_RADIO_BUTTON, "Raised cosine"),
    ]),
    ("FILTER PARAMETERS", [
        (pyatspi.ROLE_TEXT, "Center Frequency (MHz)"),
        (pyatspi.ROLE_TEXT, "Filter Sections (N)"),
        (pyatspi.ROLE_TEXT, "Riple (dB)"),
        (pyatspi.ROLE_TEXT, "Band Width (MHz)"),
        (pyatspi.ROLE_TEXT, "Unloaded Q"),
    ]),
    ("CALCULATE", [
        (pyatspi.ROLE_PUSH_BUTTON, "Delay"),
        (pyatspi.ROLE_PUSH_BUTTON, "Phase"),
        (pyatspi.ROLE_PUSH_BUTTON, "Amplitude"),
    ]),
    ("", [
        (pyatspi.ROLE_PUSH_BUTTON, "Print Plots"),
        (pyatspi.ROLE_PUSH_BUTTON, "Clear Plots"),
        (pyatspi.ROLE_PUSH_BUTTON, "Exit"),
    ]),
]
# The roles whose names are checked; labels and the picture are left out of the lists.
NAMED_ROLES = {pyatspi.ROLE_PANEL, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_RADIO_BUTTON,
               pyatspi.ROLE_TEXT}

PLOT_NAME = "Plot area"
EMPTY_GRID = "Empty grid, nothing plotted"
# The default plot in a plot area 677 pixels wide.
DIAGRAM = "Curves 1 red, 2 blue, 3 teal; x 0.00 to 4.00; y -0.74 to 21.34"
PLOT_OUTER = (681, 265)  # 10215 x 3975 twips
PLOT_BORDER = 2          # pixels of frame on each side of the plot area
TWIPS_PER_PIXEL = 15

NAME_CHANGED = "object:property-change:accessible-name"
DESCRIPTION_CHANGED = "object:property-change:accessible-description"

failures = []
events = []


def check(ok, what):
    if ok:
        print("ok:", what)
    else:
        print("FAIL:", what, file=sys.stderr)
        failures.append(what)
    return ok


def pump():
    """Hands the events that have come in over the bus to the listener."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def eventually(fn, timeout=10.0):
    """Polls fn, delivering events between tries, until it is true or the time is up."""
    end = time.monotonic() + timeout
    while True:
        pump()
        try:
            value = fn()
        except GLib.Error:  # the object went away or the bus was busy: try again
            value = None
        if value or time.monotonic() > end:
            return value
        time.sleep(0.05)


def display_in_use(n):
    return (os.path.exists("/tmp/.X%d-lock" % n)
            or os.path.exists("/tmp/.X11-unix/X%d" % n))


def start_xvfb():
    # Tests run side by side: start from a display number derived from our process id.
    for attempt in range(50):
        n = 100 + (os.getpid() * 7 + attempt * 13) % 800
        if display_in_use(n):
            continue
        server = subprocess.Popen(
            ["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24", "-dpi", "96",
             "-nolisten", "tcp", "-noreset"],
            stdout=subprocess.DEVNULL)
        if eventually(lambda: server.poll() is not None
                      or os.path.exists("/tmp/.X11-unix/X%d" % n)) and server.poll() is None:
            return server, ":%d" % n
        stop(server)
    return None, None


def stop(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(3)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(3)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find(root, role, name):
    for node in walk(root):
        if node.getRole() == role and node.name == name:
            return node
    return None


def heard(kind, source):
    """Whether a change of that kind was announced for that object since the last clear."""
    return any(k == kind and s == source for k, s in events)


def on_event(event):
    # The plot area is known by its name, the readout labels by their place in it.
    source = event.source
    try:
        if source.name == PLOT_NAME:
            who = PLOT_NAME
        elif source.parent is not None and source.parent.name == PLOT_NAME:
            who = (PLOT_NAME, source.getIndexInParent())
        else:
            who = source.name
    except GLib.Error:
        who = None
    events.append((event.type, who))


def run(binary):
    server, display = start_xvfb()
    if server is None:
        check(False, "Xvfb started")
        return
    env = dict(os.environ, DISPLAY=display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_ACCESSIBILITY"):
        env.pop(name, None)

    def xdotool(*args):
        subprocess.run(["xdotool", *args], env=env, check=True, timeout=10,
                       stdout=subprocess.DEVNULL)

    # Listening first, as a screen reader does, so that the program announces changes.
    pyatspi.Registry.registerEventListener(on_event, NAME_CHANGED, DESCRIPTION_CHANGED)
    app = subprocess.Popen([binary], env=env)
    try:
        root = eventually(lambda: find_app(app.pid), 20)
        if not check(root is not None, "the program appears on the accessibility bus"):
            return
        plot = eventually(lambda: find(root, pyatspi.ROLE_FILLER, PLOT_NAME), 10)
        if not check(plot is not None, "the plot area is in the tree, named %r" % PLOT_NAME):
            return
        # Keys go to the window once it is on the screen.
        eventually(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Telvaro$"], env=env,
            stdout=subprocess.DEVNULL).returncode == 0)

        for title, controls in FRAMES:
            frame = find(root, pyatspi.ROLE_PANEL, title)
            if not check(frame is not None, "a frame named %r" % title):
                continue
            named = [(c.getRole(), c.name) for c in (frame.getChildAtIndex(i)
                                                     for i in range(frame.childCount))
                     if c is not None and c.getRole() in NAMED_ROLES]
            check(named == controls, "the controls of frame %r are named %s (seen: %s)"
                  % (title, [n for _, n in controls], [n for _, n in named]))
        ampersands = [n.name for n in walk(root) if "&" in (n.name or "")]
        check(not ampersands, "no name carries an ampersand (seen: %s)" % ampersands)

        check(plot.description == EMPTY_GRID,
              "before any plot the plot area is described as %r (seen: %r)"
              % (EMPTY_GRID, plot.description))

        # The crosshair: held, the readout labels are named by what they show; released,
        # they are empty again, and each change is announced.
        readouts = [plot.getChildAtIndex(i) for i in range(plot.childCount)]
        readouts = [r for r in readouts if r is not None and r.getRole() == pyatspi.ROLE_LABEL]
        if check(len(readouts) == 2, "two readout labels in the plot area"):
            extents = plot.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            check((extents.width, extents.height) == PLOT_OUTER,
                  "the plot area is %d x %d pixels (seen: %d x %d)"
                  % (PLOT_OUTER + (extents.width, extents.height)))
            inner_x, inner_y = extents.x + PLOT_BORDER, extents.y + PLOT_BORDER

            def at(x, y):
                return [str(inner_x + x), str(inner_y + y)]

            # Before the first plot the plot area measures in twips from its inner corner.
            held = ["X: %d." % (148 * TWIPS_PER_PIXEL), " Y: %d." % (68 * TWIPS_PER_PIXEL)]
            events.clear()
            xdotool("mousemove", *at(98, 48), "mousedown", "1", "mousemove", *at(148, 68))
            def names():
                return [r.name for r in readouts]

            check(eventually(lambda: names() == held), "while the button is held the readouts are named %s (seen: %s)"
                  % (held, names()))
            check(eventually(lambda: heard(NAME_CHANGED, (PLOT_NAME, 0))
                             and heard(NAME_CHANGED, (PLOT_NAME, 1)), 3),
                  "the readouts' new names are announced while the button is held")
            events.clear()
            xdotool("mouseup", "1")
            check(eventually(lambda: names() == ["", ""]),
                  "after the release the readouts are unnamed (seen: %s)" % names())
            check(eventually(lambda: heard(NAME_CHANGED, (PLOT_NAME, 0))
                             and heard(NAME_CHANGED, (PLOT_NAME, 1)), 3),
                  "the emptied readouts are announced")
            check(plot.description == EMPTY_GRID,
                  "a crosshair drag leaves the description as it was (seen: %r)"
                  % plot.description)

        for keys, expected, what in (("alt+o", DIAGRAM, "Alt+O"),
                                     ("alt+c", EMPTY_GRID, "Alt+C"),
                                     ("alt+o", DIAGRAM, "Alt+O after Alt+C")):
            events.clear()
            xdotool("key", "--clearmodifiers", keys)
            check(eventually(lambda: plot.description == expected),
                  "after %s the plot area is described as %r (seen: %r)"
                  % (what, expected, plot.description))
            check(eventually(lambda: heard(DESCRIPTION_CHANGED, PLOT_NAME), 3),
                  "the new description after %s is announced" % what)
        check(plot.name == PLOT_NAME, "the plot area keeps its name (seen: %r)" % plot.name)

        xdotool("key", "--clearmodifiers", "alt+e")
        try:
            status = app.wait(10)
        except subprocess.TimeoutExpired:
            status = None
        check(status == 0, "Alt+E ends the program with status 0 (seen: %s)" % status)
    finally:
        stop(app)
        stop(server)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("FAIL: no session bus; run under dbus-run-session", file=sys.stderr)
        return 1
    # Stopped from outside (a test timeout), the program and Xvfb still go with us.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        run(sys.argv[1])
    except Exception as e:  # a tool that failed or a bus that broke: say so, fail
        traceback.print_exc()
        check(False, "the run went to its end (%s: %s)" % (type(e).__name__, e))
    if failures:
        print("%d check(s) failed:" % len(failures), file=sys.stderr)
        for f in failures:
            print("  -", f, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
