#!/usr/bin/env python3
"""Writes the SIVRO single-zero racetrack's derived hot spots (board coordinates) as C++ data:
src/terminal/layouts/sivro/TrackOvalSIVRO.inc. Run by hand after a change of the rules below; the
build never runs it and the output is kept in the tree, reviewed like code.

Input: the 37 pocket fields of the oval (the racetrack buttons, copied below as the board module
holds them) and the fixed hot-spot rows that the board module keeps as they stand (zero, 1, the
splits 0/32 and 26/0, the big-series band and the zero-game field); those are not written again,
only checked against.

Rules:
- Every field has a border with the field before it and one with the field after it in wheel
  order (the two of its points nearest the neighbour's points); of each border the point nearer
  the oval's middle is its inner end.
- Number spot: the part of the field from 3 % to 57 % of the way from the inner end to the outer
  end along both borders, pulled 2 pixels towards its middle, so that neighbouring spots keep a
  gap. Points: inner end on the next border, inner end on the previous one, outer end on the
  previous one, outer end on the next one (the order of the fixed rows).
- Split spot of pockets a and b (b after a): on the outer band, from the middle line of a to the
  middle line of b (the line from the middle of a field's inner edge to the middle of its outer
  edge), from 64 % of the way out (82 % on the field of 1, whose fixed spot reaches further out) to 4 pixels beyond the outer edge (kept inside x 110 to 1182,
  y 8 to 600), pulled 2 pixels towards its middle. Points: outer on b, inner on b, inner on a,
  outer on a.
- Chip: at the rounded centroid of the spot, given as the offset from the spot's first point.
- The special spots inside the oval are traced after the inner areas' outlines (areas 53 to 56):
  a band about 44 pixels deep along the inner edge of the ring, cut where the wheel's sections
  meet (zero game at the zero end, big series on both sides of it, orphans in the middle, the
  series 5/8 round the far end), and inside it the fields of the four sections, every part at
  least 6 pixels from its neighbours. They are checked here, not computed.

Checks (the script stops on a failure): every outline is a simple polygon; no pixel of the board
lies in two spots; every number spot lies inside its field's bounds; every chip lies on the board.
"""
import os
import sys

# The racetrack fields in wheel order (board coordinates), as the board module holds them.
FIELDS = [
    (0, [(112, 284), (239, 287), (239, 332), (116, 344)]),
    (32, [(126, 222), (248, 240), (237, 285), (114, 281)]),
    (15, [(149, 161), (126, 219), (249, 238), (275, 197)]),
    (19, [(190, 106), (152, 160), (276, 196), (317, 160)]),
    (4, [(246, 58), (382, 140), (364, 148), (320, 161), (191, 104)]),
    (21, [(248, 57), (384, 141), (457, 141), (320, 23)]),
    (2, [(322, 22), (386, 13), (413, 12), (516, 141), (458, 141)]),
    (25, [(414, 12), (517, 140), (563, 140), (497, 11)]),
    (17, [(500, 12), (565, 140), (606, 140), (575, 12)]),
    (34, [(576, 12), (645, 12), (645, 141), (608, 141)]),
    (6, [(646, 12), (646, 143), (685, 143), (717, 12)]),
    (27, [(718, 12), (687, 140), (727, 140), (792, 12)]),
    (13, [(793, 12), (877, 13), (773, 141), (728, 141)]),
    (36, [(879, 12), (926, 13), (968, 23), (831, 141), (776, 140)]),
    (11, [(970, 23), (1044, 55), (905, 141), (833, 141)]),
    (30, [(910, 140), (971, 160), (1100, 105), (1045, 59)]),
    (8, [(974, 160), (1103, 106), (1142, 159), (1014, 196)]),
    (23, [(1016, 196), (1042, 238), (1167, 219), (1143, 161)]),
    (10, [(1043, 239), (1167, 221), (1177, 281), (1055, 285)]),
    (5, [(1054, 286), (1054, 332), (1177, 344), (1178, 282)]),
    (24, [(1053, 334), (1039, 379), (1161, 405), (1175, 346)]),
    (16, [(1037, 381), (1161, 407), (1130, 464), (1006, 421)]),
    (33, [(1004, 423), (1128, 467), (1084, 519), (959, 455)]),
    (1, [(884, 466), (926, 463), (953, 455), (1083, 520), (1019, 565)]),
    (20, [(814, 467), (936, 593), (1017, 565), (881, 466)]),
    (14, [(758, 466), (810, 466), (933, 593), (841, 595)]),
    (31, [(711, 466), (756, 466), (840, 595), (757, 595)]),
    (9, [(668, 466), (708, 466), (756, 594), (682, 594)]),
    (22, [(625, 465), (610, 595), (680, 595), (665, 465)]),
    (18, [(581, 465), (625, 465), (608, 595), (533, 595)]),
    (29, [(536, 467), (581, 466), (532, 595), (452, 595)]),
    (7, [(478, 465), (356, 594), (450, 594), (534, 465)]),
    (28, [(409, 466), (479, 466), (355, 593), (273, 565)]),
    (12, [(336, 455), (367, 464), (406, 466), (270, 564), (210, 520)]),
    (35, [(288, 423), (333, 454), (209, 519), (164, 466)]),
    (3, [(254, 379), (285, 421), (161, 466), (131, 406)]),
    (26, [(239, 333), (254, 378), (131, 404), (117, 346)]),
]

# The fixed rows, kept by the board module as they stand: numbers and splits with their chip
# offsets (from the first point), and the two fixed special spots.
FIXED_NUMBERS = {
    0: ([(234, 289), (236, 330), (167, 337), (167, 287)], (-36, 20)),
    1: ([(893, 469), (955, 460), (1036, 500), (983, 534)], (79, 25)),
}
FIXED_SPLITS = {
    (0, 32): ([(110, 256), (160, 256), (160, 311), (110, 311)], (24, 27)),
    (26, 0): ([(110, 316), (154, 314), (161, 368), (119, 378)], (29, 27)),
}
FIXED_SPECIALS = {
    16: [(493, 410), (657, 410), (662, 454), (432, 454)],
    19: [(347, 220), (492, 276), (538, 323), (525, 371), (490, 403), (387, 403), (321, 360), (306, 278)],
}

# The traced special spots: cell x on row 10, linked area, outline.
TRACED_SPECIALS = [
    (23, 53, [(342, 216), (299, 277), (316, 365), (385, 409), (484, 409), (424, 452), (352, 452),
              (316, 427), (281, 402), (263, 366), (248, 331), (251, 262), (268, 231), (286, 205)]),
    (12, 54, [(296, 192), (332, 163), (380, 154), (566, 154), (566, 196), (382, 196), (338, 206)]),
    (13, 55, [(572, 154), (680, 154), (671, 198), (572, 198)]),
    (17, 55, [(663, 410), (854, 410), (941, 454), (668, 454)]),
    (14, 56, [(688, 154), (926, 154), (963, 170), (993, 187), (1020, 220), (1041, 258), (1044, 343),
              (1002, 411), (950, 446), (905, 404), (965, 368), (1000, 336), (998, 268), (968, 226),
              (918, 198), (688, 198)]),
    (20, 54, [(350, 212), (384, 203), (593, 203), (628, 280), (648, 362), (653, 404), (498, 404),
              (532, 373), (545, 322), (497, 270), (423, 241)]),
    (21, 55, [(600, 204), (667, 204), (666, 262), (686, 308), (830, 404), (660, 404), (655, 362),
              (636, 282)]),
    (22, 56, [(674, 204), (916, 204), (963, 230), (992, 270), (994, 333), (961, 362), (904, 396),
              (829, 396), (691, 304), (673, 263)]),
]
# The special spots' cells, areas and point counts in the order the board module builds them.
SPECIAL_ORDER = [(23, 53, 14), (12, 54, 7), (16, 54, 4), (13, 55, 4), (17, 55, 4), (14, 56, 16),
                 (19, 53, 8), (20, 54, 11), (21, 55, 8), (22, 56, 10)]

NUMBER_FROM, NUMBER_TO = 0.03, 0.57
SPLIT_FROM, SPLIT_BEYOND = 0.64, 4.0
# The fixed spot of 1 reaches further out (to 73 % on its border with 20): the splits beside it
# begin further out on its middle line.
SPLIT_FROM_FIELD = {1: 0.82}
INSET = 2.0
BAND = (110, 8, 1182, 600)
BOARD = (0, 0, 1280, 608)
CENTRE = (645.0, 303.0)
SEMI = (533.0, 292.0)


def dist(p, q):
    return ((p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2) ** 0.5


def lerp(p, q, t):
    return (p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t)


def radius(p):
    """How far out a point lies: 1 on an ellipse through the ring's outer edge."""
    return ((p[0] - CENTRE[0]) / SEMI[0]) ** 2 + ((p[1] - CENTRE[1]) / SEMI[1]) ** 2


def border(points, neighbour):
    """The indexes of the two points of a field nearest the neighbour field: (inner, outer)."""
    near = sorted(range(len(points)), key=lambda i: min(dist(points[i], q) for q in neighbour))[:2]
    a, b = near
    return (a, b) if radius(points[a]) < radius(points[b]) else (b, a)


def edge_path(points, start, end):
    """The points from start to end along the outline, the way that passes no other border point."""
    n = len(points)
    forward = [points[(start + i) % n] for i in range(((end - start) % n) + 1)]
    backward = [points[(start - i) % n] for i in range(((start - end) % n) + 1)]
    return forward, backward


def middle_of(path):
    """The point halfway along a polyline."""
    total = sum(dist(path[i], path[i + 1]) for i in range(len(path) - 1))
    if total == 0:
        return path[0]
    left = total / 2
    for i in range(len(path) - 1):
        d = dist(path[i], path[i + 1])
        if d >= left:
            return lerp(path[i], path[i + 1], left / d)
        left -= d
    return path[-1]


def pulled_in(points, by):
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    out = []
    for p in points:
        d = dist(p, (cx, cy))
        out.append(lerp(p, (cx, cy), by / d) if d else p)
    return out


def rnd(p):
    return (int(round(p[0])), int(round(p[1])))


def centroid(points):
    """The area centroid of a polygon (as the board module computes it, rounded)."""
    a = cx = cy = 0.0
    n = len(points)
    for i in range(n):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % n]
        c = x0 * y1 - x1 * y0
        a += c
        cx += (x0 + x1) * c
        cy += (y0 + y1) * c
    if a == 0:
        return (sum(p[0] for p in points) / n, sum(p[1] for p in points) / n)
    return (cx / (3 * a), cy / (3 * a))


def clamp_band(p):
    return (min(max(p[0], BAND[0]), BAND[2]), min(max(p[1], BAND[1]), BAND[3]))


def geometry():
    """Per field: prev border (inner, outer), next border (inner, outer), inner middle, outer middle."""
    n = len(FIELDS)
    out = []
    for i, (number, pts) in enumerate(FIELDS):
        prev_pts = FIELDS[(i - 1) % n][1]
        next_pts = FIELDS[(i + 1) % n][1]
        pi, po = border(pts, prev_pts)
        ni, no = border(pts, next_pts)
        # The inner edge runs from the previous border's inner end to the next border's inner end
        # without passing an outer end; the same for the outer edge.
        f, b = edge_path(pts, pi, ni)
        inner = f if po not in [pts.index(p) for p in f] and no not in [pts.index(p) for p in f] else b
        f, b = edge_path(pts, po, no)
        outer = f if pi not in [pts.index(p) for p in f] and ni not in [pts.index(p) for p in f] else b
        out.append(dict(number=number, prev=(pts[pi], pts[po]), next=(pts[ni], pts[no]),
                        inner_mid=middle_of(inner), outer_mid=middle_of(outer)))
    return out


def number_spot(g):
    pin, pout = g['prev']
    nin, nout = g['next']
    quad = [lerp(nin, nout, NUMBER_FROM), lerp(pin, pout, NUMBER_FROM),
            lerp(pin, pout, NUMBER_TO), lerp(nin, nout, NUMBER_TO)]
    return [rnd(p) for p in pulled_in(quad, INSET)]


def split_spot(ga, gb):
    def line(g):
        i, o = g['inner_mid'], g['outer_mid']
        d = dist(i, o)
        beyond = lerp(i, o, 1 + SPLIT_BEYOND / d)
        return lerp(i, o, SPLIT_FROM_FIELD.get(g['number'], SPLIT_FROM)), clamp_band(beyond)
    ai, ao = line(ga)
    bi, bo = line(gb)
    return [rnd(p) for p in pulled_in([bo, bi, ai, ao], INSET)]


def chip_offset(points):
    c = rnd(centroid(points))
    return (c[0] - points[0][0], c[1] - points[0][1])


def segments_cross(p1, p2, p3, p4):
    def orient(a, b, c):
        v = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
        return (v > 0) - (v < 0)
    o1, o2 = orient(p1, p2, p3), orient(p1, p2, p4)
    o3, o4 = orient(p3, p4, p1), orient(p3, p4, p2)
    return o1 * o2 < 0 and o3 * o4 < 0


def simple(points):
    n = len(points)
    for i in range(n):
        for j in range(i + 1, n):
            if j == i + 1 or (i == 0 and j == n - 1):
                continue
            if segments_cross(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n]):
                return False
    return True


def inside(points, x, y):
    """Even-odd test at a pixel centre."""
    px, py = x + 0.5, y + 0.5
    c = False
    n = len(points)
    for i in range(n):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % n]
        if (y0 > py) != (y1 > py):
            xi = x0 + (py - y0) * (x1 - x0) / (y1 - y0)
            if px < xi:
                c = not c
    return c


def check(spots, fields):
    failures = []
    for name, pts in spots:
        if not simple(pts):
            failures.append(f"{name}: the outline crosses itself")
    boxes = []
    for name, pts in spots:
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        boxes.append((name, pts, min(xs), min(ys), max(xs), max(ys)))
    for y in range(BOARD[1], BOARD[3]):
        for x in range(BOARD[0], BOARD[2]):
            hits = [b[0] for b in boxes if b[2] <= x <= b[4] and b[3] <= y <= b[5] and inside(b[1], x, y)]
            if len(hits) > 1:
                failures.append(f"({x}, {y}) lies in {', '.join(hits)}")
                if len(failures) > 20:
                    return failures
    for number, pts in fields.items():
        field = dict(FIELDS)[number]
        fx = [p[0] for p in field]
        fy = [p[1] for p in field]
        for p in pts:
            if not (min(fx) <= p[0] <= max(fx) and min(fy) <= p[1] <= max(fy)):
                failures.append(f"number {number}: {p} outside its field's bounds")
    return failures


def main():
    geo = geometry()
    n = len(geo)
    numbers, splits = [], []
    for g in geo:
        if g['number'] in FIXED_NUMBERS:
            continue
        pts = number_spot(g)
        numbers.append((g['number'], pts, chip_offset(pts)))
    for k in range(n):
        a, b = geo[k], geo[(k + 1) % n]
        if (a['number'], b['number']) in FIXED_SPLITS:
            continue
        pts = split_spot(a, b)
        splits.append((a['number'], b['number'], pts, chip_offset(pts)))

    specials = dict((cell, pts) for cell, _, pts in TRACED_SPECIALS)
    specials.update(FIXED_SPECIALS)
    failures = []
    for cell, area, count in SPECIAL_ORDER:
        if len(specials[cell]) != count:
            failures.append(f"special ({cell}, 10): {len(specials[cell])} points, not {count}")

    every = [(f"number {m}", p) for m, p, _ in numbers]
    every += [(f"number {m}", p) for m, (p, _) in FIXED_NUMBERS.items()]
    every += [(f"split {a}/{b}", p) for a, b, p, _ in splits]
    every += [(f"split {a}/{b}", p) for (a, b), (p, _) in FIXED_SPLITS.items()]
    every += [(f"special {c}", p) for c, p in specials.items()]
    number_pts = dict((m, p) for m, p, _ in numbers)
    number_pts.update((m, p) for m, (p, _) in FIXED_NUMBERS.items())
    failures += check(every, number_pts)
    for name, pts in every:
        if name.startswith("special"):
            continue
        off = [o for m, p, o in numbers if p is pts] + [o for a, b, p, o in splits if p is pts]
        for o in off:
            cx, cy = pts[0][0] + o[0], pts[0][1] + o[1]
            if not (BOARD[0] <= cx < BOARD[2] and BOARD[1] <= cy < BOARD[3]):
                failures.append(f"{name}: chip ({cx}, {cy}) off the board")
    if failures:
        print("\n".join(failures), file=sys.stderr)
        return 1

    def row(pts):
        return "{" + ", ".join(f"{{{x}, {y}}}" for x, y in pts) + "}"

    out = [
        "// The SIVRO single-zero racetrack's derived hot spots (board coordinates), written by",
        "// tools/track-fit/sivro_oval.py from the rules described there; kept in the tree as reviewed",
        "// data. The fixed rows stay in BoardTableSIVRO.cpp. Included by BoardTableSIVRO.cpp only.",
        "",
        "// Number spots in wheel order: number, outline, chip offset from the first point.",
        "const SivroOvalSpot kSivroOvalNumbers[] = {",
    ]
    for m, pts, (dx, dy) in numbers:
        out.append(f"    {{{m}, -1, {row(pts)}, {dx}, {dy}}},")
    out += ["};", "",
            "// Split spots of wheel neighbours (the second after the first): outline, chip offset.",
            "const SivroOvalSpot kSivroOvalSplits[] = {"]
    for a, b, pts, (dx, dy) in splits:
        out.append(f"    {{{a}, {b}, {row(pts)}, {dx}, {dy}}},")
    out += ["};", "",
            "// The traced special spots inside the oval: cell x on row 10, linked area, outline.",
            "const SivroOvalArea kSivroOvalTracedAreas[] = {"]
    for cell, area, pts in TRACED_SPECIALS:
        out.append(f"    {{{cell}, {area}, {row(pts)}}},")
    out += ["};"]
    here = os.path.dirname(os.path.abspath(__file__))
    target = os.path.join(here, "..", "..", "src", "terminal", "layouts", "sivro", "TrackOvalSIVRO.inc")
    with open(target, "w") as f:
        f.write("\n".join(out) + "\n")
    print(f"wrote {len(numbers)} numbers, {len(splits)} splits, {len(TRACED_SPECIALS)} areas")
    return 0


if __name__ == "__main__":
    sys.exit(main())
