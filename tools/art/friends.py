"""The three animal friends (a bunny, a hedgehog and a bear cub), sitting, facing right."""
import math

from common import (PAL, Defs, E, P, Part, Rig, circle, ellipse, path, poly, group, line_of, shade, f, outlined,
                    smooth_closed, union)
import faces


def eyes_parts(eyes, rx, ry, skin, line=None):
    open_ = []
    for ex, ey in eyes:
        open_ += faces.eye(ex, ey, rx, ry)
    closed = [faces.lid_patch(ex, ey, rx + 3, ry + 3, skin) for ex, ey in eyes]
    for ex, ey in eyes:
        closed += faces.eye_closed(ex, ey + 2, rx, sw=3.5)
    return open_, closed


def add_face_parts(rig, head_els, eyes, rx, ry, skin, mouth, mouth_closed, mouth_open, neck, body_els, body_desc,
                   head_desc, extra_body=None):
    open_, closed = eyes_parts(eyes, rx, ry, skin)
    rig.add(Part("Body", body_desc, body_els, joint=(300, 600), joint_desc="bottom centre",
                 extra_joints=dict({"neck": (neck, "where the head's joint sits")}, **(extra_body or {}))))
    rig.add(Part("Head", head_desc, head_els + open_, joint=neck, joint_desc="neck", parent="Body",
                 extra_joints={"mouth": (mouth, "centre of MouthClosed / MouthOpen"),
                               "eyes centre": (((eyes[0][0] + eyes[1][0]) / 2, (eyes[0][1] + eyes[1][1]) / 2),
                                               "centre of EyesClosed")}))
    rig.add(Part("EyesClosed", "blink overlay for the head", closed, parent="Head", in_whole=False))
    rig.add(Part("MouthClosed", "closed mouth", mouth_closed, joint=mouth, parent="Head"))
    rig.add(Part("MouthOpen", "open mouth for talking; same centre as MouthClosed", mouth_open, joint=mouth,
                 parent="Head", in_whole=False))


def cat_mouth(cx, cy, w=14, col=None, sw=3):
    """A small 'w' mouth under the nose (bunny, bear)."""
    col = col or PAL["ink"]
    d = "M%s %s Q%s %s %s %s Q%s %s %s %s" % (f(cx - w), f(cy), f(cx - w / 2), f(cy + w * 0.6), f(cx), f(cy),
                                           f(cx + w / 2), f(cy + w * 0.6), f(cx + w), f(cy))
    return [path(d, stroke=col, sw=sw)]


# ------------------------------------------------------------------------------------- bunny
BUN = "#fff1e4"
BUN_LINE = "#c79a86"
BUN_IN = "#ffb3c6"


def bunny(tmp):
    rig = Rig("Bunny", (120, 220, 360, 400), Defs("b"))
    neck = (304, 470)
    body = []
    body.append(circle(244, 566, 18, fill="#ffffff", stroke=BUN_LINE, sw=4))  # fluffy tail
    body += union([E(298, 534, 56, 62), E(266, 584, 30, 14), E(326, 588, 34, 14)], BUN, BUN_LINE)
    body.append(ellipse(312, 540, 34, 42, fill="#ffffff", op=0.9))
    body.append(ellipse(334, 520, 13, 17, -20, **outlined(BUN, 4, BUN_LINE)))  # near paw
    body.append(ellipse(300, 524, 11, 15, 10, **outlined(shade(BUN, -0.04), 4, BUN_LINE)))  # far paw
    for fx, fy in ((340, 590), (354, 592)):
        body.append(path("M%s %s L%s %s" % (f(fx), f(fy - 6), f(fx), f(fy + 4)), stroke=BUN_LINE, sw=2.5))
    head = []
    # ears: far one (darker, leaning back) then near
    for (bx, by, lean, sh) in ((286, 400, -16, -0.05), (316, 396, 6, 0)):
        col = shade(BUN, sh)
        d = "M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % (
            f(bx - 14), f(by + 8), f(bx - 24 + lean), f(by - 60), f(bx - 8 + lean * 2), f(by - 100), f(bx + lean * 2),
            f(by - 100), f(bx + 10 + lean * 2), f(by - 100), f(bx + 22 + lean), f(by - 60), f(bx + 14), f(by + 8))
        head.append(path(d, **outlined(col, 5, BUN_LINE)))
        di = "M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % (
            f(bx - 6), f(by - 2), f(bx - 12 + lean), f(by - 50), f(bx - 4 + lean * 2), f(by - 84), f(bx + lean * 2),
            f(by - 84), f(bx + 6 + lean * 2), f(by - 84), f(bx + 12 + lean), f(by - 50), f(bx + 6), f(by - 2))
        head.append(path(di, fill=BUN_IN, op=0.85))
    head += union([E(306, 432, 54, 46), E(334, 448, 30, 24)], BUN, BUN_LINE)
    head.append(path("M258 420 Q264 396 290 390", stroke="#ffffff", sw=6, op=0.8))
    head.append(path("M344 436 Q352 430 358 437 Q352 446 344 436 Z", **outlined(BUN_IN, 2.5, "#d9778f")))
    head.append(faces.blush(292, 452, 10, 6))
    head.append(faces.blush(346, 458, 7, 5))
    # whiskers
    for dy, ang in ((-2, -8), (6, 8)):
        head.append(path("M364 %s l16 %s" % (f(446 + dy), f(ang * 0.5)), stroke=BUN_LINE, sw=2))
    mouth = (350, 452)
    teeth = [path("M%s %s h8 v7 q-4 2 -8 0 Z" % (f(mouth[0] - 4), f(mouth[1] - 1)), **outlined("#ffffff", 1.8,
                                                                                             "#b9a3a8"))]
    add_face_parts(rig, head, [(304, 428), (334, 424)], 9, 12, BUN, mouth,
                   cat_mouth(mouth[0], mouth[1] - 4, 7, BUN_LINE, 3),
                   faces.open_mouth(mouth[0], mouth[1] - 3, 16, 12) + teeth, neck, body,
                   "sitting body with paws, feet and a fluffy tail", "head with long ears and open eyes (no mouth)")
    rig.scale(0.8, (300, 600))
    rig.measure(tmp)
    return rig


# ---------------------------------------------------------------------------------- hedgehog
HOG = "#9b6a44"
HOG_LINE = "#654026"
HOG_FACE = "#f6d8ae"
HOG_FACE_LINE = "#b98a5c"


def spikes_path(cx, cy, r_in, r_out, a0, a1, n):
    """A fringe of spikes on an arc from a0 to a1 degrees (y down, 0 = right)."""
    pts_ = []
    for i in range(n * 2 + 1):
        a = math.radians(a0 + (a1 - a0) * i / (n * 2))
        r = r_out if i % 2 == 1 else r_in
        pts_.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d = "M%s %s" % (f(cx), f(cy))
    for x, y in pts_:
        d += "L%s %s" % (f(x), f(y))
    return d + "Z"


def hedgehog(tmp):
    rig = Rig("Hedgehog", (120, 260, 360, 360), Defs("h"))
    neck = (312, 480)
    body = []
    body.append(path(spikes_path(292, 530, 58, 84, 95, 300, 9), **outlined(HOG, 5, HOG_LINE)))
    body += union([E(300, 536, 58, 60), E(270, 590, 24, 11), E(330, 592, 26, 11)], HOG_FACE, HOG_FACE_LINE)
    body.append(path("M252 566 Q240 520 262 488", stroke="#ffffff", sw=5, op=0.5))
    body.append(ellipse(340, 528, 11, 15, -30, **outlined(HOG_FACE, 4, HOG_FACE_LINE)))
    body.append(ellipse(308, 532, 10, 14, 20, **outlined(shade(HOG_FACE, -0.05), 4, HOG_FACE_LINE)))
    body.append(ellipse(318, 560, 26, 22, fill="#ffffff", op=0.35))
    head = []
    head.append(path(spikes_path(304, 446, 46, 74, 160, 335, 8), **outlined(HOG, 5, HOG_LINE)))
    for x, y in ((272, 412), (292, 400), (258, 432)):
        head.append(path("M%s %s l-8 -10" % (f(x), f(y)), stroke=shade(HOG, 0.35), sw=3.5, op=0.8))
    # face with a pointed snout to the right
    face = ("M262 454 C258 412 290 394 318 398 C344 402 356 420 372 438 C384 448 392 456 388 466 "
            "C382 480 352 484 320 486 C290 488 266 478 262 454 Z")
    head.append(path(face, **outlined(HOG_FACE, 5, HOG_FACE_LINE)))
    head.append(ellipse(300, 400, 12, 10, **outlined(shade(HOG_FACE, -0.08), 4, HOG_FACE_LINE)))  # ear
    head.append(ellipse(300, 401, 6, 5, fill=shade(HOG_FACE, -0.2)))
    head.append(circle(389, 456, 8.5, fill=PAL["ink"]))
    head.append(circle(391, 453, 2.5, fill="#ffffff", op=0.8))
    head.append(faces.blush(312, 462, 10, 6))
    head.append(faces.blush(356, 460, 7, 5))
    mouth = (366, 472)
    add_face_parts(rig, head, [(322, 440), (348, 436)], 8, 11, HOG_FACE, mouth,
                   faces.smile(mouth[0], mouth[1] - 3, 16, 6, HOG_FACE_LINE, 3.5),
                   faces.open_mouth(mouth[0], mouth[1] - 4, 16, 11), neck, body,
                   "round body with back spikes, paws and feet", "head with spikes, snout and open eyes (no mouth)")
    rig.scale(0.86, (300, 600))
    rig.measure(tmp)
    return rig


# ----------------------------------------------------------------------------------- bear cub
BEAR = "#c8854a"
BEAR_LINE = "#7f4f27"
BEAR_LIGHT = "#f3d3a4"


def bear(tmp):
    rig = Rig("BearCub", (120, 240, 360, 380), Defs("c"))
    neck = (304, 476)
    body = []
    body += union([E(298, 536, 62, 62), E(262, 586, 30, 16), E(334, 588, 32, 16)], BEAR, BEAR_LINE)
    body.append(ellipse(312, 540, 36, 40, fill=BEAR_LIGHT))
    for fx in (262, 334):
        body.append(ellipse(fx + 10, 588, 12, 8, fill=BEAR_LIGHT))
    body.append(ellipse(342, 516, 14, 20, -25, **outlined(BEAR, 4.5, BEAR_LINE)))
    body.append(ellipse(296, 520, 13, 19, 15, **outlined(shade(BEAR, -0.06), 4.5, BEAR_LINE)))
    body.append(path("M246 560 Q236 520 256 494", stroke="#ffffff", sw=5, op=0.35))
    head = []
    for (ex, ey, sh) in ((262, 392, -0.06), (330, 384, 0)):
        head.append(circle(ex, ey, 20, **outlined(shade(BEAR, sh), 5, BEAR_LINE)))
        head.append(circle(ex + 2, ey + 2, 10, fill=BEAR_LIGHT))
    head.append(ellipse(304, 434, 60, 54, **outlined(BEAR, 5, BEAR_LINE)))
    head.append(path("M256 420 Q262 396 288 388", stroke="#ffffff", sw=6, op=0.35))
    head.append(ellipse(344, 452, 28, 21, fill=BEAR_LIGHT, stroke="#a8703f", sw=4))
    head.append(ellipse(356, 441, 10, 7.5, fill=PAL["ink"]))
    head.append(ellipse(358, 438, 3.5, 2, fill="#ffffff", op=0.7))
    head.append(faces.blush(290, 458, 11, 6.5))
    head.append(faces.blush(372, 454, 6, 5))
    mouth = (352, 460)
    add_face_parts(rig, head, [(304, 426), (338, 420)], 9, 12, BEAR, mouth,
                   cat_mouth(mouth[0], mouth[1] - 4, 7, BEAR_LINE, 3),
                   faces.open_mouth(mouth[0], mouth[1] - 3, 17, 12), neck, body,
                   "sitting body with tummy, paws and feet", "head with round ears, muzzle and open eyes (no mouth)")
    rig.scale(0.88, (300, 600))
    rig.measure(tmp)
    return rig


# --------------------------------------------------------------------------------- ice cover
def ice_cover(box, defs, seed=0):
    """A translucent block of ice over a friend; `box` is the friend's whole image box."""
    x, y, w, h = box
    m = 12
    x0, y0, x1, y1 = x - m, y - m, x + w + m, y + h + m
    cx = (x0 + x1) / 2
    jag = [
        (x0 + 18, y0 + 8), (cx - w * 0.15, y0 - 4), (cx + w * 0.2, y0 + 6), (x1 - 10, y0 + 16),
        (x1 + 2, y0 + h * 0.4), (x1 - 6, y1 - 20), (x1 - 20, y1), (cx, y1 + 2), (x0 + 16, y1), (x0 + 2, y1 - 24),
        (x0 - 2, y0 + h * 0.5), (x0 + 6, y0 + 30)]
    gx = defs.linear([(0, "#f2fbff", 0.8), (0.5, "#bde8ff", 0.55), (1, "#8fd2f7", 0.7)], 0, 0, 100, 100)
    d = "M" + " L".join("%s %s" % (f(a), f(b)) for a, b in jag) + "Z"
    els = [
        path(d, fill=gx, stroke="#6fb9e4", sw=5),
        # facets and cracks
        path("M%s %s L%s %s L%s %s" % (f(x0 + 18), f(y0 + 8), f(cx - w * 0.05), f(y0 + h * 0.35), f(x1 + 2),
                                      f(y0 + h * 0.4)), stroke="#ffffff", sw=3, op=0.7),
        path("M%s %s L%s %s L%s %s" % (f(cx - w * 0.05), f(y0 + h * 0.35), f(cx - w * 0.12), f(y1 - h * 0.2),
                                      f(x0 + 16), f(y1)), stroke="#ffffff", sw=2.5, op=0.55),
        path("M%s %s L%s %s" % (f(cx - w * 0.12), f(y1 - h * 0.2), f(x1 - 20), f(y1)), stroke="#ffffff", sw=2.5,
             op=0.45),
        # shine strips
        path("M%s %s L%s %s" % (f(x0 + 22), f(y0 + 40), f(x0 + 40), f(y0 + 20)), stroke="#ffffff", sw=9, op=0.8),
        path("M%s %s L%s %s" % (f(x0 + 24), f(y0 + 66), f(x0 + 58), f(y0 + 30)), stroke="#ffffff", sw=5, op=0.6),
        path("M%s %s L%s %s" % (f(x1 - 34), f(y1 - 22), f(x1 - 14), f(y1 - 46)), stroke="#ffffff", sw=6, op=0.6),
    ]
    return els, (x0 - 6, y0 - 8, x1 - x0 + 12, y1 - y0 + 14)
