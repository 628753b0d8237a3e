"""Small drawing kit for the game's pictures: shapes in picture coordinates, supersampled masks,
shading from the distance to a shape's edge, and an XPM writer. Plain Python, no packages."""

import math

# ---------------------------------------------------------------------------------------------
# Shapes: each is a function (x, y) -> bool in picture coordinates (pixel centres at .5).


def ellipse(cx, cy, rx, ry, angle=0.0):
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u = dx * ca + dy * sa
        v = -dx * sa + dy * ca
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0

    return inside


def polygon(points):
    pts = list(points)

    def inside(x, y):
        hit = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit

    return inside


def capsule(ax, ay, bx, by, ra, rb=None):
    """A stroke from A to B whose half-width goes from ra to rb."""
    if rb is None:
        rb = ra
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9

    def inside(x, y):
        t = ((x - ax) * dx + (y - ay) * dy) / length2
        t = min(1.0, max(0.0, t))
        px, py = ax + t * dx, ay + t * dy
        r = ra + (rb - ra) * t
        return (x - px) ** 2 + (y - py) ** 2 <= r * r

    return inside


def limb(joints):
    """A jointed stroke: joints is a list of (x, y, half-width)."""
    parts = [capsule(a[0], a[1], b[0], b[1], a[2], b[2]) for a, b in zip(joints, joints[1:])]
    return union(*parts)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, *holes):
    return lambda x, y: shape(x, y) and not any(h(x, y) for h in holes)


def halfplane(ax, ay, bx, by):
    """Points to the left of the directed line A->B (y grows downwards, so 'left' is clockwise)."""
    return lambda x, y: (bx - ax) * (y - ay) - (by - ay) * (x - ax) < 0


# ---------------------------------------------------------------------------------------------
# Masks and fields on a pixel grid.


class Grid:
    def __init__(self, width, height, fill=None):
        self.width, self.height = width, height
        self.cells = [[fill] * width for _ in range(height)]

    def __getitem__(self, xy):
        x, y = xy
        if 0 <= x < self.width and 0 <= y < self.height:
            return self.cells[y][x]
        return None

    def __setitem__(self, xy, value):
        x, y = xy
        if 0 <= x < self.width and 0 <= y < self.height:
            self.cells[y][x] = value

    def points(self):
        for y in range(self.height):
            for x in range(self.width):
                yield x, y


def coverage(shape, width, height, scale=1.0, dx=0.0, dy=0.0, samples=4):
    """Fraction of each pixel covered by the shape; the shape is drawn at `scale`, shifted by dx, dy."""
    grid = Grid(width, height, 0.0)
    step = 1.0 / samples
    for y in range(height):
        for x in range(width):
            hits = 0
            for j in range(samples):
                for i in range(samples):
                    sx = (x + (i + 0.5) * step - dx) / scale
                    sy = (y + (j + 0.5) * step - dy) / scale
                    if shape(sx, sy):
                        hits += 1
            grid[x, y] = hits / (samples * samples)
    return grid


def mask(shape, width, height, scale=1.0, dx=0.0, dy=0.0, threshold=0.5, samples=4):
    cov = coverage(shape, width, height, scale, dx, dy, samples)
    grid = Grid(width, height, False)
    for x, y in grid.points():
        grid[x, y] = cov[x, y] >= threshold
    return grid


def distance_inside(m):
    """Chamfer distance of every set cell of mask m to the nearest unset cell (or the border)."""
    inf = 1e9
    w, h = m.width, m.height
    d = Grid(w, h, 0.0)
    for x, y in d.points():
        d[x, y] = inf if m[x, y] else 0.0
    diag = math.sqrt(2)
    passes = (
        (range(h), range(w), ((-1, 0, 1), (0, -1, 1), (-1, -1, diag), (1, -1, diag))),
        (range(h - 1, -1, -1), range(w - 1, -1, -1), ((1, 0, 1), (0, 1, 1), (1, 1, diag), (-1, 1, diag))),
    )
    for rows, cols, offsets in passes:
        for y in rows:
            for x in cols:
                if d[x, y] == 0.0:
                    continue
                best = d[x, y]
                for ox, oy, cost in offsets:
                    n = d[x + ox, y + oy]
                    best = min(best, (0.0 if n is None else n) + cost)
                d[x, y] = best
    return d


def relief(m, depth, light=(-0.55, -0.75)):
    """Lighting in [-1, 1] for each set cell of mask m, treating it as a cushion `depth` pixels deep
    lit from the direction `light` (screen coordinates, y down)."""
    d = distance_inside(m)
    w, h = m.width, m.height
    height = Grid(w, h, 0.0)
    for x, y in height.points():
        t = min(d[x, y], depth) / depth
        height[x, y] = math.sqrt(max(0.0, 1.0 - (1.0 - t) ** 2))
    lx, ly = light
    norm = math.hypot(lx, ly)
    lx, ly = lx / norm, ly / norm
    out = Grid(w, h, None)
    for x, y in out.points():
        if not m[x, y]:
            continue
        hl = height[x - 1, y] if m[x - 1, y] else 0.0
        hr = height[x + 1, y] if m[x + 1, y] else 0.0
        hu = height[x, y - 1] if m[x, y - 1] else 0.0
        hd = height[x, y + 1] if m[x, y + 1] else 0.0
        gx, gy = (hr - hl) / 2.0, (hd - hu) / 2.0
        # The surface normal points away from the gradient of the height; lit where it faces the light.
        out[x, y] = max(-1.0, min(1.0, -(gx * lx + gy * ly) * 2.2))
    return out


# ---------------------------------------------------------------------------------------------
# Colours and XPM output.


def hexcolour(rgb):
    return "#%02X%02X%02X" % tuple(rgb)


PIXEL_CHARS = (
    " .XoO+@#$%&*=-;:>,<1234567890qwertyuipasdfghjklzxcvbnmMNBVCZASDFGHJKLPIUYTREWQ!~^/()_`'][{}|"
)


def write_xpm(path, name, pixels, ground=None):
    """pixels: rows of (r, g, b). Colours are listed by first appearance, the ground colour first."""
    height = len(pixels)
    width = len(pixels[0])
    order = []
    seen = set()
    if ground is not None:
        order.append(tuple(ground))
        seen.add(tuple(ground))
    for row in pixels:
        for rgb in row:
            rgb = tuple(rgb)
            if rgb not in seen:
                seen.add(rgb)
                order.append(rgb)
    per_pixel = 1 if len(order) <= len(PIXEL_CHARS) else 2
    if per_pixel == 1:
        codes = [PIXEL_CHARS[i] for i in range(len(order))]
    else:
        n = len(PIXEL_CHARS)
        codes = [PIXEL_CHARS[i // n] + PIXEL_CHARS[i % n] for i in range(len(order))]
    code = dict(zip(order, codes))
    lines = ["/* XPM */", "static char *%s[] = {" % name, '"%d %d %d %d",' % (width, height, len(order), per_pixel)]
    for rgb in order:
        lines.append('"%s c %s",' % (code[rgb], hexcolour(rgb)))
    for i, row in enumerate(pixels):
        text = "".join(code[tuple(rgb)] for rgb in row)
        lines.append('"%s"%s' % (text, "," if i + 1 < height else ""))
    lines.append("};")
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return len(order)


def grid_rows(grid):
    return [[grid[x, y] for x in range(grid.width)] for y in range(grid.height)]
