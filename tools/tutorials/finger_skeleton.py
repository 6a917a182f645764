#!/usr/bin/env python3
"""Writes the hint finger's skeleton (content/Resources/FingerTutorial/Skeleton/Finger.skel.json).

The hand is drawn pointing up with its fingertip on the root bone, so placing the finger object
on a point puts the fingertip there. Parts: the tap ring (on the root, under the hand), the index
finger and the fist (on the hand bone, tilted a little). World units are 72 px, so the hand is
about 160 px tall at 1280x720 with a camera of orthographic size 5.

Every animation starts and ends in the pose it loops from; lengths are slow enough for a small
child to follow (a tap is 0.8 s). Run it after changing a gesture:
    python3 tools/tutorials/finger_skeleton.py content/Resources/FingerTutorial/Skeleton/Finger.skel.json
"""
import json
import math
import sys

PX = 1 / 72.0
SPRITES = "FingerTutorial/Sprites/"

LIFT = (0.10, 0.22)  # hand offset while hovering above the screen
UP, PRESSED = 1.06, 0.94  # hand scale hovering / pressing
RING_OFF = [1, 1, 1, 0]


def r(v):
    return round(v, 4)


def translate(bone, keys):
    return {"bone": bone, "type": "translate", "keys": [[r(t), r(x), r(y)] for t, (x, y) in keys]}


def scale(bone, keys):
    return {"bone": bone, "type": "scale", "keys": [[r(t), r(s), r(s)] for t, s in keys]}


def rotate(bone, keys):
    return {"bone": bone, "type": "rotate", "keys": [[r(t), r(a)] for t, a in keys]}


def alpha(slot, keys):
    return {"slot": slot, "type": "color", "keys": [[r(t), [1, 1, 1, r(a)]] for t, a in keys]}


def hand_alpha(keys):
    return [alpha("index", keys), alpha("palm", keys)]


def anim(name, duration, *timelines):
    flat = []
    for t in timelines:
        flat.extend(t if isinstance(t, list) else [t])
    return {"name": name, "duration": duration, "timelines": flat}


def mul(v, k):
    return (v[0] * k, v[1] * k)


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


DIRS = {"Up": (0, 1), "Down": (0, -1), "Left": (-1, 0), "Right": (1, 0)}
# Extra turn of the hand so that the finger points that way (it points up in the setup pose).
POINT_TURN = {"Up": 0, "Down": 180, "Left": 90, "Right": -90}


def tap(name, squash):
    # Hover, press (the ring pops), hold a moment, lift back.
    s = PRESSED if squash else 1.0
    hover = UP if squash else 1.0
    return anim(name, 0.8,
                translate("hand", [(0, LIFT), (0.3, (0, 0)), (0.45, (0, 0)), (0.8, LIFT)]),
                scale("hand", [(0, hover), (0.3, s * (0.9 if squash else 1.0)), (0.45, s), (0.8, hover)]),
                alpha("ring", [(0, 0), (0.29, 0), (0.3, 0.95), (0.8, 0)]),
                scale("ring", [(0, 0.3), (0.3, 0.3), (0.8, 1.25)]))


def animations():
    out = []
    out.append(anim("Idle", 1.2,
                    translate("hand", [(0, LIFT), (0.6, add(LIFT, (0, 0.08))), (1.2, LIFT)]),
                    scale("hand", [(0, UP)])))
    out.append(tap("Tap", False))
    out.append(tap("Tap_Scaling", True))
    out.append(anim("Tap_Down", 0.35,
                    translate("hand", [(0, LIFT), (0.35, (0, 0))]),
                    scale("hand", [(0, UP), (0.35, PRESSED)]),
                    alpha("ring", [(0, 0), (0.3, 0), (0.35, 0.8)]),
                    scale("ring", [(0, 0.3), (0.35, 0.5)])))
    out.append(anim("Tap_Down_Idle", 0.8,
                    scale("hand", [(0, PRESSED)]),
                    alpha("ring", [(0, 0.8), (0.4, 0.45), (0.8, 0.8)]),
                    scale("ring", [(0, 0.5), (0.4, 0.62), (0.8, 0.5)])))
    out.append(anim("Tap_Up", 0.35,
                    translate("hand", [(0, (0, 0)), (0.35, LIFT)]),
                    scale("hand", [(0, PRESSED), (0.35, UP)]),
                    alpha("ring", [(0, 0.8), (0.2, 0)]),
                    scale("ring", [(0, 0.5), (0.2, 0.8)])))
    out.append(anim("Double_Tap", 1.2,
                    translate("hand", [(0, LIFT), (0.2, (0, 0)), (0.3, (0, 0)), (0.42, mul(LIFT, 0.6)),
                                       (0.55, (0, 0)), (0.7, (0, 0)), (1.2, LIFT)]),
                    scale("hand", [(0, UP), (0.2, PRESSED), (0.3, PRESSED), (0.42, 1.0), (0.55, PRESSED),
                                   (0.7, PRESSED), (1.2, UP)]),
                    alpha("ring", [(0, 0), (0.19, 0), (0.2, 0.95), (0.54, 0), (0.55, 0.95), (1.0, 0)]),
                    scale("ring", [(0, 0.3), (0.2, 0.3), (0.54, 0.95), (0.55, 0.3), (1.0, 1.2)])))
    for d, v in DIRS.items():
        back, near = mul(v, -0.45), mul(v, -0.1)
        out.append(anim("Point_" + d, 1.0,
                        rotate("hand", [(0, POINT_TURN[d])]),
                        translate("hand", [(0, back), (0.5, near), (1.0, back)]),
                        scale("hand", [(0, UP)])))
    for d, v in DIRS.items():
        # Press behind the spot, slide through it, lift; fade out to go back unseen.
        a, b = mul(v, -0.9), mul(v, 0.9)
        out.append(anim("Swipe_" + d, 1.0,
                        translate("hand", [(0, a), (0.15, a), (0.65, b), (0.8, b), (1.0, a)]),
                        scale("hand", [(0, UP), (0.15, PRESSED), (0.65, PRESSED), (0.8, UP)]),
                        hand_alpha([(0, 0), (0.1, 1), (0.8, 1), (0.92, 0), (1.0, 0)])))
        # The finger object itself travels (an interval swipe): press, hold, lift on the spot.
        out.append(anim("Swipe_" + d + "_Stationary", 1.0,
                        scale("hand", [(0, UP), (0.15, PRESSED), (0.75, PRESSED), (0.9, UP)]),
                        hand_alpha([(0, 0), (0.1, 1), (0.85, 1), (1.0, 0)])))
    for name, sign in (("Twist_ClockWise", -1), ("Twist_AntiClockWise", 1), ("Twist_CounterClockWise", 1)):
        out.append(anim(name, 1.2,
                        translate("hand", [(0, (0, 0))]),
                        scale("hand", [(0, PRESSED)]),
                        rotate("hand", [(0, 0), (0.85, 50 * sign), (1.05, 50 * sign), (1.2, 0)]),
                        hand_alpha([(0, 0), (0.1, 1), (0.9, 1), (1.05, 0), (1.2, 0)]),
                        alpha("ring", [(0, 0.6)]),
                        scale("ring", [(0, 0.55)])))
    wobble = [(0, 0), (0.125, -0.22), (0.375, 0.22), (0.625, -0.22), (0.875, 0.22), (1.0, 0)]
    out.append(anim("Shake", 1.0,
                    translate("hand", [(t, (LIFT[0] + x, LIFT[1])) for t, x in wobble]),
                    rotate("hand", [(t, x * 40) for t, x in wobble]),
                    scale("hand", [(0, UP)])))
    spread = (0.45, -0.45)
    for name, a, b, ra, rb in (("Zoom_In", (0, 0), spread, 0.4, 1.4), ("Zoom_Out", spread, (0, 0), 1.4, 0.4)):
        out.append(anim(name, 1.2,
                        translate("hand", [(0, a), (0.15, a), (0.8, b), (0.95, b), (1.2, a)]),
                        scale("hand", [(0, UP), (0.15, PRESSED), (0.8, PRESSED), (0.95, UP)]),
                        hand_alpha([(0, 0), (0.1, 1), (0.9, 1), (1.05, 0), (1.2, 0)]),
                        alpha("ring", [(0, 0), (0.15, 0.8), (0.8, 0.5), (0.95, 0)]),
                        scale("ring", [(0, ra), (0.15, ra), (0.8, rb)])))
    circle = [(i * 0.2, (0.35 * math.sin(i * math.pi / 4), 0.25 * math.cos(i * math.pi / 4) - 0.25))
              for i in range(9)]
    out.append(anim("Clean", 1.6,
                    translate("hand", circle),
                    scale("hand", [(0, PRESSED)])))
    out.append(anim("Wipe", 1.6,
                    translate("hand", [(0, (-0.7, 0)), (0.8, (0.7, 0)), (1.6, (-0.7, 0))]),
                    rotate("hand", [(0, 8), (0.8, -8), (1.6, 8)]),
                    scale("hand", [(0, PRESSED)])))
    return out


def skeleton():
    return {
        "bones": [
            {"name": "root"},
            {"name": "hand", "parent": "root", "rotation": 15},
            {"name": "index", "parent": "hand"},
            {"name": "palm", "parent": "hand"},
            {"name": "ring", "parent": "root"},
        ],
        "slots": [
            {"name": "ring", "bone": "ring", "attachment": "ring", "color": "#ffffff00"},
            {"name": "index", "bone": "index", "attachment": "index"},
            {"name": "palm", "bone": "palm", "attachment": "palm"},
        ],
        "attachments": [
            {"slot": "ring", "name": "ring", "sprite": SPRITES + "TapRing", "width": r(96 * PX), "height": r(96 * PX)},
            # Fingertip (17, 2.5) of the 34x84 image on the bone.
            {"slot": "index", "name": "index", "sprite": SPRITES + "Index", "y": r(-39.5 * PX),
             "width": r(34 * PX), "height": r(84 * PX)},
            # The fist's centre sits 18 px right of and 108 px below the fingertip.
            {"slot": "palm", "name": "palm", "sprite": SPRITES + "Palm", "x": r(18 * PX), "y": r(-108 * PX),
             "width": r(112 * PX), "height": r(100 * PX)},
        ],
        "animations": animations(),
    }


def dump(data):
    # One bone, slot, attachment or timeline per line, so diffs stay readable.
    d = dict(data)
    lines = ["{"]
    for i, key in enumerate(("bones", "slots", "attachments")):
        lines.append(' "%s": [' % key)
        lines.append(",\n".join("  " + json.dumps(x) for x in d[key]))
        lines.append(" ],")
    lines.append(' "animations": [')
    anims = []
    for a in d["animations"]:
        head = '  {"name": %s, "duration": %s, "timelines": [\n' % (json.dumps(a["name"]), json.dumps(a["duration"]))
        body = ",\n".join("    " + json.dumps(t) for t in a["timelines"])
        anims.append(head + body + "]}")
    lines.append(",\n".join(anims))
    lines.append(" ]")
    lines.append("}")
    return "\n".join(lines)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "w") as f:
        f.write(dump(skeleton()) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
