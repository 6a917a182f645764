#!/usr/bin/env python3
"""Writes content/Scenes/SamplePoses.json: every pose of the character kit side by side, each
held still at a telling moment, so one screenshot shows them all (best at --size 2560x1440)."""
from scene_file import write_scene

# (template, label, scale, [(animation, seconds into it), ...]) per row, top to bottom
ROWS = [
    ("Characters/Pepa/Pepa", "Pepa", 0.5,
     [("Idle", 0), ("Walk", 0.2), ("Talk", 0), ("Sit", 0), ("SitTalk", 0), ("Magic", 0.35), ("Joy", 0.25),
      ("Wave", 0.3), ("CleanDirt", 0.6), ("Draw", 0.25)]),
    ("Characters/Dragon/Dragon", "Dragon", 0.34,
     [("Idle", 0), ("Walk", 0.2), ("Talk", 0), ("Sit", 0), ("SitTalk", 0), ("Magic", 0.5), ("ipadGet_dino", 1.0),
      ("ipadLook_dino", 0.6), ("IPadSwipeEndScene", 0.5), ("Cry", 1.0), ("DancingWithBuben", 0.2), ("Wave", 0.3)]),
]
FRIENDS = ["Bunny", "Hedgehog", "BearCub"]
FRIEND_POSES = [("Idle", 0), ("Walk", 0.3), ("Talk", 0), ("Sit", 0), ("SitTalk", 0), ("Joy", 0.25), ("Idle", 0)]


def placed(name, template, x, y, scale, animation, at, extra_set=None):
    o = {"name": name, "template": template, "transform": {"position": [round(x, 3), y, 0], "scale": scale},
         "components": [{"type": "PoseHold", "animation": animation, "at": at}]}
    if extra_set:
        o["set"] = extra_set
    return o


def row(y, items, width=12.2):
    step = width / len(items)
    return [(-width / 2 + step * (i + 0.5), y, item) for i, item in enumerate(items)]


def main():
    objects = [
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera", "orthographicSize": 3.6, "backgroundColor": "#e9f6ff"}]},
    ]
    ys = [1.15, -1.55]
    for (template, label, scale, poses), y in zip(ROWS, ys):
        for x, _, (anim, at) in row(y, poses):
            objects.append(placed("%s %s" % (label, anim), template, x, y, scale, anim, at))
    friends = [(f, a, t, i == len(FRIEND_POSES) - 1) for f in FRIENDS for i, (a, t) in enumerate(FRIEND_POSES)]
    for x, y, (f, anim, at, frozen) in row(-3.45, friends, 12.6):
        ice = {"FreezeCharacterR": {"active": True, "Animator": {"enabled": False},
                                    "SpriteRenderer": {"color": [1, 1, 1, 0.92]}}} if frozen else None
        objects.append(placed("%s %s%s" % (f, anim, " frozen" if frozen else ""), "Characters/Friends/%s/%s" % (f, f),
                              x, y, 0.3, anim, at, ice))
    write_scene("SamplePoses", objects)


if __name__ == "__main__":
    main()
