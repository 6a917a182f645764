"""Writes a scene the generators made into content/Scenes/<name>.json."""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def write_resource(rel, data):
    """Writes a generated resource (controller, sprite settings…) into content/Resources/<rel>."""
    out = os.path.join(ROOT, "content", "Resources", rel)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print("wrote", out)


def write_scene(name, objects):
    out = os.path.join(ROOT, "content", "Scenes", name + ".json")
    with open(out, "w", encoding="utf-8") as f:
        json.dump({"format": 1, "objects": objects}, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print("wrote", out)


def obj(name, pos=None, components=None, children=None, scale=None, rotation=None, **extra):
    """A scene object: a transform only for what is given, extra keys (active, tag…) as they are."""
    o = {"name": name}
    o.update(extra)
    t = {}
    if pos is not None:
        t["position"] = [round(v, 3) for v in (list(pos) + [0] * (3 - len(pos)))]
    if rotation is not None:
        t["rotation"] = rotation
    if scale is not None:
        t["scale"] = scale
    if t:
        o["transform"] = t
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def rect(anchor, pos, size, pivot=None):
    """A UI rectangle: anchor point, position and size in canvas units, optional pivot."""
    r = {"anchor": anchor, "pos": pos, "size": size}
    if pivot:
        r["pivot"] = pivot
    return r


def image(sprite, **extra):
    """A UI image keeping its sprite's aspect, with any further fields as given."""
    c = {"type": "Image", "sprite": sprite, "preserveAspect": True}
    c.update(extra)
    return c
