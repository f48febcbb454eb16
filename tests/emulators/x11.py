"""An X server of its own, a terminal emulator on it, keys typed through the
server and the screen read back as pixels.

Only what Debian's packages give: Xvfb, xdotool and xwd. Every process this
module starts runs in a session of its own and is ended by its id."""

import fcntl
import os
import signal
import struct
import subprocess
import tempfile
import time

# Displays this suite may use; another test of the machine may hold some.
DISPLAYS = range(90, 100)


class NoServer(Exception):
    """No X server could be started here."""


def _session_members(sid):
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
        except OSError:
            continue
        # After the name: state, ppid, pgrp, session.
        if int(fields[3]) == sid:
            members.append(int(entry))
    return members


def end_session(process, grace=3.0):
    """Ends a process started with start_new_session and every process of
    its session, the daemons it left behind included."""
    sid = process.pid
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in _session_members(sid):
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            process.poll()
            if not _session_members(sid):
                return
            time.sleep(0.05)
    process.poll()


class Server:
    """Xvfb on the first free display of DISPLAYS."""

    def __init__(self, workdir, width=1024, height=768):
        if not _have("Xvfb"):
            raise NoServer("Xvfb is not installed")
        self.process = None
        # One test at a time picks and starts its server: two servers that
        # start on one display at once can both seem to have it.
        with open(os.path.join(tempfile.gettempdir(), "tollog-emulator-displays.lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            self._start(workdir, width, height)

    def _start(self, workdir, width, height):
        # Another run of these tests may hold every display for a while.
        deadline = time.monotonic() + 240
        while all(os.path.exists(f"/tmp/.X{number}-lock") for number in DISPLAYS):
            if time.monotonic() > deadline:
                raise RuntimeError("displays :90 to :99 stayed taken for 4 minutes")
            time.sleep(0.25)
        tried = False
        for number in DISPLAYS:
            if os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            tried = True
            log = open(os.path.join(workdir, f"xvfb-{number}.log"), "wb")
            process = subprocess.Popen(
                # Without -noreset the server resets when its last client
                # leaves, and refuses the next one while it does.
                ["Xvfb", f":{number}", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
            log.close()
            if self._ready(number, process):
                self.process, self.display = process, f":{number}"
                return
            end_session(process)
        if tried:
            raise NoServer("no X server could start on displays :90 to :99")
        raise RuntimeError("displays :90 to :99 were taken while a server started")

    @staticmethod
    def _ready(number, process):
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if process.poll() is not None or _holds_lock(number, process) is False:
                return False
            probe = subprocess.run(["xdotool", "getdisplaygeometry"], env={**os.environ, "DISPLAY": f":{number}"},
                                   stdin=subprocess.DEVNULL, capture_output=True)
            if probe.returncode == 0:
                # Some server answers; a server has written its lock before
                # it listens, so the lock now says whose it is.
                return _holds_lock(number, process) is True and process.poll() is None
            time.sleep(0.1)
        return False

    def stop(self):
        if self.process:
            end_session(self.process)
            self.process = None


def _holds_lock(number, process):
    """Whether the display is this server's: another one started at the
    same moment may have won it."""
    try:
        with open(f"/tmp/.X{number}-lock") as lock:
            return int(lock.read().strip()) == process.pid
    except (OSError, ValueError):
        return None  # not written yet


def _have(program):
    return any(os.access(os.path.join(directory, program), os.X_OK)
               for directory in os.environ.get("PATH", "/usr/bin:/bin").split(os.pathsep))


class Shot:
    """One screenshot of the whole server, read pixel by pixel."""

    def __init__(self, display):
        data = subprocess.run(["xwd", "-root", "-silent", "-display", display], stdin=subprocess.DEVNULL,
                              capture_output=True, check=True).stdout
        header = struct.unpack(">25I", data[:100])
        header_size, self.width, self.height = header[0], header[4], header[5]
        self.bytes_per_pixel, self.line = header[11] // 8, header[12]
        colours = header[19]
        masks = header[14:17]
        self.pixels = data[header_size + 12 * colours:]
        # ZPixmap, least significant byte first: blue, green, red; the masks
        # say where each primary is.
        self.shifts = [mask.bit_length() - 8 for mask in masks]
        self.lsb = header[7] == 0

    def rgb(self, x, y):
        i = y * self.line + x * self.bytes_per_pixel
        raw = self.pixels[i:i + self.bytes_per_pixel]
        value = int.from_bytes(raw, "little" if self.lsb else "big")
        return tuple((value >> shift) & 0xFF for shift in self.shifts)


class Keyboard:
    """Keys typed into one window through the server."""

    def __init__(self, display, window):
        self.env = {**os.environ, "DISPLAY": display}
        self.window = window

    def keys(self, *names, delay=60):
        # The focus is given again before every batch: nothing else may
        # hold it (there is no window manager to keep it).
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window, "key", "--clearmodifiers",
                        "--delay", str(delay), *names], env=self.env, stdin=subprocess.DEVNULL,
                       capture_output=True, check=True)


def find_window(display, window_class, process, timeout=40):
    """The visible window of a class, once it has been mapped."""
    env = {**os.environ, "DISPLAY": display}
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            return None
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", window_class], env=env,
                               stdin=subprocess.DEVNULL, capture_output=True, text=True)
        windows = found.stdout.split()
        if windows:
            return windows[0]
        time.sleep(0.2)
    return None


def window_geometry(display, window):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env={**os.environ, "DISPLAY": display},
                         stdin=subprocess.DEVNULL, capture_output=True, text=True, check=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])
