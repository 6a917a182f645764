"""The hiding scenes (3, 5, 7, 9, 11, 13, 15) and Scene2's party pieces: seven garden
backgrounds, each with its own hiding place and colour mood, the animals panel, the dragon's
searching bubble, the party table, candle places and tray, the cookies of the magic and the
glow of the dragon's tablet.

Backgrounds are drawn on 2200×900 (world units are 100 px, the origin at (1100, 450)) and cut
to the 16:9 view plus the bleed every screen shape needs.
"""
import math

from common import (PAL, Defs, circle, ellipse, path, rect, poly, group, line_of, shade, f, outlined, blob,
                    cloud_path, rounded_star)
import faces
import scenes

W, H = 2200, 900
# The gardens are drawn 2200 wide with the 16:9 view (1600×900) in the middle; the image keeps
# the view and BLEED_X, BLEED_Y more on every side: past the widest (2.4:1) and the tallest (4:3)
# view the camera shows.
BLEED_X, BLEED_Y = 125, 70
OUT_W, OUT_H = 1600 + 2 * BLEED_X, 900 + 2 * BLEED_Y
VIEWBOX = ((W - 1600) // 2 - BLEED_X, -BLEED_Y)


def px(wx, wy):
    """World point to background pixels."""
    return 1100 + wx * 100, 450 - wy * 100


def flowers(points, cols=("#ff7aa8", "#ffd23f", "#ffffff", "#8c6cf2", "#ff9f1c"), r=7):
    els = []
    for i, (x, y) in enumerate(points):
        c = cols[i % len(cols)]
        for k in range(5):
            a = math.radians(k * 72 + i * 11)
            els.append(circle(x + r * 1.3 * math.cos(a), y + r * 1.3 * math.sin(a), r, fill=c, stroke=line_of(c),
                              sw=1.5))
        els.append(circle(x, y, r * 0.7, fill="#ffb21f"))
    return els


def pine(x, y, h, col="#3f9f62"):
    """A fir tree standing at (x, y)."""
    els = [rect(x - 14, y - h * 0.18, 28, h * 0.18 + 6, 6, **outlined("#a36a3d", 4))]
    for k in range(3):
        w = h * (0.42 - k * 0.1)
        top = y - h * (0.42 + k * 0.26)
        base = y - h * (0.12 + k * 0.26)
        els.append(path("M%s %s L%s %s Q%s %s %s %s Z" % (f(x), f(top - h * 0.18), f(x + w), f(base), f(x),
                                                          f(base + 14), f(x - w), f(base)),
                        **outlined(shade(col, k * 0.08), 5)))
    return els


def round_tree(x, y, r, col, fruit=None, trunk="#a36a3d", seed=1):
    els = [path("M%s %s Q%s %s %s %s L%s %s Q%s %s %s %s Z" % (
        f(x - 24), f(y), f(x - 16), f(y - r * 0.6), f(x - 10), f(y - r * 0.9), f(x + 10), f(y - r * 0.9), f(x + 16),
        f(y - r * 0.6), f(x + 24), f(y)), **outlined(trunk, 5)),
        path(blob(x, y - r * 1.45, r, 11, 0.1, seed), **outlined(col, 6)),
        path(blob(x - r * 0.35, y - r * 1.8, r * 0.38, 7, 0.1, seed + 2), fill=shade(col, 0.3), op=0.6)]
    if fruit:
        for (dx, dy) in ((0.4, -1.2), (-0.35, -1.05), (0.1, -1.85), (-0.55, -1.6), (0.62, -1.62)):
            els.append(circle(x + r * dx, y + r * dy, 10, fill=fruit, stroke=line_of(fruit), sw=3))
    return els


def berry_bush(x, y, k=1.0, berry="#f2545b", leaf="#4fb35a"):
    """A big round bush whose foot is at (x, y)."""
    els = []
    for (dx, dy, r, s) in ((-140, -110, 100, 1), (0, -170, 130, 2), (150, -100, 96, 3), (0, -80, 110, 4)):
        els.append(path(blob(x + dx * k, y + dy * k, r * k, 10, 0.1, s), **outlined(leaf, 7)))
    for (dx, dy, r, s) in ((-50, -250, 40, 5), (-160, -150, 30, 6), (130, -150, 30, 7)):
        els.append(path(blob(x + dx * k, y + dy * k, r * k, 6, 0.1, s), fill=shade(leaf, 0.35), op=0.55))
    if berry:
        for (dx, dy) in ((-100, -130), (50, -190), (110, -60), (-50, -50), (-160, -60), (170, -120), (10, -120)):
            els.append(circle(x + dx * k, y + dy * k, 11 * k, fill=berry, stroke=line_of(berry), sw=3))
    return els


def pond(x, y, rx, ry, lilies=0):
    els = [ellipse(x, y, rx, ry, fill="#7fd0f5", stroke="#4fa8d8", sw=6),
           ellipse(x, y - ry * 0.18, rx * 0.86, ry * 0.62, fill="#a9e2fa", op=0.6),
           path("M%s %s Q%s %s %s %s M%s %s Q%s %s %s %s" % (
               f(x - rx * 0.55), f(y - ry * 0.1), f(x - rx * 0.35), f(y - ry * 0.3), f(x - rx * 0.15), f(y - ry * 0.1),
               f(x + rx * 0.2), f(y + ry * 0.25), f(x + rx * 0.4), f(y + ry * 0.05), f(x + rx * 0.6),
               f(y + ry * 0.25)), stroke="#ffffff", sw=4, op=0.8)]
    for i in range(lilies):
        lx = x - rx * 0.6 + i * rx * 0.55
        ly = y + (ry * 0.25 if i % 2 else -ry * 0.2)
        els += [path("M%s %s A26 13 0 1 1 %s %s L%s %s Z" % (f(lx + 20), f(ly - 6), f(lx + 22), f(ly + 4), f(lx),
                                                              f(ly)), **outlined("#5cbf5a", 3.5)),
                circle(lx - 6, ly - 8, 7, fill="#ffb3d1", stroke="#d6336c", sw=2)]
    return els


def stone(x, y, w, h, col="#c9b8a6"):
    return [path("M%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % (
        f(x - w / 2), f(y), f(x - w * 0.45), f(y - h), f(x), f(y - h * 1.05), f(x + w * 0.5), f(y - h * 0.95),
        f(x + w / 2), f(y), f(x), f(y + h * 0.15), f(x - w / 2), f(y)), **outlined(col, 5)),
        path("M%s %s Q%s %s %s %s" % (f(x - w * 0.25), f(y - h * 0.7), f(x - w * 0.05), f(y - h * 0.88), f(x + w * 0.2),
                                      f(y - h * 0.8)), stroke="#ffffff", sw=5, op=0.5)]


# Each mood: sky top and bottom, far hills, near ground, sun, clouds' opacity, flower colours.
MOODS = {
    "summer": dict(sky=("#7fd0ff", "#e6f7ff"), far="#b6e58c", near=("#9fdc72", "#86cf63"), sun="#ffd23f"),
    "morning": dict(sky=("#ffe3a8", "#fff7e0"), far="#c6e89a", near=("#a6dd78", "#8fd066"), sun="#ffc46b"),
    "flowers": dict(sky=("#a6e2ff", "#f0fbff"), far="#c1eb9a", near=("#a3df7a", "#8cd36a"), sun="#ffd23f"),
    "pines": dict(sky=("#9fd6f0", "#e8f6fb"), far="#9fd3a0", near=("#8acb7a", "#74bb68"), sun="#fff0a0"),
    "evening": dict(sky=("#ffb8a0", "#ffe9d0"), far="#b9d98c", near=("#9ccf70", "#86c260"), sun="#ff9f6b"),
    "autumn": dict(sky=("#bfe3f5", "#fdf3e0"), far="#e3cf7a", near=("#c9cf6a", "#b4bf5a"), sun="#ffc83a"),
    "spring": dict(sky=("#c9ecff", "#fff0f7"), far="#c8ecab", near=("#a8e083", "#95d572"), sun="#ffe07a"),
}


def garden(d, mood, fence_at=None):
    """Sky, sun, clouds, hills and the lawn every hiding scene shares (2200×900)."""
    m = MOODS[mood]
    sky = d.linear([(0, m["sky"][0]), (1, m["sky"][1])])
    ground = d.linear([(0, m["near"][0]), (1, m["near"][1])])
    els = [rect(0, -BLEED_Y, W, H + 2 * BLEED_Y, fill=sky)]
    sx, sy = (1880, 130) if mood != "evening" else (1780, 250)
    for k in range(12):
        a = math.radians(k * 30 + 10)
        els.append(path("M%s %sL%s %s" % (f(sx + 74 * math.cos(a)), f(sy + 74 * math.sin(a)),
                                          f(sx + 100 * math.cos(a)), f(sy + 100 * math.sin(a))),
                        stroke=shade(m["sun"], -0.1), sw=9))
    els.append(circle(sx, sy, 58, fill=m["sun"], stroke=shade(m["sun"], -0.2), sw=6))
    for (x, y, w) in ((260, 110, 200), (760, 70, 240), (1250, 120, 180), (1560, 60, 160), (1960, 220, 120)):
        els.append(path(cloud_path(x, y, w, w * 0.34, 4), fill="#ffffff", op=0.92))
    els.append(path("M0 470 Q350 380 760 450 Q1160 370 1560 440 Q1900 380 2200 430 V%d H0 Z" % (H + BLEED_Y), fill=m["far"],
                    stroke=shade(m["far"], -0.15), sw=6))
    els.append(path("M0 590 Q500 520 1100 575 Q1700 520 2200 580 V%d H0 Z" % (H + BLEED_Y), fill=ground,
                    stroke=shade(m["near"][0], -0.22), sw=6))
    if fence_at:
        els += scenes.fence(fence_at[0], fence_at[1], 600)
    return els


def hide_background(n):
    """Scene n's garden; the hiding place stands at world x ≈ −5 with its foot near y −3."""
    d = Defs("h%d" % n)
    if n == 3:  # the berry bush in a summer meadow
        els = garden(d, "summer", (1300, 2200))
        els += round_tree(1700, 640, 110, "#4fb35a", "#f2545b", seed=3)
        els += berry_bush(*px(-5.0, -2.7))
        els += flowers([(300, 820), (880, 860), (1240, 700), (1480, 840), (1900, 820), (2120, 760), (140, 700)])
    elif n == 5:  # a round tree by a lily pond, morning light
        els = garden(d, "morning", (1450, 2200))
        els += round_tree(*px(-6.2, -1.2), 150, "#5cbf5a", "#ffb21f", seed=5)
        els += pond(*px(-5.9, -3.35), 150, 44, lilies=2)
        els += flowers([(260, 860), (1000, 840), (1300, 700), (1600, 860), (2000, 790)])
    elif n == 7:  # a flowering bush beside the pond where the fish swims
        els = garden(d, "flowers", (0, 500))
        els += berry_bush(*px(-7.6, -2.2), k=0.8, berry="#ff7aa8", leaf="#56b85e")
        els += pond(*px(-5.5, -3.3), 200, 56)
        els += flowers([(240, 880), (1020, 760), (1320, 850), (1560, 700), (1760, 860), (2060, 740), (1900, 640)],
                       cols=("#ff7aa8", "#ffffff", "#ffd23f", "#8c6cf2"), r=8)
    elif n == 9:  # fir trees by the pond, a cool green morning
        els = garden(d, "pines", (1500, 2200))
        for (wx, wy, h) in ((-6.6, -2.2, 360), (-5.2, -2.0, 300), (6.8, -1.4, 320), (8.4, -1.3, 260)):
            els += pine(*px(wx, wy), h, "#2f9a5f")
        els += pond(*px(-6.5, -3.55), 130, 36)
        els += flowers([(380, 880), (1200, 720), (1680, 860), (2000, 790)], cols=("#ffffff", "#ffd23f"))
    elif n == 11:  # the garden path into the distance, a warm evening; a tree with a low branch
        els = garden(d, "evening", (1500, 2200))
        els.append(path("M1040 900 Q1080 700 1140 560 Q1160 520 1180 500 L1210 500 Q1230 540 1250 580 Q1320 720 "
                        "1480 900 Z", fill="#f3dca6", stroke="#d9b77a", sw=5))
        tx, ty = px(-5.9, -2.6)
        els.append(path("M%s %s Q%s %s %s %s L%s %s Q%s %s %s %s Z" % (
            f(tx - 34), f(ty), f(tx - 20), f(ty - 200), f(tx - 14), f(ty - 330), f(tx + 14), f(ty - 330), f(tx + 22),
            f(ty - 200), f(tx + 34), f(ty)), **outlined("#a36a3d", 6)))
        bx, by = px(-4.6, -0.45)
        els.append(path("M%s %s Q%s %s %s %s" % (f(tx + 8), f(ty - 290), f(bx - 80), f(by + 10), f(bx + 70), f(by)),
                        stroke="#8e5a2c", sw=22))
        els.append(path("M%s %s Q%s %s %s %s" % (f(tx + 8), f(ty - 290), f(bx - 80), f(by + 10), f(bx + 70), f(by)),
                        stroke="#b07a45", sw=12))
        els.append(path(blob(tx, ty - 420, 150, 11, 0.1, 7), **outlined("#5cae5a", 6)))
        els.append(path(blob(tx - 60, ty - 470, 60, 7, 0.1, 2), fill="#8fd66a", op=0.55))
        els += berry_bush(*px(7.2, -2.4), k=0.7, berry=None, leaf="#4fa85a")
        els += flowers([(300, 860), (900, 820), (1600, 860), (1900, 760), (2100, 860)])
    elif n == 13:  # an autumn tree and a warm stone
        els = garden(d, "autumn", (1450, 2200))
        els += round_tree(*px(-6.4, -1.6), 150, "#ff9f1c", None, seed=9)
        els += round_tree(1760, 620, 100, "#f2545b", None, seed=4)
        els += stone(*px(-4.9, -3.4), 260, 70)
        for i in range(18):
            x, y = (i * 331) % 2200, 640 + (i * 97) % 240
            c = ["#ff9f1c", "#f2545b", "#ffd23f"][i % 3]
            els.append(ellipse(x, y, 14, 7, (i * 40) % 180, fill=c, stroke=line_of(c), sw=2))
    else:  # 15: a blossom tree in spring; the bird hides up in its crown
        els = garden(d, "spring", (1450, 2200))
        tx, ty = px(-5.2, -2.8)
        els.append(path("M%s %s Q%s %s %s %s L%s %s Q%s %s %s %s Z" % (
            f(tx - 40), f(ty), f(tx - 24), f(ty - 200), f(tx - 16), f(ty - 300), f(tx + 16), f(ty - 300), f(tx + 26),
            f(ty - 200), f(tx + 40), f(ty)), **outlined("#a36a3d", 6)))
        bx, by = px(-4.9, 0.35)
        els.append(path("M%s %s Q%s %s %s %s" % (f(tx), f(ty - 260), f(bx - 40), f(by + 40), f(bx + 60), f(by + 10)),
                        stroke="#8e5a2c", sw=18))
        for (dx, dy, r, s) in ((-120, -420, 130, 1), (90, -470, 150, 2), (-10, -560, 130, 3), (200, -380, 90, 4)):
            els.append(path(blob(tx + dx, ty + dy, r, 10, 0.1, s), **outlined("#ffc2da", 6, "#e88aae")))
        for i in range(26):
            a = i * 2.4
            x, y = tx + 40 + 230 * math.cos(a) * (0.3 + (i % 5) * 0.15), ty - 460 + 140 * math.sin(a) * (
                0.3 + (i % 4) * 0.18)
            els.append(circle(x, y, 9, fill="#ffffff", stroke="#ff9fc0", sw=2))
            els.append(circle(x, y, 3, fill="#ffd23f"))
        els += round_tree(1780, 630, 100, "#ffc2da", None, seed=6)
        els += flowers([(300, 860), (940, 830), (1300, 720), (1620, 860), (2000, 800), (2140, 700)],
                       cols=("#ff7aa8", "#ffffff", "#ffd23f"))
    return els, d


def water_front():
    """The near lip of Scene7's pond, drawn over the fish so it swims in the water."""
    return [path("M10 10 Q260 60 510 10 Q500 70 260 86 Q20 70 10 10 Z", fill="#7fd0f5", stroke="#4fa8d8", sw=6,
                 op=0.9),
            path("M90 40 Q150 52 210 42 M300 48 Q360 56 420 42", stroke="#ffffff", sw=4, op=0.8)]


# -------------------------------------------------------------------------------- the panel
def panel_body(d):
    """The animals panel: a long soft cloud-white board with a sweet rim (1180×210)."""
    fill = d.linear([(0, "#fbf7ff"), (1, "#e9defd")])
    els = [rect(16, 26, 1148, 176, 88, fill="#8c6cf2", op=0.18),  # soft shadow
           rect(10, 10, 1160, 176, 88, fill=fill, stroke="#b49cf2", sw=8),
           rect(28, 28, 1124, 140, 70, stroke="#ffffff", sw=5, op=0.8)]
    for (x, y, r) in ((60, 40, 12), (1120, 44, 14), (600, 22, 10), (320, 176, 9), (900, 178, 10)):
        els.append(path(rounded_star(x, y, r, r * 0.42, 4, -90, 0.2), fill="#ffd23f"))
    return els


def look_bubble():
    """The dragon's searching bubble: a round thought cloud (216×170); the eyes that look
    round are their own sprite, centred at (108, 80)."""
    puffs = [(108, 80, 56), (60, 84, 36), (156, 84, 36), (84, 44, 32), (134, 44, 32), (108, 112, 38)]
    els = [circle(24, 152, 10, **outlined("#ffffff", 4, "#7cb7d9")),
           circle(46, 128, 15, **outlined("#ffffff", 4, "#7cb7d9"))]
    els += [circle(x, y, r, fill="#ffffff", stroke="#7cb7d9", sw=10) for (x, y, r) in puffs]
    els += [circle(x, y, r, fill="#ffffff") for (x, y, r) in puffs]
    return els


def look_eyes():
    """Two big curious eyes for the bubble (90×50)."""
    els = []
    for cx in (24, 66):
        els.append(ellipse(cx, 25, 19, 21, fill="#ffffff", stroke="#3d2c4e", sw=3.5))
        els += faces.eye(cx + 4, 27, 9, 11)
    return els


# ---------------------------------------------------------------------------------- Scene2
def party_table():
    """The party table in front of the friends (760×250); the cake stands on its top, 18 px
    below the image's top edge."""
    els = [rect(60, 80, 28, 168, 8, **outlined("#c98b52", 4)), rect(672, 80, 28, 168, 8, **outlined("#c98b52", 4))]
    hem = "M20 30 H740 L756 150 " + "".join("Q%s 176 %s 150 " % (f(756 - 40 * (i + 0.5)), f(756 - 40 * (i + 1)))
                                            for i in range(19)) + "Z"
    els.append(path(hem, **outlined("#ffffff", 5, "#c9bfd6")))
    for x in range(60, 740, 56):
        els.append(circle(x, 100, 9, fill="#ff7aa8", op=0.7))
        els.append(circle(x + 28, 124, 6, fill="#8fd3ff", op=0.7))
    els.append(rect(8, 14, 744, 28, 12, **outlined("#ffffff", 5, "#c9bfd6")))
    return els


def candle_place(d):
    """Where a candle goes on the cake: a soft glowing rosette (64×36)."""
    glow = d.radial([(0, "#fff6b8", 0.95), (1, "#ffd23f", 0)])
    return [ellipse(32, 18, 30, 16, fill=glow), ellipse(32, 18, 16, 7, stroke="#ffb21f", sw=3)]


def candle_tray():
    """The long tray the candles wait on in front of the table (1000×90)."""
    els = [ellipse(500, 58, 492, 28, fill="#8c6cf2", op=0.15),
           rect(12, 18, 976, 46, 23, **outlined("#ffe7a8", 5, "#c9921a")),
           rect(30, 26, 940, 12, 6, fill="#ffffff", op=0.5)]
    for x in range(100, 1000, 200):
        els.append(ellipse(x, 34, 34, 10, **outlined("#fff6dd", 3, "#c9921a")))
    return els


def cookies():
    """A plate of fresh cookies from the magic (260×150)."""
    els = [ellipse(130, 118, 124, 26, **outlined("#ffffff", 5, "#c9bfd6")),
           ellipse(130, 112, 100, 16, fill="#eee6f6")]
    for (x, y, r) in ((70, 96, 34), (130, 84, 38), (190, 96, 34), (100, 60, 30), (160, 58, 30)):
        els.append(circle(x, y, r, **outlined("#e9b36b", 4, "#b07a3a")))
        for k in range(3):
            a = k * 2.1 + x
            els.append(circle(x + r * 0.45 * math.cos(a), y + r * 0.45 * math.sin(a), 5, fill="#6b3a22"))
    for (x, y) in ((30, 30), (228, 36), (130, 14)):
        els.append(path(rounded_star(x, y, 12, 5, 4, -90, 0.2), fill="#fff36b"))
    return els


def tablet_glow(d):
    """The bloom on the dragon's tablet (240×240)."""
    glow = d.radial([(0, "#ffffff", 1), (0.3, "#c8f0ff", 0.85), (0.7, "#8fd3ff", 0.35), (1, "#8fd3ff", 0)])
    els = [circle(120, 120, 118, fill=glow)]
    for k in range(8):
        a = math.radians(k * 45)
        els.append(path("M%s %s L%s %s" % (f(120 + 40 * math.cos(a)), f(120 + 40 * math.sin(a)),
                                          f(120 + 100 * math.cos(a)), f(120 + 100 * math.sin(a))),
                        stroke="#ffffff", sw=6, op=0.8))
    els.append(path(rounded_star(120, 120, 30, 12, 4, -90, 0.2), fill="#ffffff"))
    return els


SCENE_NOTES = {
    3: "a summer meadow with the big berry bush (foot at world (−5, −2.7))",
    5: "a morning garden: the round tree and the lily pond (centre at world (−5.9, −3.35))",
    7: "a garden in flower: the flowering bush and the pond the fish swims in (centre at world (−5.5, −3.3))",
    9: "fir trees by a little pond, a cool green morning",
    11: "a warm evening: the garden path into the distance and a tree with a low branch (its tip at world "
        "(−4.6, −0.45))",
    13: "autumn: orange trees, falling leaves and the warm stone (top near world (−4.9, −2.7))",
    15: "spring: the blossom tree whose crown the bird hides in (branch at world (−4.9, 0.35))",
}


def sidecar(out, rel, pivot):
    """A sprite file beside an image: the game then takes the pivot the manifest gives."""
    import json
    import os
    path = os.path.join(out.root, rel[:-4] + ".sprite.json")
    with open(path, "w") as fh:
        fh.write(json.dumps({"pivot": list(pivot)}) + "\n")


def build(out, tmp):
    # The candles stand on their places and the flames on their wicks.
    sidecar(out, "Scenes/Scene2/Candle.svg", (0.5, 0.04))
    sidecar(out, "Scenes/Scene2/Flame.svg", (0.5, 0.03))

    out.section = "Hiding scenes"
    for n in (3, 5, 7, 9, 11, 13, 15):
        els, d = hide_background(n)
        out.write("Scenes/Scene%d/Background.svg" % n, OUT_W, OUT_H, els, d,
                  "Scene%d's garden: %s; laid out on 1600×900 with %d px more at the sides and %d px more above "
                  "and below for every screen shape" % (n, SCENE_NOTES[n], BLEED_X, BLEED_Y), vb=VIEWBOX)
    out.write("Scenes/Scene7/WaterFront.svg", 520, 96, water_front(), None,
              "the near lip of the pond, drawn over the fish")
    d = Defs("pa")
    out.write("Scenes/Hide/Panel.svg", 1180, 210, panel_body(d), d, "the animals panel's board (room for seven "
                                                                      "icons of 160 px)")
    out.write("Scenes/Hide/LookBubble.svg", 216, 170, look_bubble(), None,
              "the dragon's searching bubble; the eyes go at (108, 80)")
    out.write("Scenes/Hide/LookEyes.svg", 90, 50, look_eyes(), None, "the curious eyes in the bubble (they look round)")
    d = Defs("tg")
    out.write("Effects/TabletGlow.svg", 240, 240, tablet_glow(d), d, "the bloom on the dragon's tablet")

    out.section = "Scene2"
    out.write("Scenes/Scene2/PartyTable.svg", 760, 250, party_table(), None,
              "the party table, drawn in front of the friends; its top is 18 px below the top edge", (0.5, 0.93))
    d = Defs("cp")
    out.write("Scenes/Scene2/CandlePlace.svg", 64, 36, candle_place(d), d,
              "a candle's place on the cake: a soft glowing rosette")
    out.write("Scenes/Scene2/CandleTray.svg", 1000, 90, candle_tray(), None,
              "the tray the candles wait on (five holders 200 px apart from x = 100)")
    out.write("Scenes/Scene2/Cookies.svg", 260, 150, cookies(), None, "a plate of fresh cookies from the magic",
              (0.5, 0.1))
