#!/usr/bin/env python3
"""Writes content/Scenes/Map.json: sixteen location markers joined by a dotted path.

Marker centres and path dots are the art's pixel positions on the 1280x720 layout of the map
(top-left origin); the scene uses world units at 100 pixels per unit around the layout's centre.
Run it again after moving a marker in the art.

The camera's design size and centre keep all sixteen locations (badges of 1.4 units) inside the
part of the view every screen shape shows (the half-width 1.52 times the size, the
half-height 0.85 times it), and the background reaches past the widest and tallest views.
"""
import os
import sys

from scene_file import write_scene

# The art's own marker places and dots (tools/art/mapart.py), so the scene and the picture agree.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "art"))
from mapart import MARKERS, lead_in_dots, path_dots  # noqa: E402

# The dots that lead to each location (to location 1: in from the map's edge).
DOTS = {1: lead_in_dots()}
DOTS.update({n + 2: row for n, row in enumerate(path_dots())})

CAMERA_SIZE = 4.0
CAMERA_Y = -0.25


def world(p):
    return [round((p[0] - 640) / 100.0, 3), round((360 - p[1]) / 100.0, 3), 0]


def marker(n):
    return {
        "name": f"Scene ({n})",
        "transform": {"position": world(MARKERS[n - 1])},
        "components": [
            {"type": "MapObjects", "curScene": f"Scene{n}"},
            {"type": "CircleCollider2D", "radius": 0.75},
            {"type": "Animator", "controller": "Map/Marker"},
        ],
        "children": [
            {"name": "Opened", "components": [
                {"type": "SpriteRenderer", "sprite": f"Art/Map/Markers/Location{n:02d}_Opened", "sortingOrder": 10}]},
            {"name": "Closed", "components": [
                {"type": "SpriteRenderer", "sprite": f"Art/Map/Markers/Location{n:02d}_Closed", "sortingOrder": 10}]},
        ],
    }


def way(n):
    dots = []
    for i, p in enumerate(DOTS[n]):
        dots.append({
            "name": f"Dot ({i + 1})",
            "transform": {"position": world(p)},
            "components": [{"type": "SpriteRenderer", "sprite": "Art/Map/PathDot_Lit", "sortingOrder": 5}],
            "children": [{"name": "Sparkle", "components": [
                {"type": "ParticleSystem", "sortingOrder": 6, "loop": True, "startLifetime": 0.8,
                 "startSpeed": 0.35, "startSize": 0.14, "rateOverTime": 6, "maxParticles": 12,
                 "startColor": "#fff3a0"}]}],
        })
    return {"name": f"WayScene{n}", "children": dots}


def main():
    objects = [
        # The shared scene camera: every location stays in view from 4:3 to 2.4:1 (it looks a
        # little below the middle, where the lowest row of locations needs the room).
        {"name": "Main Camera", "template": "Cameras/SceneCamera", "transform": {"position": [0, CAMERA_Y, -10]},
         "set": {"": {"Camera": {"orthographicSize": CAMERA_SIZE, "backgroundColor": "#9ad7f0"}}}},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}, {"type": "StandaloneInputModule"}]},
        {"name": "Background", "components": [
            {"type": "SpriteRenderer", "sprite": "Art/Map/Background", "sortingOrder": -100}]},
        # The sound layer also starts the background music that plays on across scenes.
        {"name": "MapController", "components": [{"type": "MapController"}, {"type": "SoundEffectsController"}]},
        # The back key goes to the menu.
        {"name": "Back", "components": [{"type": "SwitchBackToScene", "target_scene": "MainMenu"}]},
    ]
    objects += [way(n) for n in range(1, 17)]
    objects += [marker(n) for n in range(1, 17)]
    write_scene("Map", objects)


if __name__ == "__main__":
    main()
