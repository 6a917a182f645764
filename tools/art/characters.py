"""The heroine, the dragon, the animal friends and the animals Pepa turns into."""
import os

from common import bounds, svg_text
import dragon
import pepa


def whole(out, rig, tmp, rel, desc, transforms=None, skip=(), extra=None, margin=3):
    """Every part of a rig in place (optionally some turned about their joints), cropped."""
    els = rig.whole_elems(transforms, skip) + (extra or [])
    cx, cy, cw, ch = rig.canvas
    fn = os.path.join(tmp, "whole_%s.svg" % rel.replace("/", "_"))
    with open(fn, "w") as fh:
        fh.write(svg_text(cw, ch, els, rig.defs, (cx, cy)))
    x, y, w, h = bounds([fn])[fn]
    box = (cx + x - margin, cy + y - margin, w + 2 * margin, h + 2 * margin)
    out.write(rel, box[2], box[3], els, rig.defs, desc, (0.5, 0.0), vb=(box[0], box[1]))
    return box


def build(out, tmp):
    out.section = "Pepa"
    rig = pepa.build(tmp)
    rig.write_parts(out, "Characters/Pepa")
    b = whole(out, rig, tmp, "Characters/Pepa/WholeStanding.svg", "Pepa standing, every part in place (icon, preview)")
    out.note("\nWholeStanding's top-left is at (%d, %d) in the rig." % (b[0], b[1]))
    whole(out, rig, tmp, "Characters/Pepa/WholeSitting.svg", "Pepa sitting on the ground, legs stretched forward",
          transforms={"LegLeft": (-66, 4, 10), "LegRight": (-58, 6, 12), "ArmRight": -30, "ArmLeft": -18})
    rig.table(out, "Characters/Pepa")

    out.section = "Dragon"
    rig = dragon.build(tmp)
    rig.write_parts(out, "Characters/Dragon")
    whole(out, rig, tmp, "Characters/Dragon/WholeStanding.svg", "the dragon standing, holding the tablet")
    rig.table(out, "Characters/Dragon")
