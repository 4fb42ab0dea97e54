"""A screen-reader session of a test's own: a session bus with its accessibility bus, an
Xvfb, a speech-dispatcher that speaks through espeak-ng into ALSA's null device, and Orca,
whose debug log says what it speaks (its `SPEECH OUTPUT:` lines).

Everything lives in directories of the run's own (runtime, configuration, data, cache,
Orca's preferences), so a run never meets the user's desktop or another run; what is still
running from its runtime directory at the end is ended by process id. Orca allows one
instance per user: the tests that use this must not run side by side (a CTest resource
lock), and a run that finds another Orca fails rather than touch it.

Used by tst_orca.py: orca_session.main(script, body, usage) runs body(session, *arguments)
on a bus of its own, with Xvfb and speech-dispatcher started (body starts Orca when it
wants it), and turns its checks into the exit status. With TELVARO_ORCA_KEEP_LOG
set to a file name, Orca's debug log is copied there at the end.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

INNER = "--on-session-bus"
RUN_TIMEOUT = 100  # seconds for the whole run; every wait inside has its own, shorter one

GLib = pyatspi = None  # loaded once the run is on a session bus of its own

# One utterance as Orca 43 logs it: the text in quotes, perhaps the voice it chose, then
# the voice's settings as a dictionary.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)? ?\{'\w+': .*\}$")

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


def wait(fn, timeout):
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


class OrcaLog:
    """What Orca has spoken, read from its debug log as it grows. A mark divides what was
    spoken before an action from what came after it."""

    def __init__(self, path):
        self.path = path
        self.read_to = 0
        self.partial = ""
        self.spoken = []
        self.mark = 0

    def _read(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                f.seek(self.read_to)
                new = f.read()
                self.read_to = f.tell()
        except OSError:
            return
        lines = (self.partial + new).split("\n")
        self.partial = lines.pop()  # a line Orca has not finished writing
        for line in lines:
            m = SPOKEN.search(line)
            if m:
                self.spoken.append(m.group(1))

    def since_mark(self):
        self._read()
        return self.spoken[self.mark:]

    def set_mark(self):
        """From now on, only what is spoken after this counts."""
        self._read()
        self.mark = len(self.spoken)

    def wait_for(self, wanted, timeout=10.0):
        """Waits until Orca speaks an utterance for which wanted(text) holds, after the
        mark; moves the mark past it and returns it, or None when the time is up."""
        def found():
            for i, text in enumerate(self.since_mark()):
                if wanted(text):
                    self.mark += i + 1
                    return text
            return None
        return wait(found, timeout)

    def contains(self, needle):
        with open(self.path, encoding="utf-8", errors="replace") as f:
            return needle in f.read()


def other_orcas():
    """The Orcas this user runs, as Orca itself looks for them: by process name."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % entry) as f:
                if f.read().strip() != "orca":
                    continue
            if os.stat("/proc/" + entry).st_uid == os.getuid():
                found.append(int(entry))
        except OSError:  # gone already
            pass
    return found


def display_in_use(n):
    return (os.path.exists("/tmp/.X%d-lock" % n)
            or os.path.exists("/tmp/.X11-unix/X%d" % n))


class Session:
    """The pieces of one run, started in order and stopped in reverse."""

    def __init__(self, base):
        self.base = base
        self.processes = []
        self.env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_ACCESSIBILITY",
                     "QT_SCALE_FACTOR", "SPEECHD_ADDRESS"):
            self.env.pop(name, None)
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            self.env[name] = self._dir(name.lower())
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.log = None

    def _dir(self, name):
        path = os.path.join(self.base, name)
        os.makedirs(path, exist_ok=True)
        return path

    def _start(self, argv, what, **kwargs):
        out = open(os.path.join(self.base, what + ".out"), "w")
        process = subprocess.Popen(argv, env=self.env, stdout=out, stderr=subprocess.STDOUT,
                                   **kwargs)
        out.close()
        self.processes.append(process)
        return process

    def output_of(self, what):
        with open(os.path.join(self.base, what + ".out"), errors="replace") as f:
            return f.read()

    def start_xvfb(self):
        # Tests run side by side: start from a display number derived from our process id.
        for attempt in range(50):
            n = 100 + (os.getpid() * 7 + attempt * 13) % 800
            if display_in_use(n):
                continue
            server = self._start(["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24",
                                  "-dpi", "96", "-nolisten", "tcp", "-noreset"], "xvfb")
            if wait(lambda: server.poll() is not None
                    or os.path.exists("/tmp/.X11-unix/X%d" % n), 10) and server.poll() is None:
                self.env["DISPLAY"] = ":%d" % n
                return True
            stop(server)
        return False

    def start_speech(self):
        """A speech-dispatcher of our own, on a socket of our own. The one a client would
        start by itself tries PulseAudio, stalls, and Orca then hangs."""
        config = self._dir("speech-dispatcher")
        os.makedirs(os.path.join(config, "modules"), exist_ok=True)
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write('AudioOutputMethod "alsa"\n'
                    'AudioALSADevice "null"\n'
                    'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                    'DefaultModule espeak-ng\n')
        open(os.path.join(config, "modules", "espeak-ng.conf"), "w").close()
        socket = os.path.join(self.base, "speechd.sock")
        self.env["SPEECHD_ADDRESS"] = "unix_socket:" + socket
        server = self._start(["speech-dispatcher", "--run-single", "--timeout", "0",
                              "--log-level", "1", "--communication-method", "unix_socket",
                              "--socket-path", socket, "--config-dir", config,
                              "--log-dir", self._dir("speech-dispatcher-log")], "speechd")
        return bool(wait(lambda: server.poll() is not None or os.path.exists(socket), 10)
                    and server.poll() is None)

    def start_orca(self):
        """Orca with settings written beforehand, so that it asks nothing, and a debug log
        written line by line, so that a test can wait on what it has just said."""
        prefs = self._dir("orca")
        with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
            json.dump({"general": {"enableBraille": False, "enableSound": False},
                       "profiles": {"default": {"profile": ["Default", "default"],
                                                "pronunciations": {}, "keybindings": {}}},
                       "pronunciations": {}, "keybindings": {}}, f)
        # Orca loads this file from its preferences as the user's own customisations; its
        # log is otherwise written in blocks, long after what it tells of.
        with open(os.path.join(prefs, "orca-customizations.py"), "w") as f:
            f.write("from orca import debug\n"
                    "if debug.debugFile:\n"
                    "    debug.debugFile.reconfigure(line_buffering=True)\n")
        # Orca will not start while another Orca of this user runs: a run of another
        # build's tests, say. Wait for that one to end rather than fail at once.
        if not wait(lambda: not other_orcas(), 60):
            print("another Orca of this user is still running: %s" % other_orcas(),
                  file=sys.stderr)
            return False
        path = os.path.join(self.base, "orca-debug.log")
        self.orca = self._start(["orca", "--user-prefs", prefs, "--debug", "--debug-file",
                                 path], "orca")
        self.log = OrcaLog(path)
        ready = wait(lambda: self.orca.poll() is not None or (
            os.path.exists(path) and self.log.contains("ORCA: Startup complete")), 20)
        if self.orca.poll() is not None:
            print("Orca ended at once (another Orca of this user running?):\n"
                  + self.output_of("orca"), file=sys.stderr)
            return False
        return bool(ready)

    def launch(self, argv):
        return self._start(argv, "app")

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=10,
                       stdout=subprocess.DEVNULL)

    def close(self):
        for process in reversed(self.processes):
            stop(process)


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find(root, role, name):
    for node in walk(root):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def on_session_bus(body, args):
    """The run, on the session bus that dbus-run-session has just started."""
    # Loaded only here: reaching for the accessibility bus without a session bus of our
    # own would start one for the display, which nothing would end.
    global GLib, pyatspi
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import GLib
    import pyatspi

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    base = tempfile.mkdtemp(prefix="telvaro-orca-")
    session = Session(base)
    try:
        if (check(session.start_xvfb(), "Xvfb started")
                and check(session.start_speech(), "speech-dispatcher started")):
            body(session, *args)
    except Exception as e:  # a tool that failed or a bus that broke: say so, fail
        traceback.print_exc()
        check(False, "the run went to its end (%s: %s)" % (type(e).__name__, e))
    finally:
        session.close()
        # Orca's whole log, for whoever wants to read what it heard and said.
        kept = os.environ.get("TELVARO_ORCA_KEEP_LOG")
        if kept and os.path.exists(os.path.join(base, "orca-debug.log")):
            shutil.copy(os.path.join(base, "orca-debug.log"), kept)
            print("Orca's log kept in", kept)
        if failures and session.log:
            print("Orca said:", session.log.spoken, file=sys.stderr)
        shutil.rmtree(base, ignore_errors=True)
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


def main(script, body, usage):
    """Runs script again under dbus-run-session, with a runtime directory of its own, and
    there calls body(session, *arguments)."""
    if len(sys.argv) >= 2 and sys.argv[1] == INNER:
        return on_session_bus(body, sys.argv[2:])
    if len(sys.argv) < 2:
        print(usage, file=sys.stderr)
        return 2
    runtime = tempfile.mkdtemp(prefix="telvaro-orca-run-")  # mode 0700, as it must be
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, lambda *_: sys.exit(1))
    status = 1
    try:
        session = subprocess.Popen(
            ["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(script), INNER,
             *sys.argv[1:]], env=env)
        try:
            status = session.wait(RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            print("FAIL: the run took more than %d seconds" % RUN_TIMEOUT, file=sys.stderr)
    finally:
        left = started_from(runtime)
        if left:
            end_all(left)
        shutil.rmtree(runtime, ignore_errors=True)
    return status if status >= 0 else 1  # a run ended by a signal failed
