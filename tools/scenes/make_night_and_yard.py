#!/usr/bin/env python3
"""Writes the firefly and washing-line scenes: content/Scenes/Scene12.json (the night garden)
and Scene14.json (the socks), their templates (the socks' drop animations under Socks/, the
bursts under Effects/), their animators and the pivots of their art.

World units at 100 art pixels per unit; the camera's design size is 4.5 (9 units of height at
16:9). What the child touches lies inside |x| <= 6.55 and |y| <= 3.5 (every shape from 4:3 to
2.4:1 shows it), clear of the in-scene menu at the top left, and is at least 1.5 units across
(120 px at 1280x720). The backgrounds reach 9.25 x 5.2 units from the middle. Run it again after
moving something.
"""
import os
import sys

from scene_file import ROOT, obj, write_resource, write_scene

sys.path.insert(0, os.path.join(ROOT, "tools", "art"))
import scenes_more as art  # noqa: E402

PPU = 100.0
S = 4.5


def sprite(path, order, color=None):
    c = {"type": "SpriteRenderer", "sprite": "Art/" + path, "sortingOrder": order}
    if color is not None:
        c["color"] = color
    return c


def camera(background, components):
    return {"name": "Main Camera", "template": "Cameras/SceneCamera",
            "set": {"": {"Camera": {"orthographicSize": S, "backgroundColor": background}}},
            "components": components}


def common():
    """What every story scene carries: its sounds, the back key and the in-scene menu."""
    return [obj("Sounds", components=[{"type": "SoundEffectsController"}, {"type": "Talker"}, {"type": "SFX"}]),
            obj("Back", components=[{"type": "SwitchBackToScene", "target_scene": "Map"}]),
            obj("InGameCanvas", template="UI/InGameButtons")]


def pepa(pos, scale=0.95):
    return {"name": "Pepa", "template": "Characters/Pepa/Pepa",
            "transform": {"position": [pos[0], pos[1], 0], "scale": scale}}


def dragon(pos, scale=0.9, facing_left=True):
    t = {"position": [pos[0], pos[1], 0], "scale": scale}
    if facing_left:
        t["rotation"] = [0, 180, 0]
    return {"name": "Dragon", "template": "Characters/Dragon/Dragon", "transform": t}


def world(px, py):
    """Layout pixels (top-left origin, y down) of a 1600x900 background to world units."""
    return ((px - 800) / PPU, (450 - py) / PPU)


def write_pivot(art_rel, pivot):
    write_resource("Art/" + art_rel + ".sprite.json", {"pivot": [round(pivot[0], 4), round(pivot[1], 4)]})


def curve(path, prop, keys):
    return {"path": path, "property": prop, "keys": [[round(t, 3), round(v, 4)] for t, v in keys]}


def hold_state(name, curves, length=1.0):
    return {"name": name, "clip": {"length": length, "loop": True, "curves": curves}}


def template(name, root):
    return {"format": 1, "root": dict(root, name=name)}


def particles(sprite_path, order, **kw):
    c = {"type": "ParticleSystem", "sprite": "Art/" + sprite_path, "sortingOrder": order, "loop": False,
         "rateOverTime": 0, "simulationSpace": "World", "shapeType": "Circle"}
    c.update(kw)
    return c


# ------------------------------------------------------------------------------------ Scene12
# Fireflies start spread over the upper part of the view; they fly on by themselves.
FIREFLIES = [(-4.6, 2.4), (-2.2, 0.4), (0.2, 2.8), (2.4, 0.9), (4.8, 2.5), (-0.8, -0.9), (3.6, -0.6)]
FIREFLY_SCALE = 1.3
FIREFLY_RADIUS = 0.6  # local: 1.56 units across at that scale


def firefly_burst():
    """A caught firefly's burst: a flash of its light and sparks flying off."""
    return template("FireflyBurst", {"components": [
        particles("Scenes/Scene12/FireflyGlow", 45, duration=0.6, startLifetime=[0.45, 0.6], startSpeed=[0, 0.2],
                  startSize=[2.4, 2.8], bursts=[{"time": 0, "count": 2}], radius=0.05, maxParticles=2)],
        "children": [obj("Sparks", components=[
            particles("Map/Sparkle", 46, duration=1.0, startLifetime=[0.5, 0.9], startSpeed=[1.5, 3.2],
                      startSize=[0.25, 0.45], bursts=[{"time": 0, "count": 18}], radius=0.3, maxParticles=24,
                      startColor="#fff36b")])]})


def scene12():
    flies = []
    for k, (x, y) in enumerate(FIREFLIES):
        flies.append(obj("Firefly (%d)" % (k + 1), (x, y), [
            sprite("Scenes/Scene12/Firefly", 30 + k),
            {"type": "CircleCollider2D", "radius": FIREFLY_RADIUS}], scale=FIREFLY_SCALE))
    objects = [camera("#0b0f38", [{"type": "Scene12", "effect": "Effects/FireflyBurst"}])]
    objects += common()
    objects += [
        obj("Night", components=[sprite("Scenes/Scene12/Night", -101)]),
        # the lit garden over the dark one: each firefly caught makes it a little more opaque
        obj("bg1", components=[sprite("Scenes/Scene12/NightLit", -100, [1, 1, 1, round(80 / 255.0, 4)])]),
        obj("FollowPoints"),
        obj("Fireflies", children=flies),
        pepa((-5.1, -3.35)),
        dragon((10.2, -3.3)),
        obj("Dragon_1", (4.4, -3.3)),
    ]
    write_scene("Scene12", objects)
    write_resource("Effects/FireflyBurst.prefab.json", firefly_burst())


# ------------------------------------------------------------------------------------ Scene14
SOCKS = ["Red", "Yellow", "Blue", "Green", "Violet"]
# The hangers along the line (world x), in the order the scene finds them: pair i hangs on the
# i-th, so the twins are not simply left to right.
HANGER_X = [0.0, -4.6, 2.3, -2.3, 4.6]
HANGER_HALF = (1.1, 1.55)   # the touch box: the hanger and the socks under it
SOCK_ORDER, HANGER_ORDER, BASKET_ORDER = 30, 22, 28
BASKET_AT = (3.1, -3.9)     # the middle of its bottom
GOOD_POSITION = (3.0, -1.35)  # where a sock waits after its jump (its peg's jaw)
DROP_SECONDS = 0.95
DROP_FROM = (3.0, -3.2)     # inside the basket
ZOOM = (4.3, 0.0, 0.2)      # design size and place while the socks are hung


def sock_pivot():
    return (art.SOCK_HOOK[0] / art.SOCK_W, 1 - art.SOCK_HOOK[1] / art.SOCK_H)


def sock_box():
    """The sock's box in its own units (from the pivot): the sock and its peg."""
    px, py = sock_pivot()
    w, h = art.SOCK_W / PPU, art.SOCK_H / PPU
    return {"type": "BoxCollider2D", "size": [round(w * 0.86, 3), round(h * 0.96, 3)],
            "offset": [round((0.5 - px) * w, 3), round((0.5 - py) * h, 3)]}


def hanger_place(i):
    """A sock place on the hanger, local to its hook (the pivot)."""
    x, y = art.HANGER_PLACES[i]
    return ((x - art.HANGER_HOOK[0]) / PPU, (art.HANGER_HOOK[1] - y) / PPU + 0.02)


def sock_controller():
    return {"parameters": [], "defaultState": "Idle", "states": [
        {"name": "Idle", "clip": {"length": 1, "loop": True, "curves": []}},
        {"name": "Sock_Scale", "clip": {"length": 1.2, "loop": False, "curves": [
            curve("", "scale.x", [(0, 1), (0.3, 1.22), (0.6, 1), (0.9, 1.16), (1.2, 1)]),
            curve("", "scale.y", [(0, 1), (0.3, 1.22), (0.6, 1), (0.9, 1.16), (1.2, 1)])]}}]}


def drop_controller():
    """A sock's jump out of the basket: up over the rim and back down to where it waits."""
    x0, y0 = DROP_FROM
    x1, y1 = GOOD_POSITION
    t = DROP_SECONDS
    keys_y = [(0, y0), (t * 0.55, y1 + 0.9), (t, y1)]
    return {"parameters": [], "defaultState": "Jump", "states": [
        {"name": "Jump", "clip": {"length": t, "loop": False, "curves": [
            curve("", "position.x", [(0, x0), (t, x1)]),
            curve("", "position.y", keys_y),
            curve("", "rotation.z", [(0, -25), (t * 0.55, 12), (t, 0)])]},
         "transitions": [{"to": "Still", "hasExitTime": True, "exitTime": 1.0}]},
        hold_state("Still", [curve("", "position.x", [(0, x1)]), curve("", "position.y", [(0, y1)])])]}


def camera_controller():
    size, x, y = ZOOM

    def cam(a, b, t):
        return [curve("", "designSize", [(0, a[0]), (t, b[0])]), curve("", "position.x", [(0, a[1]), (t, b[1])]),
                curve("", "position.y", [(0, a[2]), (t, b[2])])]

    wide, close = (S, 0.0, 0.0), (size, x, y)
    return {"parameters": [], "defaultState": "Wide", "states": [
        hold_state("Wide", cam(wide, wide, 0)),
        {"name": "Zoom_IN", "clip": {"length": 1.5, "loop": False, "curves": cam(wide, close, 1.5)},
         "transitions": [{"to": "Zoomed", "hasExitTime": True, "exitTime": 1.0}]},
        hold_state("Zoomed", cam(close, close, 0)),
        {"name": "Zoom_OUT", "clip": {"length": 1.5, "loop": False, "curves": cam(close, wide, 1.5)},
         "transitions": [{"to": "Wide", "hasExitTime": True, "exitTime": 1.0}]}]}


def sock_burst(name, colour, star):
    return template(name, {"components": [
        particles(star, 44, duration=0.8, startLifetime=[0.5, 0.9], startSpeed=[1.2, 2.6], startSize=[0.3, 0.55],
                  bursts=[{"time": 0, "count": 14}], radius=0.35, maxParticles=20, startColor=colour)]})


def scene14():
    hangers = []
    for k, x in enumerate(HANGER_X):
        px = x * PPU + 800
        hx, hy = world(px, art.line_y(px) - 2)
        hw, hh = HANGER_HALF
        (p1x, p1y), (p2x, p2y) = hanger_place(0), hanger_place(1)
        hangers.append(obj("Hanger (%d)" % (k + 1), (hx, hy), [
            sprite("Scenes/Scene14/Hanger", HANGER_ORDER),
            {"type": "BoxCollider2D", "size": [2 * hw, 2 * hh], "offset": [0, round(-hh + 0.25, 3)]},
            {"type": "Scene14_Hanger"}], [
            obj("SockPlace1", (p1x, p1y)), obj("SockPlace2", (p2x, p2y)), obj("EffectPos", (0, -1.1))]))
    socks = []
    for k, colour in enumerate(SOCKS):
        for second in (False, True):
            name = "Sock%s%d" % (colour, 2 if second else 1)
            # the partners wait out of sight until they jump out of the basket
            at = (DROP_FROM[0], -12.0) if second else (HANGER_X[k], -8.0)
            socks.append(obj(name, at, [
                sprite("Scenes/Scene14/Sock" + colour, SOCK_ORDER + k),
                sock_box(),
                {"type": "Animator", "controller": "Scenes/Scene14/Sock"},
                {"type": "Scene14_Sock", "pairNumber": k + 1, "primary": not second}]))
            if second:
                write_resource("Socks/%s.prefab.json" % name, template(name + "Jump", {
                    "transform": {"position": [DROP_FROM[0], DROP_FROM[1], 0]},
                    "components": [sprite("Scenes/Scene14/Sock" + colour, BASKET_ORDER - 1),
                                   {"type": "Animator", "controller": "Scenes/Scene14/SockJump"}]}))
    objects = [camera("#bfe8ff", [
        {"type": "Animator", "controller": "Scenes/Scene14/Camera"},
        {"type": "Scene14", "goodPosition": [GOOD_POSITION[0], GOOD_POSITION[1], 0],
         "effectGood": "Effects/SockGood", "effectBad": "Effects/SockBad", "winEffect": "Effects/EffectsFireworks"}])]
    objects += common()
    objects += [
        obj("Yard", components=[sprite("Scenes/Scene14/Background", -100)]),
        obj("Hangers", children=hangers),
        obj("Socks", children=socks),
        obj("Basket", BASKET_AT, [sprite("Scenes/Scene14/Basket", BASKET_ORDER)]),
        obj("WinEffectPos", (0, 0.8)),
        pepa((-5.9, -3.45), 0.85),
        dragon((10.2, -3.3)),
        obj("WayPointDragon_1", (5.3, -3.3)),
    ]
    write_scene("Scene14", objects)
    write_pivot("Scenes/Scene14/Hanger", (art.HANGER_HOOK[0] / art.HANGER_W, 1 - art.HANGER_HOOK[1] / art.HANGER_H))
    for colour in SOCKS:
        write_pivot("Scenes/Scene14/Sock" + colour, sock_pivot())
    write_pivot("Scenes/Scene14/Basket", (0.5, 0.0))
    write_resource("Scenes/Scene14/Sock.controller.json", sock_controller())
    write_resource("Scenes/Scene14/SockJump.controller.json", drop_controller())
    write_resource("Scenes/Scene14/Camera.controller.json", camera_controller())
    write_resource("Effects/SockGood.prefab.json", sock_burst("SockGood", "#ffe45c", "Effects/FireworkStar"))
    write_resource("Effects/SockBad.prefab.json", sock_burst("SockBad", "#b9c8e6", "Map/Sparkle"))


if __name__ == "__main__":
    scene12()
    scene14()
