"""Face features shared by every character: big friendly eyes, blush, mouths."""
from common import PAL, circle, ellipse, path, f, line_of


def eye(cx, cy, rx=9, ry=12, col=None):
    col = col or PAL["eye"]
    return [
        ellipse(cx, cy, rx, ry, fill=col),
        circle(cx + rx * 0.3, cy - ry * 0.38, rx * 0.38, fill="#ffffff"),
        circle(cx - rx * 0.35, cy + ry * 0.35, rx * 0.17, fill="#ffffff", op=0.85),
    ]


def eye_closed(cx, cy, rx=9, col=None, sw=3.5):
    """A closed eye: a soft downward arc (a sleepy 'u' turned over the eye line)."""
    col = col or PAL["eye"]
    d = "M%s %s Q%s %s %s %s" % (f(cx - rx * 1.05), f(cy), f(cx), f(cy + rx * 0.9), f(cx + rx * 1.05), f(cy))
    return [path(d, stroke=col, sw=sw)]


def lid_patch(cx, cy, rx, ry, skin):
    """Covers an open eye with the face's own colour (no outline)."""
    return ellipse(cx, cy, rx, ry, fill=skin)


def blush(cx, cy, rx=10, ry=6):
    return ellipse(cx, cy, rx, ry, fill=PAL["cheek"], op=0.55)


def smile(cx, cy, w=14, depth=7, col=None, sw=3.5):
    col = col or line_of(PAL["mouth"])
    d = "M%s %s Q%s %s %s %s" % (f(cx - w / 2), f(cy), f(cx), f(cy + depth), f(cx + w / 2), f(cy))
    return [path(d, stroke=col, sw=sw)]


def open_mouth(cx, cy, w=18, h=14, col=None):
    """A happy open mouth: flat top, round bottom, a tongue."""
    col = col or PAL["mouth"]
    x0, x1 = cx - w / 2, cx + w / 2
    d = "M%s %s Q%s %s %s %s Q%s %s %s %s Z" % (
        f(x0), f(cy), f(cx), f(cy - h * 0.18), f(x1), f(cy), f(cx + w * 0.05), f(cy + h * 1.35), f(x0), f(cy))
    tongue = "M%s %s Q%s %s %s %s Q%s %s %s %s Z" % (
        f(cx - w * 0.28), f(cy + h * 0.62), f(cx), f(cy + h * 0.3), f(cx + w * 0.3), f(cy + h * 0.6),
        f(cx), f(cy + h * 1.05), f(cx - w * 0.28), f(cy + h * 0.62))
    return [path(d, fill=col, stroke=line_of(col), sw=2.5), path(tongue, fill=PAL["tongue"])]
