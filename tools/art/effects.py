"""Effects: magic cloud, firework star, particle dot; and the Scene2 magic pieces."""
import math

from common import (PAL, Defs, circle, ellipse, path, group, f, rounded_star, shade)


def sparkle(x, y, r, col="#ffffff"):
    return path(rounded_star(x, y, r, r * 0.28, 4, -90, 0.15), fill=col)


def puff_ball(x, y, r, col, d):
    g = d.radial([(0, "#ffffff"), (0.6, shade(col, 0.5)), (1, col)], cx=38, cy=32, r=70)
    return [circle(x, y, r, fill=g, stroke=shade(col, -0.25), sw=3.5)]


def magic_cloud(d):
    els = []
    for (x, y, r, c) in ((70, 120, 44, "#d9c8ff"), (190, 118, 46, "#ffc8e6"), (130, 92, 58, "#e8dcff"),
                         (96, 70, 36, "#ffd9f0"), (170, 72, 38, "#d9c8ff"), (130, 140, 40, "#f3e9ff")):
        els += puff_ball(x, y, r, c, d)
    for (x, y, r, c) in ((40, 40, 14, "#fff36b"), (228, 50, 12, "#ffffff"), (24, 150, 10, "#ffffff"),
                         (236, 166, 13, "#fff36b"), (132, 16, 10, "#ffffff")):
        els.append(sparkle(x, y, r, c))
    return els


def magic_puff(d):
    els = []
    for k in range(8):
        a = math.radians(k * 45 + 10)
        els += puff_ball(120 + 74 * math.cos(a), 120 + 74 * math.sin(a), 34 + (k % 2) * 6,
                         ["#d9c8ff", "#ffc8e6", "#c8f0ff", "#fff2b3"][k % 4], d)
    for k in range(8):
        a = math.radians(k * 45 + 32)
        els.append(sparkle(120 + 104 * math.cos(a) * 0.95, 120 + 104 * math.sin(a) * 0.95, 12, "#ffffff"))
    els.append(sparkle(120, 120, 26, "#fff36b"))
    return els


def magic_point(d):
    glow = d.radial([(0, "#ffffff", 1), (0.35, "#fff6b8", 0.9), (0.7, "#ffb3e6", 0.45), (1, "#c8a8ff", 0)])
    core = d.radial([(0, "#ffffff"), (1, "#ffe27a")], cx=40, cy=35, r=65)
    els = [circle(70, 70, 68, fill=glow), circle(70, 70, 34, fill=core, stroke="#ffb21f", sw=4),
           circle(70, 70, 50, stroke="#ffffff", sw=4, op=0.8)]
    for k in range(6):
        a = math.radians(k * 60 - 90)
        els.append(sparkle(70 + 50 * math.cos(a), 70 + 50 * math.sin(a), 9, "#ffffff"))
    els.append(sparkle(70, 70, 18, "#ffffff"))
    return els


def firework(d):
    els = []
    glow = d.radial([(0, "#fff6b8", 0.9), (1, "#ff9f1c", 0)])
    els.append(circle(60, 60, 58, fill=glow))
    for k in range(8):
        a = math.radians(k * 45)
        x1, y1 = 60 + 22 * math.cos(a), 60 + 22 * math.sin(a)
        x2, y2 = 60 + 50 * math.cos(a), 60 + 50 * math.sin(a)
        col = ["#ff5d8f", "#ffd23f", "#2ec4b6", "#8c6cf2"][k % 4]
        els.append(path("M%s %sL%s %s" % (f(x1), f(y1), f(x2), f(y2)), stroke=col, sw=6))
        els.append(circle(x2, y2, 4.5, fill="#ffffff"))
    els.append(path(rounded_star(60, 60, 24, 11, 5, -90, 0.2), fill="#fff36b", stroke="#ff9f1c", sw=3))
    return els


def build(out, tmp):
    out.section = "Effects"
    d = Defs("e")
    out.write("Effects/MagicCloud.svg", 260, 190, magic_cloud(d), d, "a soft magic cloud with sparkles "
                                                                       "(covers a transformation)")
    d = Defs("e")
    out.write("Effects/FireworkStar.svg", 120, 120, firework(d), d, "a firework star burst")
    d = Defs("e")
    dot = d.radial([(0, "#ffffff", 1), (0.4, "#ffffff", 0.6), (1, "#ffffff", 0)])
    out.write("Effects/ParticleDot.svg", 64, 64, [circle(32, 32, 32, fill=dot)], d,
              "soft round particle: white fading to transparent (tint it)")
    return magic_point, magic_puff
