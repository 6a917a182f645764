"""Service panels: the no-connection picture, the yes, pause and play buttons, the keys of the
grown-ups' gate and the heart that thanks for a rating."""
from common import PAL, Defs, circle, path, rect, shade, f
from menu import button_base


def wifi(cx, cy, k, col, line):
    """The wireless fan: three arcs and a dot, rounded ends, with a soft outline."""
    els = []
    for r, w in ((78, 17), (52, 17), (26, 17)):
        d = "M%s %s A%s %s 0 0 1 %s %s" % (f(cx - r * 0.78 * k), f(cy - r * 0.62 * k), f(r * k), f(r * k),
                                           f(cx + r * 0.78 * k), f(cy - r * 0.62 * k))
        els.append(path(d, stroke=line, sw=(w + 7) * k))
        els.append(path(d, stroke=col, sw=w * k))
    els.append(circle(cx, cy, 12 * k, fill=col, stroke=line, sw=4 * k))
    return els


def nointernet(d):
    """A sky-blue badge with the wireless fan, and a red badge with a white cross: no network."""
    face = d.radial([(0, "#ffffff"), (0.7, PAL["sky_pale"]), (1, PAL["sky"])], cx=40, cy=32, r=78)
    els = [
        circle(120, 128, 104, fill="#5aa8d8", op=0.3),
        circle(120, 120, 104, fill=face, stroke="#4a8fc0", sw=7),
        circle(120, 120, 90, stroke="#ffffff", sw=5, op=0.8),
    ]
    els += wifi(112, 150, 1.0, PAL["blue"], "#1d5f99")
    # the cross badge, bottom right
    cx, cy, r = 172, 172, 40
    els += [circle(cx, cy + 4, r, fill=shade(PAL["red"], -0.42)),
            circle(cx, cy, r, fill=PAL["red"], stroke="#9c2a32", sw=5),
            path("M%s %s L%s %s M%s %s L%s %s" % (f(cx - 14), f(cy - 14), f(cx + 14), f(cy + 14), f(cx + 14),
                                                 f(cy - 14), f(cx - 14), f(cy + 14)), stroke="#ffffff", sw=10),
            circle(cx - 14, cy - 18, 7, fill="#ffffff", op=0.45)]
    return els


def check_mark():
    d = "M40 74 L62 96 L102 50"
    return [path(d, stroke="#2f7a1e", sw=26), path(d, stroke="#ffffff", sw=15)]


def pause_bars():
    els = []
    for x in (52, 88):
        els.append(rect(x - 1, 42, 22, 60, 9, fill="#9c6a12"))
        els.append(rect(x - 1, 40, 20, 58, 8, fill="#ffffff"))
    return els


def play_triangle():
    d = "M78 58 L146 100 L78 142 Z"
    return [path(d, fill="#ffffff", stroke="#2f7a1e", sw=10), circle(92, 84, 6, fill="#ffffff", op=0.6)]


def update_arrow():
    """A down arrow into a tray: the new version comes in."""
    d = "M70 32 L70 84 M48 62 L70 86 L92 62 M38 84 L38 104 L102 104 L102 84"
    return [path(d, stroke="#1d5f99", sw=24), path(d, stroke="#ffffff", sw=13)]


def heart(cx, cy, s):
    d = ("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % (
        f(cx), f(cy + 52 * s),
        f(cx - 30 * s), f(cy + 30 * s), f(cx - 62 * s), f(cy + 8 * s), f(cx - 62 * s), f(cy - 18 * s),
        f(cx - 62 * s), f(cy - 48 * s), f(cx - 22 * s), f(cy - 62 * s), f(cx), f(cy - 30 * s),
        f(cx + 22 * s), f(cy - 62 * s), f(cx + 62 * s), f(cy - 48 * s), f(cx + 62 * s), f(cy - 18 * s),
        f(cx + 62 * s), f(cy + 8 * s), f(cx + 30 * s), f(cy + 30 * s), f(cx), f(cy + 52 * s)))
    return d


def build(out, tmp):
    out.section = "Service panels"
    d = Defs("n")
    out.write("UI/Nointernet.svg", 240, 240, nointernet(d), d,
              "no connection: the wireless fan on a sky badge with a red cross badge (shown blinking)")
    d = Defs("y")
    out.write("UI/ButtonYes.svg", 140, 140, button_base(d, "#7bd05c", 140) + check_mark(), d,
              "yes / accept (a check mark)")
    d = Defs("q")
    out.write("UI/ButtonPause.svg", 140, 140, button_base(d, "#ffd23f", 140) + pause_bars(), d,
              "pause (two bars), for the in-scene menu")
    d = Defs("r")
    out.write("UI/ButtonResume.svg", 200, 200, button_base(d, "#7bd05c") + play_triangle(), d,
              "go on playing (a play triangle), on the pause panel")
    d = Defs("u")
    out.write("UI/ButtonUpdate.svg", 140, 140, button_base(d, PAL["blue"], 140) + update_arrow(), d,
              "update the game (an arrow into a tray), on the menu while the store has a newer version")
    d = Defs("k")
    face = d.linear([(0, "#ffffff"), (1, "#f1ecfb")])
    out.write("UI/GateKey.svg", 120, 120, [
        rect(8, 14, 104, 100, 26, fill="#7a5a9a", op=0.3),
        rect(8, 8, 104, 100, 26, fill=face, stroke=PAL["violet"], sw=6),
        rect(18, 16, 84, 22, 11, fill="#ffffff", op=0.7)], d,
        "a key of the grown-ups' keypad (the numeral is drawn on it as text)")
    d = Defs("h")
    fill = d.radial([(0, "#ffb3c9"), (0.7, PAL["pink"]), (1, "#e34d7f")], cx=38, cy=30, r=80)
    out.write("UI/Heart.svg", 160, 160, [
        path(heart(80, 86, 1.0), fill="#b8324e", op=0.3),
        path(heart(80, 80, 1.0), fill=fill, stroke="#b8324e", sw=6),
        circle(52, 56, 9, fill="#ffffff", op=0.7), circle(66, 46, 4.5, fill="#ffffff", op=0.6)], d,
        "a heart that thanks the player for a rating")
