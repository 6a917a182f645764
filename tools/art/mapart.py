"""The journey map: background, sixteen location markers (opened and closed), path dots,
a sparkle and the unlock burst."""
import math

from common import (PAL, Defs, circle, ellipse, path, rect, poly, group, line_of, shade, f, outlined, recolour,
                    grey_of, rounded_star, star_points, blob, cloud_path, smooth_closed)
import faces
import animals

# Marker centres on the 1280×720 map (y down), in story order: a snake from the meadow at the
# bottom-left up to the party at the top-right.
MARKERS = [(145, 595), (339, 586), (533, 605), (727, 588), (921, 601), (1125, 574),
           (1096, 392), (892, 380), (688, 399), (485, 382), (281, 398),
           (165, 183), (373, 171), (582, 187), (790, 171), (1038, 179)]


def catmull(points, steps=24):
    """Points along a Catmull-Rom curve through `points` (ends doubled)."""
    p = [points[0]] + points + [points[-1]]
    out = []
    for i in range(1, len(p) - 2):
        p0, p1, p2, p3 = p[i - 1], p[i], p[i + 1], p[i + 2]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            x = 0.5 * ((2 * p1[0]) + (-p0[0] + p2[0]) * t + (2 * p0[0] - 5 * p1[0] + 4 * p2[0] - p3[0]) * t2 +
                       (-p0[0] + 3 * p1[0] - 3 * p2[0] + p3[0]) * t3)
            y = 0.5 * ((2 * p1[1]) + (-p0[1] + p2[1]) * t + (2 * p0[1] - 5 * p1[1] + 4 * p2[1] - p3[1]) * t2 +
                       (-p0[1] + 3 * p1[1] - 3 * p2[1] + p3[1]) * t3)
            out.append((x, y, i - 1))
    out.append((points[-1][0], points[-1][1], len(points) - 1))
    return out


def catmull_d(points):
    p = [points[0]] + points + [points[-1]]
    d = "M%s %s" % (f(points[0][0]), f(points[0][1]))
    for i in range(1, len(p) - 2):
        p0, p1, p2, p3 = p[i - 1], p[i], p[i + 1], p[i + 2]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += "C%s %s %s %s %s %s" % (f(c1[0]), f(c1[1]), f(c2[0]), f(c2[1]), f(p2[0]), f(p2[1]))
    return d


def path_dots(spacing=30, clear=76):
    """Dot centres between consecutive markers, evenly spaced on the trail outside the markers
    (at least two per stretch, about `spacing` px apart)."""
    pts_ = catmull(MARKERS, 60)
    dots = []
    for seg in range(len(MARKERS) - 1):
        sp = [(x, y) for (x, y, s) in pts_ if s == seg]
        sp.append(MARKERS[seg + 1])
        a, b = MARKERS[seg], MARKERS[seg + 1]
        inside = [q for q in sp if math.dist(q, a) > clear and math.dist(q, b) > clear]
        # arc length along the free stretch
        L = [0.0]
        for i in range(1, len(inside)):
            L.append(L[-1] + math.dist(inside[i - 1], inside[i]))
        total = L[-1]
        per_gap = max(2, int(total // spacing))
        row = []
        for k in range(per_gap):
            target = total * (k + 0.5) / per_gap
            j = next(i for i in range(len(L)) if L[i] >= target)
            row.append((round(inside[j][0]), round(inside[j][1])))
        dots.append(row)
    return dots


def lead_in():
    """The trail's way in from the map's left edge to the first location (a quadratic curve)."""
    return (-BLEED_X, 668), (60, 650), MARKERS[0]


def lead_in_dots(clear=76, spacing=30):
    """Two dots on the way in, outside the first marker, about `spacing` px apart."""
    (ax, ay), (cx, cy), (bx, by) = lead_in()
    pts_ = [((1 - t) ** 2 * ax + 2 * (1 - t) * t * cx + t * t * bx, (1 - t) ** 2 * ay + 2 * (1 - t) * t * cy + t * t * by)
            for t in (k / 400 for k in range(401))]
    out = []
    for want in (clear + spacing * 1.5, clear + spacing * 0.5):
        p = min(pts_, key=lambda q: abs(math.dist(q, MARKERS[0]) - want))
        out.append((round(p[0]), round(p[1])))
    return out


# ------------------------------------------------------------------------------- background
def tree(x, y, r, col="#3fa35f"):
    return [ellipse(x, y + r * 1.05, r * 0.9, r * 0.25, fill="#2f6b3a", op=0.18),
            rect(x - r * 0.16, y + r * 0.4, r * 0.32, r * 0.7, r * 0.1, **outlined("#a36a3d", 3)),
            circle(x, y, r, **outlined(col, 3.5)),
            circle(x - r * 0.35, y - r * 0.35, r * 0.28, fill=shade(col, 0.35), op=0.6)]


def pine(x, y, h, col="#2f9a5f"):
    w = h * 0.42
    return [rect(x - h * 0.06, y + h * 0.1, h * 0.12, h * 0.24, 2, **outlined("#a36a3d", 2.5)),
            path("M%s %s L%s %s Q%s %s %s %s Z" % (f(x), f(y - h * 0.75), f(x + w), f(y + h * 0.14), f(x),
                                                 f(y + h * 0.22), f(x - w), f(y + h * 0.14)), **outlined(col, 3.5))]


def house(x, y, s, wall="#fff1d6", roof="#f2545b", door="#b0703f"):
    return [rect(x - 22 * s, y - 18 * s, 44 * s, 34 * s, 3 * s, **outlined(wall, 3)),
            path("M%s %s L%s %s L%s %s Z" % (f(x - 30 * s), f(y - 16 * s), f(x), f(y - 42 * s), f(x + 30 * s),
                                             f(y - 16 * s)), **outlined(roof, 3)),
            rect(x - 6 * s, y - 2 * s, 12 * s, 18 * s, 3 * s, fill=door),
            rect(x + 9 * s, y - 10 * s, 9 * s, 9 * s, 2 * s, fill="#8fd3ff", stroke=line_of(wall), sw=2)]


def flower_dot(x, y, col):
    return [circle(x, y, 4.5, fill=col), circle(x, y, 1.8, fill="#fff3a6")]


# The map is laid out on 1280x720 and reaches BLEED_X, BLEED_Y further on every side: past
# the widest (2.4:1) and the tallest (4:3) view of the map's camera.
BLEED_X, BLEED_Y = 185, 125
BG_W, BG_H = 1280 + 2 * BLEED_X, 720 + 2 * BLEED_Y


def background():
    d = Defs("m")
    x0, y0, x1, y1 = -BLEED_X, -BLEED_Y, 1280 + BLEED_X, 720 + BLEED_Y
    sky = d.linear([(0, "#8fd8ff"), (1, "#e3f6ff")])
    night = d.radial([(0, "#2c2f73"), (0.55, "#3b3f8f"), (1, "#3b3f8f", 0)], cx=0, cy=0, r=560, user=True)
    land = d.linear([(0, "#a8e07e"), (1, "#86cf63")])
    els = [rect(x0, y0, BG_W, BG_H, fill=land),
           rect(x0, y0, BG_W, 140 - y0, fill=sky)]
    # night sky in the top-left corner, with stars and a moon
    els.append(rect(x0, y0, 560 - x0, 300 - y0, fill=night))
    for (x, y, r) in ((40, 30, 7), (120, 60, 5), (210, 24, 6), (300, 58, 4), (70, 110, 4), (250, 100, 5),
                      (380, 28, 4), (30, 200, 4), (170, 130, 3), (-60, 40, 6), (-130, 120, 4), (-20, -50, 5),
                      (150, -40, 4), (330, -60, 5), (-150, -30, 4), (-90, 230, 5)):
        els.append(path(rounded_star(x, y, r * 1.6, r * 0.7, 4, -90, 0.2), fill="#fff6b8"))
    # clouds on the day side
    for (x, y, w) in ((760, 50, 130), (1010, 80, 110), (1190, 38, 90), (600, 92, 80), (880, -40, 120),
                      (1360, 60, 100)):
        els.append(path(cloud_path(x, y, w, w * 0.36, 4), fill="#ffffff", op=0.92))
    for k in range(10):
        a = math.radians(k * 36 + 8)
        els.append(path("M%s %sL%s %s" % (f(1212 + 44 * math.cos(a)), f(70 + 44 * math.sin(a)),
                                          f(1212 + 58 * math.cos(a)), f(70 + 58 * math.sin(a))),
                        stroke="#ffc83a", sw=6))
    els.append(circle(1212, 70, 34, fill=PAL["sun"], stroke="#ffb21f", sw=5))
    # far hills
    els.append(path("M%d 130 Q-80 100 0 150 Q160 80 330 140 Q480 70 660 130 Q820 60 980 130 Q1130 80 1280 120 "
                    "Q1380 90 %d 130 V300 H%d Z" % (x0, x1, x0), fill="#8fd36c", stroke="#6db04e", sw=4))
    els.append(path("M%d 210 Q-90 190 0 230 Q200 160 420 220 Q640 150 860 215 Q1080 160 1280 210 "
                    "Q1370 190 %d 220 V330 H%d Z" % (x0, x1, x0), fill="#9bd975", stroke="#78b957", sw=4))
    # the moon over the hills (drawn after so it sits on the night sky)
    els.append(path("M96 44 A30 30 0 1 0 130 92 A24 24 0 1 1 96 44 Z", fill="#fff3b0", stroke="#e8c95a", sw=3))
    # river from the hills down across the map
    river = ("M%d 236 C1380 240 1320 246 1280 250 C1150 260 1060 300 1010 290 C900 270 820 300 760 292 "
             "C640 276 560 300 470 292 C360 282 260 300 170 300 C90 302 40 330 0 336 C-60 345 -120 346 %d 352"
             % (x1, x0))
    els.append(path(river, stroke="#4fa8d8", sw=50))
    els.append(path(river, stroke="#7fd0f5", sw=40))
    els.append(path("M900 280 Q930 276 960 282 M600 290 Q630 286 660 292 M300 294 Q330 290 360 294",
                    stroke="#e6f7ff", sw=4, op=0.8))
    # pond near the middle row
    els.append(ellipse(600, 480, 60, 22, fill="#7fd0f5", stroke="#4fa8d8", sw=4))
    # lower river branch to the bottom edge
    low = "M%d 470 C1380 472 1330 476 1280 480 C1200 490 1120 500 1040 490 C980 482 960 500 1000 520" % x1
    els.append(path(low, stroke="#4fa8d8", sw=34))
    els.append(path(low, stroke="#7fd0f5", sw=26))
    # the trail
    # the trail, coming in from the left edge (past the first location's two dots)
    (ax, ay), (cx, cy), _ = lead_in()
    trail = "M%s %s Q%s %s " % (f(ax), f(ay), f(cx), f(cy)) + catmull_d(MARKERS)[1:]
    els.append(path(trail, stroke="#d9b77a", sw=40))
    els.append(path(trail, stroke="#f6e2b3", sw=30))
    # wooden bridges where the trail crosses water
    for (x, y, ang) in bridges():
        els.append(group([rect(-21, -32, 42, 64, 4, fill="#c98b52", stroke="#8e5a2c", sw=3),
                          path("M-21 -16H21M-21 0H21M-21 16H21", stroke="#8e5a2c", sw=2, op=0.6),
                          path("M-24 -34V34M24 -34V34", stroke="#7a4a22", sw=5)],
                         "translate(%s %s) rotate(%s)" % (f(x), f(y), f(ang))))
    # forests
    for (x, y, r) in ((40, 420, 26), (78, 452, 22), (30, 480, 20), (1240, 330, 24), (1208, 300, 18),
                      (1250, 460, 22), (-60, 440, 26), (-120, 560, 24), (-40, 700, 22), (-140, 760, 26),
                      (1330, 560, 24), (1400, 640, 26), (1330, 740, 22), (1410, 400, 22), (-100, 300, 20)):
        els += tree(x, y, r)
    for (x, y, h) in ((470, 240, 44), (500, 250, 38), (690, 250, 46), (720, 260, 36), (960, 240, 42),
                      (990, 236, 36), (1190, 220, 40), (250, 250, 40), (60, 300, 36), (1320, 230, 40),
                      (1390, 250, 34), (-120, 250, 38)):
        els += pine(x, y, h, "#3f9f62")
    # the village on the far hill
    for (x, y, s, roof) in ((690, 128, 0.7, "#f2545b"), (730, 118, 0.6, "#ff9f1c"), (870, 118, 0.65, "#8c6cf2"),
                            (920, 128, 0.7, "#f2545b")):
        els += house(x, y, s, roof=roof)
    # flowers and tufts in the meadow
    cols = ["#ff7aa8", "#ffd23f", "#ffffff", "#8c6cf2", "#ff9f1c"]
    for i, (x, y) in enumerate(((30, 560), (230, 520), (430, 530), (640, 690), (860, 530), (1030, 690),
                                (1240, 640), (20, 690), (440, 690), (830, 700), (610, 330),
                                (380, 460), (170, 470), (790, 470), (200, 770), (560, 780), (920, 770),
                                (1200, 790), (-90, 620), (1380, 700), (1360, 520))):
        els += flower_dot(x, y, cols[i % len(cols)])
        els += flower_dot(x + 12, y + 6, cols[(i + 2) % len(cols)])
    return els, d


def bridges():
    """Where the trail meets the rivers: (x, y, angle of the trail there in degrees)."""
    out = []
    pts_ = catmull(MARKERS, 200)
    for lo, hi, seg in ((296, 300, 10), (486, 492, 5)):
        for i in range(1, len(pts_)):
            x, y, s = pts_[i]
            if s == seg and lo <= y <= hi:
                px, py, _ = pts_[i - 1]
                ang = math.degrees(math.atan2(y - py, x - px)) - 90
                out.append((x, y, ang))
                break
    return out


# ------------------------------------------------------------------------------------ markers
def padlock(x, y):
    body = "#9aa3c0"
    ln = "#5c6585"
    return [
        path("M%s %s V%s A11 11 0 0 1 %s %s V%s" % (f(x - 11), f(y), f(y - 8), f(x + 11), f(y - 8), f(y)),
             stroke=ln, sw=9),
        path("M%s %s V%s A11 11 0 0 1 %s %s V%s" % (f(x - 11), f(y), f(y - 8), f(x + 11), f(y - 8), f(y)),
             stroke="#cdd3e6", sw=4),
        rect(x - 18, y - 2, 36, 28, 7, **outlined(body, 4, ln)),
        circle(x, y + 9, 4, fill=ln),
        rect(x - 1.5, y + 10, 3, 8, 1.5, fill=ln),
        path("M%s %s H%s" % (f(x - 12), f(y + 4), f(x - 4)), stroke="#ffffff", sw=3, op=0.6),
    ]


def pic_home():
    return [ellipse(70, 108, 56, 26, fill="#7bd05c"),
            circle(100, 38, 13, fill=PAL["sun"], stroke="#f0a81f", sw=3),
            house(64, 92, 1.15),
            flower_dot(28, 100, "#ff7aa8"), flower_dot(106, 102, "#ffffff")]


def cake(cx, by, w, h, tiers=1, candles=3, frost="#ffffff", cream="#ff9fc0", base="#ffd6a5"):
    els = [ellipse(cx, by + 2, w * 0.62, 7, fill="#ffffff", stroke="#d0c3d6", sw=3)]
    tw, th = w, h / tiers
    y = by
    for t in range(tiers):
        els.append(rect(cx - tw / 2, y - th, tw, th, 6, **outlined(base if t % 2 == 0 else "#fff0c2", 3.5)))
        els.append(path("M%s %s " % (f(cx - tw / 2), f(y - th + 8)) + "".join(
            "q%s %s %s 0" % (f(tw / 10), f(9), f(tw / 5)) for _ in range(5)) + "V%s H%s Z" % (
            f(y - th), f(cx - tw / 2)), fill=cream, stroke=line_of(cream), sw=2.5))
        y -= th
        tw *= 0.72
    for i in range(candles):
        x = cx - (candles - 1) * 9 + i * 18
        els.append(rect(x - 3.5, y - 22, 7, 22, 2, **outlined("#8fd3ff", 2.5)))
        els.append(path("M%s %s Q%s %s %s %s Q%s %s %s %s Z" % (f(x), f(y - 24), f(x - 6), f(y - 32), f(x),
                                                              f(y - 40), f(x + 6), f(y - 32), f(x), f(y - 24)),
                        fill=PAL["sun"], stroke="#f08a24", sw=2))
    return els


def pic_cake():
    return cake(70, 104, 64, 46, 2, 3)


def bush(cx, cy, r, col="#4fb35a", berries=None, seed=0):
    els = [ellipse(cx, cy + r * 0.75, r * 1.1, r * 0.22, fill="#2f6b3a", op=0.2),
           path(blob(cx, cy, r, 9, 0.12, seed), **outlined(col, 4))]
    els.append(path(blob(cx - r * 0.3, cy - r * 0.3, r * 0.35, 6, 0.1, seed + 1), fill=shade(col, 0.3), op=0.6))
    for i, (dx, dy) in enumerate(((-0.4, 0.1), (0.3, -0.2), (0.1, 0.4), (0.5, 0.25), (-0.1, -0.5))):
        if berries:
            els.append(circle(cx + dx * r, cy + dy * r, r * 0.11, fill=berries[i % len(berries)],
                              stroke=line_of(berries[i % len(berries)]), sw=2))
    return els


def pic_kitchen():
    els = []
    for i in range(4):
        for j in range(2):
            if (i + j) % 2 == 0:
                els.append(rect(26 + i * 22, 28 + j * 22, 22, 22, 0, fill="#ffffff", op=0.6))
    els += [rect(24, 74, 92, 42, 6, **outlined("#f6f0e6", 3.5, "#b9a994")),
            rect(40, 86, 26, 22, 4, fill="#c9bfae"), rect(74, 86, 26, 22, 4, fill="#c9bfae"),
            # a pot on top
            rect(46, 52, 46, 24, 8, **outlined("#e85d75", 3.5)),
            rect(40, 50, 58, 8, 4, **outlined("#f07b8f", 3)),
            # dirt splats
            path(blob(40, 108, 12, 7, 0.3, 2), fill="#8a5a3c", op=0.85),
            path(blob(100, 64, 9, 6, 0.35, 5), fill="#8a5a3c", op=0.85),
            path(blob(84, 112, 7, 6, 0.3, 1), fill="#8a5a3c", op=0.85),
            circle(30, 90, 3.5, fill="#8a5a3c"), circle(110, 94, 3, fill="#8a5a3c")]
    return els


def pic_easel():
    return [path("M52 112 L70 34 L88 112 M70 34 V116", stroke="#a36a3d", sw=6),
            rect(38, 40, 64, 50, 4, **outlined("#ffffff", 3.5, "#b9a994")),
            path(blob(58, 62, 11, 6, 0.3, 3), fill="#3aa7f0"), path(blob(82, 58, 9, 6, 0.3, 1), fill="#ffd23f"),
            path(blob(74, 78, 9, 6, 0.3, 4), fill="#f2545b"), path("M44 84 Q64 70 96 82", stroke="#7bd05c", sw=4),
            rect(34, 88, 72, 6, 3, fill="#c98b52", stroke="#8e5a2c", sw=2),
            ellipse(106, 106, 14, 9, -20, **outlined("#f6e2b3", 2.5)),
            circle(100, 104, 3, fill="#f2545b"), circle(108, 102, 3, fill="#3aa7f0"),
            circle(112, 108, 3, fill="#ffd23f")]


def pic_vase():
    return [path("M56 62 Q44 80 50 100 Q56 114 70 114 Q84 114 90 100 Q96 80 84 62 Z", **outlined("#4fa8d8", 3.5)),
            rect(58, 56, 24, 8, 4, **outlined("#4fa8d8", 3)),
            path("M58 84 Q70 90 82 84", stroke="#ffffff", sw=4, op=0.7),
            path("M70 56 Q66 40 56 32 M70 56 Q76 38 88 32 M70 56 V30", stroke="#3f9f62", sw=3.5),
            circle(56, 32, 8, **outlined("#ff7aa8", 2.5)), circle(88, 32, 8, **outlined("#ffd23f", 2.5)),
            circle(70, 26, 8, **outlined("#f2545b", 2.5))]


def pic_frame():
    els = [rect(32, 32, 76, 70, 6, **outlined("#d9a441", 4)),
           rect(42, 42, 56, 50, 3, fill="#bfe9ff"),
           path("M42 92 L60 68 L72 80 L82 70 L98 92 Z", fill="#7bd05c"),
           circle(84, 54, 6, fill="#ffd23f")]
    # dust: grey veil and specks
    els.append(rect(32, 32, 76, 70, 6, fill="#b4a89a", op=0.45))
    for (x, y, r) in ((44, 50, 4), (60, 44, 3), (90, 62, 4.5), (50, 80, 3.5), (76, 90, 3), (100, 40, 3),
                      (66, 60, 2.5)):
        els.append(circle(x, y, r, fill="#8f8376", op=0.7))
    els.append(path(cloud_path(100, 108, 34, 14, 3), fill="#d8cfc4", stroke="#a99d90", sw=2.5))
    return els


def pic_night():
    els = [path("M62 32 A22 22 0 1 0 88 64 A18 18 0 1 1 62 32 Z", fill="#fff3b0", stroke="#e8c95a", sw=3)]
    for (x, y) in ((36, 82), (56, 100), (92, 92), (104, 70), (76, 112), (30, 54)):
        els.append(circle(x, y, 8, fill="#fff36b", op=0.3))
        els.append(circle(x, y, 3.5, fill="#fff9b0"))
    # dark hill: the lower cap of the badge circle (centre 70, 68, r 62) from y=104 down
    els.append(path("M18 101 Q50 92 80 100 Q108 94 122 101 A62 62 0 0 1 18 101 Z", fill="#26634a"))
    return els


def pic_washing():
    """Scene14: the washing line with a hanger carrying a pair of socks on each side."""
    els = [path("M20 34 V116 M120 34 V116", stroke="#a36a3d", sw=5),
           path("M20 40 Q70 56 120 40", stroke="#ffffff", sw=3)]
    for (hx, col) in ((44, "#f2545b"), (96, "#3aa7f0")):
        hy = 40 + 16 * math.sin(math.pi * (hx - 20) / 100)
        els += [path("M%s %s V%s" % (f(hx), f(hy), f(hy + 6)), stroke="#8e8aa0", sw=2.5),
                path("M%s %s L%s %s H%s Z" % (f(hx), f(hy + 6), f(hx - 20), f(hy + 16), f(hx + 20)),
                     stroke="#c98b52", sw=3.5)]
        for dx in (-11, 9):
            x, y = hx + dx, hy + 16
            sock = "M%s %s h11 v20 q0 6 6 8 q6 3 4 8 q-2 5 -10 3 l-8 -4 q-3 -2 -3 -8 Z" % (f(x - 5.5), f(y))
            els += [path(sock, **outlined(col, 2.5)), rect(x - 5.5, y, 11, 5, 1, fill="#ffffff", op=0.85),
                    rect(x - 1.5, y - 4, 3, 8, 1, fill="#ff9f1c")]
    return els


def pic_blossom():
    els = tree(70, 62, 34, "#ffb3d0")
    for (x, y) in ((56, 50), (84, 60), (66, 76), (92, 44), (48, 70)):
        els.append(circle(x, y, 4, fill="#ffffff"))
    return els


def table_with_plates():
    """Scene16: cake slices served on plates on the party table, a last bit of ice melting."""
    els = [path("M24 36 Q70 52 116 36", stroke="#a36a3d", sw=2.5)]
    for i, col in enumerate(("#f2545b", "#ffd23f", "#2ec4b6", "#8c6cf2")):
        x = 34 + i * 24
        y = 36 + 8 * math.sin(math.pi * (x - 24) / 92)
        els.append(poly([(x - 8, y - 1), (x + 8, y - 1), (x, y + 13)], **outlined(col, 2.5)))
    els += [rect(14, 96, 112, 12, 5, **outlined("#f6e2b3", 3, "#c98b52")),
            path("M30 108 V124 M110 108 V124", stroke="#c98b52", sw=5)]
    for (x, y, k) in ((36, 92, 1.0), (70, 86, 1.2), (104, 92, 1.0)):
        els.append(ellipse(x, y + 2, 17 * k, 6 * k, **outlined("#ffffff", 2.5, "#c9bfd6")))
        els += [path("M%s %s L%s %s L%s %s L%s %s Z" % (f(x - 11 * k), f(y - 2), f(x + 9 * k), f(y - 10 * k),
                                                       f(x + 9 * k), f(y + 1), f(x - 11 * k), f(y + 2)),
                     **outlined("#ffd6a5", 2.5, "#c48a4f")),
                path("M%s %s L%s %s" % (f(x - 11 * k), f(y - 2), f(x + 9 * k), f(y - 10 * k)), stroke="#ff7aa8",
                     sw=4),
                circle(x - 1, y - 9 * k, 3 * k, fill="#f2545b")]
    # a friend's ice cube melting into drops beside the table
    els += [rect(46, 50, 22, 22, 5, fill="#d8f3ff", stroke="#7fc4e8", sw=2.5, op=0.9),
            path("M52 56 L58 54", stroke="#ffffff", sw=2.5), circle(74, 76, 2.5, fill="#9ad7f5"),
            circle(80, 70, 2, fill="#9ad7f5")]
    return els


# The animals of the hiding scenes, measured once (their drawings are in a 400 px canvas).
_ANIMAL_BOX = {}
_TMP = [None]


def animal(name, cx, cy, size, d, flip=False):
    """The animal the heroine turns into in that scene, `size` px across at (cx, cy)."""
    import os
    from common import bounds, svg_text
    fn = dict((n, fnc) for n, fnc, _, _ in animals.ANIMALS)[name]
    if name not in _ANIMAL_BOX:
        t = os.path.join(_TMP[0], "map_animal_%s.svg" % name)
        with open(t, "w") as fh:
            fh.write(svg_text(400, 400, fn(Defs("mt")), Defs("mt")))
        _ANIMAL_BOX[name] = bounds([t])[t]
    x, y, w, h = _ANIMAL_BOX[name]
    k = size / float(max(w, h))
    sx = -k if flip else k
    return group(fn(d), "translate(%s %s) scale(%s %s) translate(%s %s)" % (
        f(cx), f(cy), "%.4f" % sx, "%.4f" % k, f(-(x + w / 2)), f(-(y + h / 2))))


def pond(cx, cy, rx, ry):
    return [ellipse(cx, cy, rx, ry, **outlined("#7fd0f5", 3, "#4fa8d8")),
            path("M%s %s q%s -4 %s 0" % (f(cx - rx * 0.5), f(cy), f(rx * 0.3), f(rx * 0.6)), stroke="#ffffff",
                 sw=2.5, op=0.8)]


def pic_fox(d):  # Scene3: the fox by the berry bush
    return bush(88, 62, 32, "#4fb35a", ["#f2545b"]) + [animal("OrangeFox", 48, 80, 58, d, flip=True)]


def pic_frog(d):  # Scene5: the frog on a lily pad under the round tree
    return (tree(92, 46, 26, "#5cbf5a") + pond(58, 100, 40, 12) +
            [ellipse(50, 96, 17, 6, fill="#5cbf5a", stroke="#3f9f62", sw=2), animal("GreenFrog", 50, 80, 42, d)])


def pic_fish(d):  # Scene7: the fish jumping out of the pond by the flowering bush
    return (bush(98, 56, 24, "#56b85e", ["#ff7aa8", "#ffffff"], seed=2) + pond(62, 98, 44, 14) +
            [animal("BlueFish", 52, 72, 50, d, flip=True),
             path("M30 96 q4 -8 10 -2 M70 98 q4 -8 10 -2", stroke="#ffffff", sw=2.5)])


def pic_chick(d):  # Scene9: the chick under the fir tree
    return pine(86, 74, 84, "#2f9a5f") + [animal("YellowChicken", 44, 90, 44, d, flip=True)]


def pic_crow(d):  # Scene11: the crow on a low branch
    return [rect(28, 40, 12, 78, 4, **outlined("#a36a3d", 3)),
            path(blob(34, 34, 26, 8, 0.1, 5), **outlined("#5cae5a", 3.5)),
            path("M36 72 Q70 66 112 70", stroke="#8e5a2c", sw=7), path("M36 72 Q70 66 112 70", stroke="#b07a45",
                                                                        sw=3.5),
            ellipse(104, 64, 8, 4, -20, fill="#5cae5a"),
            animal("BlackCrow", 78, 48, 44, d)]


def pic_lizard(d):  # Scene13: the lizard on a warm stone under autumn leaves
    els = [path(blob(92, 38, 26, 8, 0.1, 9), **outlined("#ff9f1c", 3.5)),
           rect(88, 52, 8, 30, 3, **outlined("#a36a3d", 2.5)),
           path("M20 104 Q24 82 56 80 Q96 78 112 98 Q116 108 100 110 H32 Q18 110 20 104 Z",
                **outlined("#c9b8a6", 3.5))]
    for (x, y, r, c) in ((30, 56, 20, "#f2545b"), (52, 116, 30, "#ffd23f"), (116, 112, 60, "#f2545b")):
        els.append(ellipse(x, y, 6, 3, r, fill=c, stroke=line_of(c), sw=1.5))
    return els + [animal("BrownLizard", 64, 78, 60, d)]


def pic_bird(d):  # Scene15: the white bird up in the blossom tree
    return pic_blossom() + [animal("WhiteBird", 92, 42, 38, d)]


LOCATIONS = [
    (pic_home, "#bfe9ff", "home in the meadow"),
    (pic_cake, "#ffd1e3", "the birthday cake with its candles"),
    (pic_fox, "#d6f5b0", "the fox by the berry bush"),
    (pic_kitchen, "#ffe6a8", "the kitchen with dirt to clean"),
    (pic_frog, "#c4f0e4", "the frog on a lily pad under the round tree"),
    (pic_easel, "#e3d6ff", "the painting easel"),
    (pic_fish, "#ffd3b0", "the fish jumping out of the pond by the flowering bush"),
    (pic_vase, "#c9f2f0", "the vase of flowers"),
    (pic_chick, "#cde9ff", "the chick under the fir tree"),
    (pic_frame, "#f1e4cf", "the dusty picture frame"),
    (pic_crow, "#ffe0c2", "the crow on the low branch"),
    (pic_night, "#2f3580", "night with fireflies"),
    (pic_lizard, "#fff0c8", "the lizard on the warm stone under autumn leaves"),
    (pic_washing, "#c8ecff", "the washing line with pairs of socks"),
    (pic_bird, "#fde0ef", "the white bird in the blossom tree"),
    (table_with_plates, "#ffe89a", "cake served on plates at the party table"),
]


def marker(i, d):
    pic, mood, _ = LOCATIONS[i]
    bg = d.radial([(0, shade(mood, 0.55)), (1, mood)], cx=40, cy=35, r=75)
    ring = shade(mood, -0.32) if i != 11 else "#5b63c9"
    els = [ellipse(70, 128, 46, 8, fill="#2f4a2a", op=0.18),
           circle(70, 68, 62, fill=bg),
           group(pic(d) if pic.__code__.co_argcount else pic()),
           circle(70, 68, 62, stroke="#ffffff", sw=8),
           circle(70, 68, 66.5, stroke=ring, sw=3),
           path("M26 40 A52 52 0 0 1 62 16", stroke="#ffffff", sw=5, op=0.55)]
    return els


def build(out, tmp):
    _TMP[0] = tmp
    out.section = "Map"
    els, d = background()
    out.write("Map/Background.svg", BG_W, BG_H, els, d,
              "the journey map: meadow, river, pond, forests, a village on the hill, night sky in the top-left corner; "
              "a sandy trail joins the sixteen marker places; laid out on 1280x720 (marker places below in those "
              "pixels) with %d px more at the sides and %d px more above and below for every screen shape"
              % (BLEED_X, BLEED_Y), vb=(-BLEED_X, -BLEED_Y))
    for i in range(16):
        dd = Defs("k")
        els = marker(i, dd)
        out.write("Map/Markers/Location%02d_Opened.svg" % (i + 1), 140, 140, els, dd,
                  "location %d opened: %s" % (i + 1, LOCATIONS[i][2]))
        dg = Defs("k")
        dg.items = [recolour(x, grey_of) for x in dd.items]
        grey = [recolour(x, grey_of) for x in els]
        out.write("Map/Markers/Location%02d_Closed.svg" % (i + 1), 140, 140,
                  grey + [circle(104, 104, 24, fill="#ffffff", op=0.85)] + padlock(104, 102), dg,
                  "location %d closed: the same badge greyed, with a padlock" % (i + 1))
    # path dots
    out.write("Map/PathDot_Lit.svg", 18, 18, [circle(9, 9, 7.5, **outlined(PAL["sun"], 2, "#d9901a")),
                                             circle(7, 6.5, 2.2, fill="#ffffff", op=0.8)], None,
              "path dot, lit (the way is open)")
    out.write("Map/PathDot_Unlit.svg", 18, 18, [circle(9, 9, 7.5, **outlined("#f1eef6", 2, "#aaa3ba")),
                                               circle(7, 6.5, 2.2, fill="#ffffff", op=0.8)], None,
              "path dot, unlit")
    out.write("Map/Sparkle.svg", 48, 48, [path(rounded_star(24, 24, 22, 6, 4, -90, 0.15), fill="#fff6b8",
                                               stroke="#ffd23f", sw=2.5),
                                          circle(24, 24, 4, fill="#ffffff")], None, "a small sparkle for effects")
    db = Defs("u")
    glow = db.radial([(0, "#fff6b8", 0.95), (0.5, "#ffd23f", 0.5), (1, "#ffd23f", 0)])
    rays = []
    for k in range(12):
        a = math.radians(k * 30)
        a1, a2 = a - 0.13, a + 0.13
        r0, r1 = 30, 96 if k % 2 == 0 else 78
        col = "#ffd23f" if k % 2 == 0 else "#ff9f1c"
        rays.append(poly([(100 + r0 * math.cos(a1), 100 + r0 * math.sin(a1)),
                          (100 + r1 * math.cos(a), 100 + r1 * math.sin(a)),
                          (100 + r0 * math.cos(a2), 100 + r0 * math.sin(a2))], fill=col, op=0.9))
    out.write("Map/UnlockBurst.svg", 200, 200, [circle(100, 100, 98, fill=glow)] + rays +
              [path(rounded_star(100, 100, 46, 22, 5, -90, 0.2), fill="#fff1a0", stroke="#f0a81f", sw=4),
               circle(92, 88, 6, fill="#ffffff", op=0.8)], db,
              "unlock burst: star with rays and a glow (scale it up and fade it out)")
    dots = path_dots()
    out.note("\nMarker centres on the map (pixels, top-left origin, y down), in story order:\n")
    out.note(", ".join("%d: (%d, %d)" % (i + 1, x, y) for i, (x, y) in enumerate(MARKERS)))
    out.note("\nPath dots on the way in to marker 1: %s" % ", ".join("(%d, %d)" % p for p in lead_in_dots()))
    out.note("\nPath dots between consecutive markers (on the trail, clear of the badges):\n")
    for i, row in enumerate(dots):
        out.note("- %d→%d: %s" % (i + 1, i + 2, ", ".join("(%d, %d)" % p for p in row)))
    return dots
