"""Writes a scene the generators made into content/Scenes/<name>.json."""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def write_scene(name, objects):
    out = os.path.join(ROOT, "content", "Scenes", name + ".json")
    with open(out, "w", encoding="utf-8") as f:
        json.dump({"format": 1, "objects": objects}, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print("wrote", out)
