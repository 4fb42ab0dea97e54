"""A screen-reader session of a test's own: on the session bus of a11y_session.main, an
Xvfb, a speech-dispatcher that speaks through espeak-ng into ALSA's null device, and Orca,
whose debug log says what it speaks (its `SPEECH OUTPUT:` lines).

Everything lives in directories of the run's own (runtime, configuration, data, cache,
Orca's preferences), so a run never meets the user's desktop or another run; what is still
running from its runtime directory at the end is ended by process id. Orca allows one
instance per user, as it sees them in /proc: each run has process and mount namespaces of
its own (a11y_session.apart), so its Orca sees neither the person's Orca nor another run's,
and they run side by side.

Used by tst_orca.py: orca_session.main(script, body, usage, count) runs
body(session, *arguments) on a bus of its own, with Xvfb and speech-dispatcher started
(body starts Orca when it wants it), and turns its checks into the exit status. With
TELVARO_ORCA_KEEP_LOG set to a file name, Orca's debug log is copied there at the end.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import a11y_session
from a11y_session import check, wait

RUN_TIMEOUT = 100  # seconds for the whole run; every wait inside has its own, shorter one

# One utterance as Orca 43 logs it: the text in quotes, perhaps the voice it chose, then
# the voice's settings as a dictionary.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)? ?\{'\w+': .*\}$")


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


class Session:
    """The pieces of one run, started in order and stopped in reverse."""

    def __init__(self, base):
        self.base = base
        self.processes = []
        self.env = a11y_session.app_env()
        self.env.pop("SPEECHD_ADDRESS", None)
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            self.env[name] = self._dir(name.lower())
        self.log = None
        self.start_sound(server=False)  # no tone of a run reaches the user's sound server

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
        server, display = a11y_session.start_xvfb(lambda argv: self._start(argv, "xvfb"))
        if server is None:
            return False
        self.env["DISPLAY"] = display
        return True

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
        path = os.path.join(self.base, "orca-debug.log")
        self.orca = self._start(["orca", "--user-prefs", prefs, "--debug", "--debug-file",
                                 path], "orca")
        self.log = OrcaLog(path)
        ready = wait(lambda: self.orca.poll() is not None or (
            os.path.exists(path) and self.log.contains("ORCA: Startup complete")), 20)
        if self.orca.poll() is not None:
            print("Orca ended at once:\n"
                  + self.output_of("orca"), file=sys.stderr)
            return False
        return bool(ready)

    def start_sound(self, server=True):
        """The program's sound: on a PulseAudio of the run's own (a null sink, a socket,
        a runtime directory and a home of its own), or, with server False, an address
        where none listens. Neither starts a server of the client's own."""
        config = os.path.join(self._dir("pulse-client"), "client.conf")
        with open(config, "w") as f:
            f.write("autospawn = no\n")
        socket = os.path.join(self.base, "pulse.sock")
        self.env["PULSE_CLIENTCONFIG"] = config
        self.env["PULSE_SERVER"] = "unix:" + socket
        if not server:
            return True
        env = dict(self.env, XDG_RUNTIME_DIR=self._dir("pulse-runtime"),
                   HOME=self._dir("pulse-home"))
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop("DISPLAY", None)
        out = open(os.path.join(self.base, "pulse.out"), "w")
        pulse = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
             "--use-pid-file=false", "--system=false", "--log-target=stderr",
             "-L", "module-null-sink sink_name=graph rate=44100 channels=2",
             "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket],
            env=env, stdout=out, stderr=subprocess.STDOUT)
        out.close()
        self.processes.append(pulse)
        return bool(wait(lambda: pulse.poll() is not None or subprocess.run(
            ["pactl", "info"], env=self.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL).returncode == 0, 10) and pulse.poll() is None)

    def launch(self, argv):
        return self._start(argv, "app")

    def xdotool(self, *args):
        a11y_session.xdotool(self.env, *args)

    def close(self):
        for process in reversed(self.processes):
            a11y_session.stop(process)


def run(body, args):
    """body(session, *args) with Xvfb and speech-dispatcher started; everything started
    is stopped afterwards, whatever happened."""
    base = tempfile.mkdtemp(prefix="telvaro-orca-")
    session = Session(base)
    ended = False  # whether body came to its end rather than broke off
    try:
        if (check(session.start_xvfb(), "Xvfb started")
                and check(session.start_speech(), "speech-dispatcher started")):
            body(session, *args)
        ended = True
    finally:
        session.close()
        # Orca's whole log, for whoever wants to read what it heard and said.
        kept = os.environ.get("TELVARO_ORCA_KEEP_LOG")
        if kept and os.path.exists(os.path.join(base, "orca-debug.log")):
            shutil.copy(os.path.join(base, "orca-debug.log"), kept)
            print("Orca's log kept in", kept)
        if (a11y_session.failures or not ended) and session.log:
            print("Orca said:", session.log.spoken, file=sys.stderr)
        shutil.rmtree(base, ignore_errors=True)


def main(script, body, usage, count):
    """Runs script again on a session bus of its own, and there calls body(session,
    *arguments) with its count arguments."""
    return a11y_session.main(script, lambda *args: run(body, args), usage, count,
                             RUN_TIMEOUT, "telvaro-orca-run-")
