#!/usr/bin/env python3
"""Remakes the README's pictures, docs/main-menu.png and docs/report.png:
the program on the sample call log in a real xterm (80x25, DejaVu Sans
Mono 11, its default colours otherwise) under an X server of its own,
the main menu and then item 1's report of month 03, each cut to the
window.

    tools/make_pictures.py [BINARY]     (default: build/tollog)

Needs what the emulator tests need for xterm: Xvfb (xvfb), xdotool, xwd
(x11-apps), xterm and the font (fonts-dejavu-core). Writes the PNG files
itself (zlib), so no image tool is needed."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "emulators"))
import x11  # noqa: E402
from emulators import EMULATORS  # noqa: E402

BLUE = (0, 0, 170)  # the main menu's screen, PC colour 1


def png(path, width, height, rows):
    """A 24-bit RGB PNG of rows of (r, g, b) pixels."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(v for rgb in row for v in rgb) for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def near(a, b, limit=30):
    return sum(abs(x - y) for x, y in zip(a, b)) <= limit


class Window:
    def __init__(self, display, area):
        self.display = display
        self.x, self.y, self.width, self.height = area

    def pixels(self):
        shot = x11.Shot(self.display)
        return [[shot.rgb(self.x + i, self.y + j) for i in range(self.width)] for j in range(self.height)]

    def cell(self, rows, row, column):
        """The pixel at the centre of a cell of the 80x25 grid."""
        return rows[int((row - 0.5) * self.height / 25)][int((column - 0.5) * self.width / 80)]

    def settled(self, condition, timeout=20):
        """The window's pixels once they satisfy the condition and the next
        shot shows the same."""
        deadline = time.monotonic() + timeout
        earlier = None
        while time.monotonic() < deadline:
            rows = self.pixels()
            if condition(rows) and rows == earlier:
                return rows
            earlier = rows if condition(rows) else None
            time.sleep(0.1)
        sys.exit("tools/make_pictures.py: the screen never showed what was awaited")


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "tollog"))
    if not os.access(binary, os.X_OK):
        sys.exit(f"tools/make_pictures.py: no program at {binary} (cmake --workflow --preset run)")
    xterm = EMULATORS["xterm"]
    work = tempfile.mkdtemp(prefix="tollog-pictures-")
    server = emulator = None
    try:
        run = os.path.join(work, "run")
        os.mkdir(run)
        shutil.copy(os.path.join(ROOT, "examples", "TOLLOG.TIM"), run)
        server = x11.Server(work)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": work, "LANG": "C.UTF-8",
               "DISPLAY": server.display}
        emulator = subprocess.Popen(xterm.command(["sh", "-c", f"cd {run} && exec {binary}"]), env=env, cwd=work,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                    start_new_session=True)
        window = x11.find_window(server.display, xterm.window_class, emulator)
        if window is None:
            sys.exit("tools/make_pictures.py: xterm's window never opened")
        area = Window(server.display, x11.window_geometry(server.display, window))
        keyboard = x11.Keyboard(server.display, window)

        # The main menu: the screen blue, the bar (red) on item 1.
        menu = area.settled(lambda rows: near(area.cell(rows, 1, 1), BLUE) and near(area.cell(rows, 10, 23), (170, 0, 0)))
        png(os.path.join(ROOT, "docs", "main-menu.png"), area.width, area.height, menu)

        # Item 1, month 03: its brown box, then the report with its totals,
        # the prompt in the
        # phase that shows its letters (the most ink on row 21).
        keyboard.keys("F1")
        area.settled(lambda rows: near(area.cell(rows, 7, 20), (170, 85, 0)))
        keyboard.keys("0", "3", "Return")
        time.sleep(1)
        best, ink = None, -1
        for _ in range(12):
            rows = area.pixels()
            top = int(20 * area.height / 25)
            bottom = int(21 * area.height / 25)
            left = int(26 * area.width / 80)
            right = int(51 * area.width / 80)
            count = sum(1 for j in range(top, bottom) for i in range(left, right) if not near(rows[j][i], (170, 0, 0)))
            if count > ink:
                best, ink = rows, count
            time.sleep(0.09)
        png(os.path.join(ROOT, "docs", "report.png"), area.width, area.height, best)
        keyboard.keys("space")
        keyboard.keys("F4")
        print("wrote docs/main-menu.png and docs/report.png")
    finally:
        if emulator:
            x11.end_session(emulator)
        if server:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
