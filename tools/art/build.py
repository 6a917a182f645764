#!/usr/bin/env python3
"""Generates the game's SVG art and its manifest.

    python3 tools/art/build.py [OUT_DIR]    (default: content/Resources/Art)

Needs the svg_preview tool (env SVG_PREVIEW, default /tmp/svg_preview) to measure parts the
way the game's rasteriser draws them.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import animals  # noqa: E402
import characters  # noqa: E402
import mapart  # noqa: E402
import menu  # noqa: E402
import finger  # noqa: E402
import scenes  # noqa: E402
import scenes_more  # noqa: E402
import story  # noqa: E402
import effects  # noqa: E402
import service_ui  # noqa: E402
import adsart  # noqa: E402
from common import Out  # noqa: E402
import manifest  # noqa: E402


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content", "Resources", "Art")
    root = os.path.normpath(root)
    out = Out(root)
    with tempfile.TemporaryDirectory() as tmp:
        rigs = characters.build(out, tmp)
        animals.build(out, tmp)
        mapart.build(out, tmp)
        menu.build(out, tmp, rigs)
        finger.build(out, tmp)
        scenes.build(out, tmp)
        scenes_more.build(out, tmp)
        story.build(out, tmp)
        effects.build(out, tmp)
        service_ui.build(out, tmp)
        adsart.build(out, tmp)
    manifest.write(out)
    print("wrote %d files under %s" % (len(out.entries), root))


if __name__ == "__main__":
    main()
