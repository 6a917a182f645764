#!/usr/bin/env python3
"""Content build: mirrors content/ (Resources, Scenes, the voice and sound scripts) into the
build's content folder and makes the generated audio there (content_audio.py): the voice
lines of every shipped language, the effect sounds and the music. Fonts come from the
system's font packages (content/SystemFonts.json names each file and its Debian package).

Only files that changed are copied or made; files that disappeared from the source (or from
the scripts) are removed, so the runtime folder is always what content/ describes. Generated
files never go back into content/.

usage: content_build.py SRC DST [CACHE]   (CACHE holds the hashes of the generated clips;
default: "content-cache" beside DST)
"""
import os
import shutil
import sys

sys.dont_write_bytecode = True  # keep tools/ free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content_audio  # noqa: E402

MIRRORED = ("Resources", "Scenes", "StreamingAssets", "VoiceScript", "SoundScript")
SYSTEM_FONTS = "SystemFonts.json"


def mirror(src_root, dst_root, skip):
    copied = 0
    wanted = set()
    for top in MIRRORED:
        src_top = os.path.join(src_root, top)
        if not os.path.isdir(src_top):
            continue
        for dirpath, _dirs, files in os.walk(src_top):
            rel = os.path.relpath(dirpath, src_root)
            os.makedirs(os.path.join(dst_root, rel), exist_ok=True)
            for f in files:
                s = os.path.join(dirpath, f)
                d = os.path.normpath(os.path.join(dst_root, rel, f))
                if d in skip:  # made by the audio build (a names.json it merges, say)
                    continue
                wanted.add(d)
                st = os.stat(s)
                try:
                    dt = os.stat(d)
                    if dt.st_size == st.st_size and int(dt.st_mtime) == int(st.st_mtime):
                        continue
                except FileNotFoundError:
                    pass
                shutil.copy2(s, d)
                copied += 1
    return copied, wanted


def copy_system_fonts(src_root, dst_root):
    """Copies the fonts content/SystemFonts.json lists ({"Resources/Fonts/X.ttf": {"file": system
    path, "package": Debian package}}) from the system; a missing one is a build error."""
    path = os.path.join(src_root, SYSTEM_FONTS)
    if not os.path.exists(path):
        return 0, set()
    fonts = content_audio.read_json(path, SYSTEM_FONTS)
    if not isinstance(fonts, dict):
        raise content_audio.BuildError(f"{SYSTEM_FONTS} must map resource paths to system fonts")
    copied, wanted = 0, set()
    for rel, font in fonts.items():
        if not isinstance(font, dict) or not isinstance(font.get("file"), str) or \
                not rel.startswith("Resources/") or ".." in rel.split("/"):
            raise content_audio.BuildError(f"{SYSTEM_FONTS}: '{rel}' needs a \"file\" and a path in Resources/")
        s = font["file"]
        if not os.path.isfile(s):
            raise content_audio.BuildError(f"{SYSTEM_FONTS}: {s} is missing; install the Debian package "
                                           f"{font.get('package', '?')} (tools/deps.sh lists it)")
        d = os.path.normpath(os.path.join(dst_root, rel))
        wanted.add(d)
        os.makedirs(os.path.dirname(d), exist_ok=True)
        st = os.stat(s)
        try:
            dt = os.stat(d)
            if dt.st_size == st.st_size and int(dt.st_mtime) == int(st.st_mtime):
                continue
        except FileNotFoundError:
            pass
        shutil.copy2(s, d)
        copied += 1
    return copied, wanted


def prune(src_root, dst_root, wanted):
    removed = 0
    for top in MIRRORED:
        d_top = os.path.join(dst_root, top)
        if not os.path.isdir(d_top):
            continue
        for dirpath, _dirs, files in os.walk(d_top, topdown=False):
            for f in files:
                p = os.path.normpath(os.path.join(dirpath, f))
                # A picture's ready-made raster (made after this build) lives as long as it.
                if p.endswith(".svg.raster") and p[: -len(".raster")] in wanted:
                    continue
                if p not in wanted:
                    os.remove(p)
                    removed += 1
            rel = os.path.relpath(dirpath, dst_root)
            if not os.listdir(dirpath) and not os.path.isdir(os.path.join(src_root, rel)):
                os.rmdir(dirpath)
    return removed


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.strip().splitlines()[-3], file=sys.stderr)
        return 2
    src, dst = sys.argv[1], sys.argv[2]
    cache = sys.argv[3] if len(sys.argv) == 4 else os.path.join(os.path.dirname(os.path.abspath(dst)),
                                                                "content-cache")
    os.makedirs(dst, exist_ok=True)
    try:
        plan = content_audio.Plan(src, dst, cache)
        copied, wanted = mirror(src, dst, plan.owned)
        fonts_copied, fonts = copy_system_fonts(src, dst)
        copied += fonts_copied
        wanted |= fonts
        made, seconds = plan.run(content_audio.worker_count())
    except content_audio.BuildError as e:
        print(f"content build: error: {e}", file=sys.stderr)
        return 1
    removed = prune(src, dst, wanted | plan.owned)
    if copied or removed:
        print(f"content: {copied} copied, {removed} removed -> {dst}")
    if made:
        print(f"content: {made} of {len(plan.jobs)} sounds made in {seconds:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
