#!/usr/bin/env python3
"""Content build: mirrors content/ (Resources, Scenes) into the build's content folder.

Only files that changed are copied; files that disappeared from the source are removed, so
the runtime folder is always what content/ describes.
"""
import os
import shutil
import sys

MIRRORED = ("Resources", "Scenes", "StreamingAssets")


def mirror(src_root, dst_root):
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
                d = os.path.join(dst_root, rel, f)
                wanted.add(os.path.normpath(d))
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


def prune(dst_root, wanted, keep_prefixes):
    removed = 0
    for top in MIRRORED:
        d_top = os.path.join(dst_root, top)
        if not os.path.isdir(d_top):
            continue
        for dirpath, _dirs, files in os.walk(d_top):
            for f in files:
                p = os.path.normpath(os.path.join(dirpath, f))
                if p in wanted or any(p.startswith(k) for k in keep_prefixes):
                    continue
                os.remove(p)
                removed += 1
    return removed


def main():
    if len(sys.argv) != 3:
        print("usage: content_build.py SRC DST", file=sys.stderr)
        return 2
    src, dst = sys.argv[1], sys.argv[2]
    os.makedirs(dst, exist_ok=True)
    copied, wanted = mirror(src, dst)
    removed = prune(dst, wanted, [])
    if copied or removed:
        print(f"content: {copied} copied, {removed} removed -> {dst}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
