"""A run on a session bus of its own, and what every accessibility test does there: record
checks, poll the AT-SPI tree, start an Xvfb, end what was started.

main(script, body, usage, ...) runs script again under dbus-run-session, with a runtime
directory of its own, so that the accessibility bus has its socket there and runs side by
side never meet. On that bus it calls body(*arguments) and turns the checks into the exit
status: 0 when every check holds, 1 when one fails, 2 for a wrong command line. When the
run ends, whatever is still running from that directory (the accessibility bus outlives
its session bus at times) is ended by its process id.

GLib and pyatspi are this module's attributes once body runs: loaded only on the bus of
the run's own. Debian's python3-pyatspi is for /usr/bin/python3 alone.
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

GLib = pyatspi = None  # loaded once the run is on a session bus of its own

failures = []


def check(ok, what):
    if ok:
        print("ok:", what)
    else:
        print("FAIL:", what, file=sys.stderr)
        failures.append(what)
    return ok


def pump():
    """Hands the accessibility events that have come in over the bus to their listeners."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait(fn, timeout=10.0):
    """Polls fn, delivering bus events between tries, until it gives a true value or the
    time is up; returns that value, or the last one."""
    end = time.monotonic() + timeout
    while True:
        pump()
        try:
            value = fn()
        except GLib.Error:  # the object went away or the bus was busy: try again
            value = None
        if value or time.monotonic() > end:
            return value
        time.sleep(0.02)


def stop(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(3)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(3)


def app_env():
    """The environment for the program and the tools around it: Qt on X11 with its
    accessibility bridge on, at the scale the display gives."""
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_ACCESSIBILITY", "QT_SCALE_FACTOR"):
        env.pop(name, None)
    return env


def xdotool(env, *args):
    subprocess.run(["xdotool", *args], env=env, check=True, timeout=10,
                   stdout=subprocess.DEVNULL)


RUN_ID = "TELVARO_A11Y_RUN_ID"  # the process id of a11y_session.main, outside the namespaces


def display_in_use(n):
    return (os.path.exists("/tmp/.X%d-lock" % n)
            or os.path.exists("/tmp/.X11-unix/X%d" % n))


def start_xvfb(start):
    """An Xvfb on a free display, started by start(argv), which gives its process.
    Returns the process and the display's name, or None, None."""
    # Tests run side by side: start from a display number derived from the process id the
    # run has outside its namespaces (inside, every run's ids are the same few numbers).
    seed = int(os.environ.get(RUN_ID, os.getpid()))
    for attempt in range(50):
        n = 100 + (seed * 7 + attempt * 13) % 800
        if display_in_use(n):
            continue
        server = start(["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24", "-dpi", "96",
                        "-nolisten", "tcp", "-noreset"])
        if wait(lambda: server.poll() is not None
                or os.path.exists("/tmp/.X11-unix/X%d" % n), 10) and server.poll() is None:
            return server, ":%d" % n
        stop(server)
    return None, None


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


def on_session_bus(body, args):
    """The checks, on the session bus that dbus-run-session has just started."""
    # Loaded only here: reaching for the accessibility bus without a session bus of our
    # own would start one for the display, which nothing would end.
    global GLib, pyatspi
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import GLib
    import pyatspi

    # Stopped from outside, what the run started still goes with us.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        body(*args)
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


def zombie(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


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


def apart():
    """The command that puts a run in process and mount namespaces of its own, with a /proc
    of its own: what it starts sees no process of the person's session or of another run
    (Orca refuses to start while it sees another Orca of the same user, and would take
    that one's place if told to), and when the run's first process ends, the kernel ends
    everything the run left. An ordinary user gets these namespaces inside a user namespace
    of their own, with their own user id in it."""
    own_user = [] if os.getuid() == 0 else ["--map-current-user"]
    return ["unshare", *own_user, "--pid", "--fork", "--kill-child", "--mount",
            "--mount-proc", "--propagation", "private", "--"]


def main(script, body, usage, count, run_timeout, prefix):
    """Runs script again under dbus-run-session with its count arguments, and there calls
    body(*arguments); the whole run may take run_timeout seconds. prefix names the run's
    runtime directory."""
    if len(sys.argv) == count + 2 and sys.argv[1] == INNER:
        return on_session_bus(body, sys.argv[2:])
    if len(sys.argv) != count + 1:
        print(usage, file=sys.stderr)
        return 2
    runtime = tempfile.mkdtemp(prefix=prefix)  # mode 0700, as a runtime directory must be
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    env[RUN_ID] = str(os.getpid())
    # Nothing of a desktop session the run may have been started in reaches the run's bus
    # or what that bus starts on demand: the accessibility bus would announce itself on the
    # root window of the session's display. (Run by CTest, none of these is set.)
    for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    # Stopped from outside, we still end what was started (Ctrl+C does so by itself).
    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, lambda *_: sys.exit(1))
    status = 1
    try:
        session = subprocess.Popen(
            apart() + ["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(script),
                       INNER, *sys.argv[1:]], env=env)
        try:
            status = session.wait(run_timeout)
        except subprocess.TimeoutExpired:
            print("FAIL: the run took more than %d seconds" % run_timeout, file=sys.stderr)
    finally:
        left = started_from(runtime)
        if left:
            print("note: ending what the run left behind: %s" % ", ".join(
                "%d %s" % (pid, command(pid)) for pid in left))
            end_all(left)
        shutil.rmtree(runtime, ignore_errors=True)
    return status if status >= 0 else 1  # a run ended by a signal failed
