"""Pepa, the heroine: a girl of about five, facing right."""
from common import (PAL, Defs, Part, Rig, circle, ellipse, path, rect, group, line_of, shade, f, outlined)
import faces

SKIN = PAL["skin"]
SKIN_LINE = "#d4866a"
HAIR = PAL["hair"]
DRESS = PAL["dress"]
BOW = PAL["bow"]

# Rig landmarks (drawing space, y down, ground at y=600).
HEAD_C = (308, 362)
EYES = [(296, 364), (334, 362)]
EYE_RX, EYE_RY = 9.5, 12.5
MOUTH = (322, 390)
NECK = (304, 412)
SHOULDER_R = (324, 432)
SHOULDER_L = (282, 432)
HIP_R = (316, 508)
HIP_L = (290, 508)
# Sitting on the ground: the body goes down so far that the hips are just above the ground and
# the legs lie stretched forward under the skirt (the kit's Sit animation uses the same).
SIT_DROP = 78
SIT_LEGS = 90          # degrees the legs turn forward at the hips
SIT_FAR_LEG = (12, -14)  # the far leg a little forward and, further back, higher: both feet show


def arm(shoulder, hand, near=True):
    sx, sy = shoulder
    hx, hy = hand
    skin = SKIN if near else shade(SKIN, -0.06)
    dress = DRESS if near else shade(DRESS, -0.08)
    els = [
        path("M%s %sL%s %s" % (f(sx), f(sy + 6), f(hx), f(hy - 10)), stroke=shade(SKIN_LINE, 0 if near else -0.06), sw=24),
        path("M%s %sL%s %s" % (f(sx), f(sy + 6), f(hx), f(hy - 10)), stroke=skin, sw=16.5),
        circle(hx, hy - 4, 13, fill=skin, stroke=shade(SKIN_LINE, 0 if near else -0.06), sw=4),
        path("M%s %s Q%s %s %s %s" % (f(hx - 4), f(hy - 12), f(hx - 9), f(hy - 4), f(hx - 5), f(hy + 3)),
             stroke=SKIN_LINE, sw=2.5, op=0.6),
        # puffed sleeve
        path("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % (
            f(sx - 15), f(sy - 2), f(sx - 16), f(sy + 26), f(sx + 16), f(sy + 28), f(sx + 15), f(sy - 1),
            f(sx + 10), f(sy - 16), f(sx - 10), f(sy - 16), f(sx - 15), f(sy - 2)), **outlined(dress, 4)),
        path("M%s %s Q%s %s %s %s" % (f(sx - 12), f(sy + 14), f(sx), f(sy + 20), f(sx + 12), f(sy + 14)),
             stroke=PAL["white"], sw=4, op=0.9),
    ]
    return els


def leg(hip, near=True):
    hx, hy = hip
    skin = SKIN if near else shade(SKIN, -0.06)
    shoe = PAL["shoe"] if near else shade(PAL["shoe"], -0.1)
    ankle = hy + 66
    return [
        path("M%s %sL%s %s" % (f(hx), f(hy), f(hx), f(ankle)), stroke=shade(SKIN_LINE, 0 if near else -0.06), sw=26),
        path("M%s %sL%s %s" % (f(hx), f(hy), f(hx), f(ankle)), stroke=skin, sw=19),
        # sock
        rect(hx - 11.5, ankle - 10, 23, 16, 5, **outlined("#ffffff", 3, "#c9c3d6")),
        # shoe (points right)
        path("M%s %s C%s %s %s %s %s %s L%s %s C%s %s %s %s %s %s Z" % (
            f(hx - 14), f(ankle + 2), f(hx - 18), f(ankle + 22), f(hx - 10), f(ankle + 26), f(hx), f(ankle + 26),
            f(hx + 22), f(ankle + 26), f(hx + 34), f(ankle + 26), f(hx + 30), f(ankle + 8), f(hx - 14),
            f(ankle + 2)), **outlined(shoe, 4)),
        ellipse(hx + 14, ankle + 11, 5, 2.5, fill="#ffffff", op=0.5),
    ]


def body(sitting=False):
    x = NECK[0]
    dl = line_of(DRESS)
    if not sitting:
        dress = ("M%s %s C%s %s %s %s %s %s "  # left shoulder down to hem
                 "Q%s %s %s %s Q%s %s %s %s "  # wavy hem
                 "C%s %s %s %s %s %s Z") % (
            f(x - 22), f(424), f(x - 30), f(450), f(x - 58), f(500), f(x - 60), f(516),
            f(x - 30), f(530), f(x), f(526), f(x + 30), f(530), f(x + 62), f(514),
            f(x + 58), f(496), f(x + 32), f(450), f(x + 24), f(424))
    else:
        # The skirt spread on the ground: it falls behind her to the ground, lies over her lap
        # and drops over the knees in front, where the legs come out from under the hem.
        g = 600 - SIT_DROP  # the ground in the body's own drawing
        dress = ("M%s %s C%s %s %s %s %s %s "  # left shoulder down the back to the ground
                 "Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s "  # wavy hem on the ground
                 "C%s %s %s %s %s %s "  # up the front over the knees
                 "C%s %s %s %s %s %s "  # back over the lap to the belt
                 "C%s %s %s %s %s %s Z") % (
            f(x - 22), f(424), f(x - 32), f(452), f(x - 60), f(g - 30), f(x - 68), f(g - 4),
            f(x - 48), f(g + 6), f(x - 26), f(g), f(x - 4), f(g + 6), f(x + 16), f(g),
            f(x + 26), f(g + 6), f(x + 36), f(g - 1),
            f(x + 44), f(g - 8), f(x + 44), f(g - 28), f(x + 38), f(g - 36),
            f(x + 34), f(g - 40), f(x + 31), f(g - 48), f(x + 30), f(460),
            f(x + 28), f(446), f(x + 26), f(434), f(x + 24), f(424))
    els = [
        # neck
        rect(x - 9, 398, 18, 28, 6, fill=SKIN, stroke=SKIN_LINE, sw=3.5),
        path(dress, **outlined(DRESS, 5)),
        # top of the dress (bodice) over the shoulders
        path("M%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % (
            f(x - 26), f(426), f(x), f(414), f(x + 26), f(426), f(x + 30), f(452), f(x + 26), f(460),
            f(x), f(466), f(x - 26), f(460)), **outlined(DRESS, 5)),
        # belt
        path("M%s %s Q%s %s %s %s" % (f(x - 30), f(462), f(x), f(472), f(x + 31), f(462)),
             stroke=line_of(PAL["sun"]), sw=10),
        path("M%s %s Q%s %s %s %s" % (f(x - 30), f(462), f(x), f(472), f(x + 31), f(462)),
             stroke=PAL["sun"], sw=6),
        # collar
        path("M%s %s Q%s %s %s %s Q%s %s %s %s Z" % (f(x - 18), f(422), f(x - 14), f(438), f(x), f(432),
                                                      f(x - 2), f(420), f(x - 18), f(422)),
             **outlined("#ffffff", 3, "#d9c8d4")),
        path("M%s %s Q%s %s %s %s Q%s %s %s %s Z" % (f(x + 18), f(422), f(x + 14), f(438), f(x), f(432),
                                                      f(x + 2), f(420), f(x + 18), f(422)),
             **outlined("#ffffff", 3, "#d9c8d4")),
    ]
    if not sitting:
        dots = ((-30, 494, 5), (-8, 484, 4.5), (16, 500, 5), (38, 488, 4), (-44, 512, 3.5),
                (4, 514, 4), (30, 514, 3.5), (-20, 508, 3.5))
        folds = (((-12, 476), (-18, 500), (-24, 520)), ((14, 476), (22, 500), (28, 520)))
    else:
        dots = ((-30, 490, 5), (-8, 482, 4.5), (14, 494, 5), (-48, 508, 3.5), (28, 506, 4),
                (-4, 508, 4), (14, 512, 3.5), (-24, 512, 3.5), (30, 490, 3.5))
        folds = (((-14, 476), (-24, 496), (-36, 516)), ((8, 478), (10, 498), (8, 518)),
                 ((26, 482), (32, 490), (38, 494)))
    # polka dots on the skirt
    for (dx, dy, r) in dots:
        els.append(circle(x + dx, dy, r, fill=PAL["dress_dot"]))
    # fold shading
    for (a, b, c) in folds:
        els.append(path("M%s %s Q%s %s %s %s" % (f(x + a[0]), f(a[1]), f(x + b[0]), f(b[1]), f(x + c[0]), f(c[1])),
                        stroke=dl, sw=3, op=0.2))
    return els


def head():
    cx, cy = HEAD_C
    hl = line_of(HAIR)
    els = [
        # hair behind the head, with a ponytail at the back
        path("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % (
            f(cx - 52), f(cy - 22), f(cx - 96), f(cy - 6), f(cx - 96), f(cy + 46), f(cx - 70), f(cy + 54),
            f(cx - 62), f(cy + 30), f(cx - 52), f(cy + 8), f(cx - 52), f(cy - 22)), **outlined(HAIR, 5)),
        path("M%s %s C%s %s %s %s %s %s Q%s %s %s %s Z" % (
            f(cx - 86), f(cy + 20), f(cx - 82), f(cy + 36), f(cx - 74), f(cy + 46), f(cx - 66), f(cy + 40),
            f(cx - 76), f(cy + 30), f(cx - 86), f(cy + 20)), fill=shade(HAIR, 0.25), op=0.7),
        ellipse(cx - 4, cy - 8, 64, 60, **outlined(HAIR, 5)),
        # ear
        ellipse(cx - 47, cy + 16, 11, 14, fill=SKIN, stroke=SKIN_LINE, sw=4),
        ellipse(cx - 47, cy + 17, 5, 7, fill=shade(SKIN, -0.12)),
        # face
        path("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % (
            f(cx - 46), f(cy - 6),
            f(cx - 50), f(cy + 34), f(cx - 20), f(cy + 50), f(cx + 6), f(cy + 50),
            f(cx + 40), f(cy + 50), f(cx + 58), f(cy + 26), f(cx + 56), f(cy - 8),
            f(cx + 50), f(cy - 40), f(cx - 40), f(cy - 44), f(cx - 46), f(cy - 6)), fill=SKIN, stroke=SKIN_LINE, sw=5),
        # bangs: a soft fringe sweeping to the right
        path("M%s %s C%s %s %s %s %s %s "
             "Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s "
             "C%s %s %s %s %s %s Z" % (
                 f(cx - 56), f(cy + 4), f(cx - 62), f(cy - 58), f(cx + 50), f(cy - 72), f(cx + 60), f(cy - 10),
                 f(cx + 50), f(cy - 30), f(cx + 34), f(cy - 24),
                 f(cx + 24), f(cy - 42), f(cx + 8), f(cy - 26),
                 f(cx - 4), f(cy - 42), f(cx - 20), f(cy - 24),
                 f(cx - 32), f(cy - 36), f(cx - 40), f(cy - 16),
                 f(cx - 46), f(cy - 12), f(cx - 50), f(cy - 6), f(cx - 56), f(cy + 4)), **outlined(HAIR, 5)),
        # shine on the hair
        path("M%s %s Q%s %s %s %s" % (f(cx - 30), f(cy - 50), f(cx - 4), f(cy - 62), f(cx + 22), f(cy - 54)),
             stroke=shade(HAIR, 0.45), sw=6, op=0.8),
        # bow on top, to the back
        bow(cx - 36, cy - 60),
        # nose and blush
        ellipse(cx + 22, cy + 16, 4, 3, fill=shade(SKIN, -0.16)),
        faces.blush(cx - 16, cy + 22, 10, 6),
        faces.blush(cx + 44, cy + 18, 8, 5.5),
        # eyebrows
        path("M%s %s Q%s %s %s %s" % (f(EYES[0][0] - 8), f(EYES[0][1] - 20), f(EYES[0][0]), f(EYES[0][1] - 25),
                                      f(EYES[0][0] + 8), f(EYES[0][1] - 21)), stroke=hl, sw=3),
        path("M%s %s Q%s %s %s %s" % (f(EYES[1][0] - 7), f(EYES[1][1] - 21), f(EYES[1][0] + 1), f(EYES[1][1] - 26),
                                      f(EYES[1][0] + 9), f(EYES[1][1] - 21)), stroke=hl, sw=3),
    ]
    for (ex, ey) in EYES:
        els += faces.eye(ex, ey, EYE_RX, EYE_RY)
        # a little lash at the outer corner
        els.append(path("M%s %s L%s %s" % (f(ex + EYE_RX - 1), f(ey - EYE_RY + 4), f(ex + EYE_RX + 5),
                                           f(ey - EYE_RY)), stroke=PAL["eye"], sw=2.5))
    return els


def bow(x, y):
    c = BOW
    return [
        # ribbon tails
        path("M%s %s L%s %s L%s %s Z" % (f(x - 4), f(y + 2), f(x - 16), f(y + 26), f(x - 4), f(y + 22)), **outlined(c, 4)),
        path("M%s %s L%s %s L%s %s Z" % (f(x + 4), f(y + 2), f(x + 14), f(y + 26), f(x + 3), f(y + 22)), **outlined(c, 4)),
        path("M%s %s C%s %s %s %s %s %s Z" % (f(x), f(y), f(x - 40), f(y - 38), f(x - 44), f(y + 24), f(x), f(y)),
             **outlined(c, 4.5)),
        path("M%s %s C%s %s %s %s %s %s Z" % (f(x), f(y), f(x + 40), f(y - 38), f(x + 44), f(y + 24), f(x), f(y)),
             **outlined(c, 4.5)),
        path("M%s %s Q%s %s %s %s" % (f(x - 8), f(y - 4), f(x - 22), f(y - 16), f(x - 28), f(y - 6)),
             stroke=shade(c, 0.55), sw=3.5, op=0.8),
        path("M%s %s Q%s %s %s %s" % (f(x + 8), f(y - 4), f(x + 22), f(y - 16), f(x + 28), f(y - 6)),
             stroke=shade(c, 0.55), sw=3.5, op=0.8),
        circle(x, y, 9, **outlined(shade(c, -0.05), 4)),
    ]


def build(tmp):
    d = Defs("p")
    rig = Rig("Pepa", (100, 200, 400, 420), d)
    rig.add(Part("ArmLeft", "far (left) arm with puffed sleeve; drawn behind the body",
                 arm(SHOULDER_L, (264, 506), near=False), joint=SHOULDER_L, joint_desc="shoulder", parent="Body"))
    rig.add(Part("LegLeft", "far (left) leg with sock and shoe; behind the dress", leg(HIP_L, near=False),
                 joint=HIP_L, joint_desc="hip", parent="Body"))
    rig.add(Part("LegRight", "near (right) leg with sock and shoe; behind the dress", leg(HIP_R), joint=HIP_R,
                 joint_desc="hip", parent="Body"))
    rig.add(Part("Body", "torso with the dress (neck at the top); pivot at the waist", body(), joint=(NECK[0], 470),
                 joint_desc="waist", extra_joints={
                     "ground": ((NECK[0], 600), "the soles of the shoes (below the image) when the legs hang straight"),
                     "neck": (NECK, "where the head's neck joint sits"),
                     "shoulder right": (SHOULDER_R, ""), "shoulder left": (SHOULDER_L, ""),
                     "hip right": (HIP_R, ""), "hip left": (HIP_L, "")}))
    rig.add(Part("BodySitting", "the body for sitting on the ground: the skirt spread over the lap and onto the "
                 "ground, the legs come out under its front hem; same waist joint as Body, shown %d px lower" % SIT_DROP,
                 body(sitting=True), joint=(NECK[0], 470), joint_desc="waist", in_whole=False))
    rig.add(Part("Head", "head with hair, bow and open eyes (no mouth)", head(), joint=NECK, joint_desc="neck",
                 parent="Body", extra_joints={
                     "eyes centre": (((EYES[0][0] + EYES[1][0]) / 2, EYES[0][1]), "centre of EyesClosed"),
                     "mouth": (MOUTH, "centre of MouthClosed / MouthOpen")}))
    rig.add(Part("EyesClosed", "blink overlay: covers both eyes with closed lids; place on the head",
                 [faces.lid_patch(ex, ey, EYE_RX + 3, EYE_RY + 2.5, SKIN) for ex, ey in EYES] +
                 [e for ex, ey in EYES for e in faces.eye_closed(ex, ey + 2, EYE_RX, sw=3.5)] +
                 [path("M%s %s L%s %s" % (f(EYES[1][0] + EYE_RX), f(EYES[1][1] + 2), f(EYES[1][0] + EYE_RX + 5),
                                          f(EYES[1][1] - 2)), stroke=PAL["eye"], sw=2.5)],
                 parent="Head", in_whole=False))
    rig.add(Part("MouthClosed", "closed smiling mouth; place on the head", faces.smile(MOUTH[0], MOUTH[1] - 3, 16, 7),
                 joint=MOUTH, parent="Head"))
    rig.add(Part("MouthOpen", "open mouth for talking; same centre as MouthClosed",
                 faces.open_mouth(MOUTH[0], MOUTH[1] - 6, 18, 12), joint=MOUTH, parent="Head", in_whole=False))
    rig.add(Part("ArmRight", "near (right) arm with puffed sleeve; drawn in front of the body",
                 arm(SHOULDER_R, (340, 506)), joint=SHOULDER_R, joint_desc="shoulder", parent="Body"))
    rig.measure(tmp)
    return rig
