"""The terminal emulators the program is tried in: how each starts at
80x25 with its default settings running a command, the class of its
window, the Debian package it comes from, and the keys it keeps for
itself."""

import shutil
import subprocess
from dataclasses import dataclass, field
from typing import Callable

FONT = "DejaVu Sans Mono"


def _xterm(command):
    return ["xterm", "-geometry", "80x25", "-fa", FONT, "-fs", "11", "-e", *command]


def _urxvt(command):
    return ["urxvt", "-geometry", "80x25", "-fn", f"xft:{FONT}:size=11", "-e", *command]


def _st(command):
    return ["stterm", "-g", "80x25", "-f", f"{FONT}:size=11", "-e", *command]


def _xfce4(command):
    # Its own session bus, gone when the terminal ends.
    return ["dbus-run-session", "--", "xfce4-terminal", "--disable-server", "--geometry=80x25",
            f"--font={FONT} 11", "-x", *command]


def _konsole(command):
    return ["konsole", "--nofork", "-p", "TerminalColumns=80", "-p", "TerminalRows=25", "-e", *command]


def _mlterm(command):
    return ["mlterm", "-g", "80x25", "-e", *command]


def _kitty(command):
    return ["kitty", "-o", "initial_window_width=80c", "-o", "initial_window_height=25c",
            "-o", "remember_window_size=no", *command]


def _alacritty(command):
    return ["alacritty", "-o", "window.dimensions.columns=80", "-o", "window.dimensions.lines=25",
            "-e", *command]


@dataclass(frozen=True)
class Emulator:
    command: Callable[[list], list]  # the argv that runs a command in it
    window_class: str
    package: str  # the Debian package, for its version
    program: str  # the emulator's program, looked for before the test starts
    env: dict = field(default_factory=dict)
    # Keys the terminal acts on itself with its default settings: the
    # program never sees them, and they are not typed there.
    taken: tuple = ()
    # Other programs its command runs, each with the package that has it.
    helpers: tuple = ()
    # Whether the shell's cursor blinks with its default settings: what it
    # must do again once the program has given the terminal back.
    cursor_blinks: bool = False


# Software rendering: there is no GPU under Xvfb.
_GL = {"LIBGL_ALWAYS_SOFTWARE": "1"}

EMULATORS = {
    "xterm": Emulator(_xterm, "xterm", "xterm", "xterm"),
    "rxvt-unicode": Emulator(_urxvt, "URxvt", "rxvt-unicode", "urxvt"),
    "st": Emulator(_st, "st", "stterm", "stterm"),
    "xfce4-terminal": Emulator(_xfce4, "Xfce4-terminal", "xfce4-terminal", "xfce4-terminal", taken=("F1", "F10", "F11"),
                                 helpers=(("dbus-run-session", "dbus-daemon"),)),
    "konsole": Emulator(_konsole, "konsole", "konsole", "konsole"),
    "mlterm": Emulator(_mlterm, "mlterm", "mlterm", "mlterm"),
    "kitty": Emulator(_kitty, "kitty", "kitty", "kitty", env=_GL, cursor_blinks=True),
    "alacritty": Emulator(_alacritty, "Alacritty", "alacritty", "alacritty", env=_GL),
}

# What every test needs besides the emulator: the X server, the tool that
# types keys and finds windows, the one that takes screenshots.
COMMON = (("Xvfb", "xvfb"), ("xdotool", "xdotool"), ("xwd", "x11-apps"))


def missing(emulator):
    """The programs the test of this emulator needs that are not installed,
    each with its package, and the font if it is missing."""
    needed = COMMON + ((emulator.program, emulator.package),) + emulator.helpers
    gone = [f"{program} ({package})" for program, package in needed if shutil.which(program) is None]
    if shutil.which("fc-list") is not None:
        fonts = subprocess.run(["fc-list", f":family={FONT}", "family"], capture_output=True, text=True).stdout
        if not fonts.strip():
            gone.append(f"the font {FONT} (fonts-dejavu-core)")
    return gone
