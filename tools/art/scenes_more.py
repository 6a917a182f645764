"""Props and backgrounds for the later story scenes (4, 6, 8, 10, 12, 14, 16) and the dragon's
tambourine for Scene2."""
import math

from common import (PAL, Defs, circle, ellipse, path, rect, poly, group, line_of, shade, f, outlined, blob,
                    cloud_path, rounded_star, bounds, svg_text)
import effects
import scenes

# The wide backgrounds: a 1600×900 layout and 300 px more on each side and 70 px more above
# and below, past the widest (2.4:1) and the tallest (4:3) view of the camera.
L, R = -300, 1900
T, B = -70, 970
WIDE = (R - L, B - T)


def tambourine():
    els = [circle(60, 60, 52, **outlined("#c98b52", 6)),
           circle(60, 60, 40, fill="#fff3dc", stroke="#d9b99a", sw=3),
           path(rounded_star(60, 60, 18, 8, 5, -90, 0.25), fill="#ff7aa8", op=0.8)]
    for k in range(6):
        a = math.radians(k * 60 + 30)
        x, y = 60 + 46 * math.cos(a), 60 + 46 * math.sin(a)
        els.append(ellipse(x, y, 9, 5, k * 60 + 120, **outlined("#ffd23f", 3, "#b8860b")))
    return els


# ----------------------------------------------------------------------------------- Scene4
def kitchen_background():
    """The kitchen, wide enough for 21:9: counter and cupboards across, the floor from y 610."""
    d = Defs("k")
    wall = d.linear([(0, "#fff4d6"), (1, "#ffe7b8")])
    els = [rect(L, T, R - L, B - T, fill=wall)]
    # tiles behind the counter
    for i in range(L, R, 80):
        for j in range(220, 380, 80):
            if ((i - L) // 80 + j // 80) % 2 == 0:
                els.append(rect(i, j, 80, 80, fill="#ffffff", op=0.55))
    # window
    els += [rect(640, 30, 320, 200, 18, fill="#bfe9ff", stroke="#4fa8d8", sw=10),
            path("M800 30 V230 M640 130 H960", stroke="#4fa8d8", sw=8),
            path(cloud_path(720, 90, 90, 30, 3), fill="#ffffff"),
            path("M600 20 Q700 80 720 234 L640 234 Z", **outlined("#ff7aa8", 5)),
            path("M1000 20 Q900 80 880 234 L960 234 Z", **outlined("#ff7aa8", 5))]
    # shelves with jars and plates
    els.append(rect(90, 160, 380, 20, 8, **outlined("#c98b52", 4)))
    for k, c in enumerate(("#f2545b", "#ffd23f", "#7bd05c", "#8c6cf2")):
        x = 130 + k * 90
        els += [rect(x - 26, 96, 52, 64, 12, **outlined("#dff4ff", 4, "#7cb7d9")),
                rect(x - 28, 86, 56, 16, 6, **outlined(c, 3.5)),
                circle(x, 132, 14, fill=c, op=0.7)]
    els.append(rect(1130, 160, 380, 20, 8, **outlined("#c98b52", 4)))
    for k in range(3):
        x = 1190 + k * 120
        els += [circle(x, 130, 30, **outlined("#ffffff", 4, "#c9bfd6")),
                circle(x, 130, 18, stroke="#ff9f1c", sw=4)]
    # a cactus in a pot on the left, a wall clock on the right (seen on wide screens)
    els += [circle(1730, 130, 62, **outlined("#ffffff", 6, "#ff9f1c")),
            path("M1730 130 V90 M1730 130 H1760", stroke="#3d2c4e", sw=6),
            circle(1730, 130, 6, fill="#3d2c4e")]
    els += [rect(-160, 300, 20, 80, 8, **outlined("#7bd05c", 4)),
            path("M-150 330 Q-120 330 -120 300 M-150 350 Q-180 350 -180 320", stroke="#4fb35a", sw=10),
            rect(-180, 366, 60, 24, 6, **outlined("#f2545b", 4))]
    # counter and cupboards
    els += [rect(L, 380, R - L, 40, 10, **outlined("#f6f0e6", 5, "#b9a994")),
            rect(L, 416, R - L, 194, 0, fill="#ffb27a", stroke="#c9743f", sw=5)]
    for x in range(L + 40, R, 260):
        els += [rect(x, 436, 220, 154, 14, **outlined("#ffc89a", 4, "#c9743f")),
                circle(x + 110, 456, 8, fill="#fff1d6", stroke="#a8703f", sw=3)]
    # stove with a pot
    els += [rect(1200, 336, 220, 44, 8, **outlined("#6c7aa6", 4)),
            rect(1240, 256, 140, 80, 18, **outlined("#f2545b", 5)),
            rect(1226, 246, 168, 20, 10, **outlined("#ff7a84", 4)),
            circle(1310, 232, 10, **outlined("#ff7a84", 3))]
    # floor: cream and white tiles
    els.append(rect(L, 610, R - L, B - 610, fill="#e9d2b0"))
    for row in range(5):
        y = 610 + row * 72.5
        for x in range(L + (row % 2) * 50, R, 100):
            els.append(rect(x, y, 50, 72.5, fill="#ffffff", op=0.35))
    els.append(rect(L, 606, R - L, 10, fill="#c9743f", op=0.5))
    return els, d

def dirt(seed):
    col = "#8a5a3c"
    els = [path(blob(80, 60, 50, 9, 0.28, seed), fill=col, stroke="#6b4429", sw=4, op=0.92)]
    for (dx, dy, r) in ((-58, -30, 9), (62, 28, 11), (-40, 44, 7), (54, -40, 6)):
        els.append(circle(80 + dx, 60 + dy, r, fill=col, op=0.9))
    els.append(path(blob(66, 48, 14, 6, 0.3, seed + 3), fill="#a87550", op=0.9))
    return els


def soap_bubble():
    d = Defs("sb")
    g = d.radial([(0, "#ffffff", 0.1), (0.75, "#dff4ff", 0.35), (1, "#b3e0ff", 0.8)])
    return [circle(32, 32, 28, fill=g, stroke="#9fd3f5", sw=3),
            path("M18 22 Q24 14 34 14", stroke="#ffffff", sw=4),
            circle(42, 42, 3, fill="#ffd6f0", op=0.8)], d


# ----------------------------------------------------------------------------------- Scene12
# Scenes 12 and 14 are laid out on 1600x900 (the 16:9 view at orthographic size 4.5) and reach
# NIGHT_BLEED_X, NIGHT_BLEED_Y further on every side: past the widest and tallest views.
NIGHT_BLEED_X, NIGHT_BLEED_Y = 125, 70
WIDE_W, WIDE_H = 1600 + 2 * NIGHT_BLEED_X, 900 + 2 * NIGHT_BLEED_Y
WIDE_VB = (-NIGHT_BLEED_X, -NIGHT_BLEED_Y)

NIGHT = {
    # the garden in the dark, and lit up by the fireflies (laid over it, growing opaque)
    False: dict(sky=("#0b0f38", "#1c2266", "#2a2f7a"), star="#fff6c8", moon="#fff3b0", hill="#173a3a",
                hill_line="#0f2a2a", tree="#0f3030", tree_line="#0a2222", grass="#1d4a3c", grass_line="#143a2e",
                wall="#3e4272", roof="#4a2f56", window="#ffcf5a", door="#2a2c52", fence="#3a3f66",
                flower=("#5a4a7a", "#4a5a7a", "#6a5a6a"), pond="#1a2c5c"),
    True: dict(sky=("#3a4fb8", "#6d86e0", "#a9b8f2"), star="#ffffff", moon="#fff8cc", hill="#3f8f73",
               hill_line="#2e6e58", tree="#2f8a63", tree_line="#1f6a4a", grass="#58b27a", grass_line="#3f9060",
               wall="#fff1d6", roof="#f2545b", window="#ffe58a", door="#c98b52", fence="#fff6ea",
               flower=("#ff7aa8", "#ffd23f", "#8c6cf2"), pond="#7fb8f0"),
}


def night_background(lit):
    c = NIGHT[lit]
    d = Defs("nl" if lit else "nd")
    x0, y0, x1, y1 = -NIGHT_BLEED_X, -NIGHT_BLEED_Y, 1600 + NIGHT_BLEED_X, 900 + NIGHT_BLEED_Y
    sky = d.linear([(0, c["sky"][0]), (0.55, c["sky"][1]), (1, c["sky"][2])])
    els = [rect(x0, y0, WIDE_W, WIDE_H, fill=sky)]
    for i in range(64):
        x = x0 + (i * 397) % WIDE_W
        y = y0 + (i * 173) % 560 + 10
        r = 2 + (i % 3)
        els.append(circle(x, y, r, fill=c["star"], op=0.45 + 0.15 * (i % 3)))
    # the moon, top right, with its halo
    els += [circle(1330, 140, 96, fill=c["moon"], op=0.18),
            path("M1300 70 A72 72 0 1 0 1400 168 A56 56 0 1 1 1300 70 Z", fill=c["moon"], stroke="#e8c95a", sw=4)]
    els.append(path("M%d 540 Q100 470 360 520 Q700 440 1000 515 Q1300 450 1600 505 Q1680 495 %d 510 V%d H%d Z"
                    % (x0, x1, y1, x0), fill=c["hill"], stroke=c["hill_line"], sw=6))
    for (x, y, h) in ((-40, 560, 170), (60, 560, 210), (170, 560, 150), (1440, 540, 190), (1540, 545, 230),
                      (1660, 540, 160)):
        els.append(path("M%s %s L%s %s Q%s %s %s %s Z" % (f(x), f(y - h), f(x + h * 0.4), f(y), f(x), f(y + 12),
                                                         f(x - h * 0.4), f(y)), fill=c["tree"], stroke=c["tree_line"],
                        sw=5))
    # the cottage with a warm window, in the middle distance
    els += [rect(560, 430, 320, 200, 12, fill=c["wall"], stroke=shade(c["wall"], -0.35), sw=6),
            path("M528 442 L720 310 L912 442 Z", fill=c["roof"], stroke=shade(c["roof"], -0.4), sw=6),
            circle(652, 506, 90, fill=d.radial([(0, c["window"], 0.5), (1, c["window"], 0)])),
            rect(610, 470, 84, 72, 8, fill=c["window"], stroke=shade(c["wall"], -0.45), sw=5),
            path("M652 470 V542 M610 506 H694", stroke=shade(c["wall"], -0.45), sw=4),
            rect(770, 500, 74, 130, 12, fill=c["door"], stroke=shade(c["wall"], -0.45), sw=5),
            circle(828, 570, 6, fill=c["window"])]
    els.append(path("M%d 690 Q300 640 800 680 Q1250 630 1600 675 Q1680 670 %d 680 V%d H%d Z"
                    % (x0, x1, y1, x0), fill=c["grass"], stroke=c["grass_line"], sw=6))
    fence = scenes.fence(980, 1720, 700)
    els += fence if lit else [group(fence, op=0.45)]
    # a little pond that holds the moon
    els += [ellipse(620, 840, 190, 44, fill=c["pond"], stroke=shade(c["pond"], -0.3), sw=5),
            ellipse(670, 832, 36, 10, fill=c["moon"], op=0.5)]
    for i, (x, y) in enumerate(((90, 780), (240, 870), (380, 760), (980, 860), (1180, 780), (1380, 880),
                                (1560, 800), (-60, 860), (1690, 860), (820, 930), (80, 950), (1500, 950))):
        col = c["flower"][i % 3]
        for k in range(5):
            a = math.radians(k * 72)
            els.append(circle(x + 10 * math.cos(a), y + 10 * math.sin(a), 8, fill=col, stroke=line_of(col), sw=1.5))
        els.append(circle(x, y, 5, fill="#ffb21f" if lit else "#7a6a3a"))
    return els, d


def firefly():
    """A firefly flying head first to the left: its glowing tail is on the right."""
    d = Defs("ff")
    glow = d.radial([(0, "#fffbd0", 0.95), (0.4, "#fff36b", 0.55), (1, "#fff36b", 0)])
    return [circle(60, 60, 58, fill=glow), group(firefly_body(), transform="translate(60 60) scale(1.3) translate(-60 -52)")], d


def firefly_body():
    return [
            ellipse(56, 36, 16, 10, -20, fill="#ffffff", stroke="#b9c8e6", sw=2, op=0.85),
            ellipse(70, 34, 16, 10, 25, fill="#ffffff", stroke="#b9c8e6", sw=2, op=0.85),
            ellipse(78, 60, 18, 14, fill="#fff36b", stroke="#e3a21a", sw=3),
            ellipse(56, 58, 12, 11, fill="#6a5a8a", stroke="#3d2c4e", sw=2.5),
            circle(40, 56, 12, fill="#5a4a7a", stroke="#3d2c4e", sw=2.5),
            circle(36, 52, 4, fill="#ffffff"), circle(36, 53, 2, fill="#2d2438"),
            circle(44, 51, 4, fill="#ffffff"), circle(44, 52, 2, fill="#2d2438"),
            path("M34 62 Q39 66 44 62", stroke="#ffd6f0", sw=2),
            path("M38 45 Q30 30 22 28 M46 45 Q46 30 40 24", stroke="#3d2c4e", sw=2.5),
            circle(22, 28, 3, fill="#3d2c4e"), circle(40, 24, 3, fill="#3d2c4e")]


def firefly_glow():
    d = Defs("fg")
    g = d.radial([(0, "#fff7b0", 0.9), (0.5, "#ffe45c", 0.35), (1, "#ffe45c", 0)])
    return [circle(64, 64, 62, fill=g)], d


# ----------------------------------------------------------------------------------- Scene14
# The washing line in Scene14's yard (layout pixels): from its left post to its right post,
# sagging to its lowest point in the middle.
LINE_LEFT, LINE_RIGHT, LINE_Y, LINE_SAG = (150, 190), (1450, 190), 190, 40


def line_y(x):
    """The height of the washing line at layout x (a parabola through the posts)."""
    t = (x - LINE_LEFT[0]) / float(LINE_RIGHT[0] - LINE_LEFT[0])
    return LINE_Y + 4 * LINE_SAG * t * (1 - t)


def yard_background():
    d = Defs("y")
    x0, y0, x1, y1 = -NIGHT_BLEED_X, -NIGHT_BLEED_Y, 1600 + NIGHT_BLEED_X, 900 + NIGHT_BLEED_Y
    sky = d.linear([(0, "#8fd8ff"), (1, "#e6f7ff")])
    els = [rect(x0, y0, WIDE_W, WIDE_H, fill=sky)]
    for (x, y, w) in ((300, 110, 220), (900, 70, 180), (1350, 120, 200), (-60, 180, 160), (1680, 40, 150)):
        els.append(path(cloud_path(x, y, w, w * 0.34, 4), fill="#ffffff", op=0.95))
    els.append(circle(1560, 70, 50, fill=PAL["sun"], stroke="#ffb21f", sw=6))
    els.append(path("M%d 540 Q0 520 0 540 Q400 450 800 520 Q1200 450 1600 520 Q1680 510 %d 520 V%d H%d Z"
                    % (x0, x1, y1, x0), fill="#b6e58c", stroke="#93c96c", sw=6))
    els += scenes.tree(-20, 600, 150)
    els += scenes.tree(1660, 590, 140)
    els.append(path("M%d 600 Q400 570 800 590 Q1200 570 %d 600 V%d H%d Z" % (x0, x1, y1, x0), fill="#9fdc72",
                    stroke="#6fb54e", sw=6))
    els += scenes.fence(x0, x1, 640)
    # the two posts and the washing line
    n = 24
    pts_ = [(LINE_LEFT[0] + (LINE_RIGHT[0] - LINE_LEFT[0]) * k / float(n),) for k in range(n + 1)]
    dline = "M" + " L".join("%s %s" % (f(p[0]), f(line_y(p[0]))) for p in pts_)
    els += [rect(LINE_LEFT[0] - 16, LINE_Y - 30, 32, 560, 10, **outlined("#c98b52", 5)),
            rect(LINE_RIGHT[0] - 16, LINE_Y - 30, 32, 560, 10, **outlined("#c98b52", 5)),
            circle(LINE_LEFT[0], LINE_Y - 30, 20, **outlined("#e9c08e", 4, "#a36a3d")),
            circle(LINE_RIGHT[0], LINE_Y - 30, 20, **outlined("#e9c08e", 4, "#a36a3d")),
            path(dline, stroke="#8e8aa0", sw=8), path(dline, stroke="#ffffff", sw=4)]
    els.append(path("M%d 780 Q800 760 %d 780 V%d H%d Z" % (x0, x1, y1, x0), fill="#86cf63"))
    for i, x in enumerate(range(x0 + 40, x1, 130)):
        col = ["#ff7aa8", "#ffd23f", "#ffffff", "#8c6cf2"][i % 4]
        y = 830 + (i % 2) * 60
        for k in range(5):
            a = math.radians(k * 72)
            els.append(circle(x + 9 * math.cos(a), y + 9 * math.sin(a), 7, fill=col, stroke=line_of(col), sw=1.5))
        els.append(circle(x, y, 5, fill="#ffb21f"))
    return els, d


def basket():
    """The laundry basket the socks jump out of (its rim at y = 30)."""
    els = [path("M12 30 H228 L206 150 Q202 164 188 164 H52 Q38 164 34 150 Z", **outlined("#8fd3ff", 6, "#3a84b8"))]
    for x in range(44, 210, 24):
        els.append(path("M%s 44 L%s 150" % (x, x - (x - 120) * 0.1), stroke="#3a84b8", sw=3, op=0.45))
    els += [rect(4, 18, 232, 24, 12, **outlined("#b9e6ff", 5, "#3a84b8")),
            path("M60 30 Q76 6 100 22 Q120 0 146 20 Q168 4 184 30 Z", **outlined("#ffffff", 4, "#c9bfd6"))]
    return els


SOCKS = [("Red", "#f2545b", "#ffffff", "stripes"), ("Yellow", "#ffd23f", "#ff9f1c", "dots"),
         ("Blue", "#3aa7f0", "#ffffff", "stripes"), ("Green", "#7bd05c", "#ffffff", "dots"),
         ("Violet", "#8c6cf2", "#ffd23f", "heel")]


# A sock is drawn 1.25 times its sketch with its own peg on the cuff; it hangs from the peg's
# jaw at SOCK_HOOK (image pixels), which a hanger's places hold on its bar.
SOCK_W, SOCK_H, SOCK_K, SOCK_DY = 150, 214, 1.25, 22
SOCK_HOOK = (40 * SOCK_K, 10)


def sock(col, acc, kind):
    els = [path("M20 8 H60 V84 Q60 100 76 106 Q98 112 96 132 Q94 150 70 146 L34 136 Q20 132 20 112 Z",
                **outlined(col, 5))]
    els.append(rect(18, 4, 44, 18, 6, **outlined("#ffffff", 4, line_of(col))))
    if kind == "stripes":
        for y in (40, 62):
            els.append(rect(21, y, 38, 10, 2, fill=acc, op=0.9))
    elif kind == "dots":
        for (x, y) in ((32, 40), (48, 56), (32, 72), (70, 124), (48, 90)):
            els.append(circle(x, y, 5, fill=acc))
    else:
        els.append(path("M70 108 Q94 112 94 132 Q92 146 74 144 Q78 126 70 108 Z", fill=acc))
    return [group(els, transform="translate(0 %d) scale(%s)" % (SOCK_DY, f(SOCK_K)))] + peg(SOCK_HOOK[0], 24)


def peg(x, y, col="#ff9f1c"):
    return [rect(x - 8, y - 22, 16, 44, 5, **outlined(col, 3)), path("M%s %s V%s" % (f(x), f(y - 18), f(y + 18)),
                                                                     stroke=line_of(col), sw=2)]


# The hanger: a bar with a hook in the middle; the socks' pegs clip onto the bar at HANGER_PLACES
# (image pixels), the hook sits on the line at HANGER_HOOK.
HANGER_W, HANGER_H = 230, 96
HANGER_HOOK = (115, 8)
HANGER_PLACES = ((62, 84), (168, 84))


def hanger():
    return [path("M105 34 V22 Q105 8 115 8 Q127 8 127 20", stroke="#8e8aa0", sw=6),
            path("M115 34 L16 80 H214 Z", stroke="#a36a3d", sw=11),
            path("M115 34 L16 80 H214 Z", stroke="#e9c08e", sw=5),
            rect(10, 76, 210, 14, 7, **outlined("#e9c08e", 4, "#a36a3d"))]


# ----------------------------------------------------------------------------------- Scene16
def cake_piece():
    return [path("M10 60 L110 30 L110 90 L10 110 Z", **outlined("#ffd6a5", 5, "#c48a4f")),
            path("M10 60 L110 30 L110 46 L10 78 Z", fill="#ff9fc0"),
            path("M10 60 L110 30 Q116 22 104 20 L20 44 Q6 50 10 60 Z", **outlined("#ff7aa8", 4)),
            path("M10 84 L110 62", stroke="#ff9fc0", sw=6),
            circle(60, 32, 8, fill="#f2545b", stroke="#a8323a", sw=2.5)]


def plate():
    return [ellipse(80, 40, 76, 30, **outlined("#ffffff", 5, "#c9bfd6")),
            ellipse(80, 38, 52, 18, stroke="#e3dbea", sw=4),
            path("M22 30 Q40 18 70 14", stroke="#ffffff", sw=4, op=0.8)]


# ----------------------------------------------------------------------------------- Scene8
VASE_D = "M70 20 H130 V44 Q126 56 144 80 Q182 130 170 200 Q160 262 100 270 Q40 262 30 200 Q18 130 56 80 Q74 56 70 44 Z"
# horizontal cuts through the vase: neck / body / base
VASE_CUTS = [(0, 92), (92, 186), (186, 280)]


def vase_piece(i, col="#4fa8d8", greyed=False):
    """One band of the vase, cut with straight lines (drawn as the vase shape with its
    outside trimmed by a polygon, so the pieces line up again)."""
    y0, y1 = VASE_CUTS[i]
    # the vase outline sampled as a polygon, then clipped to the band
    from common import clip_convex
    pts_ = vase_polygon()
    band = [(0, y0), (200, y0), (200, y1), (0, y1)]
    piece = clip_band(pts_, y0, y1)
    fill = col if not greyed else "#e6e2ee"
    line = line_of(col) if not greyed else "#b6aec6"
    els = [poly(piece, fill=fill, stroke=line, sw=5)]
    if not greyed:
        if i == 1:
            els.append(path("M56 140 Q100 160 144 140", stroke="#ffffff", sw=8, op=0.8))
            for x in (70, 100, 130):
                els.append(circle(x, 170, 9, fill="#ffd23f", stroke="#c9921a", sw=2.5))
        if i == 0:
            els.append(path("M80 30 V70", stroke="#ffffff", sw=6, op=0.5))
        if i == 2:
            els.append(path("M46 214 Q100 236 154 214", stroke="#ffffff", sw=6, op=0.6))
    return els


def vase_polygon(n=120):
    """The vase outline as a polygon: right side top to bottom, left side bottom to top."""
    right = [(130, 20), (130, 44)]
    right += bez((130, 44), (126, 56), (144, 80), 8, quad=True)
    right += bez((144, 80), (182, 130), (170, 200), 14, quad=True)
    right += bez((170, 200), (160, 262), (100, 270), 14, quad=True)
    left = [(200 - x, y) for (x, y) in reversed(right[:-1])]
    return right + left


def bez(p0, c, p1, n, quad=True):
    out = []
    for k in range(1, n + 1):
        t = k / n
        x = (1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * c[0] + t * t * p1[0]
        y = (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * c[1] + t * t * p1[1]
        out.append((round(x, 1), round(y, 1)))
    return out


def clip_band(pg, y0, y1):
    def clip(pg, y, keep_below):
        out = []
        m = len(pg)
        for i in range(m):
            a, b = pg[i], pg[(i + 1) % m]
            ina = a[1] >= y if keep_below else a[1] <= y
            inb = b[1] >= y if keep_below else b[1] <= y
            if ina:
                out.append(a)
            if ina != inb:
                t = (y - a[1]) / (b[1] - a[1])
                out.append((round(a[0] + t * (b[0] - a[0]), 1), y))
        return out
    return clip(clip(pg, y0, True), y1, False)


def living_background():
    """The living room, wide enough for 21:9: the vase's table in the middle (top at y 540)."""
    d = Defs("v")
    wall = d.linear([(0, "#e3f4ec"), (1, "#cfeadd")])
    els = [rect(L, T, R - L, B - T, fill=wall)]
    for x in range(L, R, 160):
        els.append(path("M%s %s V640" % (x + 80, T), stroke="#ffffff", sw=20, op=0.35))
    els += [rect(L, 640, R - L, B - 640, fill="#d9a06a"),
            rect(L, 630, R - L, 24, fill="#fff6ea", stroke="#d9b99a", sw=3)]
    for y in (720, 810, 900):
        els.append(path("M%s %s H%s" % (L, y, R), stroke="#a8703f", sw=3, op=0.6))
    # sofa on the left, lamp on the right, a little table in the middle for the vase
    els += [rect(80, 470, 440, 180, 40, **outlined("#ff9f7a", 6)),
            rect(60, 420, 120, 240, 40, **outlined("#ff8a66", 6)), rect(420, 420, 120, 240, 40, **outlined("#ff8a66", 6)),
            rect(170, 400, 260, 140, 36, **outlined("#ffb08f", 6)),
            circle(300, 470, 40, **outlined("#ffd23f", 5)),
            rect(1300, 300, 20, 340, 8, **outlined("#8e8aa0", 4)),
            path("M1230 300 L1390 300 L1350 200 L1270 200 Z", **outlined("#ffd23f", 5)),
            ellipse(1310, 650, 90, 16, fill="#8e8aa0", op=0.5),
            rect(680, 540, 240, 24, 10, **outlined("#c98b52", 5)),
            rect(700, 560, 20, 130, 6, **outlined("#c98b52", 4)), rect(880, 560, 20, 130, 6, **outlined("#c98b52", 4)),
            rect(950, 110, 250, 180, 16, **outlined("#ffffff", 8, "#c9bfd6")),
            rect(968, 128, 214, 144, 8, fill="#bfe9ff"),
            path("M968 272 L1050 190 L1110 240 L1150 206 L1182 236 V272 Z", fill="#7bd05c"),
            circle(1150, 162, 18, fill=PAL["sun"])]
    # a bookshelf on the left and a potted plant on the right (seen on wide screens)
    els += [rect(-250, 260, 220, 380, 12, **outlined("#c98b52", 5))]
    for k, y in enumerate((300, 420, 540)):
        els.append(rect(-236, y + 80, 192, 12, 4, fill="#a8703f"))
        for b in range(5):
            c = ["#f2545b", "#3aa7f0", "#ffd23f", "#7bd05c", "#8c6cf2"][(b + k) % 5]
            els.append(rect(-226 + b * 36, y + 10, 28, 70, 4, **outlined(c, 3)))
    els += [path("M1700 560 Q1650 440 1600 420 M1700 560 Q1720 420 1780 390 M1700 560 V400", stroke="#3f9f62", sw=12),
            ellipse(1600, 420, 40, 18, 30, **outlined("#7bd05c", 4)), ellipse(1780, 390, 40, 18, -30, **outlined("#7bd05c", 4)),
            ellipse(1700, 396, 18, 40, **outlined("#7bd05c", 4)),
            path("M1650 560 H1750 L1735 650 H1665 Z", **outlined("#ff9f1c", 5))]
    return els, d

def hall_background():
    """The hall, wide enough for 21:9: a dresser under the picture (picture centre near
    (800, 310))."""
    d = Defs("h")
    wall = d.linear([(0, "#f3e6ff"), (1, "#e6d6f7")])
    els = [rect(L, T, R - L, B - T, fill=wall)]
    for x in range(L, R, 200):
        for y in range(0, 640, 200):
            els.append(path(rounded_star(x + 100, y + 100, 14, 6, 4, -90, 0.2), fill="#ffffff", op=0.5))
    els += [rect(L, 640, R - L, B - 640, fill="#c4874f"),
            rect(L, 630, R - L, 24, fill="#fff6ea", stroke="#d9b99a", sw=3)]
    # a dresser under the picture, the picture itself is a prop (Picture + Dust)
    els += [rect(560, 560, 480, 90, 16, **outlined("#c98b52", 5)),
            rect(580, 574, 210, 62, 10, **outlined("#e9c08e", 4)), rect(810, 574, 210, 62, 10, **outlined("#e9c08e", 4)),
            circle(685, 605, 8, fill="#fff1d6"), circle(915, 605, 8, fill="#fff1d6"),
            rect(-200, 160, 200, 300, 20, **outlined("#bfe9ff", 8, "#8c6cf2")),
            path("M-100 160 V460 M-200 310 H0", stroke="#8c6cf2", sw=6),
            ellipse(1380, 640, 70, 12, fill="#8e6a4a", op=0.4),
            path("M1340 640 Q1330 560 1380 520 Q1430 560 1420 640 Z", **outlined("#4fa8d8", 5)),
            path("M1380 520 Q1360 450 1330 420 M1380 520 Q1400 440 1440 420 M1380 520 V410", stroke="#3f9f62", sw=6),
            circle(1330, 420, 16, **outlined("#ff7aa8", 3)), circle(1440, 420, 16, **outlined("#ffd23f", 3)),
            circle(1380, 404, 16, **outlined("#f2545b", 3))]
    # a coat rack by the door on the right (seen on wide screens)
    els += [rect(1690, 200, 16, 440, 6, **outlined("#c98b52", 4)), ellipse(1698, 640, 60, 12, fill="#8e6a4a", op=0.4),
            path("M1698 220 L1650 250 M1698 220 L1746 250", stroke="#a8703f", sw=8),
            path("M1650 250 Q1630 330 1660 380 L1690 380 Q1680 300 1660 250 Z", **outlined("#f2545b", 4)),
            circle(1746, 262, 22, **outlined("#ffd23f", 4))]
    return els, d

def clean_picture():
    """The picture under the dust: the heroine's family cottage in a golden frame."""
    els = [rect(6, 6, 388, 288, 18, **outlined("#ffd23f", 12, "#c9921a")),
           rect(28, 28, 344, 244, 6, fill="#bfe9ff"),
           path("M28 200 Q140 150 240 190 Q310 160 372 180 V272 H28 Z", fill="#8fd66a"),
           circle(320, 80, 30, fill=PAL["sun"], stroke="#ffb21f", sw=4),
           rect(120, 150, 120, 90, 6, **outlined("#fff1d6", 4)),
           path("M106 154 L180 100 L254 154 Z", **outlined("#f2545b", 4)),
           rect(166, 194, 28, 46, 6, fill="#c98b52"),
           path(cloud_path(90, 80, 80, 26, 3), fill="#ffffff")]
    return els


def dust_cover():
    els = [rect(22, 22, 356, 256, 10, fill="#b4a89a", op=0.88)]
    for i in range(26):
        x = 40 + (i * 137) % 320
        y = 40 + (i * 89) % 220
        els.append(circle(x, y, 6 + (i % 4) * 3, fill="#8f8376", op=0.55))
    for i in range(6):
        els.append(path(cloud_path(60 + i * 56, 60 + (i % 3) * 80, 60, 22, 3), fill="#d8cfc4", op=0.6))
    return els


def sponge():
    return [rect(8, 20, 104, 66, 18, **outlined("#ffd23f", 5, "#c9921a")),
            rect(8, 62, 104, 24, 12, fill="#7bd05c", stroke="#3f8f28", sw=4),
            circle(36, 40, 5, fill="#e3b52a"), circle(64, 34, 4, fill="#e3b52a"), circle(88, 44, 5, fill="#e3b52a"),
            circle(22, 16, 12, fill="#ffffff", stroke="#b3e0ff", sw=3, op=0.9),
            circle(44, 10, 8, fill="#ffffff", stroke="#b3e0ff", sw=3, op=0.9),
            circle(96, 14, 10, fill="#ffffff", stroke="#b3e0ff", sw=3, op=0.9)]


# ----------------------------------------------------------------------------------- Scene6
PAINT_PARTS = [
    # name, colour, drawing in picture pixels (picture is 480×360)
    ("Sky", "#8fd8ff", lambda c, l: [rect(30, 30, 420, 200, 8, fill=c, stroke=l, sw=4)]),
    ("Sun", "#ffd23f", lambda c, l: [circle(370, 92, 40, fill=c, stroke=l, sw=5)]),
    ("Hill", "#7bd05c", lambda c, l: [path("M30 250 Q160 150 300 220 Q380 180 450 210 V330 H30 Z", fill=c, stroke=l,
                                           sw=5)]),
    ("House", "#ffb35c", lambda c, l: [rect(110, 180, 130, 100, 8, fill=c, stroke=l, sw=5),
                                       rect(160, 222, 30, 58, 5, fill=shade(c, -0.25), stroke=l, sw=4),
                                       rect(126, 200, 24, 24, 4, fill=shade(c, 0.6), stroke=l, sw=3.5),
                                       rect(202, 200, 24, 24, 4, fill=shade(c, 0.6), stroke=l, sw=3.5)]),
    ("Roof", "#f2545b", lambda c, l: [path("M94 186 L175 120 L256 186 Z", fill=c, stroke=l, sw=5)]),
    ("Flower", "#ff7aa8", lambda c, l: [circle(340 + 18 * math.cos(math.radians(a)), 270 + 18 * math.sin(
        math.radians(a)), 13, fill=c, stroke=l, sw=3) for a in range(0, 360, 72)] + [circle(340, 270, 10, fill=c,
                                                                                             stroke=l, sw=3)]),
]


def paint_part(name, col, fn, coloured):
    c = col if coloured else "#eeeaf2"
    l = line_of(col) if coloured else "#a9a2b8"
    return fn(c, l)


def studio_background():
    """The painting corner, wide enough for 21:9: the easel holds the picture with its centre
    at (800, 400); its ledge is at y 700."""
    d = Defs("a")
    wall = d.linear([(0, "#fff0f6"), (1, "#ffe0ec")])
    els = [rect(L, T, R - L, B - T, fill=wall)]
    for (x, y, c) in ((120, 120, "#3aa7f0"), (1460, 160, "#ffd23f"), (220, 520, "#7bd05c"), (1380, 480, "#ff7aa8"),
                      (300, 240, "#8c6cf2"), (1300, 300, "#ff9f1c"), (-160, 200, "#ff7aa8"), (1760, 420, "#3aa7f0"),
                      (-120, 500, "#ffd23f"), (1720, 140, "#7bd05c")):
        els.append(path(blob(x, y, 40, 7, 0.3, x % 7), fill=c, op=0.35))
    els += [rect(L, 640, R - L, B - 640, fill="#d9a06a"),
            rect(L, 630, R - L, 24, fill="#fff6ea", stroke="#d9b99a", sw=3)]
    # the easel the picture stands on
    els += [path("M600 880 L800 120 L1000 880 M800 120 V890", stroke="#8e5a2c", sw=26),
            path("M600 880 L800 120 L1000 880 M800 120 V890", stroke="#c98b52", sw=16),
            rect(360, 700, 880, 30, 10, **outlined("#c98b52", 5)),
            ellipse(1320, 820, 120, 40, **outlined("#f6e2b3", 5)),
            circle(1270, 810, 14, fill="#f2545b"), circle(1320, 796, 14, fill="#3aa7f0"),
            circle(1370, 812, 14, fill="#ffd23f"), circle(1320, 832, 14, fill="#7bd05c"),
            path("M250 840 L370 720", stroke="#c98b52", sw=12), path("M370 720 L390 700", stroke="#8c6cf2", sw=16)]
    # paint pots on the floor (seen on wide screens)
    for k, (x, c) in enumerate(((-200, "#f2545b"), (-90, "#3aa7f0"), (1700, "#ffd23f"), (1810, "#7bd05c"))):
        els += [rect(x - 40, 760, 80, 80, 10, **outlined("#ffffff", 4, "#c9bfd6")),
                ellipse(x, 764, 36, 10, fill=c, stroke=line_of(c), sw=3)]
    return els, d


def crop(tmp, name, els, d=None, margin=3):
    import os
    fn = os.path.join(tmp, "crop_%s.svg" % name)
    with open(fn, "w") as fh:
        fh.write(svg_text(1000, 1000, els, d, (-200, -200)))
    x, y, w, h = bounds([fn])[fn]
    return (x - 200 - margin, y - 200 - margin, w + 2 * margin, h + 2 * margin)


def build(out, tmp):
    out.section = "Scene2"
    out.write("Scenes/Scene2/Tambourine.svg", 120, 120, tambourine(), None,
              "the dragon's tambourine (hold it in the near paw; shake about its centre)")

    out.section = "Scene4"
    els, d = kitchen_background()
    out.write("Scenes/Scene4/Background.svg", *WIDE, els, d, "the kitchen: tiles, window, shelves, counter, stove; "
              "floor from y = 610; 2200×1040 from (-300, -70) (the 1600×900 layout and its bleed)", vb=(L, T))
    for k in range(3):
        out.write("Scenes/Scene4/Dirt%d.svg" % (k + 1), 160, 120, dirt(k * 3 + 1), None,
                  "a spot of dirt to tap and scrub (fades out)")
    els, d = soap_bubble()
    out.write("Effects/SoapBubble.svg", 64, 64, els, d, "a soap bubble for the cleaning smoke")

    out.section = "Scene6"
    els, d = studio_background()
    out.write("Scenes/Scene6/Background.svg", *WIDE, els, d, "the painting corner with the easel; put the picture's "
              "centre at (800, 400); 2200×1040 from (-300, -70)", vb=(L, T))
    out.write("Scenes/Scene6/PictureFrame.svg", 480, 360, [rect(8, 8, 464, 344, 14, fill="#ffffff", stroke="#c98b52",
                                                                 sw=14)], None,
              "the canvas the picture parts lie on (parts share its 480×360 pixel space)")
    for name, col, fn in PAINT_PARTS:
        for coloured in (False, True):
            els = paint_part(name, col, fn, coloured)
            bx, by, bw, bh = crop(tmp, name, els)
            rel = "Scenes/Scene6/%s%s.svg" % (name, "_True" if coloured else "")
            out.write(rel, bw, bh, els, None, "picture part '%s', %s; top-left at (%d, %d) on PictureFrame" % (
                name, "coloured" if coloured else "grey, to tap", bx, by), vb=(bx, by))

    out.section = "Scene8"
    els, d = living_background()
    out.write("Scenes/Scene8/Background.svg", *WIDE, els, d, "the living room: sofa, lamp, a picture and the small "
              "table (top at y = 540, x 680–920) for the vase; 2200×1040 from (-300, -70)", vb=(L, T))
    out.write("Scenes/Scene8/Vase.svg", 200, 280, vase_piece(0) + vase_piece(1) + vase_piece(2), None,
              "the whole vase (after it is mended)", (0.5, 0.0))
    names = ("Top", "Middle", "Bottom")
    for i in range(3):
        y0, y1 = VASE_CUTS[i]
        els = vase_piece(i)
        bx, by, bw, bh = crop(tmp, "vase%d" % i, els)
        out.write("Scenes/Scene8/VasePiece%s.svg" % names[i], bw, bh, els, None,
                  "vase piece to drag; sits at (%d, %d) on Vase.svg" % (bx, by), vb=(bx, by))
        els = vase_piece(i, greyed=True)
        out.write("Scenes/Scene8/VasePlace%s.svg" % names[i], bw, bh, els, None,
                  "the pale place where that piece goes (same size and spot)", vb=(bx, by))

    out.section = "Scene10"
    els, d = hall_background()
    out.write("Scenes/Scene10/Background.svg", *WIDE, els, d, "the hall with a dresser (hang the picture above it, "
              "centre near (800, 310)); 2200×1040 from (-300, -70)", vb=(L, T))
    out.write("Scenes/Scene10/Picture.svg", 400, 300, clean_picture(), None, "the picture, clean")
    out.write("Scenes/Scene10/Dust.svg", 400, 300, dust_cover(), None,
              "the dust over the picture (same size and place as Picture)")
    out.write("Scenes/Scene10/Sponge.svg", 120, 96, sponge(), None, "the sponge with foam that follows the finger")
    out.write("Scenes/Scene10/WipeBrush.svg", 136, 112, [ellipse(68, 56, 66, 54, fill="#ffffff")], None,
              "the wiping brush: an opaque ellipse (its size in mask pixels is its size over the mask's scale)")

    out.section = "Scene12"
    for lit in (False, True):
        els, d = night_background(lit)
        out.write("Scenes/Scene12/%s.svg" % ("NightLit" if lit else "Night"), WIDE_W, WIDE_H, els, d,
                  ("the night garden lit up by the fireflies: laid over Night, it grows opaque as they are "
                   "caught" if lit else "the night garden in the dark: stars, moon, the cottage with a warm window, "
                   "a pond; ground for the characters around y = 700–860") +
                  "; laid out on 1600x900 with %d px more at the sides and %d px more above and below for every "
                  "screen shape" % (NIGHT_BLEED_X, NIGHT_BLEED_Y), vb=WIDE_VB)
    els, d = firefly()
    out.write("Scenes/Scene12/Firefly.svg", 120, 120, els, d, "a firefly flying head first to the left (its x axis "
                                                               "points back from where it flies), glowing tail "
                                                               "right; scale it to at least 1.3")
    els, d = firefly_glow()
    out.write("Scenes/Scene12/FireflyGlow.svg", 128, 128, els, d, "a soft round glow for the fireflies' burst")

    out.section = "Scene14"
    els, d = yard_background()
    out.write("Scenes/Scene14/Background.svg", WIDE_W, WIDE_H, els, d,
              "the back yard with the washing line from its post at (%d, %d) sagging %d px to its post at (%d, %d) "
              "(height at x: tools/art/scenes_more.py line_y); laid out on 1600x900 with %d px more at the sides "
              "and %d px more above and below" % (LINE_LEFT + (LINE_SAG,) + LINE_RIGHT +
                                                  (NIGHT_BLEED_X, NIGHT_BLEED_Y)), vb=WIDE_VB)
    out.write("Scenes/Scene14/Hanger.svg", HANGER_W, HANGER_H, hanger(), None,
              "a hanger: hook at (%d, %d) (the pivot), the socks' places on its bar at (%d, %d) and (%d, %d)"
              % (HANGER_HOOK + HANGER_PLACES[0] + HANGER_PLACES[1]),
              (HANGER_HOOK[0] / float(HANGER_W), 1 - HANGER_HOOK[1] / float(HANGER_H)))
    for name, col, acc, kind in SOCKS:
        out.write("Scenes/Scene14/Sock%s.svg" % name, SOCK_W, SOCK_H, sock(col, acc, kind), None,
                  "a %s sock with its peg (pairs are two of the same); pivot at the peg's jaw" % name.lower(),
                  (SOCK_HOOK[0] / float(SOCK_W), 1 - SOCK_HOOK[1] / float(SOCK_H)))
    out.write("Scenes/Scene14/Basket.svg", 240, 170, basket(), None,
              "the laundry basket the socks jump out of (rim at y = 30)", (0.5, 0.0))

    out.section = "Scene16"
    out.write("Scenes/Scene16/CakePiece.svg", 124, 120, cake_piece(), None, "a piece of the cake to serve")
    out.write("Scenes/Scene16/Plate.svg", 160, 80, plate(), None, "a plate (place for a piece)")
    out.note("Scene16 uses Scene2's background, cake, candles and flames; the friends wear their Ice covers.")

