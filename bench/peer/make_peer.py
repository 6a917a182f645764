#!/usr/bin/env python3
"""Writes the peer comparison scene: the game's content folder (content/) and the picture the
other engine's script (love/) draws. Both show one layout: 40 turning discs, a white panel with
a line of text, a sky-blue clear colour, 1280x720. Run it after changing the layout."""
import json
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 1280, 720
DISC = 64
COLS, ROWS = 8, 5
PANEL = (440, 560, 400, 110)  # x, y from the top-left, width, height
LABEL = "Play  2+   5+"
SKY = "#87ceeb"


def disc_centres():
    """Pixel centres from the top-left, row by row (love/main.lua uses the same formula)."""
    return [(80 + 160 * c, 70 + 105 * r) for r in range(ROWS) for c in range(COLS)]


def disc_png():
    """A 64 px orange disc with a soft edge and a white dot, so its turning shows."""
    rows = []
    r0 = DISC / 2
    for y in range(DISC):
        row = bytearray([0])
        for x in range(DISC):
            dx, dy = x + 0.5 - r0, y + 0.5 - r0
            a = max(0.0, min(1.0, r0 - math.hypot(dx, dy)))
            col = (255, 159, 28)
            if math.hypot(dx, dy + r0 * 0.55) < r0 * 0.22:
                col = (255, 255, 255)
            row += bytes(col) + bytes([round(a * 255)])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    ihdr = struct.pack(">IIBBBBB", DISC, DISC, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def scene():
    objects = [{
        "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
        "components": [{"type": "Camera", "orthographicSize": H / 200, "backgroundColor": SKY}],
    }]
    for i, (x, y) in enumerate(disc_centres()):
        objects.append({
            "name": f"Disc ({i})", "transform": {"position": [(x - W / 2) / 100, (H / 2 - y) / 100, 0]},
            "components": [{"type": "SpriteRenderer", "sprite": "Disc"}, {"type": "Spinner", "radiansPerFrame": 0.01}],
        })
    px, py, pw, ph = PANEL
    objects.append({
        "name": "Canvas", "rect": {},
        "components": [{"type": "Canvas"},
                       {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [W, H],
                        "screenMatchMode": "Expand"}],
        "children": [{
            "name": "Panel",
            "rect": {"anchor": [0, 1], "pivot": [0, 1], "pos": [px, -py], "size": [pw, ph]},
            "components": [{"type": "Image", "color": "#ffffff"}],
            "children": [{
                "name": "Label", "rect": {"stretch": True},
                "components": [{"type": "Text", "text": LABEL, "font": "Arial", "fontSize": 28,
                                "alignment": "MiddleCenter", "color": "#3d2c4e"}],
            }],
        }],
    })
    return {"format": 1, "objects": objects}


def write(path, data, mode="w"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode) as f:
        f.write(data)


def main():
    content = os.path.join(HERE, "content")
    write(os.path.join(content, "Scenes", "BuildList.json"), json.dumps({"scenes": ["PeerMenu"]}) + "\n")
    write(os.path.join(content, "Scenes", "PeerMenu.json"), json.dumps(scene(), indent=1) + "\n")
    png = disc_png()
    write(os.path.join(content, "Resources", "Disc.png"), png, "wb")
    write(os.path.join(HERE, "love", "disc.png"), png, "wb")


if __name__ == "__main__":
    main()
