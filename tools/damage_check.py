#!/usr/bin/env python3
"""The damaged-content check: for one representative file of every kind of content, a damaged
copy (cut, garbage, wrong types, huge numbers, huge sizes, deep nesting, missing), one at a
time, in a copy of the built content. The game runs headless to the scene that uses the file
and must name the file in its log, reach that scene and go on: no crash, hang or sanitizer
report.

  damage_check.py --list                              the case names, one a line
  damage_check.py --game G --content C --work W CASE  runs one case (exit 0 when it passes)

The tests register one CTest entry per case, so the cases run in parallel.
"""
import argparse
import copy
import json
import os
import random
import re
import shutil
import struct
import subprocess
import sys

START = "start"  # the normal start, until the main menu is active


class Kind:
    """One kind of content file: a representative file, the run that reaches its scene and the
    damages that apply to it."""

    def __init__(self, name, path, run, damages, data=False, quiet=(), may_refuse=False, extra=(), original=None):
        self.name = name
        self.path = path  # relative to the content folder (or to the data folder when data)
        self.run = run  # START or the scene to start in
        self.damages = damages
        self.data = data
        self.quiet = set(quiet)  # damages after which the game may rightly say nothing
        # Without a readable build list no scene can be found: refusing to start (exit code 2)
        # with an error naming the file is the sound end.
        self.may_refuse = may_refuse
        self.extra = list(extra)  # more options for the run (a platform, a longer time)
        self.original = original  # what a data-folder file holds before its damage (default: PREFS)


JSON_DAMAGES = ["cut", "garbage", "wrong_types", "huge_numbers", "huge_sizes", "deep_nesting", "missing"]
SVG_DAMAGES = ["cut", "garbage", "huge_numbers", "huge_sizes", "deep_nesting", "missing"]
WAV_DAMAGES = ["cut", "garbage", "huge_numbers", "huge_sizes", "missing"]
OGG_DAMAGES = ["cut", "garbage", "huge_numbers", "missing"]

# A cached last-page ad as the game writes it.
LAST_PAGE_CACHE = {"headline": "Dragon Book", "adText": "More stories",
                   "destinationURL": "https://play.google.com/store/apps/details?id=com.example.book",
                   "imageURL": "https://example.com/a.png", "iconURL": "https://example.com/i.png"}

KINDS = [
    # A long list with one very long name is still a list.
    Kind("build_list", "Scenes/BuildList.json", START, ["cut", "garbage", "wrong_types", "huge_sizes",
                                                         "deep_nesting", "missing"], may_refuse=True,
         quiet=["huge_sizes"]),
    Kind("start_scene", "Scenes/InitScene.json", START, JSON_DAMAGES),
    Kind("menu_scene", "Scenes/MainMenu.json", START, JSON_DAMAGES),
    Kind("settings", "Resources/ProjectSettings.json", START, JSON_DAMAGES, quiet=["huge_sizes"]),
    Kind("text_table", "Resources/LanguageText/Textenglish.json", START, JSON_DAMAGES),
    Kind("service_template", "Resources/FadeScreen.prefab.json", START, JSON_DAMAGES),
    Kind("music", "Resources/Sounds/music/music_sunny_meadow.ogg", START, OGG_DAMAGES),
    # Values of another type are values: reading one as an int gives the default; a 2 MB value
    # is within what the store reads (files over 4 MiB are refused, a unit test shows).
    Kind("preferences", "prefs.json", START, JSON_DAMAGES, data=True,
         quiet=["missing", "wrong_types", "huge_sizes"]),
    Kind("story_scene", "Scenes/Scene1.json", "Scene1", JSON_DAMAGES),
    Kind("template", "Resources/Characters/Dragon/Dragon.prefab.json", "Scene1", JSON_DAMAGES),
    Kind("controller", "Resources/Characters/Dragon/Dragon.controller.json", "Scene1", JSON_DAMAGES),
    Kind("skeleton", "Resources/Characters/Dragon/Dragon.skel.json", "Scene1", JSON_DAMAGES),
    Kind("clip", "Resources/Samples/Bounce.anim.json", "SampleEngine", JSON_DAMAGES),
    # Numbers far out and groups nested deep are still a picture: it is drawn as it says.
    Kind("picture", "Resources/Art/Scenes/Scene1/Background.svg", "Scene1", SVG_DAMAGES,
         quiet=["huge_numbers", "deep_nesting"]),
    # A raster that is missing or does not fit its picture is no error: the picture is drawn.
    Kind("raster", "Resources/Art/Scenes/Scene1/Background.svg.raster", "Scene1",
         ["cut", "garbage", "huge_sizes", "missing"], quiet=["missing"]),
    Kind("png", "Resources/Samples/Star.png", "SampleEngine", ["cut", "garbage", "huge_sizes", "missing"]),
    Kind("sprite_settings", "Resources/SampleHints/Star.sprite.json", "SampleHints", JSON_DAMAGES,
         quiet=["missing", "huge_sizes"]),
    Kind("voice_names", "Resources/Sounds/MultiLanguage/English/names.json", "Scene1", JSON_DAMAGES),
    Kind("voice", "Resources/Sounds/MultiLanguage/English/hp_1.ogg", "Scene1", OGG_DAMAGES),
    Kind("effect", "Resources/Sounds/NonLanguage/magic.wav", "Scene1", WAV_DAMAGES),
    # Read on the phone when the ads manager is made, 5 s after the start. A long string or
    # list of valid entries is still a configuration.
    Kind("ad_config", "Resources/Ads/AdsConfig.json", START, JSON_DAMAGES, quiet=["huge_sizes"],
         extra=["--platform", "android", "--offline", "--seconds", "7"]),
    # The last-page ad read from its cache by an offline phone run (texts only, no numbers to
    # damage); no cache is the usual case.
    Kind("last_page_cache", "cache/LastPageAdTargetInfo.json", START,
         [d for d in JSON_DAMAGES if d != "huge_numbers"], data=True,
         quiet=["huge_sizes", "missing"], extra=["--platform", "android", "--offline", "--seconds", "7"],
         original=LAST_PAGE_CACHE),
]


def cases():
    return [f"{k.name}/{d}" for k in KINDS for d in k.damages]


# ---- damages ------------------------------------------------------------------------------


def rng_for(case):
    return random.Random(case)


def json_wrong_types(data):
    def flip(v):
        if isinstance(v, bool):
            return "yes"
        if isinstance(v, (int, float)):
            return "7"
        if isinstance(v, str):
            return 7
        if isinstance(v, list):
            return {"x": [flip(x) for x in v]}
        if isinstance(v, dict):
            return [flip(x) for x in v.values()]
        return v
    j = json.loads(data)
    if isinstance(j, dict):
        return json.dumps({k: flip(v) for k, v in j.items()}).encode()
    return json.dumps(flip(j)).encode()


def json_huge_numbers(data):
    def big(v):
        if isinstance(v, bool):
            return v
        if isinstance(v, int):
            return 10**40
        if isinstance(v, float):
            return 1e300
        if isinstance(v, list):
            return [big(x) for x in v]
        if isinstance(v, dict):
            return {k: big(x) for k, x in v.items()}
        return v
    return json.dumps(big(json.loads(data))).encode()


def json_huge_sizes(data):
    """The longest list grows to 5000 entries, then the longest string (or a new key) becomes
    2 MB long: once, not in every copy."""
    j = json.loads(data)

    def walk(v, parent, key, found):
        if isinstance(v, str) and parent is not None and (not found["s"] or len(v) >= len(found["s"][2])):
            found["s"] = (parent, key, v)
        if isinstance(v, list):
            if v and (not found["l"] or len(v) > len(found["l"])):
                found["l"] = v
            for i, x in enumerate(v):
                walk(x, v, i, found)
        if isinstance(v, dict):
            for k, x in v.items():
                walk(x, v, k, found)
        return found

    items = walk(j, None, None, {"s": None, "l": None})["l"]
    if items is not None:
        items.extend(copy.deepcopy(items[0]) for _ in range(5000 - len(items)))
    longest = walk(j, None, None, {"s": None, "l": None})["s"]
    if longest is not None:
        parent, key, _ = longest
        parent[key] = "x" * (2 << 20)
    elif isinstance(j, dict):
        j["x" * (2 << 20)] = 1
    return json.dumps(j).encode()


def json_deep_nesting(data):
    """Scenes and templates nest their first object's children thousands of levels deep; other
    files hold a value nested 100000 arrays deep."""
    j = json.loads(data)
    first = None
    if isinstance(j, dict) and isinstance(j.get("objects"), list) and j["objects"]:
        first = j["objects"][0]
    elif isinstance(j, dict) and isinstance(j.get("root"), dict):
        first = j["root"]
    if first is not None:
        text = json.dumps(j)
        node = '{"name": "n", "children": ['
        marker = "__DEEP__"
        first.setdefault("children", []).append(marker)
        text = json.dumps(j).replace(f'"{marker}"', node * 5000 + "]}" * 5000)
        return text.encode()
    deep = "[" * 100000 + "]" * 100000
    if isinstance(j, dict) and j:
        key = next(iter(j))
        j[key] = "__DEEP__"
        return json.dumps(j).replace('"__DEEP__"', deep).encode()
    return deep.encode()


def svg_huge_numbers(data):
    text = data.decode("utf-8", "replace")
    head_end = text.find(">", text.find("<svg")) + 1
    body = re.sub(r"\d+(\.\d+)?", "1e300", text[head_end:])
    return (text[:head_end] + body).encode()


def svg_huge_sizes(data):
    text = data.decode("utf-8", "replace")
    text = re.sub(r'(<svg[^>]*?)\bwidth="[^"]*"', r'\1width="100000"', text, count=1)
    text = re.sub(r'(<svg[^>]*?)\bheight="[^"]*"', r'\1height="100000"', text, count=1)
    return text.encode()


def svg_deep_nesting(data):
    text = data.decode("utf-8", "replace")
    head_end = text.find(">", text.find("<svg")) + 1
    close = text.rfind("</svg>")
    return (text[:head_end] + "<g>" * 100000 + text[head_end:close] + "</g>" * 100000 + text[close:]).encode()


def png_huge_sizes(data):
    b = bytearray(data)
    b[16:24] = struct.pack(">II", 100000, 100000)
    return bytes(b)


def raster_huge_sizes(data):
    # Width and height (after the magic and the version) claimed huge: the loader must refuse
    # before it allocates.
    b = bytearray(data)
    b[12:20] = struct.pack("<II", 100000, 100000)
    return bytes(b)


def wav_chunks(b):
    at = 12
    while at + 8 <= len(b):
        cid = bytes(b[at:at + 4])
        size = struct.unpack("<I", b[at + 4:at + 8])[0]
        yield cid, at
        at += 8 + size + (size & 1)


def wav_huge_numbers(data):
    b = bytearray(data)
    for cid, at in wav_chunks(b):
        if cid == b"fmt ":
            b[at + 10:at + 12] = struct.pack("<H", 65535)  # channels
            b[at + 12:at + 16] = struct.pack("<I", 0xFFFFFFFF)  # sample rate
    return bytes(b)


def wav_huge_sizes(data):
    b = bytearray(data)
    b[4:8] = struct.pack("<I", 0xFFFFFFF0)
    for cid, at in list(wav_chunks(b)):
        if cid == b"data":
            b[at + 4:at + 8] = struct.pack("<I", 0xFFFFFFF0)
    return bytes(b)


def ogg_crc(page):
    crc = 0
    for byte in page:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
    return crc


def ogg_huge_numbers(data):
    # The Vorbis identification header (in the first page) claims 255 channels at 4 GHz; the
    # page's checksum is made again, so the decoder reads the numbers rather than refusing the
    # page.
    b = bytearray(data)
    segments = b[26]
    body = 27 + segments
    length = body + sum(b[27:body])
    at = b.find(b"\x01vorbis", body, length)
    if at < 0:
        return data
    b[at + 11] = 255  # channels
    b[at + 12:at + 16] = struct.pack("<I", 0xFFFFFFFF)  # sample rate
    b[22:26] = b"\0\0\0\0"
    b[22:26] = struct.pack("<I", ogg_crc(bytes(b[:length])))
    return bytes(b)


def damaged(kind, damage, data, case):
    ext = kind.path.rsplit(".", 1)[-1]
    if damage == "cut":
        return data[: len(data) // 2]
    if damage == "garbage":
        r = rng_for(case)
        return bytes(r.randrange(256) for _ in range(max(64, min(len(data), 65536))))
    table = {
        ("json", "wrong_types"): json_wrong_types,
        ("json", "huge_numbers"): json_huge_numbers,
        ("json", "huge_sizes"): json_huge_sizes,
        ("json", "deep_nesting"): json_deep_nesting,
        ("svg", "huge_numbers"): svg_huge_numbers,
        ("svg", "huge_sizes"): svg_huge_sizes,
        ("svg", "deep_nesting"): svg_deep_nesting,
        ("png", "huge_sizes"): png_huge_sizes,
        ("raster", "huge_sizes"): raster_huge_sizes,
        ("wav", "huge_numbers"): wav_huge_numbers,
        ("wav", "huge_sizes"): wav_huge_sizes,
        ("ogg", "huge_numbers"): ogg_huge_numbers,
    }
    return table[(ext, damage)](data)


# ---- one case -----------------------------------------------------------------------------

SANITIZER = re.compile(r"ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: \w+Sanitizer")

# A preferences file with a finished scene, to damage like the content files.
PREFS = {"Scene1_completed": 1, "Scene2_completed": 1, "languageManual": "English", "isMusic": 1,
         "ZunoMainVolume": 1.0}


def run_case(args, case):
    kind_name, damage = case.split("/")
    kind = next(k for k in KINDS if k.name == kind_name)
    work = os.path.join(args.work, kind_name + "-" + damage)
    shutil.rmtree(work, ignore_errors=True)
    content = os.path.join(work, "content")
    data_dir = os.path.join(work, "data")
    # Hard links: a copy of the whole content folder in a moment; the damaged file is written
    # anew, so the built content is never touched.
    shutil.copytree(args.content, content, copy_function=os.link)
    os.makedirs(data_dir)
    if kind.data:
        target = os.path.join(data_dir, kind.path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w") as f:
            json.dump(kind.original if kind.original is not None else PREFS, f, indent=2)
    else:
        target = os.path.join(content, kind.path)
    if not os.path.isfile(target):
        return f"no file {kind.path} to damage"
    with open(target, "rb") as f:
        original = f.read()
    os.unlink(target)
    if damage != "missing":
        bad = damaged(kind, damage, original, case)
        if bad == original:
            return f"{case}: the damage changes nothing in {kind.path}"
        with open(target, "wb") as f:
            f.write(bad)

    cmd = [args.game, "--headless", "--content-dir", content, "--data-dir", data_dir, "--seed", "1"]
    if kind.run == START:
        cmd += ([] if "--seconds" in kind.extra else ["--seconds", "4"]) + kind.extra
        reach = "scene MainMenu is active"
    else:
        cmd += ["--scene", kind.run, "--seconds", "5"]
        reach = f"scene {kind.run} is active"
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy",
               ASAN_OPTIONS="detect_leaks=1")
    try:
        p = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=args.timeout)
    except subprocess.TimeoutExpired:
        return f"the game hung (no end after {args.timeout} s): {' '.join(cmd)}"
    log = p.stdout.decode("utf-8", "replace")
    with open(os.path.join(work, "log.txt"), "w") as f:
        f.write(log)
    problems = []
    name = os.path.basename(kind.path)
    stem = name.split(".")[0]
    refused = kind.may_refuse and p.returncode == 2
    if SANITIZER.search(log):
        problems.append("a sanitizer report")
    if p.returncode != 0 and not refused:
        problems.append(f"exit code {p.returncode}")
    if reach not in log and not refused:
        problems.append(f"no \"{reach}\" in the log")
    if damage not in kind.quiet and name not in log and stem not in log:
        problems.append(f"the log does not name {name}")
    if problems:
        tail = "\n".join(log.splitlines()[-25:])
        return f"{case}: " + "; ".join(problems) + f"\n  run: {' '.join(cmd)}\n  log ({work}/log.txt) ends:\n{tail}"
    shutil.rmtree(work, ignore_errors=True)
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--game")
    ap.add_argument("--content")
    ap.add_argument("--work")
    ap.add_argument("--timeout", type=float, default=120)
    ap.add_argument("cases", nargs="*")
    args = ap.parse_args()
    if args.list:
        print("\n".join(cases()))
        return 0
    failed = 0
    for case in args.cases or cases():
        if case not in cases():
            print(f"unknown case {case}", file=sys.stderr)
            return 2
        problem = run_case(args, case)
        print(f"{case}: {'ok' if problem is None else 'FAILED'}")
        if problem:
            print(problem, file=sys.stderr)
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
