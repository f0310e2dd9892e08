#!/usr/bin/env python3
"""Writes the PALVIN2 racetrack outlines (screen pixels) as C++ data:
src/terminal/layouts/palvin2/TrackOutlinesPALVIN2.inc. Run by hand after a change of the rules
below; the build never runs it and the output is kept in the tree, reviewed like code.

Both racetracks are a band around the board centre: straight runs at the top and bottom joined by
half ellipses at the ends. The pockets are cut by spokes across the band (a spoke is a line from a
point of the inner edge to a point of the outer edge); the pocket between two spokes of an end is a
six-point outline (its inner and outer edges bend once, at the middle angle), a pocket of a run a
four-point one. The fixed rows (the run rectangles, the pocket 0 and 3 of the double-zero track, the
pocket 1 and the zero game area of the single-zero track) give the spokes at the ends of the runs
and where the end curves lie; the other spokes are spread evenly in angle between them.

Double-zero hot spots: a number spot is its pocket between the outer edge and a strip 28 pixels
wide along the inner edge; the pair spots at the ends lie in that strip across their spoke.
Single-zero hot spots: the pair spots at the ends are quadrilaterals across their spoke over the
whole band, the number spots fill the pocket between them.
"""
import math
import os
import sys

# ---- double-zero track ------------------------------------------------------------------------
DZ_CY = 673
DZ_OUT = dict(cr=910, cl=371, a=252, b=225)    # outer edge: end ellipses (centres x, semi-axes)
DZ_IN = dict(cr=748, cl=533, a=305, b=130)     # inner edge
DZ_STRIP = 28                                  # the pair strip along the inner edge

def ell(e, side, deg, cy):
    """Point of an end ellipse: side +1 right, -1 left; deg -90 top, 0 middle, +90 bottom."""
    r = math.radians(deg)
    c = e['cr'] if side > 0 else e['cl']
    return (c + side * e['a'] * math.cos(r), cy + e['b'] * math.sin(r))

def lerp(p, q, t):
    return (p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t)

def towards(p, q, d):
    """The point d pixels from p towards q."""
    L = math.hypot(q[0] - p[0], q[1] - p[1])
    return lerp(p, q, d / L if L else 0)

def rnd(p):
    return (int(round(p[0])), int(round(p[1])))

def evenly(a, b, n):
    """n inner values strictly between a and b, evenly spread."""
    return [a + (b - a) * (i + 1) / (n + 1) for i in range(n)]

# Right end, top to bottom (clockwise): 30 11 7 20 32 17 5 22 34 15 3 24; 13 spokes.
DZ_RIGHT = [30, 11, 7, 20, 32, 17, 5, 22, 34, 15, 3, 24]
# Left end, bottom to top (clockwise): 29 12 8 19 31 18 6 21 33 16 4 23.
DZ_LEFT = [29, 12, 8, 19, 31, 18, 6, 21, 33, 16, 4, 23]
DZ_TOP = [35, 14, 2, 0, 28, 9, 26]          # left to right
DZ_BOTTOM = [36, 13, 1, 37, 27, 10, 25]     # right to left

def dz_end_spokes(side):
    # Outer and inner angles, top spoke first (right end) / bottom spoke first (left end, mirrored).
    outer = [-90, -71.3, -54] + evenly(-54, 54, 7) + [54, 71.3, 90]
    inner = [-78.1, -70.7, -58.6] + evenly(-58.6, 58.6, 7) + [58.6, 70.7, 79.6]
    spokes = []
    for o, i in zip(outer, inner):
        po = ell(DZ_OUT, +1, o, DZ_CY)
        pi = ell(DZ_IN, +1, i, DZ_CY)
        spokes.append([po, pi])
    # The fixed spokes of the right end: the run ends and the pocket 3.
    spokes[0] = [(918, 448), (811, 546)]
    spokes[10] = [(1058, 855), (907, 790)]
    spokes[11] = [(991, 886), (849, 799)]
    spokes[12] = [(919, 898), (803, 803)]
    if side > 0:
        return spokes
    # The left end is the right one mirrored (x -> 1281 - x), walked bottom to top, with the
    # spokes at the ends of the runs taken from the runs.
    # Walked bottom to top, so mirrored in y as well (the right end is walked top to bottom).
    left = [[(1281 - p[0], 2 * DZ_CY - p[1]) for p in s] for s in spokes]
    left[0] = [(388, 898), (476, 800)]
    left[12] = [(388, 448), (466, 546)]
    return left

def dz_mid(side, s0, s1, edge):
    """The middle point of an end pocket's inner (edge 1) or outer (edge 0) edge: on the ellipse at
    the middle angle between the two spoke points."""
    e = DZ_IN if edge else DZ_OUT
    c = e['cr'] if side > 0 else e['cl']
    def ang(p):
        cx = (p[0] - c) * side / e['a']
        sy = (p[1] - DZ_CY) / e['b']
        return math.atan2(sy, max(cx, 1e-9))
    a = (ang(s0[edge]) + ang(s1[edge])) / 2
    return (c + side * e['a'] * math.cos(a), DZ_CY + e['b'] * math.sin(a))

def dz_track():
    buttons = {}      # number -> points
    spots = {}        # number -> points
    pairs = {}        # (a, b) -> points
    right = dz_end_spokes(+1)
    left = dz_end_spokes(-1)
    # Run spokes: outer x, inner x (top at y 448 / 543, bottom at y 898 / 803).
    top_spokes = [(388, 466), (466, 522), (538, 572), (605, 621), (673, 659), (746, 706), (825, 755), (918, 811)]
    bottom_spokes = [(919, 803), (826, 751), (748, 704), (675, 658), (606, 620), (537, 575), (467, 528), (388, 476)]
    def inner_y(x, top):
        # the inner edge: straight between the centres, the ellipse beyond them
        c = DZ_IN['cr'] if x > DZ_IN['cr'] else DZ_IN['cl'] if x < DZ_IN['cl'] else x
        dx = (x - c) / DZ_IN['a']
        dy = DZ_IN['b'] * math.sqrt(max(0.0, 1 - dx * dx))
        return DZ_CY - dy if top else DZ_CY + dy
    def run_spoke(sp, top):
        o, i = sp
        if top:
            return [(o, 448), (i, 543 if 533 <= i <= 748 else round(inner_y(i, True)))]
        return [(o, 898), (i, 803 if 533 <= i <= 748 else round(inner_y(i, False)))]
    tops = [run_spoke(s, True) for s in top_spokes]
    tops[0] = left[12]
    tops[-1] = right[0]
    bottoms = [run_spoke(s, False) for s in bottom_spokes]
    bottoms[0] = right[12]
    bottoms[-1] = left[0]
    # Runs: outer_prev, outer_next, inner_next, inner_prev.
    def run(numbers, spokes, top):
        for k, n in enumerate(numbers):
            p, q = spokes[k], spokes[k + 1]
            buttons[n] = [p[0], q[0], q[1], p[1]]
            ys = 515 if top else 831
            def at(s):
                (x0, y0), (x1, y1) = s
                t = (ys - y0) / (y1 - y0)
                return (x0 + (x1 - x0) * t, ys)
            spots[n] = [p[0], q[0], at(q), at(p)]
    run(DZ_TOP, tops, True)
    run(DZ_BOTTOM, bottoms, False)
    # Ends: inner_next, inner_mid, inner_prev, outer_prev, outer_mid, outer_next.
    def across(s, ys):
        (x0, y0), (x1, y1) = s
        t = (ys - y0) / (y1 - y0)
        return (x0 + (x1 - x0) * t, ys)
    def end(numbers, spokes, side):
        strip = [towards(s[1], s[0], DZ_STRIP) for s in spokes]
        plain = list(strip)   # the pair spots keep the strip's own width
        # The spokes the ends share with the runs end their strip where the runs do.
        first, last = (515, 831) if side > 0 else (831, 515)
        strip[0] = across(spokes[0], first)
        strip[-1] = across(spokes[-1], last)
        for k, n in enumerate(numbers):
            p, q = spokes[k], spokes[k + 1]
            im = dz_mid(side, p, q, 1)
            om = dz_mid(side, p, q, 0)
            buttons[n] = [q[1], im, p[1], p[0], om, q[0]]
            spots[n] = [p[0], q[0], strip[k + 1], strip[k]]
        return plain
    rs = end(DZ_RIGHT, right, +1)
    ls = end(DZ_LEFT, left, -1)
    buttons[3] = [(849, 799), (885, 795), (907, 790), (1058, 855), (1029, 871), (991, 886)]
    buttons[0] = [(605, 448), (673, 448), (659, 543), (621, 543)]
    # Pair polygons of the ends: across spoke k (k = 1..11, the inner spokes of the end), in the strip.
    def end_pairs(numbers, spokes, strip):
        for k in range(1, len(spokes) - 1):
            a, b = numbers[k - 1], numbers[k]
            ip, iq = lerp(spokes[k][1], spokes[k - 1][1], 0.3), lerp(spokes[k][1], spokes[k + 1][1], 0.3)
            sp, sq = lerp(strip[k], strip[k - 1], 0.3), lerp(strip[k], strip[k + 1], 0.3)
            pairs[(a, b)] = [ip, iq, sq, sp]
    end_pairs(DZ_RIGHT, right, rs)
    end_pairs(DZ_LEFT, left, ls)
    # The pair 25|29 lies across the spoke where the bottom run meets the left end: between the
    # spoke 10|25 of the run and the next spoke of the end.
    s0, prev, nxt = left[0], bottoms[-2], left[1]
    st0 = ls[0]
    stp = towards(prev[1], prev[0], DZ_STRIP)
    pairs[(25, 29)] = [lerp(s0[1], prev[1], 0.3), lerp(s0[1], nxt[1], 0.3), lerp(st0, ls[1], 0.3),
                       lerp(st0, stp, 0.3)]
    # Sector areas.
    yb = 600
    d_top = -math.degrees(math.asin((DZ_CY - yb) / DZ_IN['b']))
    def leftarc(d0, d1, n):   # left end, angles measured like the right end (x mirrored)
        return [ell(DZ_IN, -1, d0 + (d1 - d0) * i / (n - 1), DZ_CY) for i in range(n)]
    def rightarc(d0, d1, n):
        return [ell(DZ_IN, +1, d0 + (d1 - d0) * i / (n - 1), DZ_CY) for i in range(n)]
    s54 = leftarc(d_top, -90, 11) + rightarc(-90, d_top, 11)
    s56 = rightarc(-d_top, 90, 15) + [(640, 803)] + leftarc(90, -d_top, 15)
    s55 = ([(640, yb)] + rightarc(d_top, -d_top, 28) + leftarc(-d_top, d_top, 28))
    sectors = {54: s54, 55: s55, 56: s56}
    return buttons, spots, pairs, sectors

# ---- single-zero track ------------------------------------------------------------------------
SZ_CY = 634
SZ_OUT = dict(cl=305, cr=975, a=205, b=267)
SZ_IN = dict(cl=307, cr=973, a=147, b=163)
SZ_LEFT = [1, 20, 14, 31, 9, 22, 18, 29, 7, 28]     # bottom to top
SZ_RIGHT = [21, 2, 25, 17, 34, 6, 27, 13, 36, 11]   # top to bottom

def sz_spokes(side):
    outer = [90, 70] + evenly(70, -70, 7) + [-70, -90]
    inner = [90, 73.2] + evenly(73.2, -73.2, 7) + [-73.2, -90]
    sp = [[ell(SZ_OUT, side, o, SZ_CY), ell(SZ_IN, side, i, SZ_CY)] for o, i in zip(outer, inner)]
    if side < 0:
        sp[0] = [(318, 899), (318, 799)]
        sp[1] = [(233, 885), (262, 790)]
        sp[10] = [(305, 367), (305, 471)]
        return sp
    # right end walked top to bottom: the same angles from -90
    sp = list(reversed(sp))
    sp[0] = [(967, 367), (967, 471)]
    sp[9] = [(1280 - 233, 885), (1280 - 262, 790)]
    sp[10] = [(962, 901), (962, 797)]
    return sp

def sz_track():
    buttons, spots, pairs = {}, {}, {}
    D = 0.16
    for side, numbers in ((-1, SZ_LEFT), (+1, SZ_RIGHT)):
        sp = sz_spokes(side)
        for k, n in enumerate(numbers):
            p, q = sp[k], sp[k + 1]
            im = lerp(p[1], q[1], 0.5)
            om = lerp(p[0], q[0], 0.5)
            # bend the middle points onto the ellipses
            def onto(e, pt):
                c = e['cr'] if side > 0 else e['cl']
                a = math.atan2((pt[1] - SZ_CY) / e['b'], max((pt[0] - c) * side / e['a'], 1e-9))
                return (c + side * e['a'] * math.cos(a), SZ_CY + e['b'] * math.sin(a))
            if not (n in (1, 11)):
                im, om = onto(SZ_IN, im), onto(SZ_OUT, om)
            else:
                im = lerp(p[1], q[1], 0.4) if n == 1 else lerp(p[1], q[1], 0.6)
                om = lerp(p[0], q[0], 0.55)
            buttons[n] = [q[1], im, p[1], p[0], om, q[0]] if side < 0 else [q[1], im, p[1], p[0], om, q[0]]
            if n not in (1, 11):
                spots[n] = [lerp(p[1], q[1], D), lerp(q[1], p[1], D), lerp(q[0], p[0], D), lerp(p[0], q[0], D)]
        for k in range(1, len(numbers)):
            a, b = numbers[k - 1], numbers[k]
            s = sp[k]
            # Beside the rectangles of 1 and 11 the pair ends on the spoke.
            before = 0 if a in (1, 11) else D
            after = 0 if b in (1, 11) else D
            pairs[(a, b)] = [lerp(s[1], sp[k - 1][1], before), lerp(s[1], sp[k + 1][1], after),
                             lerp(s[0], sp[k + 1][0], after), lerp(s[0], sp[k - 1][0], before)]
    buttons[1] = [(262, 790), (283, 795), (318, 799), (318, 899), (277, 899), (233, 885)]
    # Where an end meets the top run the pair strips are given rectangles (28|12 from x 293, 4|21
    # up to x 978): the number spots beside them end at their edge.
    def at_x(a, b, x):
        return lerp(a, b, (x - a[0]) / (b[0] - a[0]))
    left, right = sz_spokes(-1), sz_spokes(+1)
    s28 = spots[28]
    spots[28] = [s28[0], at_x(left[10][1], left[9][1], 292), at_x(left[10][0], left[9][0], 292), s28[3]]
    s21 = spots[21]
    spots[21] = [at_x(right[0][1], right[1][1], 979), s21[1], s21[2], at_x(right[0][0], right[1][0], 979)]
    return buttons, spots, pairs

def sz_sectors():
    def L(d):
        return rnd(ell(SZ_IN, -1, d, SZ_CY))
    def R(d):
        return rnd(ell(SZ_IN, +1, d, SZ_CY))
    s53 = [(305, 470), (819, 470), (819, 514), (637, 514), (637, 557), (505, 557), (505, 514), (305, 514)]
    s54 = [L(0), L(-18.3), L(-36.6), L(-54.9), L(-73.2), (305, 471), (305, 514), (345, 514), (505, 557),
           (637, 557), (773, 514), (819, 514), (819, 471), (967, 471), R(-73.2), R(-54.9), R(-36.6),
           (1035, 584), (953, 584), (953, 600), (355, 600)]
    s54.insert(22, (340, 634))
    s55 = [L(0), (340, 634), (355, 600), (953, 600), (953, 584), (1035, 584), R(-36.6), R(-27.45), R(-18.3),
           R(0), R(18.3), (1060, 672), (985, 745), (760, 695), (668, 695), (370, 738), (330, 770), (318, 799),
           L(73.2), L(54.9), L(36.6), L(18.3)]
    s56 = [(318, 799), (330, 770), (370, 738), (668, 695), (760, 695), (985, 745), (1060, 672), R(18.3),
           R(27.45), R(36.6), R(45.75), R(54.9), R(64), R(73.2), (962, 797), (318, 797)]
    return {53: s53, 54: s54, 55: s55, 56: s56}

# ---- output -----------------------------------------------------------------------------------

def pts(points):
    return ", ".join("{%d, %d}" % rnd(p) for p in points)

def main():
    out = []
    w = out.append
    w("// The PALVIN2 racetrack outlines (screen pixels), written by tools/track-fit/palvin2_track.py")
    w("// from the rules described there; kept in the tree as reviewed data. Included by")
    w("// BoardTablePALVIN2.cpp only.")
    w("")
    b, s, p, sec = dz_track()
    for name, pocket in (("ButtonsDZ", b), ("NumberSpotsDZ", s)):
        w("const Palvin2Outline kPalvin2%s[] = {" % name)
        for n in sorted(pocket):
            w("    {%d, {%s}}," % (n, pts(pocket[n])))
        w("};")
        w("")
    w("const Palvin2PairOutline kPalvin2PairSpotsDZ[] = {")
    for (a, c) in sorted(p):
        w("    {%d, %d, {%s}}," % (a, c, pts(p[(a, c)])))
    w("};")
    w("")
    w("const Palvin2Outline kPalvin2SectorsDZ[] = {")
    for n in sorted(sec):
        w("    {%d, {%s}}," % (n, pts(sec[n])))
    w("};")
    w("")
    b, s, p = sz_track()
    for name, pocket in (("ButtonsSZ", b), ("NumberSpotsSZ", s)):
        w("const Palvin2Outline kPalvin2%s[] = {" % name)
        for n in sorted(pocket):
            w("    {%d, {%s}}," % (n, pts(pocket[n])))
        w("};")
        w("")
    w("const Palvin2PairOutline kPalvin2PairSpotsSZ[] = {")
    for (a, c) in sorted(p):
        w("    {%d, %d, {%s}}," % (a, c, pts(p[(a, c)])))
    w("};")
    w("")
    w("const Palvin2Outline kPalvin2SectorsSZ[] = {")
    for n, ps in sorted(sz_sectors().items()):
        w("    {%d, {%s}}," % (n, pts(ps)))
    w("};")
    here = os.path.dirname(os.path.abspath(__file__))
    target = os.path.join(here, "..", "..", "src", "terminal", "layouts", "palvin2", "TrackOutlinesPALVIN2.inc")
    if len(sys.argv) > 1 and sys.argv[1] == "-":
        print("\n".join(out))
        return
    with open(target, "w") as f:
        f.write("\n".join(out) + "\n")

if __name__ == "__main__":
    main()
