#!/usr/bin/env python3
"""Writes the story scenes with touch tasks: content/Scenes/Scene4.json (dirt spots),
Scene6.json (painting), Scene8.json (the vase) and Scene10.json (the dusty picture), and the
camera animators of Scene6 and Scene10 (content/Resources/Scenes/<Scene>/Zoom.controller.json).

World units at 100 art pixels per unit. The cameras follow the pattern for every screen
shape (docs/architecture.md): the shared scene camera with a design size S (4.5, half the
16:9 view's height), zooms keying that size; what the child needs lies within ±1.52 S × ±0.85 S
of the camera in every view it passes through (touch targets 0.3 units further in), clear of
the in-scene menu at the top left, and is at least 1.5 units (120 px at 1280×720) across. The
backgrounds reach 11 × 5.2 units from the middle. Run it again after moving something.
"""
import os
import re

from scene_file import ROOT, obj, write_resource, write_scene

ART = os.path.join(ROOT, "content", "Resources", "Art")


def sprite(path, order, color=None):
    c = {"type": "SpriteRenderer", "sprite": "Art/" + path, "sortingOrder": order}
    if color:
        c["color"] = color
    return c


def box(w, h, offset=None):
    c = {"type": "BoxCollider2D", "size": [round(w, 3), round(h, 3)]}
    if offset:
        c["offset"] = offset
    return c


def camera(background, size=4.5):
    return {"name": "Main Camera", "template": "Cameras/SceneCamera",
            "set": {"": {"Camera": {"orthographicSize": size, "backgroundColor": background}}}}


def common(scene):
    """What every story scene carries: sounds, the back key, the background, the menu."""
    return [
        obj("Sounds", components=[{"type": "SoundEffectsController"}, {"type": "Talker"}, {"type": "SFX"}]),
        obj("Back", components=[{"type": "SwitchBackToScene", "target_scene": "Map"}]),
        obj("Background", components=[sprite("Scenes/%s/Background" % scene, -100)]),
        obj("InGameCanvas", template="UI/InGameButtons"),
    ]


def pepa(pos, facing_left=False):
    o = obj("Pepa", pos, template="Characters/Pepa/Pepa")
    o["transform"]["scale"] = 0.95
    if facing_left:
        o["transform"]["rotation"] = [0, 180, 0]
    return o


def dragon(pos, facing_left=True):
    o = obj("Dragon", pos, template="Characters/Dragon/Dragon")
    o["transform"]["scale"] = 0.9
    if facing_left:
        o["transform"]["rotation"] = [0, 180, 0]
    return o


def point(name, pos):
    return obj(name, pos)


def curve(path, prop, keys):
    return {"path": path, "property": prop, "keys": [[round(t, 3), v] for t, v in keys]}


def zoom_controller(names, wide, close, seconds_in, seconds_out, camera_path, extra_close=()):
    """Wide ⇄ close camera: the states `names` = (zoom in, zoomed, zoom out); `extra_close`
    curves hold while zoomed (keyed at the end of the zoom in)."""
    zin, zoomed, zout = names

    def cam(keys_size, keys_x, keys_y):
        return [curve(camera_path, "designSize", keys_size), curve(camera_path, "position.x", keys_x),
                curve(camera_path, "position.y", keys_y)]

    def hold(state):
        return cam([(0, state[0])], [(0, state[1])], [(0, state[2])])

    def move(a, b, t):
        return cam([(0, a[0]), (t, b[0])], [(0, a[1]), (t, b[1])], [(0, a[2]), (t, b[2])])

    return {
        "parameters": [],
        "defaultState": "Wide",
        "states": [
            {"name": "Wide", "clip": {"length": 1, "loop": True, "curves": hold(wide)}},
            {"name": zin, "clip": {"length": seconds_in, "loop": False,
                                   "curves": move(wide, close, seconds_in) +
                                   [curve(p, prop, [(seconds_in, v)]) for p, prop, v in extra_close]},
             "transitions": [{"to": zoomed, "hasExitTime": True, "exitTime": 1.0}]},
            {"name": zoomed, "clip": {"length": 1, "loop": True,
                                      "curves": hold(close) + [curve(p, prop, [(0, v)]) for p, prop, v in extra_close]}},
            {"name": zout, "clip": {"length": seconds_out, "loop": False, "curves": move(close, wide, seconds_out)},
             "transitions": [{"to": "Wide", "hasExitTime": True, "exitTime": 1.0}]},
        ],
    }


# ------------------------------------------------------------------------------------ Scene4
# Spots (world x, y): on the cupboards, on the tiles, on the floor. The heroine stands on the
# floor line y = -1.51 (the kitchen's floor starts at art y 610, world -1.6).
DIRT = [(-3.2, -0.6, 1), (2.4, 1.4, 2), (0.6, -2.2, 3), (3.6, -0.5, 1)]


def scene4():
    spots = []
    for k, (x, y, art) in enumerate(DIRT):
        spots.append(obj("Dirt1 (%d)" % (k + 1), (x, y), [sprite("Scenes/Scene4/Dirt%d" % art, 5), box(1.5, 1.2),
                                                          {"type": "Scene_4Dirt"}], scale=1.3))
    objects = [camera("#fff4d6"),
               obj("Scene4", components=[{"type": "Scene4", "effect": "Effects/SparkleBurst"}])]
    objects += common("Scene4")
    objects += [obj("AllDirt", children=spots),
                pepa((-0.5, -1.51)),
                dragon((5.6, -2.6)),
                point("Point1", (2.2, -2.5)),
                point("Point2", (-0.8, -1.51))]
    write_scene("Scene4", objects)


# ------------------------------------------------------------------------------------ Scene6
PICTURE_SCALE = 1.7
PICTURE_AT = (0, 0.5)
# Sorting of the grey parts (their coloured twins one above) and the smallest collider side
# in the picture's pixels (so that a part is at least 1.5 units across when zoomed in).
PARTS = {"Sky": 11, "Hill": 13, "Sun": 13, "House": 15, "Roof": 15, "Flower": 17}
MIN_SIDE = 80


def art_rows(section):
    """The manifest rows of one section: file → (width, height, description)."""
    rows = {}
    with open(os.path.join(ART, "README.md"), encoding="utf-8") as f:
        text = f.read()
    part = text.split("## " + section + "\n", 1)[1].split("\n## ", 1)[0]
    for m in re.finditer(r"^\| (\S+\.svg) \| (\d+)×(\d+) \| ([^|]*) \|", part, re.M):
        rows[m.group(1)] = (int(m.group(2)), int(m.group(3)), m.group(4))
    return rows


def scene6():
    rows = art_rows("Scene6")
    fw, fh, _ = rows["Scenes/Scene6/PictureFrame.svg"]
    parts = []
    for name, order in PARTS.items():
        w, h, desc = rows["Scenes/Scene6/%s.svg" % name]
        bx, by = map(int, re.search(r"top-left at \((\d+), (\d+)\)", desc).groups())
        local = ((bx + w / 2 - fw / 2) / 100.0, (fh / 2 - (by + h / 2)) / 100.0)
        sparkles = obj("Sparkles", components=[
            {"type": "ParticleSystem", "sprite": "Art/Map/Sparkle", "sortingOrder": 30, "loop": True, "duration": 1,
             "startLifetime": [0.6, 1.0], "startSpeed": [0.1, 0.35], "startSize": [0.12, 0.24],
             "rateOverTime": 3 + w * h / 12000.0, "shapeType": "Circle", "radius": round(min(w, h) / 250.0, 2),
             "maxParticles": 16, "startColor": "#fff7b0"}])
        parts.append(obj(name, local, [sprite("Scenes/Scene6/%s" % name, order),
                                       box(max(w, MIN_SIDE) / 100.0, max(h, MIN_SIDE) / 100.0),
                                       {"type": "Scene6_OnPaint"}],
                         [obj("PaintEffect", children=[sparkles], active=False)]))
        parts.append(obj(name + "_True", local, [sprite("Scenes/Scene6/%s_True" % name, order + 1, [1, 1, 1, 0])]))
    picture = obj("Kartina", PICTURE_AT, [sprite("Scenes/Scene6/PictureFrame", 10)], parts, scale=PICTURE_SCALE)
    root = obj("Scene6", components=[{"type": "Scene6", "winEffect": "Effects/MagicBurst"},
                                     {"type": "Animator", "controller": "Scenes/Scene6/Zoom"}],
               children=[camera("#fff0f6"), picture])
    objects = [root] + common("Scene6")
    objects += [pepa((-4.6, -3.0)), dragon((5.4, -3.2))]
    write_scene("Scene6", objects)
    sparkle_paths = [("Kartina/%s/PaintEffect" % n, "active", True) for n in PARTS]
    write_resource("Scenes/Scene6/Zoom.controller.json",
                   zoom_controller(("Scene8_ZoomIn", "Zoomed", "Scene8_ZoomOut"), (4.5, 0, 0),
                                   (3.6, PICTURE_AT[0], PICTURE_AT[1]), 1.2, 1.2, "Main Camera", sparkle_paths))


# ------------------------------------------------------------------------------------ Scene8
VASE_SCALE = 1.5
VASE_CENTRE = (0, 1.2)  # the whole vase's centre; its bottom stands on the table (world -0.9)
# Pieces: art name, number, where it lies at the start, collider in its own units.
PIECES = [("Top", 1, (-3.4, -2.7), (1.2, 1.0)), ("Middle", 2, (3.7, -2.6), (1.6, 1.1)),
          ("Bottom", 3, (0.2, -2.75), (1.6, 1.0))]


def scene8():
    rows = art_rows("Scene8")
    vw, vh, _ = rows["Scenes/Scene8/Vase.svg"]
    places, pieces = [], []
    for name, number, home, (cw, ch) in PIECES:
        w, h, desc = rows["Scenes/Scene8/VasePiece%s.svg" % name]
        bx, by = map(int, re.search(r"sits at \((\d+), (\d+)\)", desc).groups())
        local = ((bx + w / 2 - vw / 2) / 100.0, (vh / 2 - (by + h / 2)) / 100.0)
        places.append(obj("VasePlace (%d)" % number, local,
                          [sprite("Scenes/Scene8/VasePlace%s" % name, 0), box(w / 100.0, h / 100.0),
                           {"type": "Scene8_VaseParent", "number": number}, {"type": "DragGame_Parent"}]))
        pieces.append(obj("vase part (%d)" % number, home,
                          [sprite("Scenes/Scene8/VasePiece%s" % name, 1), box(cw, ch),
                           {"type": "Scene8_VaseChild", "number": number}, {"type": "DragGame_Child"}],
                          scale=VASE_SCALE))
    objects = [camera("#e3f4ec"),
               obj("Scene8", components=[{"type": "Scene8", "winEffect": "Effects/MagicBurst"}])]
    objects += common("Scene8")
    objects += [obj("VaseParent", VASE_CENTRE, children=places, scale=VASE_SCALE)]
    objects += pieces
    objects += [pepa((-5.0, -3.4)), dragon((7.0, -3.2)), point("DragonWay_1", (3.0, -3.3))]
    write_scene("Scene8", objects)


# ----------------------------------------------------------------------------------- Scene10
PICTURE10_AT = (0, 1.4)
PICTURE10_SCALE = 1.5
# A mask pixel 0.02 units square over the 6 × 4.5 dust (smooth edges where the sponge went);
# the brush (WipeBrush, 136 × 112) covers 54 × 45 mask pixels, about the sponge's size.
MASK = {"Width": 300, "Height": 225, "scale": 2.5}


def scene10():
    elements = obj("Elements", PICTURE10_AT, children=[
        obj("Picture", components=[sprite("Scenes/Scene10/Picture", 10)], scale=PICTURE10_SCALE),
        obj("Dust", components=[dict(sprite("Scenes/Scene10/Dust", 11), material="Scenes/Scene10/Dust"),
                                box(4.0, 3.0)], scale=PICTURE10_SCALE)])
    root = obj("Scene10", components=[{"type": "Scene10", "winEffect": "Effects/MagicBurst"},
                                      {"type": "Animator", "controller": "Scenes/Scene10/Zoom"}],
               children=[camera("#f3e6ff")])
    objects = [root] + common("Scene10")
    objects += [elements,
                obj("MaskCamera", components=[dict({"type": "MaskCamera", "dust": {"path": "Elements/Dust"},
                                                    "eraser_material": "Scenes/Scene10/Eraser"}, **MASK)]),
                obj("Cleaning", components=[{"type": "Cleaning"}, {"type": "InputManager"}]),
                obj("Sponge", PICTURE10_AT, [{"type": "Scene10_Moch"}],
                    [obj("SpongeSprite", components=[sprite("Scenes/Scene10/Sponge", 40, [1, 1, 1, 0])])],
                    scale=1.2),
                point("WipeFingerTutor", PICTURE10_AT),
                pepa((-4.8, -3.3)), dragon((7.6, -3.2)), point("Dragon_1", (3.4, -3.3))]
    write_scene("Scene10", objects)
    write_resource("Scenes/Scene10/Zoom.controller.json",
                   zoom_controller(("ZoomIN", "ZoomedIn", "ZoomOut"), (4.5, 0, 0),
                                   (3.4, PICTURE10_AT[0], PICTURE10_AT[1] - 0.3), 1.5, 1.5, "Main Camera"))


def main():
    scene4()
    scene6()
    scene8()
    scene10()


if __name__ == "__main__":
    main()
