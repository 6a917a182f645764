#!/usr/bin/env python3
"""Writes the last party, content/Scenes/Scene16.json: Scene2's birthday table (the room, the
table, the friends behind it, the magic points and line) with the cake cut into five pieces on
a tray in front and five plates on the table, one for each at the party.

World units at 100 art pixels per unit, the camera's design size 4.5. The friends sit behind
the table and under it in drawing order, because a served piece goes to order 5 on its plate
(above the table at 2 and the plates at 3). Run it again after moving something.
"""
import make_story as story
from scene_file import write_scene

TRAY_Y = -3.3
# A piece stands on its bottom: where it is put (on the tray, on a plate) is that point.
PIECE_PIVOT = (0.5, 0.14)
PIECE_XS = [-3.2, -1.6, 0, 1.6, 3.2]
PIECE_SCALE = 1.25
PLATE_XS = [-3.0, -1.5, 0, 1.5, 3.0]
PLATE_Y = story.TABLE_TOP + 0.02
TABLE_ORDER, PLATE_ORDER, PIECE_ORDER = 2, 3, 30
# (name, template, position, scale, facing left, its order and its ice's): behind the table, their
# heads clear of the served pieces.
FRIENDS = [("Bunny", "Characters/Friends/Bunny/Bunny", (-2.75, -0.45), 0.74, False, -6),
           ("Hedgehog", "Characters/Friends/Hedgehog/Hedgehog", (2.2, -0.5), 0.72, True, -4),
           ("BearCub", "Characters/Friends/BearCub/BearCub", (3.35, -0.4), 0.74, True, -8)]


def friend(name, template, pos, scale, facing_left, order):
    o = story.character(name, template, pos, scale, facing_left=facing_left, order=order)
    o["set"]["FreezeCharacterR"] = {"SpriteRenderer": {"sortingOrder": order + 1}}
    return o


def scene16():
    obj, sprite = story.obj, story.sprite
    objects = story.common("Scene16", {"effect": "Scene2/MagicPointBurst", "sceneVersion": 0}, "#ffe6cf")
    objects.append(obj("Room", components=[sprite("Art/Scenes/Scene2/Background", -100)]))
    tw, th = story.svg_size("Scenes/Scene2/PartyTable")
    objects.append(obj("PartyTable", (0, story.TABLE_TOP + 0.18 - th / 2),
                       [sprite("Art/Scenes/Scene2/PartyTable", TABLE_ORDER)]))
    # The whole cake of the first party; the cut one takes its place when the scene starts.
    objects.append(obj("CakeBIG", story.CAKE, [sprite("Art/Scenes/Scene2/Cake", TABLE_ORDER + 1)],
                       scale=story.CAKE_SCALE))
    objects.append(obj("CakeTray", (0, TRAY_Y - 0.08), [sprite("Art/Scenes/Scene2/CandleTray", PIECE_ORDER - 5)],
                       scale=0.8))
    pieces = []
    for i, x in enumerate(PIECE_XS):
        pieces.append(obj("Cake_Piece (%d)" % (i + 1), (x, 0.02), [
            sprite("Art/Scenes/Scene16/CakePiece", PIECE_ORDER + i),
            {"type": "BoxCollider2D", "size": [1.3, 1.25], "offset": [0, round((0.5 - PIECE_PIVOT[1]) * 1.2, 3)]},
            {"type": "Scene8_VaseChild", "number": i + 1}], scale=PIECE_SCALE))
    objects.append(obj("Cake2", (0, TRAY_Y), children=pieces, active=False))
    plates = []
    for i, x in enumerate(PLATE_XS):
        plates.append(obj("CharPlate (%d)" % (i + 1), (x, 0), [
            sprite("Art/Scenes/Scene16/Plate", PLATE_ORDER),
            {"type": "BoxCollider2D", "size": [1.5, 1.1], "offset": [0, 0.15]},
            {"type": "Scene8_VaseParent", "number": i + 1}]))
    objects.append(obj("Plates", (0, PLATE_Y), children=plates, active=False))

    objects.append(story.character("Pepa", "Characters/Pepa/Pepa", (-5.3, -3.55), 0.95, order=50))
    for f in FRIENDS:
        objects.append(friend(*f))
    objects.append(story.character("Dragon", "Characters/Dragon/Dragon", (5.4, -3.5), story.DRAGON_SCALE,
                                   facing_left=True, order=52))

    points = story.star_points()
    for i, (x, y) in enumerate(points):
        objects.append(obj("Point%d" % i, (x, y), [
            sprite("Art/Scenes/Scene2/MagicPoint", 72 + i),
            {"type": "CircleCollider2D", "radius": 0.78},
            {"type": "Animator", "controller": "Scenes/Scene2/MagicPoint"}],
            [obj("Glow", components=[story.particles(
                "Art/Map/Sparkle", 78, duration=1.0, loop=True, playOnAwake=True, startLifetime=[0.5, 0.9],
                startSpeed=[0.3, 0.8], startSize=[0.12, 0.26], radius=0.45, rateOverTime=10, maxParticles=14,
                startColor="#fff6b8")])],
            active=False, scale=1.1))
    objects.append(obj("SmallGame", components=[
        {"type": "LineRenderer", "positions": [[story.r3(points[0][0]), story.r3(points[0][1]), 0]],
         "startWidth": 0.16, "endWidth": 0.16, "startColor": "#ffe27a", "endColor": "#ff9fd6", "sortingOrder": 68}],
        active=False))
    # The heroine's magic over the friends: it melts the ice.
    objects.append(obj("MagicEffectPos", (0.3, 0.2), children=[
        obj("Sparkles", components=[story.particles(
            "Art/Map/Sparkle", 60, duration=1.6, startLifetime=[0.8, 1.4], startSpeed=[1.2, 3.0],
            startSize=[0.2, 0.45], radius=2.2, maxParticles=48, startColor="#fff36b",
            bursts=[{"time": 0, "count": 30}, {"time": 0.5, "count": 16}])]),
        obj("Clouds", components=[story.particles(
            "Art/Effects/MagicCloud", 59, duration=1.2, startLifetime=[0.9, 1.3], startSpeed=[0.4, 1.0],
            startSize=[0.8, 1.3], radius=2.0, maxParticles=8, bursts=[{"time": 0, "count": 6}])])],
        active=False))
    objects.append({"name": "InGameCanvas", "template": "UI/InGameButtons"})
    write_scene("Scene16", objects)
    story.write_resource("Art/Scenes/Scene16/CakePiece.sprite.json", {"pivot": list(PIECE_PIVOT)})


if __name__ == "__main__":
    scene16()
