"""Main menu: background (the heroine and the dragon stand in it as characters of the scene),
title banner, round buttons, flags, rating stars and the panel; also the in-scene UI pieces."""
import math

from common import (PAL, Defs, circle, ellipse, path, rect, poly, group, line_of, shade, f, outlined, lettering,
                    rounded_star, cloud_path, circle_poly, clip_convex, rot_rect, pts, blob)
import faces


def button_base(d, col, size=200, ring="#ffffff"):
    """A round, slightly raised button: darker lip below, gradient face, white ring, outline."""
    c = size / 2
    r = size * 0.44
    face = d.radial([(0, shade(col, 0.45)), (0.75, col), (1, shade(col, -0.08))], cx=40, cy=30, r=75)
    return [
        circle(c, c + size * 0.04, r + size * 0.02, fill=shade(col, -0.42)),
        circle(c, c, r, fill=face),
        circle(c, c, r, stroke=ring, sw=size * 0.045),
        circle(c, c, r + size * 0.032, stroke=shade(col, -0.45), sw=size * 0.014),
        path("M%s %s A%s %s 0 0 1 %s %s" % (f(c - r * 0.62), f(c - r * 0.5), f(r * 0.8), f(r * 0.8), f(c + r * 0.05),
                                            f(c - r * 0.8)), stroke="#ffffff", sw=size * 0.03, op=0.5),
    ]


def child_face(cx, cy, r, older=False):
    skin, sline = PAL["skin"], "#d4866a"
    hair = "#f7902a" if older else "#8a5a3c"
    els = []
    if older:
        for s in (-1, 1):  # pigtails
            els.append(ellipse(cx + s * r * 1.02, cy + r * 0.1, r * 0.32, r * 0.45, s * 20, **outlined(hair, 3)))
            els.append(circle(cx + s * r * 0.86, cy - r * 0.26, r * 0.14, **outlined(PAL["bow"], 2.5)))
    els.append(circle(cx, cy, r, fill=skin, stroke=sline, sw=3.5))
    if older:
        els.append(path("M%s %s C%s %s %s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % (
            f(cx - r * 0.98), f(cy - r * 0.05), f(cx - r * 1.05), f(cy - r * 1.3), f(cx + r * 1.05), f(cy - r * 1.3),
            f(cx + r * 0.98), f(cy - r * 0.05), f(cx + r * 0.5), f(cy - r * 0.55), f(cx), f(cy - r * 0.45),
            f(cx - r * 0.5), f(cy - r * 0.55), f(cx - r * 0.98), f(cy - r * 0.05)), **outlined(hair, 3.5)))
    else:
        els.append(path("M%s %s Q%s %s %s %s Q%s %s %s %s" % (
            f(cx - r * 0.1), f(cy - r * 0.98), f(cx + r * 0.3), f(cy - r * 1.4), f(cx + r * 0.34), f(cy - r * 1.0),
            f(cx + r * 0.1), f(cy - r * 0.9), f(cx + r * 0.2), f(cy - r * 0.78)), stroke=hair, sw=4.5))
    ex = r * 0.36
    for s in (-1, 1):
        els += faces.eye(cx + s * ex, cy - r * 0.02, r * 0.14, r * 0.19)
        els.append(faces.blush(cx + s * r * 0.58, cy + r * 0.3, r * 0.16, r * 0.1))
    if older:
        els += faces.smile(cx, cy + r * 0.36, r * 0.5, r * 0.24, sw=3.2)
    else:
        els += faces.open_mouth(cx, cy + r * 0.34, r * 0.42, r * 0.3)
    return els


def gear(cx, cy, r_out, r_in, teeth=8):
    d = ""
    n = teeth * 4
    for i in range(n):
        a = 2 * math.pi * i / n
        r = r_out if (i % 4) in (1, 2) else r_in
        d += ("M" if i == 0 else "L") + "%s %s" % (f(cx + r * math.cos(a)), f(cy + r * math.sin(a)))
    return d + "Z"


def speaker(cx, cy, k=1.0, col="#ffffff", line=None):
    d = "M%s %s H%s L%s %s V%s L%s %s H%s Z" % (
        f(cx - 34 * k), f(cy - 14 * k), f(cx - 18 * k), f(cx + 4 * k), f(cy - 34 * k), f(cy + 34 * k), f(cx - 18 * k),
        f(cy + 14 * k), f(cx - 34 * k))
    return [path(d, fill=col, stroke=line, sw=6)]


def globe(cx, cy, r, line):
    return [circle(cx, cy, r, fill="#ffffff", stroke=line, sw=5),
            ellipse(cx, cy, r * 0.42, r, stroke=line, sw=4),
            path("M%s %sH%s M%s %s Q%s %s %s %s M%s %s Q%s %s %s %s M%s %sV%s" % (
                f(cx - r), f(cy), f(cx + r), f(cx - r * 0.86), f(cy - r * 0.5), f(cx), f(cy - r * 0.62),
                f(cx + r * 0.86), f(cy - r * 0.5), f(cx - r * 0.86), f(cy + r * 0.5), f(cx), f(cy + r * 0.62),
                f(cx + r * 0.86), f(cy + r * 0.5), f(cx), f(cy - r), f(cy + r)), stroke=line, sw=4)]


def door(cx, cy, line):
    return [rect(cx - 34, cy - 46, 68, 92, 8, fill="#ffffff", stroke=line, sw=5),
            path("M%s %s L%s %s L%s %s L%s %s Z" % (f(cx - 30), f(cy - 42), f(cx + 10), f(cy - 32), f(cx + 10),
                                                   f(cy + 50), f(cx - 30), f(cy + 42)),
                 fill="#c98b52", stroke="#8e5a2c", sw=4),
            circle(cx + 2, cy + 6, 4.5, fill=PAL["sun"], stroke="#b8860b", sw=2),
            path("M%s %s H%s M%s %s l10 -10 M%s %s l10 10" % (f(cx + 20), f(cy), f(cx + 46), f(cx + 36), f(cy + 10),
                                                             f(cx + 36), f(cy - 10)), stroke=line, sw=6)]


def house_icon(cx, cy, line, k=1.0):
    return [path("M%s %s L%s %s L%s %s V%s H%s Z" % (
        f(cx - 30 * k), f(cy - 4 * k), f(cx), f(cy - 32 * k), f(cx + 30 * k), f(cy - 4 * k), f(cy + 30 * k),
        f(cx - 30 * k)), fill="#ffffff", stroke=line, sw=5),
            path("M%s %s L%s %s L%s %s" % (f(cx - 40 * k), f(cy - 2 * k), f(cx), f(cy - 40 * k), f(cx + 40 * k),
                                           f(cy - 2 * k)), stroke=PAL["red"], sw=12 * k),
            rect(cx - 9 * k, cy + 8 * k, 18 * k, 22 * k, 4, fill="#c98b52")]


# ------------------------------------------------------------------------------------- flags
def flag(name, d):
    cx = cy = 60
    r = 54
    cp = circle_poly(cx, cy, r, 120)
    els = [circle(cx, cy + 3, r + 5, fill="#3d2c4e", op=0.18)]

    def band(y0, y1, col):
        return poly(clip_convex([(0, y0), (120, y0), (120, y1), (0, y1)], cp), fill=col)

    if name == "Russian":
        els += [band(0, 42, "#ffffff"), band(42, 78, "#1c57d6"), band(78, 120, "#e0262f")]
    elif name == "German":
        els += [band(0, 42, "#2b2b2b"), band(42, 78, "#e0262f"), band(78, 120, "#ffcd1f")]
    elif name == "Polish":
        els += [band(0, 60, "#ffffff"), band(60, 120, "#e0263f")]
    else:  # English: the Union flag
        els.append(circle(cx, cy, r, fill="#1f3f9a"))
        for ang in (34, -34):
            els.append(poly(clip_convex(rot_rect(cx, cy, 190, 24, ang), cp), fill="#ffffff"))
        for ang, off in ((34, 1), (-34, -1)):
            rr = rot_rect(cx, cy, 190, 8, ang)
            els.append(poly(clip_convex(rr, cp), fill="#d6212f"))
        els.append(poly(clip_convex([(0, 46), (120, 46), (120, 74), (0, 74)], cp), fill="#ffffff"))
        els.append(poly(clip_convex([(46, 0), (74, 0), (74, 120), (46, 120)], cp), fill="#ffffff"))
        els.append(poly(clip_convex([(0, 52), (120, 52), (120, 68), (0, 68)], cp), fill="#d6212f"))
        els.append(poly(clip_convex([(52, 0), (68, 0), (68, 120), (52, 120)], cp), fill="#d6212f"))
    shine = d.linear([(0, "#ffffff", 0.45), (0.5, "#ffffff", 0)], 0, 0, 0, 100)
    els.append(circle(cx, cy, r, fill=shine))
    els.append(circle(cx, cy, r, stroke="#ffffff", sw=6))
    els.append(circle(cx, cy, r + 3.5, stroke="#5b4a70", sw=2.5))
    return els


# ------------------------------------------------------------------------------------ banner
def banner(d):
    W, H = 760, 240
    col, dark = "#ff5d8f", "#c23a67"
    els = []
    # folded ends behind
    for s in (-1, 1):
        x0 = W / 2 + s * 300
        xe = W / 2 + s * 372
        els.append(path("M%s 96 L%s 96 L%s 136 L%s 176 L%s 176 Z" % (f(x0), f(xe), f(xe - s * 26), f(xe), f(x0)),
                        **outlined(shade(col, -0.12), 5, dark)))
        els.append(path("M%s 176 L%s 196 L%s 160 Z" % (f(x0), f(x0 + s * 48), f(x0 + s * 48)), fill=shade(col, -0.42)))
    face = d.linear([(0, shade(col, 0.3)), (1, col)])
    els.append(path("M%s 40 Q%s 14 %s 40 L%s 160 Q%s 134 %s 160 Z" % (
        f(W / 2 - 330), f(W / 2), f(W / 2 + 330), f(W / 2 + 330 - 12), f(W / 2), f(W / 2 - 330 + 12)),
        fill=face, stroke=dark, sw=6))
    els.append(path("M%s 52 Q%s 28 %s 52" % (f(W / 2 - 310), f(W / 2), f(W / 2 + 310)), stroke="#ffffff", sw=4,
                    op=0.55))
    # The title is the menu's own localized text, drawn on the ribbon's face.
    for (x, y, r) in ((70, 40, 14), (W - 64, 34, 12), (W / 2 + 250, 176, 10), (W / 2 - 250, 180, 9)):
        els.append(path(rounded_star(x, y, r, r * 0.45, 5, -90, 0.25), fill=PAL["sun"], stroke="#e39a12", sw=3))
    return W, H, els


# --------------------------------------------------------------------------------- background
# The picture is laid out on 1280x720 (the 16:9 view) and reaches BLEED_X, BLEED_Y further on
# every side, past the widest and the tallest view the camera shows (2.4:1 and 4:3).
BLEED_X, BLEED_Y = 110, 60
BG_W, BG_H = 1280 + 2 * BLEED_X, 720 + 2 * BLEED_Y


def menu_background():
    d = Defs("mb")
    x0, y0, x1, y1 = -BLEED_X, -BLEED_Y, 1280 + BLEED_X, 720 + BLEED_Y
    sky = d.linear([(0, "#9ad9ff"), (0.7, "#dff4ff"), (1, "#fff3df")])
    els = [rect(x0, y0, BG_W, BG_H, fill=sky)]
    sun = d.radial([(0, "#fff6c8", 0.9), (1, "#fff6c8", 0)], cx=640, cy=250, r=420, user=True)
    els.append(circle(640, 250, 420, fill=sun))
    for (x, y, w) in ((180, 120, 170), (1090, 90, 150), (420, 60, 90), (880, 190, 100), (-40, 200, 110),
                      (1330, 230, 100)):
        els.append(path(cloud_path(x, y, w, w * 0.34, 4), fill="#ffffff", op=0.85))
    els.append(path("M%d 500 Q-60 480 0 520 Q220 430 460 500 Q700 420 940 490 Q1130 440 1280 480 "
                    "Q1340 470 %d 500 V%d H%d Z" % (x0, x1, y1, x0), fill="#a8e07e", stroke="#86c462", sw=5))
    els.append(path("M%d 600 Q-50 590 0 610 Q300 560 640 600 Q980 560 1280 600 Q1330 590 %d 605 V%d H%d Z"
                    % (x0, x1, y1, x0), fill="#8fd36c", stroke="#72b653", sw=5))
    for (x, y, c) in ((90, 650, "#ff7aa8"), (520, 680, "#ffd23f"), (760, 670, "#ffffff"), (380, 640, "#ff9f1c"),
                      (-50, 690, "#ffd23f"), (1330, 670, "#ff7aa8"), (1180, 710, "#ffffff")):
        for k in range(5):
            a = math.radians(k * 72)
            els.append(circle(x + 6 * math.cos(a), y + 6 * math.sin(a), 4.5, fill=c))
        els.append(circle(x, y, 3.5, fill="#ffd23f" if c != "#ffd23f" else "#ff9f1c"))
    # Pepa (left, at (280, 640)) and the dragon (right, at (1025, 642)) stand on the grass as
    # living characters of the scene, each with its own shadow (inside the 4:3 view, clear of the
    # age buttons and of the settings button in the corner); the picture leaves them out.
    return els, d


def build(out, tmp, rigs):
    out.section = "Menu"
    els, d = menu_background()
    out.write("Menu/Background.svg", BG_W, BG_H, els, d,
              "main menu: calm sky and hills, room on the grass for Pepa on the left and the dragon on the right; "
              "the middle is kept calm for the title and buttons; laid out on 1280x720 with %d px more at the "
              "sides and %d px more above and below for every screen shape" % (BLEED_X, BLEED_Y),
              vb=(-BLEED_X, -BLEED_Y))
    out.write("Menu/CharacterShadow.svg", 240, 40, [ellipse(120, 20, 116, 18, fill="#2f6b3a", op=0.2)], None,
              "a soft shadow on the grass under a character's feet (scale it to the character)")
    d = Defs("t")
    W, H, els = banner(d)
    out.write("Menu/TitleBanner.svg", W, H, els, d, "ribbon banner without text: the menu writes the title, in the player's language, "
              "on its face (x 62-698, y 34-156)")
    B = [
        ("ButtonPlay2", "#7bd05c", lambda: child_face(100, 72, 34) + lettering("2+", 64, 172, 48, "#ffffff",
                                                                               line="#2f7a1e")[0],
         "play for age 2+: a toddler's face and '2+'"),
        ("ButtonPlay5", "#3aa7f0", lambda: child_face(100, 72, 32, older=True) + lettering(
            "5+", 64, 172, 48, "#ffffff", line="#1d5f99")[0], "play for age 5+: an older child's face and '5+'"),
        ("ButtonSettings", "#8c6cf2", lambda: [path(gear(100, 100, 50, 38, 8), fill="#ffffff", stroke="#4b3399",
                                                   sw=5), circle(100, 100, 15, fill="#8c6cf2", stroke="#4b3399",
                                                                 sw=5)], "settings (a gear)"),
        ("ButtonSoundOn", "#2ec4b6", lambda: speaker(94, 100, 1.0, "#ffffff", "#17766d") + [
            path("M112 80 Q124 100 112 120", stroke="#ffffff", sw=8),
            path("M126 66 Q148 100 126 134", stroke="#ffffff", sw=8)], "sound on (speaker with waves)"),
        ("ButtonSoundOff", "#9aa3c0", lambda: speaker(90, 100, 1.0, "#ffffff", "#5c6585") + [
            path("M114 84 L142 116 M142 84 L114 116", stroke="#f2545b", sw=10)], "sound off (speaker crossed)"),
        ("ButtonRate", "#ff9f1c", lambda: [path(rounded_star(100, 104, 52, 24, 5, -90, 0.22), fill=PAL["sun"],
                                                stroke="#b35d00", sw=5),
                                           circle(86, 90, 7, fill="#ffffff", op=0.7)], "rate the game (a star)"),
        ("ButtonWebSite", "#3aa7f0", lambda: globe(100, 100, 48, "#1d5f99") + [
            path(blob(86, 88, 14, 6, 0.3, 2), fill="#7bd05c"), path(blob(116, 114, 12, 6, 0.3, 5),
                                                                     fill="#7bd05c")], "web site (a globe)"),
        ("ButtonExit", "#f2545b", lambda: door(90, 100, "#9c2a32"), "exit (a door with an arrow)"),
    ]
    for name, col, icon, desc in B:
        d = Defs("b")
        out.write("Menu/%s.svg" % name, 200, 200, button_base(d, col) + icon(), d, desc)
    # language frame: a ring the 120 px flag sits in
    d = Defs("l")
    ring = d.radial([(0, "#fff3a6"), (1, "#ffc93c")], cx=40, cy=30, r=75)
    def donut(cy, r_out, r_in):
        return ("M100 %s A%s %s 0 1 1 100 %s A%s %s 0 1 1 100 %s Z M100 %s A%s %s 0 1 0 100 %s A%s %s 0 1 0 100 %s Z" % (
            f(cy - r_out), f(r_out), f(r_out), f(cy + r_out), f(r_out), f(r_out), f(cy - r_out),
            f(cy - r_in), f(r_in), f(r_in), f(cy + r_in), f(r_in), f(r_in), f(cy - r_in)))

    out.write("Menu/LanguageFrame.svg", 200, 200, [
        path(donut(108, 90, 64), fill="#b37a12", op=0.9, extra='fill-rule="evenodd"'),
        path(donut(100, 88, 62), fill=ring, stroke="#b37a12", sw=4, extra='fill-rule="evenodd"'),
        circle(100, 100, 80, stroke="#ffffff", sw=6, op=0.9)], d,
        "language button frame: a golden ring with an open middle for a 120 px flag (same centre)")
    for name in ("English", "Russian", "German", "Polish"):
        d = Defs("f")
        out.write("Menu/Flags/%s.svg" % name, 120, 120, flag(name, d), d, "round flag icon for %s" % name)
    d = Defs("c")
    out.write("Menu/ButtonClose.svg", 140, 140, button_base(d, "#f2545b", 140) + [
        path("M48 48 L92 92 M92 48 L48 92", stroke="#9c2a32", sw=22),
        path("M48 48 L92 92 M92 48 L48 92", stroke="#ffffff", sw=13)], d, "close (×)")
    out.write("Menu/StarFull.svg", 100, 100, [
        path(rounded_star(50, 53, 46, 21, 5, -90, 0.22), fill=PAL["sun"], stroke="#d98a12", sw=5),
        path(rounded_star(50, 53, 30, 14, 5, -90, 0.22), fill="#ffe88a", op=0.8),
        circle(38, 40, 6, fill="#ffffff", op=0.8)], None, "rating star, full")
    out.write("Menu/StarEmpty.svg", 100, 100, [
        path(rounded_star(50, 53, 46, 21, 5, -90, 0.22), fill="#f4eefa", stroke="#b6a9c8", sw=5),
        path(rounded_star(50, 53, 30, 14, 5, -90, 0.22), fill="#ffffff", op=0.6)], None, "rating star, empty")
    d = Defs("p")
    fill = d.linear([(0, "#fffdf6"), (1, "#fff1dc")])
    out.write("Menu/Panel.svg", 240, 240, [
        rect(10, 16, 220, 216, 44, fill="#b88a5a", op=0.35),
        rect(8, 8, 224, 220, 44, fill=fill, stroke="#e0a458", sw=8),
        rect(20, 20, 200, 196, 34, stroke="#ffffff", sw=4, op=0.8)], d,
        "rounded panel background for 9-slice: keep 64 px at every edge (borders 64, 64, 64, 64)")

    out.section = "UI"
    d = Defs("u")
    out.write("UI/MenuButton.svg", 140, 140, button_base(d, "#ffd23f", 140) + house_icon(70, 72, "#9c6a12", 0.9),
              d, "in-scene menu button (a house)")
    sp = []
    for k in range(8):
        a = math.radians(k * 45 - 90)
        sp.append(circle(48 + 32 * math.cos(a), 48 + 32 * math.sin(a), 9 - k * 0.6,
                         fill=["#ff5d8f", "#ff9f1c", "#ffd23f", "#7bd05c", "#2ec4b6", "#3aa7f0", "#8c6cf2",
                               "#ff7aa8"][k], op=1 - k * 0.09))
    out.write("UI/Spinner.svg", 96, 96, sp, None, "loading spinner: a ring of coloured dots; spin about the centre")
    d = Defs("g")
    track = d.linear([(0, "#e9e2f2"), (1, "#ffffff")])
    out.write("UI/ProgressFrame.svg", 640, 64, [
        rect(4, 8, 632, 54, 27, fill="#7a5a9a", op=0.25),
        rect(4, 4, 632, 54, 27, fill=track, stroke="#8c6cf2", sw=6),
        rect(12, 10, 616, 14, 7, fill="#ffffff", op=0.5)], d,
        "progress bar frame; the fill sits inside at (8, 8); 9-slice borders 32 px left and right")
    d = Defs("h")
    bar = d.linear([(0, "#a8f07e"), (1, "#5cbf3a")])
    out.write("UI/ProgressFill.svg", 624, 46, [
        rect(2, 2, 620, 42, 21, fill=bar, stroke="#3f8f28", sw=3),
        rect(14, 8, 596, 10, 5, fill="#ffffff", op=0.5)], d,
        "progress bar fill: scale its width from the left (pivot (0, 0.5)); 9-slice borders 24 px left and right",
        (0, 0.5))
