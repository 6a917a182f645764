"""The seven animals Pepa can turn into: whole images and round panel icons."""
import os

from common import (PAL, Defs, E, P, circle, ellipse, path, poly, group, line_of, shade, f, outlined, bounds,
                    svg_text, union)
import faces
import pepa

CANVAS = (0, 0, 400, 400)


def fox(d):
    O, L, W, D = "#ff8a2b", "#b8541a", "#fff6ec", "#6b3a22"
    els = []
    # tail (behind), bushy with a white tip
    els.append(path("M150 300 C90 300 70 240 96 196 C104 232 130 250 160 262 Z", **outlined(O, 5, L)))
    els.append(path("M96 196 C88 214 90 236 100 250 C108 236 106 214 96 196 Z", fill=W))
    els.append(path("M96 196 C84 220 88 246 104 258 C96 232 100 214 96 196 Z", fill=W, stroke=L, sw=0.1))
    els += union([E(196, 270, 54, 64), E(168, 326, 26, 12), E(226, 328, 28, 12)], O, L)
    els.append(path("M206 222 C236 240 240 296 214 316 C196 300 190 250 206 222 Z", fill=W))
    for fx in (168, 226):
        els.append(ellipse(fx + 4, 327, 20, 9, fill=D))
    els.append(ellipse(218, 290, 9, 26, -8, **outlined(O, 4, L)))
    els.append(ellipse(222, 312, 10, 7, fill=D))
    # head
    for (ex, ey, lean, sh) in ((168, 118, -14, -0.06), (222, 112, 10, 0)):
        col = shade(O, sh)
        els.append(path("M%s %s L%s %s L%s %s Z" % (f(ex - 20), f(ey + 36), f(ex + lean), f(ey - 24), f(ex + 22),
                                                    f(ey + 34)), **outlined(col, 5, L)))
        els.append(path("M%s %s L%s %s L%s %s Z" % (f(ex - 9), f(ey + 30), f(ex + lean * 0.8), f(ey - 8), f(ex + 11),
                                                    f(ey + 30)), fill=D, op=0.8))
    els += union([E(198, 178, 56, 48), P("M226 160 Q262 170 282 190 Q286 202 270 206 Q242 210 222 204 Z")], O, L)
    els.append(path("M214 200 Q246 212 272 206 Q262 222 234 222 Q214 218 214 200 Z", fill=W))
    els.append(path("M150 196 Q160 222 196 222 Q176 206 174 190 Z", fill=W, op=0.95))
    els.append(circle(280, 192, 8, fill=PAL["ink"]))
    els.append(circle(282, 189, 2.5, fill="#ffffff", op=0.8))
    els += faces.eye(196, 170, 9, 12) + faces.eye(232, 166, 8, 11)
    els.append(faces.blush(184, 196, 9, 5.5))
    els += faces.smile(252, 212, 14, 5, L, 3)
    return els


def frog(d):
    G, L, B = "#6cc644", "#3a7f22", "#dcf6a8"
    els = []
    # back legs
    els += union([E(140, 300, 44, 34, -10), E(262, 304, 46, 34, 10)], G, L)
    els += union([E(200, 250, 88, 72), E(150, 168, 34, 32), E(240, 164, 36, 34)], G, L)
    els.append(ellipse(212, 276, 54, 40, fill=B))
    for fx, s in ((120, -1), (290, 1)):
        els.append(path("M%s 330 q%s -10 %s 0 q%s -12 %s 0 q%s -10 %s 0 Z" % (
            f(fx - 22 * s), f(10 * s), f(20 * s), f(10 * s), f(20 * s), f(6 * s), f(12 * s)), **outlined(G, 4, L)))
    els.append(path("M170 330 q10 -10 18 0 q8 -12 18 0 q8 -10 14 0 Z", **outlined(G, 4, L)))
    els.append(path("M232 330 q10 -10 18 0 q8 -12 18 0 q8 -10 14 0 Z", **outlined(G, 4, L)))
    els.append(ellipse(190, 288, 14, 30, -4, **outlined(G, 4, L)))
    els.append(ellipse(250, 288, 14, 30, 4, **outlined(G, 4, L)))
    for ex, ey in ((150, 166), (240, 162)):
        els.append(circle(ex, ey, 22, **outlined("#ffffff", 3.5, L)))
        els += faces.eye(ex + 4, ey + 2, 11, 13)
    els.append(path("M130 122 Q150 110 168 124", stroke="#ffffff", sw=5, op=0.6))
    els += faces.smile(214, 222, 84, 22, L, 4.5)
    els.append(faces.blush(150, 226, 14, 8))
    els.append(faces.blush(276, 222, 14, 8))
    els.append(path("M124 216 Q130 196 146 190", stroke="#ffffff", sw=6, op=0.45))
    for x, y, r in ((176, 196, 5), (262, 200, 4), (112, 256, 4)):
        els.append(circle(x, y, r, fill=shade(G, -0.15), op=0.6))
    return els


def fish(d):
    B, L, LB = "#3aa7f0", "#1d6aa6", "#bfe8ff"
    els = []
    els.append(path("M110 200 L62 150 Q54 200 62 250 Z", **outlined(shade(B, -0.08), 5, L)))  # tail
    els.append(path("M84 172 L68 160 M84 228 L68 240", stroke=L, sw=3, op=0.5))
    els.append(path("M160 138 Q196 92 246 120 Q222 132 210 146 Z", **outlined("#ffb443", 5, "#c47414")))  # top fin
    els.append(path("M176 262 Q196 296 226 286 Q214 270 214 256 Z", **outlined("#ffb443", 5, "#c47414")))
    els.append(path("M100 200 C120 130 210 110 270 140 C310 160 320 200 310 222 C296 256 230 280 176 270 "
                    "C130 262 104 236 100 200 Z", **outlined(B, 5, L)))
    els.append(path("M120 222 C160 262 236 270 296 236 C280 262 220 276 176 268 C140 262 120 244 120 222 Z",
                    fill=LB, op=0.9))
    # stripes
    for x in (170, 206):
        els.append(path("M%s 142 Q%s 200 %s 258" % (f(x), f(x + 14), f(x - 2)), stroke="#ffd23f", sw=9, op=0.85))
    els.append(path("M230 210 Q250 236 236 252 Q222 230 230 210 Z", **outlined("#ffb443", 3.5, "#c47414")))
    els.append(circle(270, 180, 20, **outlined("#ffffff", 3.5, L)))
    els += faces.eye(274, 182, 12, 14)
    els += faces.smile(300, 220, 20, 7, L, 3.5)
    els.append(faces.blush(260, 214, 10, 6))
    els.append(path("M140 160 Q170 132 210 130", stroke="#ffffff", sw=6, op=0.5))
    for x, y, r in ((330, 150, 10), (352, 118, 7), (340, 92, 5)):
        els.append(circle(x, y, r, fill="#dff4ff", stroke="#7cc3ee", sw=3, fop=0.6))
        els.append(circle(x - r * 0.35, y - r * 0.35, r * 0.25, fill="#ffffff"))
    return els


def chicken(d):
    Y, L, O = "#ffd23f", "#c9921a", "#ff8f2b"
    els = []
    for fx in (176, 222):
        els.append(path("M%s 300 L%s 334 M%s 334 l-12 6 M%s 334 l14 4 M%s 334 l2 10" % (
            f(fx), f(fx), f(fx), f(fx), f(fx)), stroke=O, sw=6))
    els.append(path("M186 158 Q172 124 194 134 Q198 108 214 132 Q232 122 222 158 Z", **outlined(Y, 4.5, L)))  # tuft
    els += union([E(200, 230, 80, 82)], Y, L)
    els.append(path("M140 250 Q120 226 130 200 Q160 212 170 246 Q158 262 140 250 Z", **outlined(shade(Y, -0.06), 4.5,
                                                                                               L)))  # wing
    els.append(path("M128 176 Q140 150 170 140", stroke="#ffffff", sw=8, op=0.6))
    els.append(path("M264 196 L300 208 L264 222 Z", **outlined(O, 4, "#c0561a")))
    els.append(path("M264 209 L298 208", stroke="#c0561a", sw=2.5))
    els += faces.eye(222, 184, 10, 13) + faces.eye(258, 180, 8, 11)
    els.append(faces.blush(220, 220, 12, 7))
    els.append(faces.blush(276, 232, 7, 5))
    return els


def crow(d):
    K, L, S, BK = "#3d3b52", "#1e1c2e", "#6c5f9a", "#ffb02e"
    els = []
    for fx in (186, 214):
        els.append(path("M%s 290 L%s 334 M%s 334 l-12 4 M%s 334 l14 2" % (f(fx), f(fx - 4), f(fx - 4), f(fx - 4)),
                        stroke="#e0932a", sw=5))
    els.append(path("M150 250 L92 296 L112 300 L98 318 L160 282 Z", **outlined(K, 5, L)))  # tail
    els += union([E(196, 236, 60, 64), E(222, 158, 48, 46)], K, L)
    els.append(ellipse(212, 256, 32, 38, fill="#56536f"))
    els.append(path("M150 230 Q140 270 176 296 Q204 280 196 240 Q174 222 150 230 Z", **outlined(shade(K, 0.1), 4.5, L)))
    els.append(path("M162 246 Q168 270 184 280 M174 238 Q182 258 192 268", stroke=S, sw=3, op=0.8))
    els.append(path("M188 126 Q206 110 234 112", stroke=S, sw=7, op=0.7))  # sheen
    els.append(path("M262 150 Q300 160 314 170 Q290 180 262 176 Z", **outlined(BK, 4, "#b86e10")))
    els.append(path("M264 164 L308 170", stroke="#b86e10", sw=2.5))
    els.append(circle(236, 150, 17, fill="#ffffff", stroke=L, sw=3))
    els += faces.eye(240, 152, 10, 12)
    els.append(faces.blush(238, 180, 10, 6))
    return els


def lizard(d):
    B, L, LB, SP = "#b8803f", "#6e4520", "#f0cf8c", "#8a5a2b"
    els = []
    # tail curling back
    els.append(path("M140 262 C100 266 70 250 70 222 C70 196 96 188 110 200 C100 204 92 212 96 226 "
                    "C102 244 130 248 150 240 Z", **outlined(B, 5, L)))
    for (x, y, a) in ((150, 296, 10), (248, 298, -10)):
        pass
    els += union([E(190, 252, 72, 34, -4), E(146, 288, 13, 22, 20), E(176, 292, 13, 22, -10), E(222, 290, 13, 22, 15),
                  E(252, 284, 13, 22, -15)], B, L)
    els.append(path("M140 262 Q190 284 250 264 Q230 280 190 282 Q160 280 140 262 Z", fill=LB, op=0.9))
    for (x, y) in ((136, 310), (176, 314), (222, 312), (258, 304)):
        els.append(path("M%s %s l-10 6 M%s %s l0 10 M%s %s l10 6" % (f(x), f(y), f(x), f(y), f(x), f(y)),
                        stroke=L, sw=4))
    els += union([E(272, 216, 46, 34, -12), E(306, 230, 30, 20, -10)], B, L)
    for (x, y, r) in ((160, 238, 8), (192, 230, 9), (224, 236, 7), (106, 214, 5), (84, 230, 4)):
        els.append(circle(x, y, r, fill=SP, op=0.7))
    els.append(path("M236 196 Q256 180 282 180", stroke="#ffffff", sw=6, op=0.45))
    els.append(circle(272, 200, 17, **outlined(B, 4, L)))
    els.append(circle(276, 202, 12, fill="#ffffff"))
    els += faces.eye(278, 203, 8, 10)
    els += faces.smile(312, 238, 28, 8, L, 3.5)
    els.append(ellipse(326, 222, 2.5, 2, fill=L))
    els.append(faces.blush(296, 238, 9, 5.5))
    return els


def bird(d):
    W, L, G, BK = "#ffffff", "#8ea2bd", "#e3ecf7", "#ffa63d"
    els = []
    for fx in (188, 212):
        els.append(path("M%s 292 L%s 330 M%s 330 l-10 4 M%s 330 l12 2" % (f(fx), f(fx - 2), f(fx - 2), f(fx - 2)),
                        stroke="#f08a6a", sw=5))
    els.append(path("M146 244 L92 262 L104 276 L96 292 L154 270 Z", **outlined(G, 5, L)))  # tail
    els += union([E(196, 236, 62, 58), E(232, 164, 44, 42)], W, L)
    els.append(ellipse(214, 254, 36, 30, fill=G, op=0.8))
    els.append(path("M136 216 Q124 170 162 150 Q196 186 188 236 Q164 252 136 216 Z", **outlined(G, 4.5, L)))
    els.append(path("M150 196 Q162 214 178 220 M146 180 Q160 194 176 198", stroke=L, sw=3, op=0.6))
    els.append(path("M268 160 L298 170 L268 182 Z", **outlined(BK, 4, "#c0661a")))
    els += faces.eye(244, 156, 9.5, 12)
    els.append(faces.blush(240, 186, 10, 6))
    els.append(path("M206 128 Q222 118 240 120", stroke="#ffffff", sw=6))
    return els


# Where the heroine's bow sits on each animal she turns into (canvas pixels), so the child sees
# it is her; the panel icons show the animals without it.
BOWS = {"OrangeFox": (196, 134, -8), "GreenFrog": (196, 146, 0), "BlueFish": (252, 136, 12),
        "YellowChicken": (238, 150, 18), "BlackCrow": (212, 116, -6), "BrownLizard": (262, 186, 8),
        "WhiteBird": (220, 124, -8)}


def heroine_bow(name):
    x, y, rot = BOWS[name]
    return group(pepa.bow(0, 0), "translate(%s %s) rotate(%s) scale(0.8)" % (f(x), f(y), f(rot)))


ANIMALS = [
    ("OrangeFox", fox, "an orange fox sitting, bushy tail", "#d9f3ff"),
    ("GreenFrog", frog, "a green frog sitting, big eyes", "#fff2b8"),
    ("BlueFish", fish, "a blue fish with yellow stripes and bubbles", "#ffe3c2"),
    ("YellowChicken", chicken, "a round yellow chick", "#d8f3c8"),
    ("BlackCrow", crow, "a friendly black crow with a purple sheen", "#ffe6a8"),
    ("BrownLizard", lizard, "a brown lizard on four legs, curly tail", "#d6f5e6"),
    ("WhiteBird", bird, "a white bird with an orange beak", "#cfe6ff"),
]


def build(out, tmp):
    out.section = "Animals"
    for name, fn, desc, panel in ANIMALS:
        d = Defs(name[:2].lower())
        els = fn(d)
        whole = els + [heroine_bow(name)]
        t = os.path.join(tmp, "animal_%s.svg" % name)
        with open(t, "w") as fh:
            fh.write(svg_text(400, 400, whole, d))
        x, y, w, h = bounds([t])[t]
        m = 3
        box = (x - m, y - m, w + 2 * m, h + 2 * m)
        out.write("Animals/%s.svg" % name, box[2], box[3], whole, d,
                  desc + ", wearing the heroine's bow: the animal she turns into (whole image)", (0.5, 0.0),
                  vb=box[:2])
        t = os.path.join(tmp, "animal_plain_%s.svg" % name)
        with open(t, "w") as fh:
            fh.write(svg_text(400, 400, els, d))
        x, y, w, h = bounds([t])[t]
        box = (x - m, y - m, w + 2 * m, h + 2 * m)
        # round panel icon, 160×160
        k = min(112.0 / box[2], 112.0 / box[3])
        cx, cy = box[0] + box[2] / 2, box[1] + box[3] / 2
        di = Defs(name[:2].lower())
        bg = di.radial([(0, shade(panel, 0.55)), (1, panel)], cx=45, cy=38, r=70)
        rim = shade(panel, -0.35)
        icon = [
            circle(80, 82, 74, fill=rim, op=0.35),  # soft shadow below the panel
            circle(80, 78, 72, fill=bg, stroke="#ffffff", sw=7),
            circle(80, 78, 75.5, stroke=rim, sw=2.5),
            group(els, "translate(80 80) scale(%s) translate(%s %s)" % (f2(k), f(-cx), f(-cy))),
        ]
        di.items = d.items + di.items
        out.write("Animals/Icons/%s.svg" % name, 160, 160, icon, di, desc + " (round panel icon)")


def f2(v):
    return ("%.4f" % v).rstrip("0")
