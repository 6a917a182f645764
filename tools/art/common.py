"""Shared pieces of the art generator: palette, colour helpers, an SVG writer, a stroke font
for the few words and digits the art shows, and rigs (characters drawn in one space and cut
into parts that line up again in the game).

Every drawing keeps to what the game's SVG rasteriser draws: paths and basic shapes, fills and
strokes, opacity, linear and radial gradients (bounding-box gradients in percent, or in user
space), transforms. No text, filters, clip paths, masks, patterns, <use> or <style>.
"""
import colorsys
import math
import os
import re
import subprocess

PREVIEW = os.environ.get("SVG_PREVIEW", "/tmp/svg_preview")

# ---------------------------------------------------------------------------------- palette
PAL = {
    "ink": "#3d2c4e",        # darkest line colour (eyes, UI glyph outlines)
    "eye": "#2d2438",
    "white": "#ffffff",
    "cream": "#fff6ea",
    "skin": "#fdcda6",
    "cheek": "#ff8f9a",
    "hair": "#f7902a",
    "dress": "#ff5d8f",
    "dress_dot": "#ffe0ea",
    "bow": "#2ec4d6",
    "shoe": "#2ec4d6",
    "sun": "#ffd23f",
    "orange": "#ff9f1c",
    "red": "#f2545b",
    "pink": "#ff7aa8",
    "berry": "#d6336c",
    "violet": "#8c6cf2",
    "blue": "#3aa7f0",
    "sky": "#bfe9ff",
    "sky_pale": "#eaf8ff",
    "teal": "#2ec4b6",
    "green": "#7bd05c",
    "grass": "#8fd66a",
    "leaf": "#4fb35a",
    "forest": "#2f9a5f",
    "brown": "#b0703f",
    "wood": "#c98b52",
    "ice": "#a8dcf5",
    "ice_light": "#dff3ff",
    "ice_deep": "#5aa8d8",
    "night": "#2c2f73",
    "grey": "#b8bcc8",
    "mouth": "#b8324e",
    "tongue": "#ff8c9d",
}


def hex_to_rgb(h):
    h = h.lstrip("#")
    if len(h) == 3:
        h = "".join(c * 2 for c in h)
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def rgb_to_hex(rgb):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(c * 255)))) for c in rgb)


def shade(h, k):
    """Darker (k < 0) or lighter (k > 0) version of a colour; outlines use shade(fill, -0.35)."""
    r, g, b = hex_to_rgb(h)
    hh, l, s = colorsys.rgb_to_hls(r, g, b)
    if k < 0:
        l = l * (1 + k)
        s = min(1.0, s * (1 - k * 0.25))
        hh = (hh + 0.015 * k) % 1.0  # darker shades lean a touch warmer/violet
    else:
        l = l + (1 - l) * k
    return rgb_to_hex(colorsys.hls_to_rgb(hh, l, s))


def line_of(fill):
    return shade(fill, -0.38)


def grey_of(h, lift=0.35):
    """The 'closed' look: the colour without most of its saturation, lifted and softened."""
    r, g, b = hex_to_rgb(h)
    y = 0.3 * r + 0.59 * g + 0.11 * b
    mix = 0.12
    c = [y + (x - y) * mix for x in (r, g, b)]
    c = [x + (1 - x) * lift * 0.6 for x in c]
    c = [x * 0.96 + 0.02 for x in c]
    c[2] = min(1.0, c[2] + 0.02)
    return rgb_to_hex(c)


HEX_RE = re.compile(r"#[0-9a-fA-F]{6}\b")


def recolour(text, fn):
    return HEX_RE.sub(lambda m: fn(m.group(0)), text)


# ------------------------------------------------------------------------------ svg writing
def f(v):
    """Compact number formatting."""
    if isinstance(v, str):
        return v
    s = ("%.1f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join("%s,%s" % (f(x), f(y)) for x, y in points)


def attrs(fill=None, stroke=None, sw=None, op=None, fop=None, extra=""):
    a = []
    a.append('fill="%s"' % (fill if fill else "none"))
    if stroke:
        a.append('stroke="%s"' % stroke)
        a.append('stroke-width="%s"' % f(sw if sw is not None else 5))
        a.append('stroke-linejoin="round" stroke-linecap="round"')
    if op is not None:
        a.append('opacity="%s"' % f2(op))
    if fop is not None:
        a.append('fill-opacity="%s"' % f2(fop))
    if extra:
        a.append(extra)
    return " ".join(a)


def f2(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def outlined(fill, sw=5, line=None):
    """Fill with the soft darker outline every shape of the art has."""
    return dict(fill=fill, stroke=line or line_of(fill), sw=sw)


def circle(cx, cy, r, **kw):
    return '<circle cx="%s" cy="%s" r="%s" %s/>' % (f(cx), f(cy), f(r), attrs(**kw))


def ellipse(cx, cy, rx, ry, rot=0, **kw):
    t = ' transform="rotate(%s %s %s)"' % (f(rot), f(cx), f(cy)) if rot else ""
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s"%s %s/>' % (f(cx), f(cy), f(rx), f(ry), t, attrs(**kw))


def rect(x, y, w, h, r=0, **kw):
    rr = ' rx="%s"' % f(r) if r else ""
    return '<rect x="%s" y="%s" width="%s" height="%s"%s %s/>' % (f(x), f(y), f(w), f(h), rr, attrs(**kw))


def path(d, **kw):
    return '<path d="%s" %s/>' % (d.strip(), attrs(**kw))


def poly(points, **kw):
    return '<polygon points="%s" %s/>' % (pts(points), attrs(**kw))


def line(x1, y1, x2, y2, stroke, sw=4, op=None):
    return path("M%s %sL%s %s" % (f(x1), f(y1), f(x2), f(y2)), stroke=stroke, sw=sw, op=op)


def group(elems, transform=None, op=None):
    a = ""
    if transform:
        a += ' transform="%s"' % transform
    if op is not None:
        a += ' opacity="%s"' % f2(op)
    return "<g%s>%s</g>" % (a, "".join(flatten(elems)))


def flatten(elems):
    out = []
    for e in elems:
        if isinstance(e, (list, tuple)):
            out.extend(flatten(e))
        elif e:
            out.append(e)
    return out


class Defs:
    """Gradients of one drawing; ids are unique inside the file."""

    def __init__(self, prefix="g"):
        self.items = []
        self.prefix = prefix
        self.n = 0

    def _id(self):
        self.n += 1
        return "%s%d" % (self.prefix, self.n)

    def _stops(self, stops):
        out = []
        for s in stops:
            off, col = s[0], s[1]
            op = s[2] if len(s) > 2 else None
            o = ' stop-opacity="%s"' % f2(op) if op is not None else ""
            out.append('<stop offset="%s" stop-color="%s"%s/>' % (f2(off), col, o))
        return "".join(out)

    def linear(self, stops, x1=0, y1=0, x2=0, y2=100, user=False):
        """Vertical by default. Bounding-box coordinates are percent; user=True for pixels."""
        gid = self._id()
        if user:
            c = 'x1="%s" y1="%s" x2="%s" y2="%s" gradientUnits="userSpaceOnUse"' % tuple(map(f, (x1, y1, x2, y2)))
        else:
            c = 'x1="%s%%" y1="%s%%" x2="%s%%" y2="%s%%"' % tuple(map(f, (x1, y1, x2, y2)))
        self.items.append('<linearGradient id="%s" %s>%s</linearGradient>' % (gid, c, self._stops(stops)))
        return "url(#%s)" % gid

    def radial(self, stops, cx=50, cy=50, r=50, user=False, fx=None, fy=None):
        gid = self._id()
        if user:
            c = 'cx="%s" cy="%s" r="%s" gradientUnits="userSpaceOnUse"' % tuple(map(f, (cx, cy, r)))
            if fx is not None:
                c += ' fx="%s" fy="%s"' % (f(fx), f(fy))
        else:
            c = 'cx="%s%%" cy="%s%%" r="%s%%"' % tuple(map(f, (cx, cy, r)))
            if fx is not None:
                c += ' fx="%s%%" fy="%s%%"' % (f(fx), f(fy))
        self.items.append('<radialGradient id="%s" %s>%s</radialGradient>' % (gid, c, self._stops(stops)))
        return "url(#%s)" % gid

    def text(self):
        return "<defs>%s</defs>" % "".join(self.items) if self.items else ""


def svg_text(w, h, body, defs=None, vb=None):
    vx, vy = (vb[0], vb[1]) if vb else (0, 0)
    head = '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s %s %d %d">' % (
        w, h, f(vx), f(vy), w, h)
    return head + (defs.text() if defs else "") + "".join(flatten(body)) + "</svg>\n"


# --------------------------------------------------------------------------- output + manifest
class Out:
    """Writes files under the art folder and remembers what each is for the manifest."""

    def __init__(self, root):
        self.root = root
        self.entries = []  # (section, relpath, w, h, description, pivot)
        self.notes = {}    # section -> list of markdown lines
        self.section = "Misc"

    def write(self, rel, w, h, body, defs=None, desc="", pivot=None, vb=None):
        p = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        text = svg_text(w, h, body, defs, vb)
        with open(p, "w") as fh:
            fh.write(text)
        self.entries.append((self.section, rel, w, h, desc, pivot))
        return p

    def note(self, line):
        self.notes.setdefault(self.section, []).append(line)


def bounds(files):
    """Opaque pixel box of each file as rasterised by the game's SVG loader."""
    res = subprocess.run([PREVIEW, "--bounds"] + files, capture_output=True, text=True, check=True)
    out = {}
    for ln in res.stdout.splitlines():
        parts = ln.split(" ", 4)
        if parts[0] == "empty":
            out[ln.split(" ", 1)[1]] = None
        else:
            out[parts[4]] = tuple(int(x) for x in parts[:4])
    return out


# ------------------------------------------------------------------------------------- rigs
class Part:
    def __init__(self, name, desc, elems, joint=None, joint_desc="", parent=None, extra_joints=None,
                 in_whole=True):
        self.name = name
        self.desc = desc
        self.elems = elems
        self.joint = joint              # rig point the part turns about
        self.joint_desc = joint_desc
        self.parent = parent
        self.extra = extra_joints or {}  # named rig points to report in this part's pixels
        self.in_whole = in_whole
        self.box = None                 # x, y, w, h in rig space


class Rig:
    """A character drawn in one space (pixels, y down) and cut into part files.

    Each part file is the part's own drawing cropped to what it draws (plus a margin), so
    placing every part at its box's top-left in rig space rebuilds the whole figure.
    """

    def __init__(self, name, canvas, defs):
        self.name = name
        self.canvas = canvas  # x, y, w, h big enough for every part
        self.defs = defs
        self.parts = []       # in drawing order, back to front

    def add(self, part):
        self.parts.append(part)
        return part

    def get(self, name):
        return next(p for p in self.parts if p.name == name)

    def scale(self, k, origin):
        """Shrinks or grows the whole figure about `origin` (strokes scale with it)."""
        ox, oy = origin

        def tp(pt):
            return (round(ox + k * (pt[0] - ox), 1), round(oy + k * (pt[1] - oy), 1))

        tr = "translate(%s %s) scale(%s) translate(%s %s)" % (f(ox), f(oy), f2(k), f(-ox), f(-oy))
        for p in self.parts:
            p.elems = [group(p.elems, tr)]
            if p.joint:
                p.joint = tp(p.joint)
            p.extra = {n: (tp(pt), d) for n, (pt, d) in p.extra.items()}

    def measure(self, tmp, margin=3):
        cx, cy, cw, ch = self.canvas
        files = []
        for p in self.parts:
            fn = os.path.join(tmp, "%s_%s.svg" % (self.name, p.name))
            with open(fn, "w") as fh:
                fh.write(svg_text(cw, ch, p.elems, self.defs, (cx, cy)))
            files.append(fn)
        b = bounds(files)
        for p, fn in zip(self.parts, files):
            x, y, w, h = b[fn]
            p.box = (cx + x - margin, cy + y - margin, w + 2 * margin, h + 2 * margin)

    def pivot(self, p, pt):
        x, y, w, h = p.box
        return (round((pt[0] - x) / w, 3), round(1 - (pt[1] - y) / h, 3))

    def local(self, p, pt):
        x, y, _, _ = p.box
        return (round(pt[0] - x, 1), round(pt[1] - y, 1))

    def write_parts(self, out, folder):
        for p in self.parts:
            x, y, w, h = p.box
            piv = self.pivot(p, p.joint) if p.joint else None
            out.write("%s/%s.svg" % (folder, p.name), w, h, p.elems, self.defs, p.desc, piv, vb=(x, y))

    def whole_elems(self, transforms=None, skip=(), include=()):
        """Every part in order; transforms maps part name -> rotation in degrees about its joint
        (or (rotation, dx, dy)); `include` adds parts that the whole figure leaves out."""
        els = []
        transforms = transforms or {}
        for p in self.parts:
            if (not p.in_whole and p.name not in include) or p.name in skip:
                continue
            if p.name in transforms:
                t = transforms[p.name]
                a, dx, dy = (t, 0, 0) if not isinstance(t, tuple) else t
                tr = "rotate(%s %s %s)" % (f(a), f(p.joint[0]), f(p.joint[1]))
                if dx or dy:
                    tr = "translate(%s %s) " % (f(dx), f(dy)) + tr
                els.append(group(p.elems, tr))
            else:
                els.extend(p.elems)
        return els

    def table(self, out, folder):
        """Markdown lines telling how the parts fit together."""
        out.note("")
        out.note("Rig of %s (box = top-left x, y and size in the shared drawing space, y down; "
                 "joint = the turning point in the part's own pixels, top-left origin; "
                 "pivot = the same point normalised with the origin at the bottom-left):" % self.name)
        out.note("")
        out.note("| part | box in rig (x, y, w, h) | joint in part px | pivot | placed on parent at (parent px) |")
        out.note("| --- | --- | --- | --- | --- |")
        for p in self.parts:
            x, y, w, h = p.box
            j = self.local(p, p.joint) if p.joint else None
            piv = self.pivot(p, p.joint) if p.joint else None
            on = ""
            if p.parent:
                par = self.get(p.parent)
                if p.joint:
                    on = "joint at %s on %s" % (fmt_pt(self.local(par, p.joint)), p.parent)
                else:
                    on = "top-left at %s on %s" % (fmt_pt(self.local(par, (x, y))), p.parent)
            out.note("| %s/%s.svg | %d, %d, %d, %d | %s | %s | %s |" % (
                folder, p.name, x, y, w, h, fmt_pt(j) if j else "-",
                "(%g, %g)" % piv if piv else "-", on))
        out.note("")
        out.note("Drawing order, back to front: " + ", ".join(p.name for p in self.parts) + ".")
        out.note("")
        for p in self.parts:
            for k, (pt, desc) in p.extra.items():
                out.note("- %s: %s at %s in %s.svg pixels%s" % (
                    p.name, k, fmt_pt(self.local(p, pt)), p.name, (" — " + desc) if desc else ""))


def fmt_pt(pt):
    return "(%s, %s)" % (f(pt[0]), f(pt[1]))


# ------------------------------------------------------------------------------ geometry bits
def star_points(cx, cy, r1, r2, n=5, rot=-90):
    out = []
    for i in range(n * 2):
        a = math.radians(rot + i * 180.0 / n)
        r = r1 if i % 2 == 0 else r2
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def rounded_star(cx, cy, r1, r2, n=5, rot=-90, soft=0.3):
    """A star with rounded tips and inner corners, as one path (quadratic corners)."""
    p = star_points(cx, cy, r1, r2, n, rot)
    m = len(p)
    d = ""
    for i in range(m):
        a, b, c = p[i - 1], p[i], p[(i + 1) % m]
        s = (b[0] + (a[0] - b[0]) * soft, b[1] + (a[1] - b[1]) * soft)
        e = (b[0] + (c[0] - b[0]) * soft, b[1] + (c[1] - b[1]) * soft)
        d += ("M" if i == 0 else "L") + "%s %s" % (f(s[0]), f(s[1]))
        d += "Q%s %s %s %s" % (f(b[0]), f(b[1]), f(e[0]), f(e[1]))
    return d + "Z"


def blob(cx, cy, r, n=8, wob=0.12, seed=0, rot=0):
    """A soft round blob (bushes, clouds) made of quadratic bumps."""
    pts_ = []
    for i in range(n):
        a = math.radians(rot + i * 360.0 / n)
        k = 1 + wob * math.sin(seed * 1.7 + i * 2.3)
        pts_.append((cx + r * k * math.cos(a), cy + r * k * math.sin(a)))
    return smooth_closed(pts_)


def smooth_closed(p):
    """Closed smooth curve through the midpoints of a polygon (corners become curves)."""
    m = len(p)
    mids = [((p[i][0] + p[(i + 1) % m][0]) / 2, (p[i][1] + p[(i + 1) % m][1]) / 2) for i in range(m)]
    d = "M%s %s" % (f(mids[-1][0]), f(mids[-1][1]))
    for i in range(m):
        d += "Q%s %s %s %s" % (f(p[i][0]), f(p[i][1]), f(mids[i][0]), f(mids[i][1]))
    return d + "Z"


def cloud_path(cx, cy, w, h, bumps=5):
    """A cloud: flat-ish bottom, round bumps on top."""
    d = "M%s %s" % (f(cx - w / 2), f(cy + h / 2))
    step = w / bumps
    x = cx - w / 2
    for i in range(bumps):
        bh = h * (0.75 + 0.25 * math.sin(i * 1.9 + 1))
        d += "C%s %s %s %s %s %s" % (f(x - step * 0.25), f(cy + h / 2 - bh * 1.3), f(x + step * 1.25),
                                     f(cy + h / 2 - bh * 1.3), f(x + step), f(cy + h / 2))
        x += step
    return d + "Z"


def circle_poly(cx, cy, r, n=96):
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n)) for i in range(n)]


def clip_convex(subject, clip):
    """Sutherland–Hodgman: the part of a polygon inside a convex polygon (counter-clockwise
    in y-down screen space means clockwise on paper; orientation is detected)."""
    def area(pg):
        return sum(pg[i][0] * pg[(i + 1) % len(pg)][1] - pg[(i + 1) % len(pg)][0] * pg[i][1] for i in range(len(pg)))

    sign = 1 if area(clip) > 0 else -1

    def inside(p, a, b):
        return sign * ((b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])) >= 0

    def inter(p, q, a, b):
        x1, y1, x2, y2 = p[0], p[1], q[0], q[1]
        x3, y3, x4, y4 = a[0], a[1], b[0], b[1]
        den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4)
        if abs(den) < 1e-12:
            return q
        t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / den
        return (x1 + t * (x2 - x1), y1 + t * (y2 - y1))

    out = subject
    for i in range(len(clip)):
        a, b = clip[i], clip[(i + 1) % len(clip)]
        inp, out = out, []
        if not inp:
            break
        s = inp[-1]
        for e in inp:
            if inside(e, a, b):
                if not inside(s, a, b):
                    out.append(inter(s, e, a, b))
                out.append(e)
            elif inside(s, a, b):
                out.append(inter(s, e, a, b))
            s = e
    return out


def rot_rect(cx, cy, w, h, ang):
    a = math.radians(ang)
    c, s = math.cos(a), math.sin(a)
    out = []
    for dx, dy in ((-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)):
        out.append((cx + dx * c - dy * s, cy + dx * s + dy * c))
    return out


# ------------------------------------------------------------------------------ stroke font
# Glyphs as centre lines on a 100-high em (baseline y=100, x-height y=45, cap y=5); the
# lettering draws each path with a thick round stroke, a darker wider stroke behind it for
# the outline, and a thin light stroke for a shine.
GLYPHS = {
    "D": (62, "M10 8V100M10 8H28C62 8 72 32 72 54S62 100 28 100H10"),
    "B": (60, "M10 8V100M10 8H36C56 8 62 18 62 30S54 52 36 52H10M36 52C60 52 68 62 68 76S58 100 36 100H10"),
    "r": (40, "M10 48V100M10 66C14 52 26 46 42 48"),
    "a": (56, "M54 70C54 54 44 46 32 46S8 56 8 73 18 100 32 100 54 90 54 73M54 48V100"),
    "g": (56, "M54 70C54 54 44 46 32 46S8 56 8 73 18 100 32 100 54 90 54 73M54 48V108C54 126 42 134 30 134S12 128 8 120"),
    "o": (58, "M32 46C48 46 56 58 56 73S48 100 32 100 8 88 8 73 16 46 32 46Z"),
    "n": (54, "M10 48V100M10 66C14 52 24 46 34 46C48 46 54 56 54 68V100"),
    "k": (52, "M10 4V100M50 48L12 78M26 68L52 100"),
    "2": (58, "M10 30C12 14 24 6 34 6C48 6 56 16 56 28C56 44 42 54 10 100H58"),
    "5": (58, "M54 8H16L12 46C18 40 26 38 34 38C48 38 58 50 58 68S48 100 32 100C20 100 12 94 8 86"),
    "+": (56, "M30 36V92M4 64H56"),
}


def word_paths(text, x, y, size, spacing=10):
    """Centre-line path data for `text`, the baseline-left at (x, y), em height `size`."""
    k = size / 100.0
    ds = []
    cx = x
    for ch in text:
        if ch == " ":
            cx += 34 * k
            continue
        adv, d = GLYPHS[ch]
        ds.append(transform_path(d, cx, y - 100 * k, k))
        cx += (adv + spacing) * k
    return ds, cx - x - spacing * k


def transform_path(d, ox, oy, k):
    """Scales and moves absolute path data (M L H V C S Q Z only, as the glyphs use)."""
    toks = re.findall(r"[MLHVCSQZ]|-?\d+(?:\.\d+)?", d)
    out = []
    cmd = None
    coord_i = 0
    for t in toks:
        if t.isalpha():
            cmd = t
            out.append(t)
            coord_i = 0
            continue
        v = float(t)
        if cmd == "H":
            v = ox + v * k
        elif cmd == "V":
            v = oy + v * k
        else:
            v = (ox + v * k) if coord_i % 2 == 0 else (oy + v * k)
            coord_i += 1
        out.append(f(v))
    s = ""
    for t in out:
        if t[0].isalpha():
            s += t
        else:
            s += ("" if s and s[-1].isalpha() else " ") + t
    return s


def lettering(text, x, y, size, fill, line=None, weight=None, spacing=10, shine=True):
    ds, width = word_paths(text, x, y, size, spacing)
    sw = weight or size * 0.2
    line = line or line_of(fill)
    els = []
    for d in ds:
        els.append(path(d, stroke=line, sw=sw + size * 0.1))
    for d in ds:
        els.append(path(d, stroke=fill, sw=sw))
    if shine:
        for d in ds:
            els.append(group([path(d, stroke="#ffffff", sw=sw * 0.22, op=0.45)], "translate(%s %s)" % (
                f(-sw * 0.14), f(-sw * 0.16))))
    return els, width


def union(shapes, fill, line, sw=5):
    """Shapes drawn as one outlined silhouette: strokes first, fills over them."""
    outl = [s % dict(fill=fill, stroke='stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (line, f(sw * 2)))
            for s in shapes]
    fills = [s % dict(fill=fill, stroke="") for s in shapes]
    return outl + fills


def E(cx, cy, rx, ry, rot=0):
    """An ellipse shape for union()."""
    t = ' transform="rotate(%s %s %s)"' % (f(rot), f(cx), f(cy)) if rot else ""
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s"%s fill="%%(fill)s" %%(stroke)s/>' % (
        f(cx), f(cy), f(rx), f(ry), t)


def P(d):
    """A path shape for union()."""
    return '<path d="%s" fill="%%(fill)s" %%(stroke)s/>' % d
