"""The 80x25 picture as a terminal emulator draws it: where its cells are
in a screenshot, which PC colour a cell shows, what a frame glyph looks
like in pixels."""

# The PC text-mode palette, by colour number.
PC = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85),
    (255, 255, 255),
]
NAMES = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white", "dark grey", "light blue",
         "light green", "light cyan", "light red", "light magenta", "yellow", "bright white"]

# A colour shown is the PC one when no primary is further off than this.
TOLERANCE = 20

# How the same colours look where the program falls back to a terminal's
# own 16 or 256 colours: enough to tell which screen is showing, though
# the colour checks then fail. The 16 are xterm's defaults, PC order.
_ANSI_FALLBACK = [
    (0, 0, 0), (0, 0, 238), (0, 205, 0), (0, 205, 205), (205, 0, 0), (205, 0, 205), (205, 205, 0), (229, 229, 229),
    (127, 127, 127), (92, 92, 255), (0, 255, 0), (0, 255, 255), (255, 0, 0), (255, 0, 255), (255, 255, 0),
    (255, 255, 255),
]
_CUBE = [0, 95, 135, 175, 215, 255]


def _nearest_256(rgb):
    levels = [min(range(6), key=lambda i: abs(_CUBE[i] - channel)) for channel in rgb]
    return tuple(_CUBE[i] for i in levels)


_FAMILIES = {n: {PC[n], _ANSI_FALLBACK[n], _nearest_256(PC[n])} for n in range(16)}


def distance(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


def is_pc(rgb, colour):
    return distance(rgb, PC[colour]) <= TOLERANCE


def looks_like(rgb, candidates):
    """The candidate PC colour whose family is nearest to rgb."""
    return min(candidates, key=lambda n: min(distance(rgb, member) for member in _FAMILIES[n]))


class Grid:
    """Cell geometry, from a screenshot before and one after the whole
    80x25 has been filled with reverse-video blanks: what changed is the
    picture, whatever the terminal draws around it."""

    def __init__(self, left, top, right, bottom):
        self.left, self.top = left, top
        self.width = (right - left + 1) / 80
        self.height = (bottom - top + 1) / 25

    def __str__(self):
        return f"cells {self.width:g}x{self.height:g} pixels from ({self.left},{self.top})"

    def centre(self, row, column):
        return (int(self.left + (column - 0.5) * self.width), int(self.top + (row - 0.5) * self.height))

    def box(self, row, column):
        x0 = int(round(self.left + (column - 1) * self.width))
        y0 = int(round(self.top + (row - 1) * self.height))
        return x0, y0, int(round(self.left + column * self.width)), int(round(self.top + row * self.height))

    @staticmethod
    def find(before, after, area):
        """The grid, or None while the filled picture is not (all) there."""
        ax, ay, aw, ah = area
        x_end, y_end = min(ax + aw, after.width), min(ay + ah, after.height)

        def changed(x, y):
            return distance(before.rgb(x, y), after.rgb(x, y)) > 30

        # Through the middle of the window: the cursor stands at neither
        # end of the picture's middle row and column.
        xs = [x for x in range(ax, x_end) if changed(x, ay + ah // 2)]
        ys = [y for y in range(ay, y_end) if changed(ax + aw // 2, y)]
        if not xs or not ys:
            return None
        grid = Grid(xs[0], ys[0], xs[-1], ys[-1])
        # Mostly solid: a terminal may leave a line of pixels between rows.
        solid = len(xs) >= 0.9 * (xs[-1] - xs[0] + 1) and len(ys) >= 0.9 * (ys[-1] - ys[0] + 1)
        if not (solid and 4 <= grid.width <= 30 and 8 <= grid.height <= 60 and 1.2 <= grid.height / grid.width <= 3.5):
            return None
        return grid


class Cell:
    """The pixels of one cell, split into foreground and background by
    which of the two colours each is nearer to."""

    def __init__(self, shot, grid, row, column, foreground, background):
        x0, y0, x1, y1 = grid.box(row, column)
        self.width, self.height = x1 - x0, y1 - y0
        pixels = [[shot.rgb(x, y) for x in range(x0, x1)] for y in range(y0, y1)]
        self.mask = [[distance(p, foreground) < distance(p, background) for p in line] for line in pixels]
        # How far each pixel is from the background towards the foreground:
        # a shade drawn as a dot pattern and one drawn as a blend of the
        # two colours both come out as the share of ink they show.
        span = [f - b for f, b in zip(foreground, background)]
        norm = sum(d * d for d in span) or 1
        self.ink = sum(min(1.0, max(0.0, sum((c - b) * d for c, b, d in zip(p, background, span)) / norm))
                       for line in pixels for p in line) / (self.width * self.height)

    def coverage(self):
        return sum(map(sum, self.mask)) / (self.width * self.height)

    @staticmethod
    def _runs(line):
        return sum(1 for i, on in enumerate(line) if on and (i == 0 or not line[i - 1]))

    def runs_across(self):
        """Strokes met going left to right through the middle row."""
        return self._runs(self.mask[self.height // 2])

    def runs_down(self):
        """Strokes met going down the middle column."""
        return self._runs([line[self.width // 2] for line in self.mask])


# What each frame glyph must look like: a double line crosses the middle
# twice, a single line once, a corner has ink, a shade covers part of the
# cell in a pattern.
def glyph_problem(cell, kind):
    if kind == "double horizontal":
        ok = cell.runs_down() == 2
    elif kind == "double vertical":
        ok = cell.runs_across() == 2
    elif kind == "single horizontal":
        ok = cell.runs_down() == 1
    elif kind == "single vertical":
        ok = cell.runs_across() == 1
    elif kind == "corner":
        ok = cell.runs_across() >= 1 and cell.runs_down() >= 1
    elif kind == "light shade":
        ok = 0.08 <= cell.ink <= 0.45
    elif kind == "dark shade":
        ok = 0.5 <= cell.ink <= 0.95
    else:
        raise ValueError(kind)
    if ok:
        return None
    return (f"{kind}: {cell.runs_across()} strokes across, {cell.runs_down()} down, "
            f"{cell.coverage():.0%} covered, {cell.ink:.0%} ink")
