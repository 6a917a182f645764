"""The simulated ad network's house ad: an open picture book on a sunny meadow under a soft sky,
with a star and a heart on its pages (the network draws "Ad", a countdown and a close box
around it)."""
import math

from common import PAL, Defs, circle, ellipse, path, rect, shade, f


def star(cx, cy, r, rot=-90):
    pts = []
    for i in range(10):
        a = math.radians(rot + 36 * i)
        rr = r if i % 2 == 0 else r * 0.46
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts) + " Z"


def heart(cx, cy, s):
    return ("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % (
        f(cx), f(cy + 40 * s),
        f(cx - 24 * s), f(cy + 22 * s), f(cx - 48 * s), f(cy + 6 * s), f(cx - 48 * s), f(cy - 14 * s),
        f(cx - 48 * s), f(cy - 37 * s), f(cx - 16 * s), f(cy - 48 * s), f(cx), f(cy - 23 * s),
        f(cx + 16 * s), f(cy - 48 * s), f(cx + 48 * s), f(cy - 37 * s), f(cx + 48 * s), f(cy - 14 * s),
        f(cx + 48 * s), f(cy + 6 * s), f(cx + 24 * s), f(cy + 22 * s), f(cx), f(cy + 40 * s)))


def house_ad(d):
    w, h = 960, 540
    sky = d.linear([(0, PAL["sky"]), (1, PAL["sky_pale"])])
    els = [rect(0, 0, w, h, 36, fill=sky)]
    # sun with a soft glow
    els += [circle(800, 118, 96, fill=PAL["sun"], op=0.25),
            circle(800, 118, 66, fill=PAL["sun"], stroke=shade(PAL["sun"], -0.3), sw=6)]
    # clouds
    for cx, cy, k in ((170, 110, 1.0), (520, 80, 0.75)):
        els += [ellipse(cx, cy + 8 * k, 92 * k, 30 * k, fill="#d9eefa"),
                circle(cx - 40 * k, cy, 34 * k, fill="#ffffff"), circle(cx + 8 * k, cy - 14 * k, 44 * k, fill="#ffffff"),
                circle(cx + 54 * k, cy + 4 * k, 30 * k, fill="#ffffff"), ellipse(cx, cy + 12 * k, 90 * k, 24 * k, fill="#ffffff")]
    # hills
    els += [path("M0 380 C160 300 320 320 480 370 C640 420 800 330 960 350 L960 504 Q960 540 924 540 "
                 "L36 540 Q0 540 0 504 Z", fill=PAL["grass"], stroke=shade(PAL["grass"], -0.3), sw=6),
            path("M0 450 C200 400 380 430 560 470 C720 505 860 440 960 450 L960 504 Q960 540 924 540 "
                 "L36 540 Q0 540 0 504 Z", fill=PAL["leaf"], stroke=shade(PAL["leaf"], -0.3), sw=6)]
    # flowers on the meadow
    for x, y, col in ((90, 470, PAL["pink"]), (200, 500, PAL["sun"]), (760, 488, PAL["red"]), (880, 470, PAL["violet"])):
        els += [circle(x + dx, y + dy, 9, fill=col) for dx, dy in ((-9, 0), (9, 0), (0, -9), (0, 9))]
        els.append(circle(x, y, 7, fill="#ffffff"))
    # the open book: shadow, covers, pages, spine
    els.append(ellipse(480, 470, 250, 26, fill="#2f7a3e", op=0.3))
    cover = PAL["dress"]
    els += [path("M230 200 Q355 170 480 212 L480 462 Q355 420 230 450 Z", fill=cover, stroke=shade(cover, -0.35), sw=7),
            path("M730 200 Q605 170 480 212 L480 462 Q605 420 730 450 Z", fill=cover, stroke=shade(cover, -0.35), sw=7)]
    page = PAL["cream"]
    els += [path("M248 206 Q364 184 474 222 L474 446 Q364 412 248 434 Z", fill=page, stroke="#e2d2b8", sw=5),
            path("M712 206 Q596 184 486 222 L486 446 Q596 412 712 434 Z", fill=page, stroke="#e2d2b8", sw=5),
            path("M480 212 L480 462", stroke=shade(cover, -0.35), sw=7)]
    # a star on the left page, a heart on the right one
    els += [path(star(362, 316, 62), fill=PAL["sun"], stroke=shade(PAL["sun"], -0.35), sw=6),
            circle(346, 296, 8, fill="#ffffff", op=0.7),
            path(heart(598, 318, 1.15), fill=PAL["pink"], stroke=shade(PAL["pink"], -0.35), sw=6),
            circle(574, 290, 8, fill="#ffffff", op=0.7)]
    # sparkles above the book
    for x, y, r in ((300, 150, 16), (480, 130, 20), (660, 150, 16)):
        els.append(path(star(x, y, r), fill="#ffffff", stroke=shade(PAL["sun"], -0.2), sw=3))
    return els


def build(out, tmp):
    out.section = "Ads"
    d = Defs("ad")
    out.write("Ads/HouseAd.svg", 960, 540, house_ad(d), d,
              "the simulated network's house ad: an open picture book on a sunny meadow")
