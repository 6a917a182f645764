"""Story props: Scene1 (the meadow with the house) and Scene2 (the festive room)."""
import math

from common import (PAL, Defs, circle, ellipse, path, rect, poly, group, line_of, shade, f, outlined, blob,
                    cloud_path, rounded_star)
import effects


def cottage(x, y):
    """A cosy cottage whose door step is at (x, y)."""
    wall, roof, wood = "#fff1d6", "#f2545b", "#c98b52"
    els = [
        rect(x + 70, y - 330, 44, 90, 6, **outlined("#d9a27a", 5)),  # chimney
        rect(x + 64, y - 340, 56, 18, 6, **outlined("#c98b52", 5)),
        rect(x - 180, y - 230, 360, 230, 12, **outlined(wall, 6)),
        path("M%s %s L%s %s L%s %s Z" % (f(x - 215), f(y - 215), f(x), f(y - 390), f(x + 215), f(y - 215)),
             **outlined(roof, 6)),
        path("M%s %s L%s %s L%s %s" % (f(x - 150), f(y - 240), f(x), f(y - 360), f(x + 150), f(y - 240)),
             stroke=shade(roof, 0.3), sw=6, op=0.6),
        circle(x, y - 280, 30, fill="#8fd3ff", stroke="#b85a12", sw=6),
        path("M%s %sH%s M%s %sV%s" % (f(x - 30), f(y - 280), f(x + 30), f(x), f(y - 310), f(y - 250)),
             stroke="#b85a12", sw=4),
        # door with a round top
        path("M%s %s V%s A40 40 0 0 1 %s %s V%s Z" % (f(x - 40), f(y), f(y - 110), f(x + 40), f(y - 110), f(y)),
             **outlined(wood, 5)),
        circle(x + 22, y - 60, 6, fill=PAL["sun"], stroke="#b8860b", sw=2),
        path("M%s %s V%s M%s %s V%s" % (f(x - 14), f(y - 130), f(y - 10), f(x + 14), f(y - 130), f(y - 10)),
             stroke=shade(wood, -0.2), sw=3, op=0.5),
        rect(x - 56, y - 6, 112, 18, 6, **outlined("#d8cfc4", 4)),  # step
    ]
    for wx in (x - 120, x + 120):
        els += [rect(wx - 42, y - 170, 84, 76, 8, fill="#bfe9ff", stroke="#b85a12", sw=6),
                path("M%s %sH%s M%s %sV%s" % (f(wx - 42), f(y - 132), f(wx + 42), f(wx), f(y - 170), f(y - 94)),
                     stroke="#b85a12", sw=4),
                path("M%s %s L%s %s" % (f(wx - 30), f(y - 110), f(wx - 14), f(y - 160)), stroke="#ffffff", sw=5,
                     op=0.6),
                rect(wx - 50, y - 98, 100, 20, 6, **outlined("#a36a3d", 4))]
        for k in range(5):
            c = ["#ff7aa8", "#ffd23f", "#ffffff", "#8c6cf2", "#ff9f1c"][k]
            els.append(circle(wx - 36 + k * 18, y - 100, 9, **outlined(c, 2.5)))
    # smoke puffs
    for (sx, sy, r) in ((x + 96, y - 370, 16), (x + 116, y - 404, 20), (x + 100, y - 446, 24)):
        els.append(circle(sx, sy, r, fill="#ffffff", stroke="#d8e4ee", sw=3, op=0.9))
    return els


def fence(x0, x1, y):
    els = [path("M%s %sH%s M%s %sH%s" % (f(x0), f(y - 50), f(x1), f(x0), f(y - 22), f(x1)), stroke="#a36a3d", sw=14),
           path("M%s %sH%s M%s %sH%s" % (f(x0), f(y - 50), f(x1), f(x0), f(y - 22), f(x1)), stroke="#e9c08e", sw=8)]
    x = x0 + 10
    while x < x1:
        els.append(path("M%s %s V%s L%s %s L%s %s V%s Z" % (f(x - 11), f(y), f(y - 66), f(x), f(y - 80), f(x + 11),
                                                          f(y - 66), f(y)), **outlined("#fff6ea", 4, "#b9967a")))
        x += 46
    return els


def tree(x, y, r, col="#4fb35a"):
    return [rect(x - 22, y - r * 0.6, 44, r * 0.6 + 40, 12, **outlined("#a36a3d", 5)),
            path(blob(x, y - r * 1.1, r, 10, 0.1, 3), **outlined(col, 6)),
            path(blob(x - r * 0.35, y - r * 1.45, r * 0.35, 7, 0.1, 2), fill=shade(col, 0.3), op=0.6),
            circle(x + r * 0.4, y - r * 0.9, 10, fill="#f2545b", stroke="#a8323a", sw=3),
            circle(x - r * 0.3, y - r * 0.7, 10, fill="#f2545b", stroke="#a8323a", sw=3),
            circle(x + r * 0.1, y - r * 1.5, 10, fill="#f2545b", stroke="#a8323a", sw=3)]


# Scene1's meadow is laid out on 1600x900 (the 16:9 view of the opening) and reaches S1_BLEED_X,
# S1_BLEED_Y further on every side: past the widest (2.4:1) and tallest (4:3) view the camera shows.
S1_BLEED_X, S1_BLEED_Y = 125, 70
S1_W, S1_H = 1600 + 2 * S1_BLEED_X, 900 + 2 * S1_BLEED_Y


def scene1_background():
    d = Defs("s")
    x0, y0, x1, y1 = -S1_BLEED_X, -S1_BLEED_Y, 1600 + S1_BLEED_X, 900 + S1_BLEED_Y
    sky = d.linear([(0, "#7fd0ff"), (1, "#dff6ff")])
    ground = d.linear([(0, "#9fdc72"), (1, "#7cc95a")])
    els = [rect(x0, y0, S1_W, S1_H, fill=sky)]
    # sun with rays, top-left
    for k in range(12):
        a = math.radians(k * 30 + 10)
        els.append(path("M%s %sL%s %s" % (f(190 + 82 * math.cos(a)), f(150 + 82 * math.sin(a)),
                                          f(190 + 110 * math.cos(a)), f(150 + 110 * math.sin(a))),
                        stroke="#ffc83a", sw=10))
    els.append(circle(190, 150, 64, fill=PAL["sun"], stroke="#ffb21f", sw=7))
    els.append(circle(170, 130, 18, fill="#ffffff", op=0.35))
    for (x, y, w) in ((560, 120, 240), (1000, 80, 200), (1380, 150, 220), (760, 230, 140), (1680, 60, 150),
                      (-40, 280, 130)):
        els.append(path(cloud_path(x, y, w, w * 0.34, 4), fill="#ffffff", op=0.95))
    els.append(path("M%d 430 Q-60 440 0 470 Q260 340 560 430 Q860 330 1160 420 Q1400 350 1600 410 "
                    "Q1660 390 %d 420 V%d H%d Z" % (x0, x1, y1, x0), fill="#b6e58c", stroke="#93c96c", sw=6))
    for (x, y, h) in ((120, 470, 90), (180, 460, 70), (1480, 440, 90), (1530, 450, 70), (-60, 455, 80),
                      (1660, 430, 80)):
        els.append(path("M%s %s L%s %s Q%s %s %s %s Z" % (f(x), f(y - h), f(x + h * 0.4), f(y), f(x), f(y + 10),
                                                         f(x - h * 0.4), f(y)), **outlined("#3f9f62", 5)))
    els.append(path("M%d 545 Q-60 540 0 560 Q400 480 800 540 Q1200 480 1600 540 Q1660 535 %d 550 V%d H%d Z"
                    % (x0, x1, y1, x0), fill=ground, stroke="#6fb54e", sw=6))
    # the path to the door
    els.append(path("M930 700 Q900 780 760 840 Q700 870 640 900 L590 %d H870 L900 900 Q980 840 1010 700 Z" % y1,
                    fill="#f3dca6", stroke="#d9b77a", sw=5))
    els += cottage(970, 700)
    els += fence(1190, 1700, 720)
    els += fence(420, 800, 700)
    els += tree(240, 760, 130)
    # flowers in the grass
    for i, (x, y) in enumerate(((80, 840), (380, 800), (540, 860), (1160, 830), (1300, 870), (1480, 800),
                                (1560, 860), (700, 760), (1100, 760), (330, 880), (-50, 760), (-70, 920),
                                (200, 940), (1000, 940), (1660, 800), (1680, 930), (440, 950))):
        c = ["#ff7aa8", "#ffd23f", "#ffffff", "#8c6cf2", "#ff9f1c"][i % 5]
        for k in range(5):
            a = math.radians(k * 72)
            els.append(circle(x + 9 * math.cos(a), y + 9 * math.sin(a), 7, fill=c, stroke=line_of(c), sw=1.5))
        els.append(circle(x, y, 5, fill="#ffb21f"))
    return els, d


def flower_tulip(col="#f2545b"):
    return [path("M40 140 Q38 100 40 70", stroke="#3f9f62", sw=7),
            path("M40 120 Q14 110 10 84 Q34 88 40 112", **outlined("#5cbf5a", 3.5)),
            path("M40 126 Q64 116 70 92 Q46 96 40 118", **outlined("#5cbf5a", 3.5)),
            path("M18 30 L28 46 L40 24 L52 46 L62 30 Q66 70 40 74 Q14 70 18 30 Z", **outlined(col, 4)),
            path("M28 50 Q30 64 40 66", stroke="#ffffff", sw=4, op=0.5)]


def flower_daisy():
    els = [path("M50 150 Q46 110 50 70", stroke="#3f9f62", sw=7),
           path("M50 124 Q24 118 18 94 Q42 96 50 118", **outlined("#5cbf5a", 3.5))]
    for k in range(10):
        a = math.radians(k * 36)
        els.append(ellipse(50 + 24 * math.cos(a), 50 + 24 * math.sin(a), 14, 8, k * 36,
                           **outlined("#ffffff", 3, "#c9bfd6")))
    els.append(circle(50, 50, 14, **outlined("#ffd23f", 4)))
    els.append(circle(46, 45, 4, fill="#ffffff", op=0.6))
    return els


def fg_bush():
    els = []
    for (x, y, r, s) in ((80, 110, 66, 1), (190, 100, 78, 2), (290, 118, 56, 3)):
        els.append(path(blob(x, y, r, 9, 0.1, s), **outlined("#4fb35a", 6)))
    for (x, y, r, s) in ((70, 86, 22, 4), (176, 70, 28, 5)):
        els.append(path(blob(x, y, r, 6, 0.1, s), fill="#8fd66a", op=0.6))
    for (x, y) in ((120, 90), (220, 120), (280, 96), (60, 130), (170, 140)):
        els.append(circle(x, y, 9, fill="#ffffff", stroke="#c9bfd6", sw=2))
        els.append(circle(x, y, 3.5, fill="#ffd23f"))
    return els


def grass_tuft():
    return [path("M10 60 Q20 30 14 6 Q34 30 34 60 Q40 20 56 8 Q56 40 58 60 Q70 34 92 24 Q80 44 82 60 Q96 40 112 38 "
                 "Q100 50 104 60 Z", **outlined("#5cbf5a", 4))]


# ---------------------------------------------------------------------------------- Scene2
def gift(x, y, w, h, col, ribbon):
    """A wrapped present standing at (x, y)."""
    return [rect(x - w / 2, y - h, w, h, 8, **outlined(col, 5)),
            rect(x - 7, y - h, 14, h, 0, fill=ribbon),
            path("M%s %s Q%s %s %s %s Q%s %s %s %s" % (f(x), f(y - h), f(x - 30), f(y - h - 34), f(x - 6), f(y - h - 6),
                                                      f(x + 30), f(y - h - 34), f(x), f(y - h)),
                 **outlined(ribbon, 3.5))]


def scene2_background():
    """The festive room, drawn 2200 wide with the 16:9 view in the middle (cut like the gardens)."""
    d = Defs("r")
    wall = d.linear([(0, "#ffe6cf"), (1, "#ffd6bd")])
    floor = d.linear([(0, "#d9a06a"), (1, "#c4874f")])
    W, ox = 2200, 300
    els = [rect(0, -70, W, 1040, fill=wall)]
    for x in range(40, W, 120):
        els.append(rect(x, -70, 50, 710, fill="#ffffff", op=0.25))
    # window with curtains, left
    wx = 150 + ox
    els += [rect(wx, 170, 300, 260, 18, fill="#bfe9ff", stroke="#b0703f", sw=10),
            path("M%s 170 V430 M%s 300 H%s" % (f(wx + 150), f(wx), f(wx + 300)), stroke="#b0703f", sw=8),
            path(cloud_path(wx + 90, 240, 90, 30, 3), fill="#ffffff"),
            circle(wx + 240, 220, 24, fill=PAL["sun"]),
            path("M%s 150 Q%s 300 %s 470 L%s 470 Q%s 300 %s 150 Z" % (f(wx - 30), f(wx + 30), f(wx), f(wx + 64),
                                                                   f(wx + 50), f(wx + 80)), **outlined("#8c6cf2", 5)),
            path("M%s 150 Q%s 300 %s 470 L%s 470 Q%s 300 %s 150 Z" % (f(wx + 330), f(wx + 270), f(wx + 300),
                                                                   f(wx + 236), f(wx + 250), f(wx + 220)),
                 **outlined("#8c6cf2", 5)),
            rect(wx - 50, 136, 400, 24, 12, **outlined("#c98b52", 4))]
    # a framed picture (a little dragon-blue heart) on the right wall
    px = 1180 + ox
    els += [rect(px, 180, 220, 170, 12, **outlined("#ffd23f", 8, "#c9921a")),
            rect(px + 20, 200, 180, 130, 6, fill="#dff4ff"),
            path("M%s 300 C%s 270 %s 226 %s 222 C%s 220 %s 232 %s 242 C%s 232 %s 220 %s 222 C%s 226 %s 270 %s 300 Z" % (
                f(px + 110), f(px + 60), f(px + 56), f(px + 86), f(px + 100), f(px + 110), f(px + 110), f(px + 110),
                f(px + 120), f(px + 134), f(px + 164), f(px + 160), f(px + 110)), **outlined("#ff7aa8", 5))]
    # bunting across the top
    els.append(path("M0 60 Q275 150 550 70 Q825 150 1100 60 Q1375 150 1650 70 Q1925 150 2200 60", stroke="#a36a3d",
                    sw=4))
    cols = ["#f2545b", "#ffd23f", "#2ec4b6", "#8c6cf2", "#ff9f1c", "#ff7aa8"]
    for i in range(22):
        x = 50 + i * 100
        t = (x % 550) / 550.0
        y = 62 + 80 * 4 * t * (1 - t)
        els.append(poly([(x - 30, y - 4), (x + 30, y - 4), (x, y + 50)], **outlined(cols[i % 6], 4)))
    # balloons
    for (x, y, c) in ((380, 430, "#f2545b"), (450, 380, "#ffd23f"), (1810, 420, "#2ec4b6"), (1740, 470, "#ff7aa8"),
                      (250, 300, "#8c6cf2"), (1950, 320, "#ffd23f")):
        els.append(path("M%s %s Q%s %s %s %s" % (f(x), f(y + 62), f(x + 16), f(y + 140), f(x - 4), f(y + 230)),
                        stroke="#8e8aa0", sw=3))
        els.append(ellipse(x, y, 50, 62, **outlined(c, 5)))
        els.append(ellipse(x - 18, y - 22, 10, 16, -20, fill="#ffffff", op=0.55))
        els.append(poly([(x - 8, y + 70), (x + 8, y + 70), (x, y + 58)], fill=line_of(c)))
    # floor, skirting board and a rug
    els += [rect(0, 640, W, 330, fill=floor),
            rect(0, 630, W, 24, fill="#fff6ea", stroke="#d9b99a", sw=3)]
    for y in (720, 810):
        els.append(path("M0 %s H%s" % (y, W), stroke="#a8703f", sw=3, op=0.6))
    els.append(ellipse(1100, 800, 640, 84, fill="#ff9fc0", stroke="#d6336c", sw=6))
    els.append(ellipse(1100, 800, 560, 60, stroke="#ffffff", sw=6, op=0.7))
    # presents at the far edges
    els += gift(260, 700, 110, 90, "#3aa7f0", "#ffd23f") + gift(350, 690, 80, 70, "#ff7aa8", "#ffffff")
    els += gift(1850, 700, 110, 96, "#7bd05c", "#ff5d8f") + gift(1940, 690, 80, 64, "#ffd23f", "#8c6cf2")
    return els, d


CANDLE_PLACES = [(-96, 0), (-48, -10), (0, -14), (48, -10), (96, 0)]


def birthday_cake():
    """Two tiers; candle places on the top tier (returned in the cake's pixels)."""
    els = [ellipse(200, 292, 190, 22, **outlined("#ffffff", 5, "#c9bfd6")),
           ellipse(200, 286, 168, 16, fill="#e9e2f2")]
    # bottom tier
    els.append(rect(50, 170, 300, 118, 24, **outlined("#ffd6a5", 6, "#c48a4f")))
    els.append(path("M50 196 " + "".join("q15 26 30 0" for _ in range(10)) + " V186 Q50 170 74 170 H326 Q350 170 350 "
                    "186 V196 Z", fill="#ff9fc0", stroke="#d6336c", sw=4))
    for x in range(80, 340, 44):
        els.append(circle(x, 248, 8, fill="#ffffff", stroke="#c9bfd6", sw=2))
        els.append(circle(x + 22, 230, 6, fill="#ff5d8f"))
    # top tier
    els.append(rect(86, 74, 228, 104, 22, **outlined("#fff0c2", 6, "#c4a04f")))
    els.append(path("M86 100 " + "".join("q14 24 28.5 0" for _ in range(8)) + " V92 Q86 74 108 74 H292 Q314 74 314 92 "
                    "V100 Z", fill="#ff7aa8", stroke="#d6336c", sw=4))
    for x, c in ((120, "#ffd23f"), (170, "#2ec4b6"), (220, "#8c6cf2"), (270, "#ffd23f")):
        els.append(circle(x, 142, 7, fill=c))
    # candle places: little cream rosettes along the top
    places = []
    for dx, dy in CANDLE_PLACES:
        x, y = 200 + dx, 78 + dy * 0.3
        places.append((x, y))
        els.append(ellipse(x, y, 16, 7, **outlined("#ffffff", 3, "#d9c8d4")))
    els.append(path("M108 84 Q200 70 292 84", stroke="#ffffff", sw=5, op=0.5))
    return els, places


def candle():
    els = [rect(6, 14, 24, 96, 8, **outlined("#8fd3ff", 4, "#3a84b8"))]
    for y in (30, 54, 78):
        els.append(path("M8 %s L28 %s" % (f(y + 8), f(y - 6)), stroke="#ffffff", sw=6, op=0.85))
    els.append(path("M18 14 V2", stroke="#5b4a3a", sw=3.5))
    return els


def flame(d):
    glow = d.radial([(0, "#fff6b8", 0.8), (1, "#ffd23f", 0)], cx=50, cy=60, r=50)
    return [ellipse(20, 36, 20, 26, fill=glow),
            path("M20 62 C6 60 2 46 8 34 C12 26 18 18 20 4 C24 18 32 26 34 36 C38 48 32 60 20 62 Z",
                 fill="#ffb21f", stroke="#f07b1f", sw=3),
            path("M20 58 C12 56 12 46 16 40 C18 36 20 30 20 24 C24 32 28 38 27 46 C26 54 24 58 20 58 Z",
                 fill="#fff3a6")]


def build(out, tmp):
    out.section = "Scene1"
    els, d = scene1_background()
    out.write("Scenes/Scene1/Background.svg", S1_W, S1_H, els, d,
              "sunny meadow with the cosy cottage (door step at (970, 700)), fences, an apple tree; ground for the "
              "characters around y = 700–860; laid out on 1600x900 (places above in those pixels) with %d px more "
              "at the sides and %d px more above and below for every screen shape" % (S1_BLEED_X, S1_BLEED_Y),
              vb=(-S1_BLEED_X, -S1_BLEED_Y))
    out.write("Scenes/Scene1/FlowerTulip.svg", 80, 144, flower_tulip(), None, "foreground tulip", (0.5, 0.03))
    out.write("Scenes/Scene1/FlowerTulipYellow.svg", 80, 144, flower_tulip("#ffd23f"), None,
              "foreground tulip, yellow", (0.5, 0.03))
    out.write("Scenes/Scene1/FlowerDaisy.svg", 100, 154, flower_daisy(), None, "foreground daisy", (0.5, 0.03))
    out.write("Scenes/Scene1/Bush.svg", 360, 200, fg_bush(), None, "foreground flowering bush", (0.5, 0.1))
    out.write("Scenes/Scene1/GrassTuft.svg", 120, 64, grass_tuft(), None, "foreground grass tuft", (0.5, 0.05))

    out.section = "Scene2"
    els, d = scene2_background()
    out.write("Scenes/Scene2/Background.svg", 1850, 1040, els, d,
              "festive room: bunting, balloons, a window, a picture, a rug and presents; the party table is a "
              "sprite of its own (PartyTable); laid out on 1600×900 with 125 px more at the sides and 70 px more "
              "above and below for every screen shape", vb=(175, -70))
    els, places = birthday_cake()
    out.write("Scenes/Scene2/Cake.svg", 400, 320, els, None, "two-tier birthday cake with five candle places",
              (0.5, 0.06))
    out.note("\nCake candle places (Cake.svg pixels, top-left origin): " +
             ", ".join("(%s, %s)" % (f(x), f(y)) for x, y in places) +
             ". Stand a candle's bottom centre on each place.")
    out.write("Scenes/Scene2/Candle.svg", 36, 114, candle(), None,
              "a striped candle, unlit; wick top at (18, 2) — put the flame's pivot there", (0.5, 0.04))
    d = Defs("fl")
    out.write("Scenes/Scene2/Flame.svg", 40, 64, flame(d), d, "candle flame (separate so it can flicker and be "
                                                              "blown out); pivot at its base", (0.5, 0.03))
    d = Defs("mp")
    out.write("Scenes/Scene2/MagicPoint.svg", 140, 140, effects.magic_point(d), d,
              "magic point marker: a glowing circle to tap (pulse its scale)")
    d = Defs("pf")
    out.write("Scenes/Scene2/MagicPuff.svg", 240, 240, effects.magic_puff(d), d,
              "magic puff: a ring of pastel puffs and sparkles for a burst (scale up, fade out)")
