"""The friendly ice dragon who carries a tablet, facing right."""
from common import (PAL, Defs, Part, Rig, circle, ellipse, path, rect, group, line_of, shade, f, outlined)
import faces

BODY = PAL["ice"]
LINE = "#4a8fc0"
BELLY = "#f3fbff"
BELLY_LINE = "#93bfdc"
SPIKE = "#74bdea"
HORN = "#ffffff"
WING = "#d4edff"

HEAD_C = (306, 366)
SNOUT_C = (362, 392)
EYES = [(320, 356), (354, 352)]
EYE_RX, EYE_RY = 11, 14
MOUTH = (380, 410)
NECK = (306, 432)
# The shoulders sit on the body's outline at the upper flanks, so the arms grow out of the
# body's sides rather than out of the belly.
SHOULDER_N = (350, 458)
SHOULDER_F = (252, 462)
WING_BASE = (252, 448)
TAIL_BASE = (246, 540)
TABLET_C = (322, 514)


def union(shapes, sw=5, fill=BODY, line=LINE):
    """Shapes drawn as one: outlines first (twice as wide), then the fills over them."""
    outl = [s.replace("FILL", fill).replace("STROKE", line).replace("SW", f(sw * 2)) for s in shapes]
    fills = [s.replace("FILL", fill).replace('stroke="STROKE"', "").replace('stroke-width="SW"', "") for s in shapes]
    return outl + fills


def U_ellipse(cx, cy, rx, ry, rot=0):
    t = ' transform="rotate(%s %s %s)"' % (f(rot), f(cx), f(cy)) if rot else ""
    return ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s"%s fill="FILL" stroke="STROKE" stroke-width="SW" '
            'stroke-linejoin="round"/>' % (f(cx), f(cy), f(rx), f(ry), t))


def U_path(d):
    return '<path d="%s" fill="FILL" stroke="STROKE" stroke-width="SW" stroke-linejoin="round"/>' % d


def spike(x, y, ang, size=14, col=SPIKE):
    """A small rounded spike pointing along `ang` degrees from its base centre (x, y)."""
    return group([path("M%s 0 Q0 %s %s 0 Q%s %s 0 %s Z" % (f(-size * 0.6), f(size * 0.1), f(-size * 0.6),
                                                          f(size * 0.1), f(-size * 1.6), f(size * 0.6)),
                       **outlined(col, 3.5, LINE))], "translate(%s %s) rotate(%s)" % (f(x), f(y), f(ang - 90)))


def spike2(x, y, ang, size=14, col=SPIKE):
    # base from -w to +w along x, tip at -1.5*size along y (then rotated so the tip points along ang)
    w = size * 0.7
    d = "M%s 2 Q%s %s 0 %s Q%s %s %s 2 Z" % (f(-w), f(-w * 0.6), f(-size * 0.8), f(-size * 1.5), f(w * 0.6),
                                           f(-size * 0.8), f(w))
    return group([path(d, **outlined(col, 3.5, LINE))], "translate(%s %s) rotate(%s)" % (f(x), f(y), f(ang + 90)))


def body():
    els = []
    # back spikes along the left edge of the body
    for (x, y, a) in ((262, 436, -140), (242, 466, -165), (234, 500, 180), (238, 534, 170)):
        els.append(spike2(x, y, a, 13))
    # hind legs (thighs) and the body
    els += union([U_ellipse(300, 506, 70, 84), U_ellipse(262, 560, 30, 30), U_ellipse(342, 562, 30, 30)])
    # feet with icy claws
    for fx in (256, 346):
        els.append(ellipse(fx, 590, 32, 13, **outlined(BODY, 5, LINE)))
        for k in (-16, 0, 16):
            els.append(circle(fx + k + 6, 594, 5, **outlined(HORN, 2.5, BELLY_LINE)))
    # belly with soft plates
    els.append(ellipse(316, 508, 44, 62, fill=BELLY, stroke=BELLY_LINE, sw=4))
    for y, w in ((470, 30), (494, 40), (518, 42), (542, 36)):
        els.append(path("M%s %s Q316 %s %s %s" % (f(316 - w), f(y), f(y + 8), f(316 + w), f(y)),
                        stroke=BELLY_LINE, sw=3, op=0.7))
    # thigh shading and a light on the body
    els.append(path("M236 470 Q240 440 266 428", stroke="#ffffff", sw=6, op=0.5))
    return els


def head():
    cx, cy = HEAD_C
    sx, sy = SNOUT_C
    els = []
    # horns behind the head
    for (hx, hy, lean) in ((282, 316, -26), (318, 306, 8)):
        d = "M%s %s Q%s %s %s %s Q%s %s %s %s Z" % (f(hx - 12), f(hy + 14), f(hx - 6 + lean * 0.4), f(hy - 20),
                                                   f(hx + lean * 0.6), f(hy - 30), f(hx + 6 + lean * 0.2),
                                                   f(hy - 12), f(hx + 12), f(hy + 14))
        els.append(path(d, **outlined(HORN, 4, "#86b6d6")))
    # ear fin at the back
    els.append(path("M262 352 Q226 330 218 352 Q226 364 236 362 Q224 380 238 386 Q252 384 264 376 Z",
                    **outlined(WING, 4, LINE)))
    # crest on the back of the head
    for (x, y, a) in ((250, 392, -170), (246, 366, -150)):
        els.append(spike2(x, y, a, 11))
    els += union([U_ellipse(cx, cy, 62, 58), U_ellipse(sx, sy, 46, 34, -6)])
    # snout highlight, nostrils, cheeks
    els.append(ellipse(sx + 10, sy - 16, 18, 7, -8, fill="#ffffff", op=0.45))
    els.append(ellipse(sx + 30, sy - 6, 3.5, 5, 20, fill=LINE))
    els.append(ellipse(sx + 16, sy - 4, 3, 4.5, 20, fill=LINE, op=0.8))
    els.append(faces.blush(330, 396, 11, 7))
    els.append(faces.blush(276, 388, 9, 6))
    # a light on the top of the head
    els.append(path("M262 340 Q276 314 306 310", stroke="#ffffff", sw=7, op=0.55))
    for (ex, ey) in EYES:
        els += faces.eye(ex, ey, EYE_RX, EYE_RY)
    return els


def wing():
    bx, by = WING_BASE
    d = ("M%s %s C%s %s %s %s %s %s "
         "Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z") % (
        f(bx + 6), f(by - 10), f(bx - 10), f(by - 70), f(bx - 50), f(by - 100), f(bx - 86), f(by - 104),
        f(bx - 82), f(by - 66), f(bx - 96), f(by - 40),
        f(bx - 66), f(by - 40), f(bx - 64), f(by - 10),
        f(bx - 36), f(by - 20), f(bx + 6), f(by + 10))
    return [
        path(d, **outlined(WING, 5, LINE)),
        path("M%s %s Q%s %s %s %s" % (f(bx), f(by - 4), f(bx - 40), f(by - 50), f(bx - 84), f(by - 100)),
             stroke="#8fc3e6", sw=3.5),
        path("M%s %s Q%s %s %s %s" % (f(bx - 6), f(by - 2), f(bx - 50), f(by - 30), f(bx - 90), f(by - 42)),
             stroke="#8fc3e6", sw=3),
        path("M%s %s Q%s %s %s %s" % (f(bx - 4), f(by + 2), f(bx - 36), f(by - 8), f(bx - 62), f(by - 12)),
             stroke="#8fc3e6", sw=3),
    ]


def tail():
    bx, by = TAIL_BASE
    d = ("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s "
         "C%s %s %s %s %s %s C%s %s %s %s %s %s Z") % (
        f(bx + 10), f(by - 24),
        f(bx - 30), f(by - 18), f(bx - 70), f(by - 6), f(bx - 92), f(by - 40),
        f(bx - 96), f(by - 46), f(bx - 104), f(by - 44), f(bx - 104), f(by - 36),
        f(bx - 96), f(by + 4), f(bx - 60), f(by + 30), f(bx - 20), f(by + 30),
        f(bx), f(by + 30), f(bx + 10), f(by + 24), f(bx + 14), f(by + 16))
    tx, ty = bx - 100, by - 40
    tip = "M%s %s L%s %s L%s %s L%s %s Z" % (f(tx + 4), f(ty + 6), f(tx - 24), f(ty - 20), f(tx - 10), f(ty - 58),
                                            f(tx + 16), f(ty - 24))
    facet = "M%s %s L%s %s L%s %s" % (f(tx - 24), f(ty - 20), f(tx - 2), f(ty - 26), f(tx - 10), f(ty - 58))
    els = [path(tip, **outlined(HORN, 4, "#86b6d6")), path(facet, stroke="#a9d3ef", sw=3),
           path("M%s %s L%s %s" % (f(tx - 2), f(ty - 26), f(tx + 4), f(ty + 6)), stroke="#a9d3ef", sw=3),
           path(d, **outlined(BODY, 5, LINE))]
    for (x, y, a) in ((bx - 30, by - 20, -100), (bx - 60, by - 14, -115)):
        els.insert(0, spike2(x, y, a, 11))
    els.append(path("M%s %s Q%s %s %s %s" % (f(bx - 20), f(by + 18), f(bx - 60), f(by + 18), f(bx - 84),
                                             f(by - 8)), fill=None, stroke=BELLY, sw=7, op=0.9))
    return els


def front_leg(shoulder, paw, near=True):
    """An arm drawn as one outlined shape: a round shoulder on the joint (so it turns in place),
    a limb tapering to the wrist with a soft elbow bulge outwards, and the paw."""
    import math
    sx, sy = shoulder
    px, py = paw
    col = BODY if near else shade(BODY, -0.07)
    ln = LINE if near else shade(LINE, -0.05)
    dx, dy = px - sx, py - sy
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    # outward normal: to the right of the near arm, to the left of the far one
    nx, ny = (-uy, ux) if not near else (uy, -ux)
    if nx * (1 if near else -1) < 0:
        nx, ny = -nx, -ny
    mx, my = sx + dx * 0.5 + nx * 5, sy + dy * 0.5 + ny * 5

    def side(k, w0, wm, w1):
        return ((sx + nx * w0 * k, sy + ny * w0 * k), (mx + nx * wm * k, my + ny * wm * k),
                (px + nx * w1 * k, py + ny * w1 * k))

    a0, am, a1 = side(1, 17, 15, 12)
    b0, bm, b1 = side(-1, 17, 13, 12)
    limb = "M%s %s Q%s %s %s %s L%s %s Q%s %s %s %s Z" % (
        f(a0[0]), f(a0[1]), f(am[0]), f(am[1]), f(a1[0]), f(a1[1]), f(b1[0]), f(b1[1]), f(bm[0]), f(bm[1]),
        f(b0[0]), f(b0[1]))
    els = union([U_ellipse(sx, sy, 19, 19), U_path(limb), U_ellipse(px, py, 15, 15)], sw=2.5, fill=col, line=ln)
    els += [
        # a light along the upper arm, and the paw's claws
        path("M%s %s Q%s %s %s %s" % (f(sx + nx * 8 - ux * 6), f(sy + ny * 8 - uy * 6), f(mx + nx * 7), f(my + ny * 7),
                                      f(px + nx * 4 - ux * 14), f(py + ny * 4 - uy * 14)),
             stroke="#ffffff", sw=4, op=0.45 if near else 0.3),
        circle(px + 8, py + 8, 4.5, **outlined(HORN, 2.5, BELLY_LINE)),
        circle(px - 4, py + 12, 4.5, **outlined(HORN, 2.5, BELLY_LINE)),
    ]
    return els


def tablet(cx, cy, w=100, h=70, ang=-6, d=None):
    glow = d.radial([(0, "#eafcff"), (0.7, "#9fe6ff"), (1, "#5cc8f5")], cx=cx, cy=cy - 4, r=w * 0.5, user=True)
    els = [
        ellipse(cx, cy, w * 0.7, h * 0.72, fill="#aef0ff", op=0.25),
        rect(cx - w / 2, cy - h / 2, w, h, 14, **outlined("#4d5b8a", 5, "#2f3a63")),
        rect(cx - w / 2 + 9, cy - h / 2 + 8, w - 18, h - 16, 7, fill=glow),
        # something friendly on the screen: a little star and a shine
        path("M%s %s L%s %s" % (f(cx - w / 2 + 20), f(cy + h / 2 - 12), f(cx - w / 2 + 44), f(cy - h / 2 + 12)),
             stroke="#ffffff", sw=6, op=0.5),
        path(star_d(cx + 12, cy, 14, 6.5), fill=PAL["sun"], stroke="#e3a21a", sw=2.5),
        circle(cx + w / 2 - 5, cy, 2.5, fill="#8d9bc9"),
    ]
    return [group(els, "rotate(%s %s %s)" % (f(ang), f(cx), f(cy)))]


def star_d(cx, cy, r1, r2):
    from common import rounded_star
    return rounded_star(cx, cy, r1, r2, 5, -90, 0.25)


def build(tmp):
    d = Defs("d")
    rig = Rig("Dragon", (60, 220, 480, 400), d)
    rig.add(Part("Wing", "wing on the back; flaps about its root", wing(), joint=WING_BASE, joint_desc="wing root",
                 parent="Body"))
    rig.add(Part("Tail", "tail with an ice-crystal tip; swings about its root", tail(), joint=TAIL_BASE,
                 joint_desc="tail root", parent="Body"))
    rig.add(Part("Body", "body with belly and hind legs", body(), joint=(300, 598), joint_desc="bottom centre, on the ground",
                 extra_joints={"neck": (NECK, ""), "shoulder near": (SHOULDER_N, ""), "shoulder far": (SHOULDER_F, ""),
                               "wing root": (WING_BASE, ""), "tail root": (TAIL_BASE, ""),
                               "tablet centre": (TABLET_C, "where the tablet is held")}))
    rig.add(Part("Tablet", "the tablet he holds, screen glowing", tablet(*TABLET_C, d=d), joint=TABLET_C,
                 joint_desc="centre", parent="Body"))
    rig.add(Part("FrontLegFar", "far front leg (a touch darker); drawn over the tablet's left edge",
                 front_leg(SHOULDER_F, (274, 512), near=False), joint=SHOULDER_F, joint_desc="shoulder",
                 parent="Body"))
    rig.add(Part("Head", "head with horns, ear fin and open eyes (no mouth)", head(), joint=NECK, joint_desc="neck",
                 parent="Body", extra_joints={"mouth": (MOUTH, "centre of MouthClosed / MouthOpen"),
                                              "eyes centre": (((EYES[0][0] + EYES[1][0]) / 2,
                                                               (EYES[0][1] + EYES[1][1]) / 2), "centre of EyesClosed")}))
    rig.add(Part("EyesClosed", "blink overlay for the head", [faces.lid_patch(ex, ey, EYE_RX + 3, EYE_RY + 3, BODY)
                                                             for ex, ey in EYES] +
                 [e for ex, ey in EYES for e in faces.eye_closed(ex, ey + 2, EYE_RX, sw=4)], parent="Head",
                 in_whole=False))
    rig.add(Part("MouthClosed", "closed smile on the snout", faces.smile(MOUTH[0], MOUTH[1] - 4, 30, 10,
                                                                         col=LINE, sw=4),
                 joint=MOUTH, parent="Head"))
    rig.add(Part("MouthOpen", "open mouth for talking; same centre as MouthClosed",
                 faces.open_mouth(MOUTH[0], MOUTH[1] - 8, 30, 18, col="#7a3b6e") +
                 [path("M%s %s L%s %s L%s %s Z" % (f(MOUTH[0] + 4), f(MOUTH[1] - 8), f(MOUTH[0] + 9), f(MOUTH[1] - 1),
                                                   f(MOUTH[0] + 13), f(MOUTH[1] - 8)), fill="#ffffff")],
                 joint=MOUTH, parent="Head", in_whole=False))
    rig.add(Part("FrontLegNear", "near front leg; drawn in front, its paw on the tablet's edge",
                 front_leg(SHOULDER_N, (370, 508)), joint=SHOULDER_N, joint_desc="shoulder", parent="Body"))
    rig.measure(tmp)
    return rig
