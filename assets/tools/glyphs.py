"""The 16 x 16 button glyphs, drawn pixel by pixel, and the greyed, embossed form of each for the
disabled look. '.' is the olive ground, which the buttons make transparent."""

OLIVE = (128, 128, 0)

COLOURS = {
    ".": OLIVE,
    "#": (0, 0, 0),
    "R": (232, 0, 0),        # red
    "H": (255, 112, 96),     # red in the light
    "D": (150, 0, 0),        # red in the shade
    "W": (255, 255, 255),
    "C": (0, 255, 255),      # cyan
    "c": (0, 176, 200),      # cyan in the shade
    "Y": (255, 255, 0),      # yellow
    "y": (216, 168, 0),      # yellow in the shade
    "M": (128, 0, 0),        # dark red (door)
    "m": (176, 24, 24),      # the door's lit edge
    "g": (96, 0, 0),         # the door's shaded panel lines
}

RIGHT = """
................
........#.......
........##......
........#H#.....
........#HR#....
.########HRR#...
.#HHHHHHHHRRR#..
.#HRRRRRRRRRRR#.
.#RRRRRRRRRRRD#.
.#DDDDDDDDRRD#..
.########RRD#...
........#RD#....
........#D#.....
........##......
........#.......
................
"""

STOP = """
................
.....######.....
....#HHHRRR#....
...#HHRWWRRR#...
..#HRRRWWRRRR#..
.#HRRRRWWRRRRR#.
.#HRRRRWWRRRRR#.
.#RRRRRWWRRRRR#.
.#RRRRRWWRRRRD#.
.#RRRRRRRRRRRD#.
.#RRRRRWWRRRRD#.
..#RRRRWWRRRD#..
...#RRRRRRDD#...
....#RRRDDD#....
.....######.....
................
"""

MAN = """
................
.##############.
.#CCCCCCCC##CC#.
.#CCCCCCCC##CC#.
.#CCCCCCC##CCC#.
.#CCCCC#####CC#.
.#CCCC#C##CC#C#.
.#CCCCCC##CCC##.
.#CCCCC###CCCC#.
.#YYYY##Y##YYY#.
.#YYY##YYY##YY#.
.#YY##YYYYY#YY#.
.#Y##YYYYYY##Y#.
.#yyyyyyyyyyyy#.
.##############.
................
"""

DOOR = """
................
...##########...
...#mMMMMMMM#...
...#m######M#...
...#m#WCCC#M#...
...#m#CCCC#M#...
...#m#CCCc#M#...
...#m######M#...
...#mMMMMMMM#...
...#mMMMMMYy#...
...#mMMMMMyy#...
...#mggggggM#...
...#mgMMMMgM#...
...#mggggggM#...
...#mMMMMMMM#...
..############..
"""


def parse(art):
    rows = [line for line in art.strip("\n").split("\n")]
    assert len(rows) == 16 and all(len(r) == 16 for r in rows), art
    return [[COLOURS[ch] for ch in row] for row in rows]


def mirrored(pixels):
    return [list(reversed(row)) for row in pixels]


def luminance(rgb):
    r, g, b = rgb
    return 0.299 * r + 0.587 * g + 0.114 * b


def greyed(pixels):
    """The disabled look: the glyph pressed into the button face, in grey with a white edge below
    and to the right, the light parts of the glyph paler than the dark ones."""
    size = len(pixels)
    out = [[OLIVE] * size for _ in range(size)]
    inside = [[pixels[y][x] != OLIVE for x in range(size)] for y in range(size)]
    for y in range(size):
        for x in range(size):
            if inside[y][x] and x + 1 < size and y + 1 < size and not inside[y + 1][x + 1]:
                out[y + 1][x + 1] = (255, 255, 255)
    for y in range(size):
        for x in range(size):
            if not inside[y][x]:
                continue
            lum = luminance(pixels[y][x])
            if lum < 60:
                out[y][x] = (96, 96, 96)
            elif lum < 150:
                out[y][x] = (136, 136, 136)
            else:
                out[y][x] = (184, 184, 184)
    return out


def pair(pixels):
    left, right = pixels, greyed(pixels)
    return [left[y] + right[y] for y in range(len(pixels))]


def all_pairs():
    right = parse(RIGHT)
    return {
        "glyph_right": pair(right),
        "glyph_left": pair(mirrored(right)),
        "glyph_stop": pair(parse(STOP)),
        "glyph_man": pair(parse(MAN)),
        "glyph_door": pair(parse(DOOR)),
    }
