#!/usr/bin/python3
"""The real telvaro binary as a screen reader meets it: through the AT-SPI accessibility
bus, under its own Xvfb, driven by xdotool.

Usage: /usr/bin/python3 tst_a11y.py /path/to/telvaro

It runs itself again under dbus-run-session, on a session bus of its own whose
accessibility bus has its socket in a runtime directory of its own, so that runs side by
side never meet; when that ends, whatever is still running from that directory (the
accessibility bus outlives its session bus at times) is ended by its process id. The
checks need Debian's python3-pyatspi, which only /usr/bin/python3 can import. Exits 0
when every check holds, 1 when one fails.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

INNER = "--on-session-bus"
RUN_TIMEOUT = 150  # seconds for the whole run; every wait inside has its own, shorter one

GLib = pyatspi = None  # loaded once the run is on a session bus of its own

# AT-SPI's role names, as getRoleName gives them.
R_PANEL, R_PUSH_BUTTON, R_RADIO_BUTTON = "panel", "push button", "radio button"
R_TEXT, R_LABEL, R_CHART = "text", "label", "chart"

# What the window's controls are called, frame by frame, written down from the layout:
# the frames by their titles (the last frame has none), the buttons by their captions
# without the access-key ampersand, the option buttons by their captions and the fields by
# the labels level with them, runs of blanks read as one.
FRAMES = [
    ("FILTER TYPE", [
        (R_RADIO_BUTTON, "Low pass filter"),
        (R_RADIO_BUTTON, "Band pass filter"),
        (R_RADIO_BUTTON, "High pass filter"),
        (R_RADIO_BUTTON, "Band stopp filter"),
    ]),
    ("FILTER CHARACTERISTICS", [
        (R_RADIO_BUTTON, "Maximally flat amplitude"),
        (R_RADIO_BUTTON, "Chebychev"),
        (R_RADIO_BUTTON, "Maximally flat delay"),
        (R_RADIO_BUTTON, "Bessel"),
        (R_RADIO_BUTTON, "Raised cosine"),
    ]),
    ("FILTER PARAMETERS", [
        (R_TEXT, "Center Frequency (MHz)"),
        (R_TEXT, "Filter Sections (N)"),
        (R_TEXT, "Riple (dB)"),
        (R_TEXT, "Band Width (MHz)"),
        (R_TEXT, "Unloaded Q"),
    ]),
    ("CALCULATE", [
        (R_PUSH_BUTTON, "Delay"),
        (R_PUSH_BUTTON, "Phase"),
        (R_PUSH_BUTTON, "Amplitude"),
    ]),
    ("", [
        (R_PUSH_BUTTON, "Print Plots"),
        (R_PUSH_BUTTON, "Clear Plots"),
        (R_PUSH_BUTTON, "Exit"),
    ]),
]
# The roles whose names are checked; labels and the picture are left out of the lists.
NAMED_ROLES = {R_PANEL, R_PUSH_BUTTON, R_RADIO_BUTTON, R_TEXT}

PLOT_NAME = "Plot area"
# Every description of the plot area ends in the sentence on its keys.
KEYS = (". Arrow keys move a crosshair, Home, End, Page Up and Page Down take it to the edges,"
        " 1, 2 and 3 put it on a curve, and Escape hides it.")
EMPTY_GRID = "Empty grid, nothing plotted" + KEYS
# The default plot in a plot area 677 pixels wide.
DIAGRAM = "Curves 1 red, 2 blue, 3 teal; x 0.00 to 4.00; y -0.74 to 21.34" + KEYS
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
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def forget_events():
    """Forgets what has been announced so far, including what is still on its way: the bus
    keeps one sender's messages in order, so what came before our last answer is here."""
    pump()
    events.clear()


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
    for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_ACCESSIBILITY", "QT_SCALE_FACTOR"):
        env.pop(name, None)
    # At another scale factor the pointer's places below are not the plot area's; the
    # names and descriptions, the axis ranges among them, must read the same.
    scale = os.environ.get("TELVARO_A11Y_SCALE")
    if scale:
        env["QT_SCALE_FACTOR"] = scale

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
        plot = eventually(lambda: find(root, R_CHART, PLOT_NAME), 10)
        if not check(plot is not None, "the plot area is in the tree, named %r" % PLOT_NAME):
            return
        # Keys and the pointer reach the window once it is on the screen.
        check(eventually(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Telvaro$"], env=env,
            stdout=subprocess.DEVNULL).returncode == 0), "the window Telvaro is shown")

        for title, controls in FRAMES:
            frame = find(root, R_PANEL, title)
            if not check(frame is not None, "a frame named %r" % title):
                continue
            named = [(c.getRoleName(), c.name) for c in (frame.getChildAtIndex(i)
                                                     for i in range(frame.childCount))
                     if c is not None and c.getRoleName() in NAMED_ROLES]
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
        readouts = [r for r in readouts if r is not None and r.getRoleName() == R_LABEL]
        if check(len(readouts) == 2, "two readout labels in the plot area") and not scale:
            extents = plot.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            check((extents.width, extents.height) == PLOT_OUTER,
                  "the plot area is %d x %d pixels (seen: %d x %d)"
                  % (PLOT_OUTER + (extents.width, extents.height)))
            inner_x, inner_y = extents.x + PLOT_BORDER, extents.y + PLOT_BORDER

            def at(x, y):
                return [str(inner_x + x), str(inner_y + y)]

            def names():
                return [r.name for r in readouts]

            # Before the first plot the plot area measures in twips from its inner corner;
            # the labels are named exactly as they read, the blank before "Y" included.
            held = ["X: %d." % (148 * TWIPS_PER_PIXEL), " Y: %d." % (68 * TWIPS_PER_PIXEL)]
            forget_events()
            xdotool("mousemove", *at(98, 48), "mousedown", "1", "mousemove", *at(148, 68))
            check(eventually(lambda: names() == held),
                  "while the button is held the readouts are named %s (seen: %s)"
                  % (held, names()))
            check(eventually(lambda: heard(NAME_CHANGED, (PLOT_NAME, 0))
                             and heard(NAME_CHANGED, (PLOT_NAME, 1)), 3),
                  "the readouts' new names are announced while the button is held")
            forget_events()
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
            forget_events()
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


def on_session_bus(binary):
    """The checks, on the session bus that dbus-run-session has just started."""
    # Loaded only here: reaching for the accessibility bus without a session bus of our
    # own would start one for the display, which nothing would end.
    global GLib, pyatspi
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import GLib
    import pyatspi

    # Stopped from outside, the program and Xvfb still go with us.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        run(binary)
    except Exception as e:  # a tool that failed or a bus that broke: say so, fail
        traceback.print_exc()
        check(False, "the run went to its end (%s: %s)" % (type(e).__name__, e))
    if failures:
        print("%d check(s) failed:" % len(failures), file=sys.stderr)
        for f in failures:
            print("  -", f, file=sys.stderr)
        return 1
    return 0


def started_from(runtime):
    """The processes whose environment names our runtime directory, but this one."""
    mark = ("XDG_RUNTIME_DIR=" + runtime).encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if mark in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:  # gone already, or not ours to read
            pass
    return found


def command(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return "?"


def end_all(pids):
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        end = time.monotonic() + 3
        while pids and time.monotonic() < end:
            time.sleep(0.05)
            pids = [p for p in pids if os.path.exists("/proc/%d" % p) and not zombie(p)]
        if not pids:
            return


def zombie(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def main():
    if len(sys.argv) == 3 and sys.argv[1] == INNER:
        return on_session_bus(sys.argv[2])
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    runtime = tempfile.mkdtemp(prefix="telvaro-a11y-")  # mode 0700, as a runtime dir must be
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    # Stopped from outside, we still end what was started (Ctrl+C does so by itself).
    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, lambda *_: sys.exit(1))
    status = 1
    try:
        session = subprocess.Popen(
            ["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(__file__), INNER,
             sys.argv[1]], env=env)
        try:
            status = session.wait(RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            print("FAIL: the run took more than %d seconds" % RUN_TIMEOUT, file=sys.stderr)
    finally:
        left = started_from(runtime)
        if left:
            print("note: ending what the run left behind: %s" % ", ".join(
                "%d %s" % (pid, command(pid)) for pid in left))
            end_all(left)
        shutil.rmtree(runtime, ignore_errors=True)
    return status if status >= 0 else 1  # a run ended by a signal failed


if __name__ == "__main__":
    sys.exit(main())
