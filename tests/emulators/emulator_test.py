#!/usr/bin/env python3
"""The program in one real terminal emulator under an X server of its own,
with the emulator's default settings: keys typed through the server, the
screen read back from screenshots, the month entries read back from the
names of the monthly logs the program writes.

Usage: emulator_test.py EMULATOR TOLLOG SOURCE_DIR
Exit status 0 when every check passed (or failed where a failure is
expected, see KNOWN), 1 otherwise, 77 (skipped) when a program the test
needs is not installed or no X server can start here."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cells import NAMES, PC, Cell, Grid, distance, glyph_problem, is_pc, looks_like  # noqa: E402
from emulators import EMULATORS, missing  # noqa: E402
import x11  # noqa: E402

# Checks that fail today in an emulator, with what is missing. A check
# listed here that passes is reported, and does not fail the test.
KNOWN = {}

# The month entries: xdotool key names typed after F2 or "<", and the entry
# the monthly log's name must then hold. Each key of the entry's table with
# insert mode off and, where insert mode changes what it does, on.
ENTRIES = [
    ("characters", "0 4", "04"),
    ("Backspace", "a b c BackSpace", "ab"),
    ("Backspace at the start takes the character under the cursor", "a b c Home BackSpace", "bc"),
    ("Backspace keeps insert mode", "a b c Left Insert BackSpace x", "axc"),
    ("Del", "a b c Left Delete", "ab"),
    ("Del keeps insert mode", "a b c Home Insert Delete x", "xbc"),
    ("Esc erases the entry", "a b Escape 0 5", "05"),
    ("Left", "a b c Left x", "abx"),
    ("Left in insert mode inserts", "a b c Left Insert x", "abxc"),
    ("Left ends insert mode", "a b c Left Left Insert Left x", "xbc"),
    ("Right", "a b c Home Right x", "axc"),
    ("Right ends insert mode", "a b c Home Insert Right x", "axc"),
    ("Home", "a b c Home x", "xbc"),
    ("Home ends insert mode", "a b c Insert Home x", "xbc"),
    ("End", "a b c Home End x", "abcx"),
    ("Ctrl+Left", "a b space c d ctrl+Left x", "ab xd"),
    ("Ctrl+Left ends insert mode", "a b space c d Insert ctrl+Left x", "ab xd"),
    ("Ctrl+Right", "a b space c d Home ctrl+Right x", "ab xd"),
    ("Ctrl+Right ends insert mode", "a b space c d Home Insert ctrl+Right x", "ab xd"),
    ("Ctrl+End", "a b c d Home Right ctrl+End", "a"),
    ("Ctrl+End in insert mode", "a b c d Left Left Insert ctrl+End x", "abx"),
    ("Ins twice is overwrite again", "a b c Home Insert Insert x", "xbc"),
    ("Tab", "a Tab b", "a       b"),
    ("Tab overwrites", "a b Left Tab", "a"),
    ("Tab in insert mode inserts", "a b Left Insert Tab", "a       b"),
    ("function keys are ignored", "a F2 F5 F9 b F10 F11 F12 c", "abc"),
    ("other keys change nothing", "a Up Down b", "ab"),
]

MONTH = "03"  # a month of the sample call log, extracted once and listed


class Test:
    def __init__(self, name, binary, source):
        self.name = name
        self.emulator_kind = EMULATORS[name]
        self.taken = self.emulator_kind.taken
        self.binary, self.source = binary, source
        self.failures, self.expected, self.passed = [], [], 0
        self.dir = tempfile.mkdtemp(prefix=f"tollog-{name}-")
        self.run_dir = os.path.join(self.dir, "run")
        os.mkdir(self.run_dir)
        shutil.copy(os.path.join(source, "examples", "TOLLOG.TIM"), self.run_dir)
        self.server = self.emulator = None

    # --- results -------------------------------------------------------

    def check(self, what, ok, detail=""):
        known = KNOWN.get((self.name, what))
        if ok:
            self.passed += 1
            if known:
                print(f"note: {what} passes, though listed as failing ({known})")
        elif known:
            self.expected.append(what)
            print(f"expected failure: {what}: {detail} ({known})")
        else:
            self.failures.append(what)
            print(f"FAIL: {what}: {detail}")
        return ok

    def fatal(self, what, detail):
        self.check(what, False, detail)
        raise Abort()

    # --- the emulator --------------------------------------------------

    def wrapper(self, runs):
        """The command the terminal runs: the program once per run, each
        started when the test says so, with its exit status and terminal
        modes recorded after it."""
        d = self.dir
        # Each file the test reads while the terminal runs is written under
        # another name and renamed once complete: the test waits for the
        # name, and then finds all of the content there.
        lines = ["cd " + sh(self.run_dir),
                 f"env > {sh(d)}/env.new && mv {sh(d)}/env.new {sh(d)}/env",
                 # Run 0 finds the cells: all 2000 in reverse video.
                 f"while [ ! -f {sh(d)}/go.0 ]; do sleep 0.02; done",
                 # A terminal may still settle its size just after it
                 # started: wait up to 10 s for 25 rows of 80.
                 "i=0; while [ \"$(stty size)\" != '25 80' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done",
                 f"stty size > {sh(d)}/size.new && mv {sh(d)}/size.new {sh(d)}/size",
                 "printf '\\033[0;7m'; r=1",
                 "while [ $r -le 25 ]; do printf '\\033[%d;1H%80s' $r ''; r=$((r + 1)); done",
                 "printf '\\033[0m'"]
        for run in range(1, runs + 1):
            lines += [
                f"while [ ! -f {sh(d)}/go.{run} ]; do sleep 0.02; done",
                # Taken this late: a terminal may still set modes of its own
                # on the line just after it started (VTE's IUTF8).
                f"stty -g > {sh(d)}/stty.before.{run}",
                "printf '\\033[0m\\033[H\\033[2J'",
                sh(self.binary),
                f"echo $? > {sh(d)}/status.{run}.new",
                f"stty -g > {sh(d)}/stty.after.{run}",
                # Blanks written after the program take the colours it
                # left: the terminal's own unless it left some set.
                "printf '\\n\\n\\n          \\r'",
                f"mv {sh(d)}/status.{run}.new {sh(d)}/status.{run}",
            ]
        lines.append(f"while [ ! -f {sh(d)}/quit ]; do sleep 0.1; done")
        path = os.path.join(d, "wrapper.sh")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        return ["sh", path]

    def start(self, runs):
        self.server = x11.Server(self.dir)
        self.display = self.server.display
        home = os.path.join(self.dir, "home")
        runtime = os.path.join(self.dir, "xdg")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        # The emulator's defaults, not the settings of whoever runs the
        # test: a home of its own, and nothing of the outer terminal.
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "XDG_RUNTIME_DIR": runtime,
               "USER": os.environ.get("USER", "root"), "LANG": "C.UTF-8", "DISPLAY": self.display,
               "NO_AT_BRIDGE": "1", "GTK_A11Y": "none", **self.emulator_kind.env}
        log = open(os.path.join(self.dir, "emulator.log"), "wb")
        self.emulator = subprocess.Popen(self.emulator_kind.command(self.wrapper(runs)), env=env, cwd=self.dir,
                                         stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
        log.close()
        window = x11.find_window(self.display, self.emulator_kind.window_class, self.emulator)
        if window is None:
            self.fatal("the window opens", "no window of class " + self.emulator_kind.window_class + "; " + self.log_tail())
        self.window = window
        self.keyboard = x11.Keyboard(self.display, window)
        self.area = x11.window_geometry(self.display, window)

    def log_tail(self):
        try:
            with open(os.path.join(self.dir, "emulator.log"), errors="replace") as f:
                return " | ".join(f.read().splitlines()[-5:])
        except OSError:
            return ""

    def stop(self):
        if self.emulator:
            open(os.path.join(self.dir, "quit"), "w").close()
            try:
                self.emulator.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
            x11.end_session(self.emulator)
        if self.server:
            self.server.stop()
        if os.environ.get("TOLLOG_EMULATOR_KEEP"):
            print(f"kept: {self.dir}")
        else:
            shutil.rmtree(self.dir, ignore_errors=True)

    # --- the screen ----------------------------------------------------

    def shot(self):
        return x11.Shot(self.display)

    def colour(self, shot, row, column):
        return shot.rgb(*self.grid.centre(row, column))

    def poll(self, condition, timeout):
        """Screenshots until condition(shot) holds on a screen that has
        settled (the next shot shows the same pixels: an emulator may show a
        screen half drawn): that shot, or None and the last shot once the
        time is up."""
        deadline = time.monotonic() + timeout
        earlier = None
        while True:
            shot = self.shot()
            if condition(shot):
                if earlier is not None and earlier.pixels == shot.pixels:
                    return shot, shot
                earlier = shot
            else:
                earlier = None
            if time.monotonic() > deadline:
                return None, shot
            time.sleep(0.05)

    def wait_for(self, what, condition, timeout=20):
        """Screenshots until condition(shot) holds; the test cannot go on
        without it."""
        shot, last = self.poll(condition, timeout)
        if shot is None:
            self.save(last, what)
            self.fatal(what, f"not seen within {timeout} s; {self.describe(last)}")
        return shot

    def describe(self, shot):
        """What the cells that tell the screens apart show."""
        if getattr(self, "grid", None) is None:
            return "no cells found"
        cells = [(1, 1), (7, 20), (10, 23), (12, 23), (11, 30), (21, 32), (22, 32), (9, 32)]
        return "shown: " + ", ".join(f"({r},{c}) {rgb_text(self.colour(shot, r, c))}" for r, c in cells)

    def save(self, shot, what):
        """Keeps the screenshot of a failure where the test's output says."""
        keep = os.environ.get("TOLLOG_EMULATOR_SHOTS", os.path.abspath("emulator-failures"))
        if shutil.which("convert") is None:
            return
        os.makedirs(keep, exist_ok=True)
        name = re.sub(r"[^A-Za-z0-9]+", "-", f"{self.name}-{what}")[:80] + ".png"
        xwd = subprocess.run(["xwd", "-root", "-silent", "-display", self.display], capture_output=True).stdout
        subprocess.run(["convert", "xwd:-", os.path.join(keep, name)], input=xwd)
        print(f"  screenshot: {os.path.join(keep, name)}")

    def shows(self, shot, cells):
        """Each (row, column, colour) cell looks most like that colour of
        those the screens use."""
        return all(looks_like(self.colour(shot, r, c), SCREEN_COLOURS) == n for r, c, n in cells)

    def expect_colours(self, shot, screen, cells):
        for row, column, colour, what in cells:
            # Cells are blank, sampled at their centre, except where a
            # shadow falls over a frame: there the colour most of the cell
            # shows, its background.
            seen = self.dominant(shot, row, column) if "over" in what else self.colour(shot, row, column)
            self.check(f"{screen} colours: {what}", is_pc(seen, colour),
                       f"row {row} column {column} is {rgb_text(seen)}, {NAMES[colour]} is {rgb_text(PC[colour])}")

    def expect_glyphs(self, shot, screen, cells):
        for row, column, kind, foreground, background in cells:
            # A shade's ink is the foreground colour itself; a line's is the
            # pixel nearest to it, which a thin antialiased line may not reach.
            ink = PC[foreground] if "shade" in kind else self.colour_family(shot, foreground, row, column)
            cell = Cell(shot, self.grid, row, column, ink, self.colour(shot, *background))
            problem = glyph_problem(cell, kind)
            self.check(f"{screen} frame: {kind} at row {row} column {column}", problem is None, problem)

    def marked(self, shot, row, column):
        """The share of a cell's pixels that are not the terminal's own
        background."""
        x0, y0, x1, y1 = self.grid.box(row, column)
        pixels = [shot.rgb(x, y) for y in range(y0, y1) for x in range(x0, x1)]
        return sum(distance(rgb, self.background) > 40 for rgb in pixels) / len(pixels)

    def dominant(self, shot, row, column):
        x0, y0, x1, y1 = self.grid.box(row, column)
        counts = {}
        for y in range(y0, y1):
            for x in range(x0, x1):
                rgb = shot.rgb(x, y)
                counts[rgb] = counts.get(rgb, 0) + 1
        return max(counts, key=counts.get)

    def colour_family(self, shot, colour, row, column):
        """The ink of a glyph: of the cell's pixels the one nearest to the
        PC colour, so a terminal's own shade of it still counts as ink."""
        x0, y0, x1, y1 = self.grid.box(row, column)
        return min((shot.rgb(x, y) for y in range(y0, y1) for x in range(x0, x1)),
                   key=lambda rgb: distance(rgb, PC[colour]))

    def ink(self, shot, row, first, last, colour=15):
        """Pixels of a colour in cells first..last of a row."""
        x0, y0, _, y1 = self.grid.box(row, first)
        _, _, x1, _ = self.grid.box(row, last)
        return sum(1 for y in range(y0, y1) for x in range(x0, x1)
                   if distance(shot.rgb(x, y), PC[colour]) <= 60)

    def expect_blink(self, screen, row):
        """The prompt's letters on one shot and, on another, only its red
        background, both within a few phases of about a quarter second:
        the program blinks it itself, in every terminal."""
        seen = set()
        deadline = time.monotonic() + 6
        while time.monotonic() < deadline and len(seen) < 2:
            shot = self.shot()
            pixels = self.ink(shot, row, 27, 31)
            if pixels >= 10:
                seen.add("on")
            elif pixels <= 1 and all(is_pc(self.colour(shot, row, c), 4) for c in range(27, 32)):
                seen.add("off")
            time.sleep(0.08)
        self.check(f"{screen}: the prompt blinks", seen == {"on", "off"},
                   f"seen only the phase {', '.join(sorted(seen)) or 'none'} in 6 s")

    # --- the program ---------------------------------------------------

    def go(self, run):
        open(os.path.join(self.dir, f"go.{run}"), "w").close()

    def status(self, run, timeout=20):
        path = os.path.join(self.dir, f"status.{run}")
        deadline = time.monotonic() + timeout
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                return None
            time.sleep(0.05)
        with open(path) as f:
            return f.read().strip()

    def expect_end(self, run, how):
        status = self.status(run)
        self.check(f"{how}: the program ends with status 0", status == "0", f"status {status}")
        with open(os.path.join(self.dir, f"stty.before.{run}")) as f:
            before = f.read()
        with open(os.path.join(self.dir, f"stty.after.{run}")) as f:
            after = f.read()
        self.check(f"{how}: the terminal modes are given back", before == after, f"{before.strip()} became {after.strip()}")

    def menu(self, marked):
        cells = [(7, 20, 7)] + [(10 + 2 * k, 23, 4 if k + 1 == marked else 6) for k in range(4)]
        return lambda shot: self.shows(shot, cells)

    def monthly_logs(self):
        names = set()
        for path in glob.glob(os.path.join(glob.escape(self.run_dir), "TOLLOG*.LOG")):
            match = re.fullmatch(r"TOLLOG(.*)\.LOG", os.path.basename(path), re.S)
            if match:
                names.add(match.group(1))
        return names

    def remove_monthly_logs(self, keep=()):
        for entry in self.monthly_logs() - set(keep):
            os.remove(os.path.join(self.run_dir, f"TOLLOG{entry}.LOG"))


SCREEN_COLOURS = [0, 1, 2, 4, 6, 7, 15]

MONTH_BOX = [(7, 20, 6), (11, 31, 7)]
LISTING_PROMPT = [(7, 20, 7), (11, 30, 6), (14, 19, 4)]
LISTING = [(3, 40, 6), (5, 40, 6)]
ERROR_NOTICE = [(5, 5, 4), (8, 40, 4)]


def key_wait(row):
    return [(row, 32, 4)]


class Abort(Exception):
    """A check the rest of the run depends on failed."""


def sh(text):
    return "'" + text.replace("'", "'\\''") + "'"


def rgb_text(rgb):
    return "#%02x%02x%02x" % tuple(rgb)


def find_grid(t):
    """Run 0: where the cells are, and the terminal's own background."""
    x, y, w, h = t.area
    # The terminal's first frame, once it has settled.
    before = t.shot()
    while True:
        time.sleep(0.3)
        again = t.shot()
        if again.rgb(x + w // 2, y + h // 2) == before.rgb(x + w // 2, y + h // 2):
            break
        before = again
    t.go(0)
    t.grid = None

    def filled(shot):
        t.grid = Grid.find(before, shot, t.area)
        return t.grid is not None

    size = open_wait(os.path.join(t.dir, "size"), timeout=20)
    if size is None:
        t.fatal("the terminal is 80x25", "its size was not written within 20 s")
    size = size.split()
    if size != ["25", "80"]:
        t.fatal("the terminal is 80x25", f"it is {'x'.join(reversed(size))}")
    t.wait_for("the cells in reverse video", filled)
    t.background = before.rgb(*t.grid.centre(13, 40))
    print(f"{t.name}: {t.grid}, background {rgb_text(t.background)}")


def main_run(t):
    """Run 1: the screens, their colours and frames, the menu keys, the
    month entries; ends with F4."""
    t.go(1)
    shot = t.wait_for("the main menu", t.menu(1), timeout=30)
    print(f"{t.name}: brown shows as {rgb_text(t.colour(shot, 12, 23))}, white as {rgb_text(t.colour(shot, 5, 40))}")
    t.expect_colours(shot, "main menu", [
        (1, 1, 1, "screen blue"), (5, 40, 7, "box white"), (6, 41, 2, "title green"),
        (10, 23, 4, "marked label red"), (10, 25, 4, "bar red"), (12, 23, 6, "label brown"),
        (12, 25, 1, "item blue"), (10, 72, 0, "shadow black"), (23, 40, 0, "shadow row black"),
    ])
    t.check("main menu colours: frame bright white", is_pc(t.colour_family(shot, 15, 10, 15), 15),
            f"the frame's ink nearest to bright white is {rgb_text(t.colour_family(shot, 15, 10, 15))}")
    white = (5, 40)
    t.expect_glyphs(shot, "main menu", [
        (3, 15, "corner", 15, white), (3, 40, "double horizontal", 15, white), (3, 71, "corner", 15, white),
        (10, 15, "double vertical", 15, white), (10, 71, "double vertical", 15, white),
        (22, 15, "corner", 15, white), (22, 40, "double horizontal", 15, white), (22, 71, "corner", 15, white),
    ])

    # The bar: down to each item, round to the first, and it stops at the top.
    for key, marked in [("Down", 2), ("Down", 3), ("Down", 4), ("Down", 1), ("Up", 1), ("Down", 2), ("Up", 1)]:
        t.keyboard.keys(key)
        if marked == 1 and key == "Up" and t.menu(1)(t.shot()):
            continue  # nothing to wait for: the bar stays
        t.wait_for(f"{key} marks item {marked}", t.menu(marked), timeout=10)
        t.check(f"menu: {key} marks item {marked}", True)

    # F2, the extraction of the month that the listings read later.
    t.keyboard.keys("F2")
    shot = t.wait_for("F2 shows the extraction's box", lambda s: t.shows(s, MONTH_BOX))
    t.check("menu: F2 opens the extraction", True)
    t.expect_colours(shot, "extraction", [
        (7, 20, 6, "box brown"), (11, 31, 7, "texts on white"), (7, 70, 0, "shadow black"),
        (22, 40, 0, "shadow row black, over the menu's frame"),
    ])
    brown = (7, 20)
    t.expect_glyphs(shot, "extraction", [
        (6, 16, "corner", 15, brown), (6, 40, "double horizontal", 15, brown),
        (12, 16, "single vertical", 15, brown), (12, 69, "single vertical", 15, brown),
        (21, 16, "corner", 15, brown), (21, 40, "double horizontal", 15, brown),
    ])
    t.keyboard.keys(*MONTH, "Return")
    shot = t.wait_for("the extraction's key-wait prompt", lambda s: t.shows(s, key_wait(21)))
    t.check("extraction: the monthly log is made", t.monthly_logs() == {MONTH}, f"monthly logs {t.monthly_logs()}")
    t.expect_colours(shot, "extraction", [(21, 32, 4, "prompt red")])
    t.expect_blink("extraction", 21)
    t.keyboard.keys("space")
    t.wait_for("the menu after the extraction", t.menu(1))

    # The month entries, read back from the monthly logs' names.
    for n, (what, keys, expected) in enumerate(ENTRIES):
        t.remove_monthly_logs(keep=[MONTH])
        opener = "less" if n % 2 else "F2"
        keys = keys.split()
        if any(key in t.taken for key in keys):
            keys = [key for key in keys if key not in t.taken]
        t.keyboard.keys(opener)
        t.wait_for(f"{opener} opens the extraction", lambda s: t.shows(s, MONTH_BOX))
        t.keyboard.keys(*keys, "Return", delay=80)
        t.wait_for(f"entry {what}: the key-wait prompt", lambda s: t.shows(s, key_wait(21)))
        made = t.monthly_logs() - {MONTH}
        t.check(f"entry: {what}", made == {expected},
                f"typed {' '.join(keys)}: monthly log " + (", ".join(repr(m) for m in made) or "none") +
                f", expected {expected!r}")
        t.keyboard.keys("space")
        t.wait_for("the menu after an entry", t.menu(1))
    t.check("menu: < opens the extraction", True)
    t.remove_monthly_logs(keep=[MONTH])

    # ";" and F1 for the report: the same box, and no monthly log.
    report_keys = ["semicolon"] + ([] if "F1" in t.taken else ["F1"])
    for key in report_keys:
        t.keyboard.keys(key)
        shot = t.wait_for(f"{key} shows the report's box", lambda s: t.shows(s, MONTH_BOX))
        t.keyboard.keys(*MONTH, "Return")
        shot = t.wait_for(f"{key}: the report's key-wait prompt", lambda s: t.shows(s, key_wait(21)))
        t.check(f"menu: {key} opens the report", t.monthly_logs() == {MONTH}, f"monthly logs {t.monthly_logs()}")
        t.expect_colours(shot, "report", [(7, 20, 6, "box brown"), (11, 31, 7, "texts on white"),
                                          (21, 32, 4, "prompt red")])
        t.expect_blink("report", 21)
        t.keyboard.keys("space")
        t.wait_for("the menu after the report", t.menu(1))

    # Enter on item 3, the listing of the month extracted above.
    t.keyboard.keys("Down")
    t.wait_for("Down marks item 2", t.menu(2))
    t.keyboard.keys("Down")
    t.wait_for("Down marks item 3", t.menu(3))
    t.keyboard.keys("Return")
    shot = t.wait_for("Enter on item 3 shows the listing's question", lambda s: t.shows(s, LISTING_PROMPT))
    t.check("menu: Enter on item 3 opens the listing", True)
    t.expect_colours(shot, "listing question", [
        (11, 30, 6, "box brown"), (14, 19, 4, "warning red"), (11, 69, 0, "shadow black"),
        (16, 65, 0, "shadow row black"),
    ])
    t.expect_glyphs(shot, "listing question", [(10, 30, "light shade", 15, (11, 30)),
                                               (12, 5, "light shade", 15, (11, 30))])
    t.keyboard.keys(*MONTH, "Return")
    shot = t.wait_for("the listing", lambda s: t.shows(s, LISTING + key_wait(22)))
    t.expect_colours(shot, "listing", [(3, 40, 6, "box brown"), (22, 32, 4, "prompt red"), (10, 79, 0, "shadow black"),
                                       (23, 40, 0, "shadow row black")])
    t.expect_glyphs(shot, "listing", [(2, 1, "corner", 15, (3, 40)), (2, 40, "single horizontal", 15, (3, 40)),
                                      (12, 1, "single vertical", 15, (3, 40)), (12, 78, "single vertical", 15, (3, 40))])
    t.expect_blink("listing", 22)
    t.keyboard.keys("space")
    t.wait_for("the menu after the listing", t.menu(1))

    # "=" for the listing of a month never extracted: the error notice.
    t.keyboard.keys("equal")
    t.wait_for("= shows the listing's question", lambda s: t.shows(s, LISTING_PROMPT))
    t.check("menu: = opens the listing", True)
    t.keyboard.keys("n", "o", "n", "e", "Return")
    t.wait_for("the error notice", lambda s: t.shows(s, ERROR_NOTICE + key_wait(9)))
    # Its frame and prompt blink: read them on a shot with the ink showing.
    shot = t.wait_for("the error notice's frame showing", lambda s: t.ink(s, 9, 27, 31) >= 10, timeout=5)
    t.expect_colours(shot, "error notice", [(5, 5, 4, "box red"), (9, 32, 4, "prompt red"), (5, 74, 0, "shadow black")])
    t.expect_glyphs(shot, "error notice", [(3, 40, "dark shade", 15, (5, 5)), (6, 3, "dark shade", 15, (5, 5))])
    t.expect_blink("error notice", 9)
    t.keyboard.keys("space")
    t.wait_for("the menu after the error notice", t.menu(1))

    # F3, and Enter on item 1 and on item 2.
    t.keyboard.keys("F3")
    t.wait_for("F3 shows the listing's question", lambda s: t.shows(s, LISTING_PROMPT))
    t.keyboard.keys(*MONTH, "Return")
    t.wait_for("the listing after F3", lambda s: t.shows(s, LISTING + key_wait(22)))
    t.check("menu: F3 opens the listing", True)
    t.keyboard.keys("space")
    t.wait_for("the menu after the listing", t.menu(1))
    t.keyboard.keys("Return")
    t.wait_for("Enter on item 1 shows the report's box", lambda s: t.shows(s, MONTH_BOX))
    t.keyboard.keys("e", "Return")
    t.wait_for("the report's key-wait prompt", lambda s: t.shows(s, key_wait(21)))
    t.check("menu: Enter on item 1 opens the report", t.monthly_logs() == {MONTH}, f"monthly logs {t.monthly_logs()}")
    t.keyboard.keys("space")
    t.wait_for("the menu after the report", t.menu(1))
    t.keyboard.keys("Down")
    t.wait_for("Down marks item 2", t.menu(2))
    t.keyboard.keys("Return")
    t.wait_for("Enter on item 2 shows the extraction's box", lambda s: t.shows(s, MONTH_BOX))
    t.keyboard.keys("e", "Return")
    t.wait_for("the extraction's key-wait prompt", lambda s: t.shows(s, key_wait(21)))
    t.check("menu: Enter on item 2 opens the extraction", t.monthly_logs() == {MONTH, "e"},
            f"monthly logs {t.monthly_logs()}")
    t.keyboard.keys("space")
    t.wait_for("the menu after the extraction", t.menu(1))

    t.keyboard.keys("F4")
    t.expect_end(1, "F4")
    shot, last = t.poll(lambda s: distance(t.colour(s, 25, 5), t.background) <= 12, timeout=5)
    t.check("after the program: the terminal's own background", shot is not None,
            f"blanks on row 25 are {rgb_text(t.colour(last, 25, 5))}, the terminal's background "
            f"{rgb_text(t.background)}")
    # The shell's cursor, at the start of the last row: shown again (in
    # its on phase, where it blinks).
    shot, last = t.poll(lambda s: t.marked(s, 25, 1) >= 0.1, timeout=4)
    t.check("after the program: the cursor shows", shot is not None,
            f"row 25 column 1 differs from the background in {t.marked(last, 25, 1):.0%} of its pixels")
    # Its style given back: steady where the user's is, blinking where it
    # blinks (2 s hold several phases of every terminal's blink).
    phases = set()
    deadline = time.monotonic() + 2
    while time.monotonic() < deadline:
        phases.add(t.marked(t.shot(), 25, 1) >= 0.1)
        time.sleep(0.08)
    blinks = phases == {True, False}
    t.check("after the program: the cursor's own style", blinks == t.emulator_kind.cursor_blinks,
            f"the cursor {'blinks' if blinks else 'is steady'}; with the terminal's defaults it "
            f"{'blinks' if t.emulator_kind.cursor_blinks else 'is steady'}")


def break_run(t):
    """Run 2: Ctrl+C in an entry ends the program after a key; no monthly
    log is made."""
    t.remove_monthly_logs()
    t.go(2)
    t.wait_for("the main menu of the second run", t.menu(1))
    t.keyboard.keys("F2")
    t.wait_for("the extraction's box", lambda s: t.shows(s, MONTH_BOX))
    t.keyboard.keys("a", "b", "ctrl+c")
    # The program empties the keyboard after a pause before it takes its
    # key: keep pressing one until it has ended.
    deadline = time.monotonic() + 20
    while t.status(2, timeout=0.5) is None and time.monotonic() < deadline:
        t.keyboard.keys("space")
    t.expect_end(2, "Ctrl+C in an entry")
    t.check("Ctrl+C in an entry: no monthly log", not t.monthly_logs(), f"monthly logs {t.monthly_logs()}")


def quit_runs(t):
    """Runs 3 and 4: ">" and Enter on item 4 end the program."""
    for run, keys, how in [(3, ["greater"], ">"), (4, ["Down", "Down", "Down", "Return"], "Enter on item 4")]:
        t.go(run)
        t.wait_for(f"the main menu of run {run}", t.menu(1))
        for key in keys:
            t.keyboard.keys(key)
        t.expect_end(run, how)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in EMULATORS:
        sys.exit(f"usage: {sys.argv[0]} {{{'|'.join(EMULATORS)}}} TOLLOG SOURCE_DIR")
    gone = missing(EMULATORS[sys.argv[1]])
    if gone:
        print(f"skipped: not installed: {', '.join(gone)}")
        sys.exit(77)
    t = Test(sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))
    started = time.monotonic()
    try:
        try:
            t.start(runs=4)
        except x11.NoServer as e:
            print(f"skipped: {e}")
            sys.exit(77)
        version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", t.emulator_kind.package], capture_output=True, text=True)
        env_text = open_wait(os.path.join(t.dir, "env"))
        if env_text is None:
            t.fatal("the terminal runs its command", "no environment written within 10 s; " + t.log_tail())
        env = dict(line.split("=", 1) for line in env_text.splitlines() if "=" in line)
        print(f"{t.name} {version.stdout or '?'} on {t.display}: TERM={env.get('TERM')}"
              + "".join(f" {k}={env[k]}" for k in ("COLORTERM", "VTE_VERSION", "KONSOLE_VERSION", "XTERM_VERSION",
                                                    "TERM_PROGRAM") if k in env))
        find_grid(t)
        # Each run waits for the one before it to end: a run that could not
        # go on ends the test.
        for part in (main_run, break_run, quit_runs):
            part(t)
    except Abort:
        pass
    finally:
        t.stop()
    print(f"{t.name}: {t.passed} passed, {len(t.failures)} failed, {len(t.expected)} failing as expected "
          f"in {time.monotonic() - started:.0f} s")
    sys.exit(1 if t.failures else 0)


def open_wait(path, timeout=10):
    """The content of a file the terminal's command renames into place once
    it is complete, or None if it is not there within the time."""
    deadline = time.monotonic() + timeout
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            return None
        time.sleep(0.05)
    with open(path) as f:
        return f.read()


if __name__ == "__main__":
    main()
