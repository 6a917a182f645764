#!/usr/bin/env python3
"""The character kit: skeletons, animator controllers and templates of the heroine, the dragon
and the three animal friends, written into content/Resources/Characters/.

Skeletons are built from the rigs of the art (content/Resources/Art/README.md): each part's box
and joint in the shared drawing space (pixels, y down, ground at y = 600) give its bone (placed
on its parent's joint) and its attachment (the part's centre relative to its own joint). The
game shows 100 pixels per world unit; the skeleton's origin is on the ground under the body's
joint, so a character placed at a point stands on it.

How a character moves: the state-machine animator holds the story's parameters ("Walk",
"IdleTalking", "sit", "Magic", "fandomOffset") and states; an AnimatorSkeletonLink plays the
skeleton animation of each state. Talking is a state of its own (Talk, or SitTalk while
sitting) whose animation flips the mouth between open and closed, so the mouth moves exactly
while a line plays. One-shot states (MagicSwipe, Joy, Wave, the dragon's tablet states) carry an
empty clip of their animation's length, so the animator returns to Idle when they end.

Above the states, BreathAndBlink plays "Breath" (the "breath" bone under the whole figure, keyed
by nothing else) and "Blink" (the eyes) on tracks of their own; the states leave both alone, and
the few states that close the eyes themselves (Magic, Cry) keep the blink off while they play.

Run: python3 tools/characters/build.py   (writes the files; edit this script, not the output)
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "Resources")
GROUND = 600.0
PPU = 100.0


def r(v):
    return round(v, 3)


class Rig:
    """Parts in the drawing space: box (x, y, w, h), joint in the part's pixels, parent."""

    def __init__(self, art, root_part):
        self.art = art
        self.parts = {}
        self.order = []
        self.root_part = root_part

    def part(self, name, box, joint=None, parent=None, bone=None, slot=None, attachment=None):
        self.parts[name] = dict(box=box, joint=joint, parent=parent, bone=bone or slot or name.lower(),
                                slot=slot or name.lower(), attachment=attachment or "main")
        self.order.append(name)
        return self

    def world_joint(self, name):
        p = self.parts[name]
        if p["joint"] is None:
            return self.world_joint(p["parent"])
        x, y = p["box"][0] + p["joint"][0], p["box"][1] + p["joint"][1]
        return x, y

    def skeleton(self, setup_attachments, animations):
        rx = self.world_joint(self.root_part)[0]
        # "breath" sits on the ground under the figure and carries it: only the breathing layer
        # keys it, so breathing never fights what the animator's states key.
        bones = [{"name": "root"}, {"name": "breath", "parent": "root"}]
        bone_joint = {}  # bone -> its joint in the drawing space
        for name in self.order:
            p = self.parts[name]
            if p["joint"] is None or p["bone"] in bone_joint:
                continue
            jx, jy = self.world_joint(name)
            bone_joint[p["bone"]] = (jx, jy)
            if p["parent"] is None:
                px, py, parent = rx, GROUND, "breath"
            else:
                px, py = self.world_joint(p["parent"])
                parent = self.parts[p["parent"]]["bone"]
            bones.append({"name": p["bone"], "parent": parent, "x": r((jx - px) / PPU), "y": r((py - jy) / PPU)})
        # Parents before children.
        ordered, placed = bones[:2], {"root", "breath"}
        while len(ordered) < len(bones):
            for b in bones[1:]:
                if b["name"] not in placed and b["parent"] in placed:
                    ordered.append(b)
                    placed.add(b["name"])
        bones = ordered
        slots, atts, slot_seen = [], [], set()
        for name in self.order:
            p = self.parts[name]
            bone = p["bone"] if p["joint"] is not None else self.parts[p["parent"]]["bone"]
            if p["slot"] not in slot_seen:
                slot_seen.add(p["slot"])
                slots.append({"name": p["slot"], "bone": bone, "attachment": setup_attachments.get(p["slot"], p["attachment"])})
            bx, by, bw, bh = p["box"]
            jx, jy = bone_joint[bone]
            cx, cy = bx + bw / 2.0, by + bh / 2.0
            atts.append({"slot": p["slot"], "name": p["attachment"], "sprite": "Art/Characters/%s/%s" % (self.art, name),
                         "x": r((cx - jx) / PPU), "y": r((jy - cy) / PPU), "width": r(bw / PPU), "height": r(bh / PPU)})
        return {"bones": bones, "slots": slots, "attachments": atts, "animations": animations}


def anim(name, duration, *timelines):
    return {"name": name, "duration": duration, "timelines": list(timelines)}


def rot(bone, *keys):
    return {"bone": bone, "type": "rotate", "keys": [list(k) for k in keys]}


def move(bone, *keys):
    return {"bone": bone, "type": "translate", "keys": [list(k) for k in keys]}


def scale(bone, *keys, stepped=False):
    t = {"bone": bone, "type": "scale", "keys": [list(k) for k in keys]}
    if stepped:
        t["stepped"] = True
    return t


def att(slot, *keys):
    return {"slot": slot, "type": "attachment", "keys": [list(k) for k in keys]}


def life(breath_seconds, grow_x, grow_y):
    """The layers BreathAndBlink plays above the states: a slow breath on the "breath" bone (a
    smooth rise and fall of the figure from the ground) and one short blink."""
    import math
    keys = []
    for i in range(9):
        t = breath_seconds * i / 8.0
        k = (1 - math.cos(2 * math.pi * i / 8.0)) / 2  # 0 → 1 → 0, eased at both ends
        keys.append((r(t), r(1 + grow_x * k), r(1 + grow_y * k)))
    return [anim("Breath", breath_seconds, scale("breath", *keys)),
            anim("Blink", 0.14, att("eyes", (0, "closed"), (0.12, "")))]


def mouth_flaps(duration, step=0.15):
    keys, t, open_ = [], 0.0, True
    while t < duration - 1e-6:
        keys.append((r(t), "open" if open_ else "closed"))
        open_ = not open_
        t += step
    return att("mouth", *keys)


# ------------------------------------------------------------------------------------ rigs

def pepa():
    rig = Rig("Pepa", "Body")
    rig.part("ArmLeft", (246, 414, 56, 106), (36, 18), "Body", bone="armL", slot="armL", attachment="arm")
    rig.part("LegLeft", (270, 492, 53, 113), (20, 16), "Body", bone="legL", slot="legL", attachment="leg")
    rig.part("LegRight", (296, 492, 53, 113), (20, 16), "Body", bone="legR", slot="legR", attachment="leg")
    rig.part("Body", (238, 393, 134, 140), (66, 77), None, attachment="body")
    rig.part("BodySitting", (230, 393, 122, 138), (74, 77), None, bone="body", slot="body", attachment="sit")
    rig.part("Head", (214, 284, 160, 138), (90, 128), "Body", attachment="head")
    rig.part("EyesClosed", (280, 344, 73, 38), None, "Head", slot="eyes", attachment="closed")
    rig.part("MouthClosed", (309, 382, 26, 14), (13, 8), "Head", bone="head", slot="mouth", attachment="closed")
    rig.part("MouthOpen", (309, 378, 27, 19), (13, 12), "Head", bone="head", slot="mouth", attachment="open")
    rig.part("ArmRight", (304, 414, 54, 106), (20, 18), "Body", bone="armR", slot="armR", attachment="arm")
    # Sitting on the ground (tools/art/pepa.py draws the same pose): the body goes down until the
    # hips are just above the ground and wears the spread skirt, the legs lie stretched forward
    # under it (the far one a little forward and higher, so both feet show), the hands rest at
    # her sides.
    sit = [move("body", (0, 0, -0.78)), att("body", (0, "sit")), rot("legR", (0, 90)), rot("legL", (0, 86)),
           move("legL", (0, 0.12, 0.14)), rot("armR", (0, -8)), rot("armL", (0, -14))]
    anims = [
        anim("Idle", 2.4, rot("head", (0, 0), (1.2, 3), (2.4, 0)),
             rot("armL", (0, 0), (1.2, -4), (2.4, 0)), rot("armR", (0, 0), (1.2, 4), (2.4, 0))),
        anim("Talk", 0.6, mouth_flaps(0.6), rot("head", (0, 0), (0.3, -3), (0.6, 0)),
             move("body", (0, 0, 0), (0.3, 0, 0.02), (0.6, 0, 0))),
        # The arm is short: raised past about 135 degrees the hand would cover her face.
        anim("Wave", 1.6, rot("armR", (0, 0), (0.3, 135), (0.55, 110), (0.8, 135), (1.05, 110), (1.3, 135), (1.6, 0)),
             rot("head", (0, 0), (0.4, 5), (1.2, 5), (1.6, 0))),
        anim("Walk", 0.8, rot("legL", (0, 20), (0.4, -20), (0.8, 20)), rot("legR", (0, -20), (0.4, 20), (0.8, -20)),
             rot("armL", (0, -18), (0.4, 18), (0.8, -18)), rot("armR", (0, 18), (0.4, -18), (0.8, 18)),
             move("body", (0, 0, 0), (0.2, 0, 0.05), (0.4, 0, 0), (0.6, 0, 0.05), (0.8, 0, 0))),
        anim("Sit", 2.4, *sit, rot("head", (0, 0), (1.2, 3), (2.4, 0))),
        anim("SitTalk", 0.6, *sit, mouth_flaps(0.6), rot("head", (0, 0), (0.3, -3), (0.6, 0))),
        # A swish of the near arm over the head, eyes shut at the height of it.
        anim("Magic", 1.6, rot("armR", (0, 0), (0.35, 135), (0.7, 95), (1.05, 135), (1.6, 0)),
             rot("armL", (0, 0), (0.35, -30), (1.3, -30), (1.6, 0)),
             move("body", (0, 0, 0), (0.35, 0, 0.08), (0.7, 0, 0), (1.05, 0, 0.08), (1.6, 0, 0)),
             rot("head", (0, 0), (0.35, 6), (1.3, 6), (1.6, 0)), att("eyes", (0, ""), (0.9, "closed"), (1.15, ""))),
        anim("Joy", 1.2, move("body", (0, 0, 0), (0.25, 0, 0.3), (0.5, 0, 0), (0.75, 0, 0.22), (1.0, 0, 0), (1.2, 0, 0)),
             rot("armR", (0, 0), (0.25, 135), (0.5, 115), (0.75, 135), (1.2, 0)),
             rot("armL", (0, 0), (0.25, -140), (0.5, -120), (0.75, -140), (1.2, 0)),
             rot("legL", (0, 0), (0.25, 15), (0.5, 0), (0.75, 15), (1.0, 0)),
             rot("legR", (0, 0), (0.25, -15), (0.5, 0), (0.75, -15), (1.0, 0)), att("mouth", (0, "open"), (1.1, "closed"))),
        # Scrubbing a spot: the near arm rubs back and forth, the body leans in.
        anim("CleanDirt", 2.4, rot("armR", (0, 0), (0.2, 70), *[(r(0.4 + 0.2 * i), 50 if i % 2 == 0 else 85) for i in range(9)],
                                   (2.4, 0)),
             rot("body", (0, 0), (0.3, -5), (2.1, -5), (2.4, 0)), rot("head", (0, 0), (0.3, -6), (2.1, -6), (2.4, 0))),
        # Painting: a few brush strokes up and down.
        anim("Draw", 1.5, rot("armR", (0, 0), (0.25, 95), (0.5, 60), (0.75, 95), (1.0, 60), (1.25, 95), (1.5, 0)),
             rot("head", (0, 0), (0.3, 5), (1.2, 5), (1.5, 0))),
    ]
    anims += life(3.0, 0.008, 0.022)
    return rig.skeleton({"eyes": "", "mouth": "closed"}, anims)


def dragon():
    rig = Rig("Dragon", "Body")
    rig.part("Wing", (150, 338, 114, 126), (102, 110), "Body")
    rig.part("Tail", (117, 437, 149, 139), (129, 103), "Body")
    rig.part("Body", (209, 414, 175, 195), (91, 184), None)
    rig.part("Tablet", (249, 460, 146, 108), (73, 54), "Body")
    rig.part("FrontLegFar", (227, 437, 68, 96), (25, 25), "Body", bone="legFar", slot="legFar")
    rig.part("Head", (213, 271, 203, 164), (93, 161), "Body")
    rig.part("EyesClosed", (303, 332, 68, 44), None, "Head", slot="eyes", attachment="closed")
    rig.part("MouthClosed", (360, 401, 40, 15), (20, 9), "Head", bone="head", slot="mouth", attachment="closed")
    rig.part("MouthOpen", (361, 396, 39, 24), (19, 14), "Head", bone="head", slot="mouth", attachment="open")
    rig.part("FrontLegNear", (325, 433, 66, 96), (25, 25), "Body", bone="legNear", slot="legNear")
    sit = [move("body", (0, 0, -0.06)), scale("body", (0, 1.03, 0.95)), rot("tail", (0, 8))]

    def lift(*keys):
        # Both paws turn up together, following the tablet they hold.
        return [rot("legNear", *keys), rot("legFar", *keys)]

    breathe = [rot("wing", (0, 0), (1.2, -6), (2.4, 0)), rot("tail", (0, 0), (1.2, 5), (2.4, 0))]
    anims = [
        anim("Idle", 2.4, rot("head", (0, 0), (1.2, 2), (2.4, 0)), *breathe),
        anim("Talk", 0.6, mouth_flaps(0.6), rot("head", (0, 0), (0.3, 3), (0.6, 0)), rot("wing", (0, 0), (0.3, -4), (0.6, 0))),
        anim("Walk", 0.8, move("body", (0, 0, 0), (0.2, 0, 0.06), (0.4, 0, 0), (0.6, 0, 0.06), (0.8, 0, 0)),
             rot("legNear", (0, 14), (0.4, -14), (0.8, 14)), rot("legFar", (0, -14), (0.4, 14), (0.8, -14)),
             rot("tail", (0, -8), (0.4, 8), (0.8, -8)), rot("wing", (0, -10), (0.4, 4), (0.8, -10)),
             rot("head", (0, 0), (0.2, 2), (0.4, 0), (0.6, 2), (0.8, 0))),
        anim("Sit", 2.4, *sit, rot("head", (0, 0), (1.2, 2), (2.4, 0)), rot("wing", (0, 0), (1.2, -6), (2.4, 0))),
        anim("SitTalk", 0.6, *sit, mouth_flaps(0.6), rot("head", (0, 0), (0.3, 3), (0.6, 0))),
        anim("Magic", 1.2, move("tablet", (0, 0, 0), (0.4, 0, 0.12), (0.8, 0, 0.12), (1.2, 0, 0)),
             *lift((0, 0), (0.4, 12), (0.8, 12), (1.2, 0)),
             rot("wing", (0, 0), (0.2, -22), (0.4, 0), (0.6, -22), (0.8, 0), (1.2, 0)),
             rot("head", (0, 0), (0.4, 6), (0.9, 6), (1.2, 0))),
        # The tablet: taken up, looked into, swiped at the end of a scene.
        anim("ipadGet_dino", 1.0, move("tablet", (0, 0, -0.12), (0.5, 0, 0.08), (1.0, 0, 0.1)),
             *lift((0, 0), (0.5, 8), (1.0, 10)), rot("head", (0, 0), (1.0, -6))),
        anim("ipadLook_dino", 2.0, move("tablet", (0, 0, 0.1)), *lift((0, 10)),
             rot("head", (0, -6), (0.6, -12), (1.2, -4), (1.6, -12), (2.0, -6))),
        anim("IPadSwipeEndScene", 2.0, move("tablet", (0, 0, 0), (0.4, 0, 0.12), (1.6, 0, 0.12), (2.0, 0, 0)),
             rot("legFar", (0, 0), (0.4, 12), (1.6, 12), (2.0, 0)),
             rot("legNear", (0, 0), (0.5, -18), (0.8, 12), (1.1, -18), (1.4, 12), (2.0, 0)),
             rot("head", (0, 0), (0.4, -8), (1.6, -8), (2.0, 0))),
        anim("Cry", 3.0, rot("head", (0, 0), (0.4, -14), (2.6, -14), (3.0, 0)),
             move("body", (0, 0, 0), (0.3, 0, -0.04), (0.6, 0, 0), (0.9, 0, -0.04), (1.2, 0, 0), (1.5, 0, -0.04), (1.8, 0, 0),
                  (2.1, 0, -0.04), (2.4, 0, 0), (3.0, 0, 0)),
             att("eyes", (0, ""), (0.3, "closed"), (2.7, "")), att("mouth", (0, "closed"), (0.4, "open"), (2.6, "closed"))),
        anim("DancingWithBuben", 0.8, rot("body", (0, -4), (0.4, 4), (0.8, -4)),
             move("body", (0, 0, 0), (0.2, 0, 0.08), (0.4, 0, 0), (0.6, 0, 0.08), (0.8, 0, 0)),
             rot("legNear", (0, -30), (0.2, 10), (0.4, -30), (0.6, 10), (0.8, -30)),
             rot("tail", (0, 10), (0.4, -10), (0.8, 10)), att("mouth", (0, "open"))),
        # A paw held out and waved, hello! (Higher, it would cover his snout.)
        anim("Wave", 1.6, rot("legNear", (0, 0), (0.3, 82), (0.55, 55), (0.8, 82), (1.05, 55), (1.3, 82), (1.6, 0)),
             rot("head", (0, 0), (0.4, 6), (1.2, 6), (1.6, 0))),
    ]
    anims += life(3.6, 0.014, 0.02)
    return rig.skeleton({"eyes": "", "mouth": "closed"}, anims)


FRIENDS = {
    # name: (body box, body joint, head box, head joint, head on body, eyes box, mouth closed box/joint, mouth open box/joint)
    "Bunny": dict(body=((236, 490, 119, 119), (64, 110)), head=((254, 351, 114, 159), (49.2, 145)),
                  eyes=(290, 444, 50, 34), mouth_closed=((330, 474, 20, 11), (10, 7.6)),
                  mouth_open=((329, 474, 22, 17), (11, 7.6)), whole=(236, 351, 132, 258), ice=(218, 331, 168, 296)),
    "Hedgehog": dict(body=((216, 462, 142, 153), (84, 138)), head=((235, 399, 152, 109), (75.3, 97.8)),
                     eyes=(306, 444, 48, 34), mouth_closed=((345, 483, 23, 12), (11.8, 6.9)),
                     mouth_open=((346, 481, 22, 17), (10.8, 8.9)), whole=(216, 399, 171, 216), ice=(198, 379, 207, 254)),
    "BearCub": dict(body=((232, 481, 134, 130), (68, 119)), head=((243, 387, 129, 120), (60.5, 103.9)),
                    eyes=(289, 425, 58, 38), mouth_closed=((335, 469, 21, 11), (10.8, 7.8)),
                    mouth_open=((334, 469, 24, 17), (11.8, 7.8)), whole=(232, 387, 140, 224), ice=(214, 367, 176, 262)),
}


def friend(name):
    d = FRIENDS[name]
    rig = Rig("Friends/" + name, "Body")
    rig.part("Body", d["body"][0], d["body"][1], None)
    rig.part("Head", d["head"][0], d["head"][1], "Body")
    rig.part("EyesClosed", d["eyes"], None, "Head", slot="eyes", attachment="closed")
    rig.part("MouthClosed", d["mouth_closed"][0], d["mouth_closed"][1], "Head", bone="head", slot="mouth", attachment="closed")
    rig.part("MouthOpen", d["mouth_open"][0], d["mouth_open"][1], "Head", bone="head", slot="mouth", attachment="open")
    sit = [scale("body", (0, 1.03, 0.96)), move("body", (0, 0, -0.02))]
    anims = [
        anim("Idle", 2.6, rot("head", (0, 0), (1.3, 5), (2.6, 0))),
        anim("Talk", 0.6, mouth_flaps(0.6), rot("head", (0, 0), (0.3, -4), (0.6, 0))),
        anim("Walk", 0.6, move("body", (0, 0, 0), (0.3, 0, 0.2), (0.6, 0, 0)),
             scale("body", (0, 1.04, 0.94), (0.15, 0.97, 1.05), (0.45, 0.97, 1.05), (0.6, 1.04, 0.94)),
             rot("head", (0, 0), (0.3, 4), (0.6, 0))),
        anim("Sit", 2.6, *sit, rot("head", (0, 0), (1.3, 4), (2.6, 0))),
        anim("SitTalk", 0.6, *sit, mouth_flaps(0.6), rot("head", (0, 0), (0.3, -4), (0.6, 0))),
        anim("Joy", 1.0, move("body", (0, 0, 0), (0.25, 0, 0.35), (0.5, 0, 0), (0.7, 0, 0.2), (0.9, 0, 0), (1.0, 0, 0)),
             scale("body", (0, 1.05, 0.92), (0.1, 0.96, 1.06), (0.5, 1.05, 0.94), (0.6, 0.97, 1.04), (0.9, 1.04, 0.95),
                   (1.0, 1, 1)),
             rot("head", (0, 0), (0.25, 8), (0.7, -6), (1.0, 0)), att("mouth", (0, "open"), (0.95, "closed"))),
    ]
    anims += life(2.6, 0.014, 0.03)
    return rig.skeleton({"eyes": "", "mouth": "closed"}, anims)


# ------------------------------------------------------------------------------- controllers

PARAMETERS = [{"name": "Walk", "type": "bool"}, {"name": "IdleTalking", "type": "bool"}, {"name": "sit", "type": "bool"},
              {"name": "Magic", "type": "trigger"}, {"name": "fandomOffset", "type": "float"}]


def cond(param, mode="if"):
    return {"parameter": param, "mode": mode}


def to(state, *conds):
    return {"to": state, "conditions": list(conds)}


def base_states():
    """Idle, walking, talking, sitting and talking while sitting; walking wins, then sitting."""
    return [
        {"name": "Idle", "transitions": [to("Walk", cond("Walk")), to("Sit", cond("sit")), to("Talk", cond("IdleTalking"))]},
        {"name": "Walk", "transitions": [to("Idle", cond("Walk", "ifNot"))]},
        {"name": "Talk", "transitions": [to("Walk", cond("Walk")), to("SitTalk", cond("sit")),
                                         to("Idle", cond("IdleTalking", "ifNot"))]},
        {"name": "Sit", "transitions": [to("Walk", cond("Walk")), to("SitTalk", cond("IdleTalking")),
                                        to("Idle", cond("sit", "ifNot"))]},
        {"name": "SitTalk", "transitions": [to("Walk", cond("Walk")), to("Sit", cond("IdleTalking", "ifNot")),
                                            to("Talk", cond("sit", "ifNot"))]},
    ]


def one_shot(name, length):
    return {"name": name, "clip": {"length": length, "loop": False, "curves": []}}


def looping(name, length):
    return {"name": name, "clip": {"length": length, "loop": True, "curves": []}}


def duration(skel, name):
    for a in skel["animations"]:
        if a["name"] == name:
            return a["duration"]
    raise KeyError(name)


def controller(skel, magic_state, magic_anim, extra_one_shots=(), extra_loops=()):
    states = base_states() + [one_shot(magic_state, duration(skel, magic_anim))]
    for s in extra_one_shots:
        states.append(one_shot(s, duration(skel, s)))
    for s in extra_loops:
        states.append(looping(s, duration(skel, s)))
    return {"parameters": PARAMETERS, "defaultState": "Idle", "states": states,
            "anyState": [to(magic_state, cond("Magic"))]}


def link_states(magic_state, magic_anim, one_shots=(), loops=()):
    out = [{"state": s, "animation": s, "loop": True} for s in ("Idle", "Walk", "Talk", "Sit", "SitTalk")]
    out.append({"state": magic_state, "animation": magic_anim, "loop": False})
    out += [{"state": s, "animation": s, "loop": False} for s in one_shots]
    out += [{"state": s, "animation": s, "loop": True} for s in loops]
    return out


# --------------------------------------------------------------------------------- templates

def character_template(name, path, player_type, collider, link, children=(), sorting=10):
    size, offset = collider
    return {"format": 1, "root": {
        "name": name,
        "components": [
            {"type": "SkeletonAnimation", "skeletonDataAsset": path, "sortingOrder": sorting},
            {"type": "Animator", "controller": path},
            {"type": "AnimatorSkeletonLink", "offsetParameter": "fandomOffset", "states": link},
            {"type": "PlayerController", "playerType": player_type},
            {"type": "BoxCollider2D", "size": size, "offset": offset},
            {"type": "BreathAndBlink"},
        ],
        "children": list(children)}}


def ice_child(d, sorting):
    # The ice block is centred on the whole figure; the root stands on the ground at (300, 600).
    wx, wy, ww, wh = d["ice"]
    cx, cy = wx + ww / 2.0, wy + wh / 2.0
    return {"name": "FreezeCharacterR", "active": False,
            "transform": {"position": [r((cx - 300) / PPU), r((GROUND - cy) / PPU), 0]},
            "components": [{"type": "SpriteRenderer", "sprite": "Art/Characters/Friends/%s/Ice" % d["name"],
                            "sortingOrder": sorting + 1, "color": [1, 1, 1, 0]},
                           {"type": "Animator", "controller": "Characters/Friends/Ice"}]}


ICE_CONTROLLER = {
    "parameters": [{"name": "freeze", "type": "bool"}, {"name": "freezeImmediate", "type": "trigger"}],
    "defaultState": "Melted",
    "states": [
        {"name": "Melted", "clip": {"length": 1, "loop": True, "curves": [{"path": "", "property": "alpha", "keys": [[0, 0]]}]},
         "transitions": [to("Freezing", cond("freeze"))]},
        {"name": "Freezing", "clip": {"length": 1.2, "curves": [{"path": "", "property": "alpha", "keys": [[0, 0], [1.2, 0.92]]}]},
         "transitions": [{"to": "Frozen", "hasExitTime": True, "exitTime": 1}, to("Melting", cond("freeze", "ifNot"))]},
        {"name": "Frozen", "clip": {"length": 1, "loop": True, "curves": [{"path": "", "property": "alpha", "keys": [[0, 0.92]]}]},
         "transitions": [to("Melting", cond("freeze", "ifNot"))]},
        {"name": "Melting", "clip": {"length": 1.2, "curves": [{"path": "", "property": "alpha", "keys": [[0, 0.92], [1.2, 0]]}]},
         "transitions": [{"to": "Melted", "hasExitTime": True, "exitTime": 1}, to("Freezing", cond("freeze"))]},
    ],
    "anyState": [to("Frozen", cond("freezeImmediate"))],
}

CLEAN_SMOKE = {
    "name": "CleanSmoke", "active": False, "transform": {"position": [0.55, 0.9, 0]},
    "components": [{"type": "ParticleSystem", "sprite": "Art/Effects/SoapBubble", "sortingOrder": 12, "duration": 1,
                    "loop": True, "startLifetime": [0.6, 1.1], "startSpeed": [0.4, 1.0], "startSize": [0.15, 0.35],
                    "rateOverTime": 14, "shapeType": "Circle", "radius": 0.3, "gravityModifier": -0.05,
                    "simulationSpace": "World", "maxParticles": 40}]}


def dumps(value, indent=0, width=110):
    """JSON with every value that fits on one line kept on one line."""
    flat = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dumps(v, indent + 2, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k, ensure_ascii=False) + ": " + dumps(v, indent + 2, width) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(dumps(data) + "\n")


def main():
    skel = pepa()
    write("Characters/Pepa/Pepa.skel.json", skel)
    story = ["Joy", "Wave", "CleanDirt", "Draw"]
    write("Characters/Pepa/Pepa.controller.json", controller(skel, "MagicSwipe", "Magic", story))
    write("Characters/Pepa/Pepa.prefab.json", character_template(
        "Pepa", "Characters/Pepa/Pepa", "pepa", ([1.3, 3.0], [0, 1.55]), link_states("MagicSwipe", "Magic", story),
        [CLEAN_SMOKE]))

    skel = dragon()
    story = ["ipadGet_dino", "ipadLook_dino", "IPadSwipeEndScene", "Cry", "Wave"]
    write("Characters/Dragon/Dragon.skel.json", skel)
    write("Characters/Dragon/Dragon.controller.json", controller(skel, "Magic", "Magic", story, ["DancingWithBuben"]))
    write("Characters/Dragon/Dragon.prefab.json", character_template(
        "Dragon", "Characters/Dragon/Dragon", "dragon", ([2.2, 3.2], [0, 1.6]),
        link_states("Magic", "Magic", story, ["DancingWithBuben"])))

    write("Characters/Friends/Ice.controller.json", ICE_CONTROLLER)
    collider = {"Bunny": ([1.2, 2.5], [0, 1.25]), "Hedgehog": ([1.6, 2.1], [0, 1.05]), "BearCub": ([1.3, 2.2], [0, 1.1])}
    for name in FRIENDS:
        skel = friend(name)
        path = "Characters/Friends/%s/%s" % (name, name)
        write(path + ".skel.json", skel)
        write(path + ".controller.json", controller(skel, "Joy", "Joy"))
        write(path + ".prefab.json", character_template(
            name, path, "other", collider[name], link_states("Joy", "Joy"),
            [ice_child(dict(FRIENDS[name], name=name), 10)]))


if __name__ == "__main__":
    main()
