"""The heroine, the dragon, the animal friends and the animals Pepa turns into."""
import os

from common import bounds, svg_text
import dragon
import friends
import pepa


def whole(out, rig, tmp, rel, desc, transforms=None, skip=(), extra=None, margin=3, include=()):
    """Every part of a rig in place (optionally some turned about their joints), cropped."""
    els = rig.whole_elems(transforms, skip, include) + (extra or [])
    cx, cy, cw, ch = rig.canvas
    fn = os.path.join(tmp, "whole_%s.svg" % rel.replace("/", "_"))
    with open(fn, "w") as fh:
        fh.write(svg_text(cw, ch, els, rig.defs, (cx, cy)))
    x, y, w, h = bounds([fn])[fn]
    box = (cx + x - margin, cy + y - margin, w + 2 * margin, h + 2 * margin)
    out.write(rel, box[2], box[3], els, rig.defs, desc, (0.5, 0.0), vb=(box[0], box[1]))
    return box


def build(out, tmp):
    rigs = {}
    out.section = "Pepa"
    rig = pepa.build(tmp)
    rigs["Pepa"] = rig
    rig.write_parts(out, "Characters/Pepa")
    b = whole(out, rig, tmp, "Characters/Pepa/WholeStanding.svg", "Pepa standing, every part in place (icon, preview)")
    out.note("\nWholeStanding's top-left is at (%d, %d) in the rig." % (b[0], b[1]))
    # As the kit's Sit poses her (turns here are clockwise on the page, the skeleton's are not).
    whole(out, rig, tmp, "Characters/Pepa/WholeSitting.svg", "Pepa sitting on the ground, legs stretched forward",
          transforms={"LegLeft": (-pepa.SIT_LEGS + 4,) + pepa.SIT_FAR_LEG, "LegRight": -pepa.SIT_LEGS,
                      "ArmRight": 8, "ArmLeft": 14}, skip=("Body",), include=("BodySitting",))
    rig.table(out, "Characters/Pepa")

    out.section = "Dragon"
    rig = dragon.build(tmp)
    rigs["Dragon"] = rig
    rig.write_parts(out, "Characters/Dragon")
    whole(out, rig, tmp, "Characters/Dragon/WholeStanding.svg", "the dragon standing, holding the tablet")
    rig.table(out, "Characters/Dragon")

    out.section = "Friends"
    for name, fn, desc in (("Bunny", friends.bunny, "the bunny"), ("Hedgehog", friends.hedgehog, "the hedgehog"),
                           ("BearCub", friends.bear, "the bear cub")):
        rig = fn(tmp)
        folder = "Characters/Friends/" + name
        rig.write_parts(out, folder)
        box = whole(out, rig, tmp, folder + "/Whole.svg", desc + ", every part in place")
        ice, ibox = friends.ice_cover(box, rig.defs)
        out.write(folder + "/Ice.svg", ibox[2], ibox[3], ice, rig.defs,
                  "frozen look: a block of ice to lay over Whole (same centre as Whole)", (0.5, 0.5), vb=ibox[:2])
        rig.table(out, folder)
        out.note("- Whole.svg top-left in the rig: (%d, %d); Ice.svg top-left: (%d, %d), so Ice's centre sits "
                 "%+.1f px right and %+.1f px down of Whole's centre." % (
                     box[0], box[1], ibox[0], ibox[1], (ibox[0] + ibox[2] / 2) - (box[0] + box[2] / 2),
                     (ibox[1] + ibox[3] / 2) - (box[1] + box[3] / 2)))
    return rigs
