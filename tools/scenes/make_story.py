#!/usr/bin/env python3
"""Writes the birthday scene (Scene2), the seven hiding scenes (Scene3, 5, 7, 9, 11, 13, 15) and
what they share: the animals panel, the animals the heroine turns into, the bursts and the
animator controllers of the pieces.

World units, the scene camera at the origin with a design size of 4.5 (every screen shape
shows x in ±6.85, y in ±3.83; touch targets stay another 0.3 units inside, and are at least
1.5 units across, 120 px at 1280×720); the backgrounds reach past the widest and the tallest
view. Sprites are centred on their object unless their art has a sprite file with a pivot.

Run it again after changing a layout: python3 tools/scenes/make_story.py
"""
import json
import os
import re

from scene_file import ROOT, write_resource, write_scene

RES = os.path.join(ROOT, "content", "Resources")
ART = os.path.join(RES, "Art")
ANIMALS = ["OrangeFox", "GreenFrog", "BlueFish", "YellowChicken", "BlackCrow", "BrownLizard", "WhiteBird"]


def r3(v):
    return round(v, 3)


def svg_size(rel):
    with open(os.path.join(ART, rel + ".svg"), encoding="utf-8") as f:
        head = f.read(300)
    w, h = re.search(r'width="(\d+)" height="(\d+)"', head).groups()
    return int(w) / 100.0, int(h) / 100.0




def sprite(path, order, color=None):
    c = {"type": "SpriteRenderer", "sprite": path, "sortingOrder": order}
    if color:
        c["color"] = color
    return c


def obj(name, pos=(0, 0), components=(), children=(), active=True, scale=None, rotation=None):
    o = {"name": name, "transform": {"position": [r3(pos[0]), r3(pos[1]), 0]}}
    if scale is not None:
        o["transform"]["scale"] = scale
    if rotation is not None:
        o["transform"]["rotation"] = rotation
    if not active:
        o["active"] = False
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def curve(path, prop, keys):
    return {"path": path, "property": prop, "keys": [[r3(t), r3(v)] for t, v in keys]}


def state(name, length, curves, loop=False, transitions=()):
    s = {"name": name, "clip": {"length": length, "loop": loop, "curves": curves}}
    if transitions:
        s["transitions"] = list(transitions)
    return s


def on(param, to, mode="if"):
    return {"to": to, "conditions": [{"parameter": param, "mode": mode}]}


def after(to):
    return {"to": to, "hasExitTime": True, "exitTime": 1}


# ------------------------------------------------------------------------ shared controllers
def panel_item_controller():
    """An animal picture: hidden below its place, it pops up into it, bounces when pressed and
    drops away again."""
    def look(t, y, s, a):
        return [(t, y)], [(t, s)], [(t, a)]

    def clip(keys):
        ys, ss, al = [], [], []
        for t, y, s, a in keys:
            ys.append((t, y))
            ss.append((t, s))
            al.append((t, a))
        return [curve("", "position.y", ys), curve("", "scale.x", ss), curve("", "scale.y", ss), curve("", "alpha", al)]

    hidden = clip([(0, -0.9, 0.01, 0)])
    showing = clip([(0, -0.9, 0.3, 0), (0.18, 0.05, 0.95, 1), (0.28, 0.14, 1.1, 1), (0.4, 0, 1, 1)])
    shown = clip([(0, 0, 1, 1)])
    pressed = clip([(0, 0, 1, 1), (0.08, -0.04, 0.84, 1), (0.2, 0.06, 1.16, 1), (0.35, 0, 1, 1)])
    hiding = clip([(0, 0, 1, 1), (0.1, 0.12, 1.05, 1), (0.3, -0.9, 0.3, 0)])
    return {
        "parameters": [{"name": "Show", "type": "bool"}, {"name": "Pressed", "type": "trigger"}],
        "defaultState": "Hidden",
        "states": [
            state("Hidden", 1, hidden, True, [on("Show", "Showing")]),
            state("Showing", 0.4, showing, False, [on("Show", "Hiding", "ifNot"), after("Shown")]),
            state("Shown", 1, shown, True, [on("Show", "Hiding", "ifNot"), on("Pressed", "Pressed")]),
            state("Pressed", 0.35, pressed, False, [on("Show", "Hiding", "ifNot"), after("Shown")]),
            state("Hiding", 0.3, hiding, False, [on("Show", "Showing"), after("Hidden")]),
        ],
    }


def animal_controller():
    """The animal the heroine turns into: it breathes while it waits and hops (or flutters)
    when it moves. "Body" stands at the feet, so it squashes on the ground."""
    params = [{"name": p, "type": t} for p, t in (("Walk", "bool"), ("IdleTalking", "bool"), ("sit", "bool"),
                                                  ("Magic", "trigger"), ("fandomOffset", "float"))]
    idle = [curve("Body", "scale.y", [(0, 1), (0.8, 1.04), (1.6, 1)]),
            curve("Body", "scale.x", [(0, 1), (0.8, 0.98), (1.6, 1)]),
            curve("Body", "position.y", [(0, 0)]), curve("Body", "rotation.z", [(0, 0)])]
    hop = [curve("Body", "position.y", [(0, 0), (0.2, 0.28), (0.4, 0)]),
           curve("Body", "rotation.z", [(0, 0), (0.1, 6), (0.3, -6), (0.4, 0)]),
           curve("Body", "scale.y", [(0, 0.92), (0.1, 1.05), (0.35, 1), (0.4, 0.92)]),
           curve("Body", "scale.x", [(0, 1.05), (0.1, 0.97), (0.4, 1.05)])]
    return {"parameters": params, "defaultState": "Idle",
            "states": [state("Idle", 1.6, idle, True, [on("Walk", "Walk")]),
                       state("Walk", 0.4, hop, True, [on("Walk", "Idle", "ifNot")])]}


def pulse_controller(low, high, length, alpha=None):
    keys = [(0, low), (length / 2, high), (length, low)]
    curves = [curve("", "scale.x", keys), curve("", "scale.y", keys)]
    if alpha:
        curves.append(curve("", "alpha", [(0, alpha[0]), (length / 2, alpha[1]), (length, alpha[0])]))
    return {"parameters": [], "defaultState": "Pulse", "states": [state("Pulse", length, curves, True)]}


def appear_controller(size):
    keys = [(0, 0.05), (0.3, size * 1.15), (0.45, size)]
    return {"parameters": [], "defaultState": "Appear",
            "states": [state("Appear", 0.45, [curve("", "scale.x", keys), curve("", "scale.y", keys)], False,
                             [after("Stay")]),
                       state("Stay", 1, [curve("", "scale.x", [(0, size)]), curve("", "scale.y", [(0, size)])], True)]}


def look_eyes_controller():
    keys = [(0, 0), (0.5, -14), (1.2, -14), (1.7, 14), (2.4, 14), (2.8, 0)]
    return {"parameters": [], "defaultState": "Look",
            "states": [state("Look", 2.8, [curve("", "position.x", [(t, v / 100.0) for t, v in keys])], True)]}


def camera_controller(size):
    """Wide, and the "Zoom" the script plays: a slow glide in to the design size `size`, then
    held. Camera animations key the design size, so the fit to the screen's shape stays."""
    def hold(v):
        return [curve("", "designSize", [(0, v)])]

    return {"parameters": [], "defaultState": "Wide",
            "states": [state("Wide", 1, hold(4.5), True),
                       state("Zoom", 2.5, [curve("", "designSize", [(0, 4.5), (2.5, size)])], False, [after("Zoomed")]),
                       state("Zoomed", 1, hold(size), True)]}


# ------------------------------------------------------------------------------- templates
def particles(sprite_path, order, **kw):
    c = {"type": "ParticleSystem", "sprite": sprite_path, "sortingOrder": order, "loop": False, "rateOverTime": 0,
         "shapeType": "Circle", "simulationSpace": "World"}
    c.update(kw)
    return c


def magic_cloud_burst():
    """The cloud of a transformation: puffs that swell over the spot, and sparkles."""
    return {"format": 1, "root": {
        "name": "MagicCloudBurst",
        "components": [particles("Art/Effects/MagicCloud", 60, duration=1.0, startLifetime=[0.9, 1.4],
                                 startSpeed=[0.4, 1.3], startSize=[1.2, 2.0], radius=0.5, maxParticles=12,
                                 bursts=[{"time": 0, "count": 7}, {"time": 0.15, "count": 4}])],
        "children": [{"name": "Sparkles", "components": [
            particles("Art/Map/Sparkle", 61, duration=1.0, startLifetime=[0.6, 1.1], startSpeed=[1.2, 2.6],
                      startSize=[0.2, 0.45], radius=0.6, maxParticles=30, startColor="#fff36b",
                      bursts=[{"time": 0.05, "count": 22}])]}]}}


def pick_item_burst():
    """The twinkle with which each candle appears."""
    return {"format": 1, "root": {
        "name": "2D_PickItem_02",
        "components": [particles("Art/Map/Sparkle", 70, duration=0.8, startLifetime=[0.5, 0.9],
                                 startSpeed=[0.6, 1.4], startSize=[0.15, 0.32], radius=0.3, maxParticles=20,
                                 startColor="#fff6b8", bursts=[{"time": 0, "count": 14}])],
        "children": [{"name": "Glow", "components": [
            particles("Art/Effects/ParticleDot", 69, duration=0.8, startLifetime=0.6, startSpeed=0, startSize=1.1,
                      radius=0.01, maxParticles=2, startColor="#ffe27a", bursts=[{"time": 0, "count": 1}])]}]}}


def point_burst():
    """The puff when a magic point is touched."""
    return {"format": 1, "root": {
        "name": "MagicPointBurst",
        "components": [particles("Art/Scenes/Scene2/MagicPuff", 75, duration=0.8, startLifetime=[0.5, 0.8],
                                 startSpeed=[0.2, 0.6], startSize=[1.0, 1.5], radius=0.1, maxParticles=4,
                                 bursts=[{"time": 0, "count": 2}])],
        "children": [{"name": "Sparkles", "components": [
            particles("Art/Map/Sparkle", 76, duration=0.8, startLifetime=[0.5, 0.9], startSpeed=[1.5, 3.0],
                      startSize=[0.18, 0.36], radius=0.2, maxParticles=24, startColor="#ffd6f0",
                      bursts=[{"time": 0, "count": 18}])]}]}}


def tablet_bloom():
    """The glow that flares on the dragon's tablet."""
    return {"format": 1, "root": {
        "name": "TabletBloom",
        "components": [particles("Art/Effects/TabletGlow", 80, duration=1.0, loop=True, startLifetime=1.1,
                                 startSpeed=0, startSize=[1.6, 2.4], radius=0.01, rateOverTime=2.5, maxParticles=4,
                                 bursts=[{"time": 0, "count": 1}])],
        "children": [{"name": "Sparkles", "components": [
            particles("Art/Map/Sparkle", 81, duration=1.0, loop=True, startLifetime=[0.6, 1.0],
                      startSpeed=[0.8, 1.8], startSize=[0.15, 0.3], radius=0.4, rateOverTime=14, maxParticles=24,
                      startColor="#c8f0ff")]}]}}


def animal_template(name):
    w, h = svg_size("Animals/" + name)
    return {"format": 1, "root": {
        "name": name,
        "transform": {"scale": 0.8},
        "components": [{"type": "Animator", "controller": "Animals/Animal"},
                       {"type": "PlayerController", "playerType": "other"}],
        "children": [{"name": "Body", "children": [
            {"name": "Sprite", "transform": {"position": [0, r3(h / 2), 0]},
             "components": [sprite("Art/Animals/" + name, 12)]}]}]}}


PANEL_SPACING = 1.62


def panel_template():
    items = []
    for i, name in enumerate(ANIMALS):
        items.append({"name": name, "transform": {"position": [r3((i - 3) * PANEL_SPACING), 0, 0]},
                      "components": [sprite("Art/Animals/Icons/" + name, 31),
                                     {"type": "CircleCollider2D", "radius": 0.78},
                                     {"type": "Animator", "controller": "Scenes/Hide/PanelItem"},
                                     {"type": "Panel_AnimalsItem"}]})
    body = {"name": "Panel_AnimalsObj", "components": [sprite("Art/Scenes/Hide/Panel", 30)], "children": items}
    return {"format": 1, "root": {"name": "Panel_Animals", "components": [{"type": "Panel_Animals"}],
                                  "children": [body]}}


# ---------------------------------------------------------------------------------- scenes
def common(scene_type, fields, sky, camera_components=()):
    return [
        {"name": "Main Camera", "template": "Cameras/SceneCamera",
         "set": {"": {"Camera": {"orthographicSize": 4.5, "backgroundColor": sky}}},
         "components": list(camera_components) + [dict({"type": scene_type}, **fields)]},
        {"name": "Sounds", "components": [{"type": "SoundEffectsController"}, {"type": "Talker"}, {"type": "SFX"}]},
        {"name": "Back", "components": [{"type": "SwitchBackToScene", "target_scene": "Map"}]},
    ]


def character(name, template, pos, scale, facing_left=False, order=None):
    o = {"name": name, "template": template, "transform": {"position": [r3(pos[0]), r3(pos[1]), 0], "scale": scale}}
    if facing_left:
        o["transform"]["rotation"] = [0, 180, 0]
    if order is not None:
        o["set"] = {"": {"SkeletonAnimation": {"sortingOrder": order}}}
    return o


HEROINE = (-3.4, -3.55)
DRAGON = (4.4, -3.5)
DRAGON_SCALE = 0.9
# The tablet's centre on the dragon's body (his rig), facing left.
TABLET = (DRAGON[0] - 0.22 * DRAGON_SCALE, DRAGON[1] + 0.86 * DRAGON_SCALE)

# Where each scene's animal appears, and the dragon's two stops (with the size at each).
HIDES = {
    3: dict(animal="OrangeFox", point=("TransPos", (-4.9, -3.45)), sky="#bfe8ff"),
    5: dict(animal="GreenFrog", point=("TransPos", (-4.9, -3.45)), sky="#fff1cf"),
    7: dict(animal="BlueFish", point=("TransformationPosition", (-5.5, -3.75)), sky="#d6f1ff",
            front=("WaterFront", "Art/Scenes/Scene7/WaterFront", (-5.5, -3.5), 0.77)),
    9: dict(animal="YellowChicken", point=("TransPos", (-4.6, -3.45)), sky="#cfeaf5"),
    11: dict(animal="BlackCrow", point=("TransPos", (-4.75, -0.45)), sky="#ffd9c4",
             dragon_1=(0.9, -1.7)),
    13: dict(animal="BrownLizard", point=("TransPos", (-4.9, -2.85)), sky="#e9f2f0"),
    15: dict(animal="WhiteBird", point=("TransPos", (-4.7, 0.35)), sky="#f3f4ff"),
}


def hide_scene(n):
    h = HIDES[n]
    fields = {"effect": "Effects/MagicCloudBurst", "sourceTransformationObj": "Animals/" + h["animal"]}
    if n == 15:
        fields["effectBloomIpad"] = "Effects/TabletBloom"
    objects = common("Scene%d" % n, fields, h["sky"])
    objects.append(obj("Garden", components=[sprite("Art/Scenes/Scene%d/Background" % n, -100)]))
    objects.append(character("Pepa", "Characters/Pepa/Pepa", HEROINE, 0.95))
    objects.append(character("Dragon", "Characters/Dragon/Dragon", DRAGON, DRAGON_SCALE, facing_left=True))
    name, at = h["point"]
    objects.append(obj(name, at))
    objects.append(obj("Dragon_1", h.get("dragon_1", (-0.6, -3.5))))
    objects.append(obj("Dragon_2", (2.6, -3.5)))
    if "front" in h:
        fname, fsprite, fat, fscale = h["front"]
        objects.append(obj(fname, fat, [sprite(fsprite, 25)], scale=fscale))
    # The dragon's searching bubble over his head while he calls out.
    objects.append(obj("Glaza (2)", (DRAGON[0] - 0.9, DRAGON[1] + 3.6), [sprite("Art/Scenes/Hide/LookBubble", 40)],
                       [obj("Eyes", (0, 0.05), [sprite("Art/Scenes/Hide/LookEyes", 41),
                                                 {"type": "Animator", "controller": "Scenes/Hide/LookEyes"}])],
                       active=False))
    if n == 15:
        objects.append(obj("tablet", TABLET))
    objects.append({"name": "Panel_Animals", "template": "Scenes/Hide/Panel_Animals",
                    "transform": {"position": [0, 1.9, 0]}})
    objects.append({"name": "InGameCanvas", "template": "UI/InGameButtons"})
    write_scene("Scene%d" % n, objects)


# Scene2: the table in the middle, the cake on it; the candles wait on a tray in front.
TABLE_TOP = -0.92
CAKE = (0, 0.9)
CAKE_SCALE = 1.2
# Candle places on the cake (Cake.svg pixels: the rosettes on the top tier), in cake units.
CANDLE_PLACES = [(104, 78), (152, 75), (200, 73.8), (248, 75), (296, 78)]
CANDLE_ROW_Y = -3.3
CANDLE_XS = [-3.2, -1.6, 0, 1.6, 3.2]
STAR = dict(centre=(0.2, 0.5), radius=2.05)


def star_points():
    import math
    cx, cy = STAR["centre"]
    r = STAR["radius"]
    tips = [(cx + r * math.cos(math.radians(90 - 72 * k)), cy + r * math.sin(math.radians(90 - 72 * k)))
            for k in range(5)]
    # One stroke: top, bottom right, upper left, upper right, bottom left, and the top again.
    return [tips[i] for i in (0, 2, 4, 1, 3, 0)]


def scene2():
    objects = common("Scene2", {"effect": "Scene2/MagicPointBurst"}, "#ffe6cf",
                     [{"type": "Animator", "controller": "Scenes/Scene2/Camera"}])
    objects.append(obj("Room", components=[sprite("Art/Scenes/Scene2/Background", -100)]))
    tw, th = svg_size("Scenes/Scene2/PartyTable")
    objects.append(obj("PartyTable", (0, TABLE_TOP + 0.18 - th / 2), [sprite("Art/Scenes/Scene2/PartyTable", 15)]))
    objects.append(obj("CandleTray", (0, CANDLE_ROW_Y - 0.08), [sprite("Art/Scenes/Scene2/CandleTray", 35)],
                       scale=0.8))

    cw, ch = svg_size("Scenes/Scene2/Cake")
    cake_children = []
    for i, (x, y) in enumerate(CANDLE_PLACES):
        cake_children.append(obj("CandlePos%d" % (i + 1), ((x - 200) / 100.0, (ch * 50 - y) / 100.0),
                                 [sprite("Art/Scenes/Scene2/CandlePlace", 21),
                                  {"type": "Scene8_VaseParent", "number": i + 1}]))
    for i, wx in enumerate(CANDLE_XS):
        local = ((wx - CAKE[0]) / CAKE_SCALE, (CANDLE_ROW_Y - CAKE[1]) / CAKE_SCALE)
        cake_children.append(obj("TheCandle (%d)" % (i + 1), local, [
            sprite("Art/Scenes/Scene2/Candle", 40),
            {"type": "BoxCollider2D", "size": [1.3, 1.45], "offset": [0, 0.6]},
            {"type": "Scene8_VaseChild", "number": i + 1}],
            [obj("Candle_Fire", (0, 1.07), [sprite("Art/Scenes/Scene2/Flame", 41),
                                            {"type": "Animator", "controller": "Scenes/Scene2/Flame"}],
                 active=False)], active=False))
    objects.append(obj("CakeBIG", CAKE, [sprite("Art/Scenes/Scene2/Cake", 20),
                                         {"type": "BoxCollider2D", "size": [3.4, 2.5], "offset": [0, -0.15]},
                                         {"type": "Scene2_Cake"}], cake_children, scale=CAKE_SCALE))
    # Scene16's sliced cake and plates live here too; this scene keeps them hidden.
    objects.append(obj("Cake2", (0, 0.6), active=False))
    objects.append(obj("Plates", (0, -1.0), active=False))

    objects.append(character("Pepa", "Characters/Pepa/Pepa", (-5.0, -3.55), 0.95, order=50))
    # The friends sit behind the table, beside the cake.
    objects.append(character("Bunny", "Characters/Friends/Bunny/Bunny", (-2.75, -1.2), 0.74, order=6))
    objects.append(character("Hedgehog", "Characters/Friends/Hedgehog/Hedgehog", (2.4, -1.25), 0.72,
                             facing_left=True, order=7))
    objects.append(character("BearCub", "Characters/Friends/BearCub/BearCub", (3.35, -1.15), 0.74, facing_left=True,
                             order=5))
    objects.append(character("Dragon", "Characters/Dragon/Dragon", (11.5, -3.5), DRAGON_SCALE, facing_left=True,
                             order=52))
    objects.append(obj("Dragon_1", (4.9, -3.5)))

    points = star_points()
    for i, (x, y) in enumerate(points):
        objects.append(obj("Point%d" % i, (x, y), [
            sprite("Art/Scenes/Scene2/MagicPoint", 72 + i),
            {"type": "CircleCollider2D", "radius": 0.78},
            {"type": "Animator", "controller": "Scenes/Scene2/MagicPoint"}],
            [obj("Glow", components=[particles("Art/Map/Sparkle", 78, duration=1.0, loop=True, playOnAwake=True,
                                               startLifetime=[0.5, 0.9], startSpeed=[0.3, 0.8],
                                               startSize=[0.12, 0.26], radius=0.45, rateOverTime=10,
                                               maxParticles=14, startColor="#fff6b8")])],
            active=False, scale=1.1))
    objects.append(obj("SmallGame", components=[
        {"type": "LineRenderer", "positions": [[r3(points[0][0]), r3(points[0][1]), 0]], "startWidth": 0.16,
         "endWidth": 0.16, "startColor": "#ffe27a", "endColor": "#ff9fd6", "sortingOrder": 68}], active=False))
    objects.append(obj("MagicEffectPos", (2.7, TABLE_TOP + 0.05), children=[
        obj("Cookies", (0, 0.12), [sprite("Art/Scenes/Scene2/Cookies", 45),
                                   {"type": "Animator", "controller": "Scenes/Scene2/Cookies"}]),
        obj("Sparkles", (0, 0.5), [particles("Art/Map/Sparkle", 46, duration=1.2, startLifetime=[0.6, 1.2],
                                             startSpeed=[1.0, 2.2], startSize=[0.18, 0.4], radius=0.5,
                                             maxParticles=30, startColor="#fff36b",
                                             bursts=[{"time": 0, "count": 24}])])], active=False))
    objects.append({"name": "InGameCanvas", "template": "UI/InGameButtons"})
    write_scene("Scene2", objects)


def main():
    write_resource("Scenes/Hide/PanelItem.controller.json", panel_item_controller())
    write_resource("Scenes/Hide/Panel_Animals.prefab.json", panel_template())
    write_resource("Scenes/Hide/LookEyes.controller.json", look_eyes_controller())
    write_resource("Animals/Animal.controller.json", animal_controller())
    for name in ANIMALS:
        write_resource("Animals/%s.prefab.json" % name, animal_template(name))
    write_resource("Effects/MagicCloudBurst.prefab.json", magic_cloud_burst())
    write_resource("Effects/TabletBloom.prefab.json", tablet_bloom())
    write_resource("Scene2/2D_PickItem_02.prefab.json", pick_item_burst())
    write_resource("Scene2/MagicPointBurst.prefab.json", point_burst())
    write_resource("Scenes/Scene2/Camera.controller.json", camera_controller(4.4))
    write_resource("Scenes/Scene2/Flame.controller.json", pulse_controller(0.9, 1.12, 0.5))
    write_resource("Scenes/Scene2/MagicPoint.controller.json", pulse_controller(1.0, 1.12, 1.0, (0.85, 1.0)))
    write_resource("Scenes/Scene2/Cookies.controller.json", appear_controller(1.0))
    scene2()
    for n in sorted(HIDES):
        hide_scene(n)


if __name__ == "__main__":
    main()
