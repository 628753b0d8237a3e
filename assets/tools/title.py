"""The title picture: "Gallopix" in bold slanted cyan letters of our own design, with a bevel, a dark
cyan rim, a drop shadow and speed lines trailing behind, on black."""

import math

from raster import Grid, ellipse, minus, polygon, union

WIDTH, HEIGHT = 300, 70
SS = 4                        # supersampling of the letter masks
CAP, XH, BASE, DESC = 5, 19, 51, 64
SLANT = 0.17                  # italic lean: x moves right by SLANT per pixel above the baseline


def rect(x0, y0, x1, y1):
    return polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def ring(cx, cy, rx, ry, thick_x, thick_y):
    return minus(ellipse(cx, cy, rx, ry), ellipse(cx, cy, rx - thick_x, ry - thick_y))


STEM, BAR = 9.5, 8.0          # widths of vertical and horizontal strokes


def glyph_G(x):
    cx, cy, rx, ry = x + 22, (CAP + BASE) / 2, 22, (BASE - CAP) / 2
    bowl = minus(ring(cx, cy, rx, ry, STEM + 0.5, BAR),
                 polygon([(cx + 1, cy - 1), (cx + 30, cy - 3), (cx + 30, CAP - 5), (cx + 12, CAP - 5)]))
    bar = rect(cx + 1, cy - 1, cx + rx, cy + BAR - 1)
    spur = rect(cx + rx - STEM, cy - 1, cx + rx, BASE - 6)
    return union(bowl, bar, spur), 44


def bowl(cx):
    return ring(cx, (XH + BASE) / 2, 15, (BASE - XH) / 2, STEM, BAR)


def glyph_a(x):
    return union(bowl(x + 15), rect(x + 30 - STEM, XH, x + 30, BASE)), 30


def glyph_l(x):
    return rect(x, CAP, x + STEM, BASE), STEM


def glyph_o(x):
    return bowl(x + 15), 30


def glyph_p(x):
    return union(bowl(x + 15), rect(x, XH, x + STEM, DESC)), 30


def glyph_i(x):
    return union(rect(x, XH, x + STEM, BASE), ellipse(x + STEM / 2, CAP + 4.8, STEM / 2 + 0.3, 4.8)), STEM


def glyph_x(x):
    w = 30
    down = polygon([(x, XH), (x + STEM + 1, XH), (x + w, BASE), (x + w - STEM - 1, BASE)])
    up = polygon([(x + w - STEM - 1, XH), (x + w, XH), (x + STEM + 1, BASE), (x, BASE)])
    return union(down, up), w


WORD = [glyph_G, glyph_a, glyph_l, glyph_l, glyph_o, glyph_p, glyph_i, glyph_x]
GAP = 5.5
LEFT = 44                     # room for the speed lines


def letters():
    shapes, x = [], LEFT
    for make in WORD:
        shape, width = make(x)
        shapes.append(shape)
        x += width + GAP
    word = union(*shapes)
    # Lean the whole word forward.
    return lambda px, py: word(px - SLANT * (BASE - py), py)


def speed_lines():
    """(y, x_start, x_end, half height) of the streaks behind the G, each fading out to the left."""
    return [(15.0, 14.0, 50.0, 1.6), (24.0, 3.0, 44.0, 2.0), (33.0, 9.0, 41.0, 2.0), (42.0, 20.0, 40.0, 1.6)]


def hires(shape):
    w, h = WIDTH * SS, HEIGHT * SS
    grid = Grid(w, h, False)
    for y in range(h):
        py = (y + 0.5) / SS
        row = grid.cells[y]
        for x in range(w):
            row[x] = shape((x + 0.5) / SS, py)
    return grid


def distance_outside(m, limit):
    """City-ish chamfer distance (in hi-res pixels) from unset cells to the set ones, capped at limit."""
    w, h = m.width, m.height
    d = [[0.0 if m.cells[y][x] else limit for x in range(w)] for y in range(h)]
    diag = math.sqrt(2)
    for y in range(h):
        row, up = d[y], d[y - 1] if y else None
        for x in range(w):
            v = row[x]
            if v == 0.0:
                continue
            if x:
                v = min(v, row[x - 1] + 1)
            if up is not None:
                v = min(v, up[x] + 1)
                if x:
                    v = min(v, up[x - 1] + diag)
                if x + 1 < w:
                    v = min(v, up[x + 1] + diag)
            row[x] = v
    for y in range(h - 1, -1, -1):
        row, down = d[y], d[y + 1] if y + 1 < h else None
        for x in range(w - 1, -1, -1):
            v = row[x]
            if v == 0.0:
                continue
            if x + 1 < w:
                v = min(v, row[x + 1] + 1)
            if down is not None:
                v = min(v, down[x] + 1)
                if x + 1 < w:
                    v = min(v, down[x + 1] + diag)
                if x:
                    v = min(v, down[x - 1] + diag)
            row[x] = v
    return d


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def fill_colour(y):
    """The letters' face: pale cyan at the top, full cyan, then a darker band and a lighter bottom."""
    top, upper, mid_dark, bottom = (215, 255, 255), (0, 255, 255), (0, 178, 205), (40, 236, 255)
    horizon = 33.0
    if y < horizon:
        return lerp(top, upper, max(0.0, (y - CAP) / (horizon - CAP)) ** 0.8)
    return lerp(mid_dark, bottom, min(1.0, (y - horizon) / (DESC - horizon)))


def render():
    word = hires(letters())
    w, h = word.width, word.height
    rim = 2.2 * SS
    out_dist = distance_outside(word, rim + 1)
    shadow_dx, shadow_dy = int(3 * SS), int(3 * SS)
    bevel = int(1.25 * SS)
    lines = speed_lines()

    black = (0, 0, 0)
    rim_colour = (0, 96, 120)
    shadow_colour = (0, 44, 60)
    light_edge = (235, 255, 255)
    dark_edge = (0, 120, 150)

    pixels = []
    n = SS * SS
    for py in range(HEIGHT):
        row = []
        for px in range(WIDTH):
            acc = [0.0, 0.0, 0.0]
            for j in range(SS):
                y = py * SS + j
                for i in range(SS):
                    x = px * SS + i
                    if word.cells[y][x]:
                        if y - bevel >= 0 and x - bevel >= 0 and not word.cells[y - bevel][x - bevel]:
                            c = light_edge
                        elif y + bevel < h and x + bevel < w and not word.cells[y + bevel][x + bevel]:
                            c = dark_edge
                        else:
                            c = fill_colour((y + 0.5) / SS)
                    elif out_dist[y][x] <= rim:
                        c = rim_colour
                    else:
                        sx, sy = x - shadow_dx, y - shadow_dy
                        if 0 <= sx < w and 0 <= sy < h and out_dist[sy][sx] <= rim:
                            c = shadow_colour
                        else:
                            c = black
                            fx, fy = (x + 0.5) / SS, (y + 0.5) / SS
                            for ly, x0, x1, hh in lines:
                                # The streaks lean with the letters.
                                lx = fx - SLANT * (BASE - fy)
                                if abs(fy - ly) <= hh and x0 <= lx <= x1:
                                    t = (lx - x0) / (x1 - x0)
                                    c = lerp(black, fill_colour(ly) if abs(fy - ly) < hh - 0.9 else rim_colour, t ** 1.3)
                                    break
                    acc[0] += c[0]
                    acc[1] += c[1]
                    acc[2] += c[2]
            row.append(tuple(a / n for a in acc))
        pixels.append(row)
    return quantise(pixels, 256)


def quantise(pixels, limit):
    """Rounds the colours to a grid fine enough to keep the look and coarse enough for `limit` colours."""
    for step in range(4, 64, 2):
        def q(v):
            return max(0, min(255, int(round(v / step) * step)))

        out = [[(q(r), q(g), q(b)) for r, g, b in row] for row in pixels]
        if len({c for row in out for c in row}) <= limit:
            return out
    raise RuntimeError("too many colours")
