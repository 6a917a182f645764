"""The tutorial finger: a friendly hand pointing up, as parts, plus the tap ring."""
from common import PAL, Defs, Part, Rig, circle, ellipse, path, rect, f, outlined

SKIN = "#ffd9bd"
LINE = "#c9785a"
CUFF = "#8c6cf2"
TIP = (100, 18)
KNUCKLE = (100, 96)


def index_finger():
    x = TIP[0]
    return [
        path("M%s %sL%s %s" % (f(x), f(TIP[1] + 14), f(x), f(KNUCKLE[1] + 4)), stroke=LINE, sw=36),
        path("M%s %sL%s %s" % (f(x), f(TIP[1] + 14), f(x), f(KNUCKLE[1] + 4)), stroke=SKIN, sw=26),
        ellipse(x, TIP[1] + 14, 8, 9, fill="#fff1e6", stroke="#e6b59c", sw=2),  # nail
        path("M%s %s q6 3 12 0 M%s %s q6 3 12 0" % (f(x - 6), f(66), f(x - 6), f(74)), stroke=LINE, sw=2.5, op=0.6),
    ]


def palm():
    els = [
        # the fist
        path("M70 96 C66 90 72 84 80 84 H132 C146 84 150 96 148 110 L146 140 C144 156 132 162 118 162 H90 "
             "C76 162 68 152 68 138 Z", fill=SKIN, stroke=LINE, sw=5),
        # curled fingers: three rounded knuckles on the front
        path("M112 92 C126 88 142 92 142 104 C142 112 132 114 114 112", fill=SKIN, stroke=LINE, sw=4.5),
        path("M112 112 C128 110 144 114 142 126 C140 134 130 134 114 132", fill=SKIN, stroke=LINE, sw=4.5),
        path("M112 132 C126 130 140 134 138 146 C136 154 126 154 112 150", fill=SKIN, stroke=LINE, sw=4.5),
        # thumb across the front
        path("M72 118 C82 108 104 108 116 116 C124 122 118 132 106 130 C94 128 84 130 76 136", fill=SKIN,
             stroke=LINE, sw=5),
        ellipse(88, 100, 10, 5, -20, fill="#ffffff", op=0.45),
        # cuff
        rect(72, 156, 68, 26, 10, **outlined(CUFF, 5)),
        path("M80 164 H132", stroke="#ffffff", sw=4, op=0.55),
    ]
    return els


def build(out, tmp):
    out.section = "Finger"
    rig = Rig("Finger", (0, 0, 200, 200), Defs("h"))
    rig.add(Part("Index", "the pointing index finger; bends or presses about its knuckle", index_finger(),
                 joint=KNUCKLE, joint_desc="knuckle", parent="Palm",
                 extra_joints={"fingertip": (TIP, "the point that touches the screen")}))
    rig.add(Part("Palm", "the fist with curled fingers, thumb and a cuff; the index finger goes behind it",
                 palm(), joint=TIP, joint_desc="fingertip (outside the image, above it)",
                 extra_joints={"knuckle": (KNUCKLE, "where Index's joint sits")}))
    rig.measure(tmp)
    rig.write_parts(out, "Finger")
    els = rig.whole_elems()
    x, y, w, h = (min(p.box[0] for p in rig.parts), min(p.box[1] for p in rig.parts),
                  max(p.box[0] + p.box[2] for p in rig.parts), max(p.box[1] + p.box[3] for p in rig.parts))
    w, h = w - x, h - y
    out.write("Finger/WholeHand.svg", w, h, els, rig.defs, "the hand in one piece, pivot at the fingertip",
              (round((TIP[0] - x) / w, 3), round(1 - (TIP[1] - y) / h, 3)), vb=(x, y))
    rig.table(out, "Finger")
    d = Defs("r")
    glow = d.radial([(0, "#ffffff", 0), (0.6, "#ffffff", 0), (0.8, "#fff6b8", 0.6), (1, "#fff6b8", 0)])
    out.write("Finger/TapRing.svg", 128, 128, [circle(64, 64, 62, fill=glow), circle(64, 64, 46, stroke=PAL["sun"],
                                                                                      sw=8, op=0.9),
                                               circle(64, 64, 46, stroke="#ffffff", sw=3.5)], d,
              "tap ripple shown where the fingertip presses (centre it on the fingertip, grow and fade)")
    out.note("\nPalm's pivot lies above its top edge (y > 1) so that placing the palm puts the fingertip on the "
             "target; WholeHand.svg has the same fingertip pivot inside its own image.")
