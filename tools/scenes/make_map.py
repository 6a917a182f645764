#!/usr/bin/env python3
"""Writes content/Scenes/Map.json: sixteen location markers joined by a dotted path.

Marker centres and path dots are the art's pixel positions on the 1280x720 map (top-left
origin); the scene uses world units at 100 pixels per unit with the camera at the centre.
Run it again after moving a marker or a dot.
"""
from scene_file import write_scene

MARKERS = [(130, 606), (330, 596), (530, 616), (730, 598), (930, 612), (1140, 584), (1110, 392), (900, 380),
           (690, 400), (480, 382), (270, 398), (150, 172), (365, 160), (580, 176), (795, 160), (1050, 168)]
# The dots that lead to each location (to location 1: from the map's edge).
DOTS = {
    1: [(20, 640), (50, 630)],
    2: [(221, 600), (244, 598)], 3: [(420, 605), (443, 608)], 4: [(620, 609), (643, 606)],
    5: [(819, 604), (843, 607)], 6: [(1025, 612), (1053, 611)], 7: [(1152, 491), (1148, 471)],
    8: [(1020, 373), (989, 374)], 9: [(806, 389), (781, 392)], 10: [(596, 393), (571, 389)],
    11: [(388, 399), (358, 405)], 12: [(205, 324), (189, 296), (172, 263)], 13: [(241, 151), (272, 153)],
    14: [(462, 167), (487, 170)], 15: [(675, 170), (703, 167)], 16: [(891, 161), (926, 163), (960, 164)],
}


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
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera", "orthographicSize": 3.6, "backgroundColor": "#9ad7f0"}]},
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
