"""The running horse, drawn in a 48 x 42 design space, galloping to the right with its legs
stretched out, and rendered at any scale in a given set of colours."""

from raster import Grid, capsule, ellipse, limb, mask, polygon, relief, union

WIDTH, HEIGHT = 48, 42


def _leg(joints, hoof, muscle):
    """A leg as joints (x, y, half-width) with the muscle at its top; the sock starts just below the
    second joint (knee or hock)."""
    whole = union(limb(joints), hoof, muscle)
    # The sock reaches from just below the knee (or hock) down to the hoof.
    (kx, ky, kw), (fx, fy, fw) = joints[1], joints[2]
    top = (kx + (fx - kx) * 0.12, ky + (fy - ky) * 0.12, kw + 0.6)
    sock = union(limb([top] + list(joints[2:])), hoof)
    return whole, sock, hoof


# Legs in the stretched phase of the gallop: forelegs reaching forward, hind legs pushing back.
NEAR_FORE = _leg([(31.5, 21.0, 2.6), (37.0, 27.0, 1.45), (42.0, 30.8, 1.15)],
                 capsule(42.2, 31.3, 44.6, 32.0, 1.3), ellipse(33.0, 22.5, 3.0, 2.4, 45))
FAR_FORE = _leg([(28.5, 22.0, 2.4), (31.0, 28.8, 1.4), (34.0, 34.5, 1.1)],
                capsule(34.2, 35.2, 35.6, 36.6, 1.25), ellipse(29.0, 23.0, 2.6, 2.4, 70))
NEAR_HIND = _leg([(12.5, 21.5, 3.2), (8.0, 28.5, 1.6), (3.8, 33.5, 1.15)],
                 capsule(3.4, 34.2, 2.0, 35.8, 1.3), ellipse(11.2, 22.4, 4.4, 3.2, 125))
FAR_HIND = _leg([(16.0, 22.0, 2.8), (13.0, 29.0, 1.5), (11.5, 35.0, 1.1)],
                capsule(11.6, 35.6, 12.4, 37.6, 1.25), ellipse(15.4, 23.4, 3.2, 2.6, 100))

BODY = union(
    ellipse(13.5, 17.5, 7.6, 6.6),                       # hindquarters
    ellipse(21.5, 18.6, 10.0, 6.2),                      # barrel
    ellipse(30.0, 18.0, 5.8, 6.3, -25),                  # chest and shoulder
    polygon([(26.5, 13.5), (32.0, 8.0), (36.5, 4.6), (40.5, 6.2), (38.0, 12.0),
             (35.2, 20.0), (29.5, 22.5)]),               # neck
    ellipse(39.6, 6.4, 3.2, 3.0, 35),                    # cheek
    capsule(40.2, 6.0, 45.4, 10.8, 2.5, 1.75),           # face, tapering to the muzzle
)
EAR = polygon([(38.0, 4.2), (38.9, 0.2), (40.8, 3.4)])
MANE = union(
    polygon([(39.6, 2.8), (36.0, 3.4), (32.6, 5.4), (29.4, 8.2), (26.0, 10.4), (23.8, 12.6),
             (27.0, 12.6), (30.4, 10.6), (34.2, 7.8), (37.6, 6.0)]),
    polygon([(33.0, 5.0), (30.8, 4.6), (28.2, 6.2), (31.0, 6.8)]),   # a lock lifted by the wind
    capsule(40.2, 3.6, 41.6, 5.6, 0.9, 0.6),                          # forelock
)
TAIL = union(
    limb([(7.5, 13.6, 2.2), (4.0, 11.6, 1.9), (0.6, 12.4, 1.2)]),
    limb([(7.0, 15.0, 1.8), (3.4, 16.0, 1.5), (0.8, 18.6, 0.9)]),
)
EYE = (41.2, 6.4)
NOSTRIL = (46.0, 10.4)


def render(palette, scale=1.0, dx=0.0, dy=0.0, width=WIDTH, height=HEIGHT, socks=True, line=1, dot=0.0):
    """Pixels (rows of rgb) of the horse on palette['ground'].

    palette keys: ground, outline, coat (4 tones dark..light), far (3 tones), hair (3 tones),
    sock (3 tones), hoof, eye. line: the outline's width in pixels; dot: the radius of the eye and
    the nostril in design units (0: one pixel each), for drawings large enough to show them."""

    def m(shape):
        return mask(shape, width, height, scale, dx, dy)

    # Layers from back to front: (mask, kind).
    layers = [
        (m(FAR_HIND[0]), "far", m(FAR_HIND[1]), m(FAR_HIND[2])),
        (m(FAR_FORE[0]), "far", m(FAR_FORE[1]), m(FAR_FORE[2])),
        (m(TAIL), "hair", None, None),
        (m(BODY), "coat", None, None),
        (m(NEAR_HIND[0]), "coat", m(NEAR_HIND[1]), m(NEAR_HIND[2])),
        (m(NEAR_FORE[0]), "coat", m(NEAR_FORE[1]), m(NEAR_FORE[2])),
        (m(MANE), "hair", None, None),
        (m(EAR), "coat", None, None),
    ]
    owner = Grid(width, height, -1)
    for index, (layer, *_rest) in enumerate(layers):
        for x, y in owner.points():
            if layer[x, y]:
                owner[x, y] = index
    lights = [relief(layer, 2.6 * max(scale, 0.6)) for layer, *_ in layers]

    def tone(tones, light):
        # tones dark..light; quantised lighting.
        n = len(tones)
        i = int((light + 1.0) / 2.0 * n + 0.5 * (n > 3) - 0.25)
        return tones[max(0, min(n - 1, i))]

    out = Grid(width, height, palette["ground"])
    for x, y in out.points():
        index = owner[x, y]
        if index < 0:
            continue
        layer, kind, sock, hoof = layers[index]
        # Light from above: the back catches it, the belly and the legs fall into shade.
        light = lights[index][x, y] + 0.045 * (17.0 - (y + 0.5 - dy) / scale)
        light = max(-1.0, min(1.0, light))
        # Shade what lies behind the layer in front: the edge of a front layer against a back one.
        behind_edge = any(0 <= owner[x + ox, y + oy] < index for ox, oy in ((1, 0), (-1, 0), (0, 1), (0, -1))
                          if owner[x + ox, y + oy] is not None)
        if hoof is not None and hoof[x, y]:
            colour = palette["hoof"]
        elif sock is not None and socks and sock[x, y]:
            colour = tone(palette["sock"], light)
        else:
            tones = palette[kind]
            colour = tone(tones, light)
            if behind_edge and kind != "hair":
                colour = tones[0]
        out[x, y] = colour

    # A dark line round the whole horse keeps it clear of the ground.
    horse = Grid(width, height, False)
    for x, y in horse.points():
        horse[x, y] = owner[x, y] >= 0
    # Each ring of the outline takes in the pixels beside the last, straight and diagonal in turn.
    inside = horse
    for ring in range(line):
        near = ((1, 0), (-1, 0), (0, 1), (0, -1))
        if ring % 2:
            near += ((1, 1), (1, -1), (-1, 1), (-1, -1))
        grown = Grid(width, height, False)
        for x, y in out.points():
            if inside[x, y]:
                grown[x, y] = True
            elif any(inside[x + ox, y + oy] for ox, oy in near):
                grown[x, y] = True
                out[x, y] = palette["outline"]
        inside = grown

    if dot > 0:
        eye, nostril = m(ellipse(EYE[0], EYE[1], dot, dot)), m(ellipse(NOSTRIL[0], NOSTRIL[1], dot, dot))
        for x, y in out.points():
            if eye[x, y]:
                out[x, y] = palette["eye"]
            elif nostril[x, y] and owner[x, y] == 3:
                out[x, y] = palette["coat"][0]
        return out
    ex, ey = int(EYE[0] * scale + dx), int(EYE[1] * scale + dy)
    out[ex, ey] = palette["eye"]
    nx, ny = int(NOSTRIL[0] * scale + dx), int(NOSTRIL[1] * scale + dy)
    if owner[nx, ny] == 3:
        out[nx, ny] = palette["coat"][0]
    return out
