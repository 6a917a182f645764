#!/usr/bin/env python3
"""The whole story autoplayed headless at full speed, as the child plays it, twice: without
pictures, and with a screenshot every second and the sound recorded. Prints game seconds per
wall second (how many times faster than real time), start-up included and left out, and the
peak memory. Picks up every scene the build list gains: the run ends when the main menu opens
for the second time (after the closing scene) or at --seconds of game time."""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run(cmd):
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    first = None
    last = ""
    scenes = []
    for line in p.stderr:
        if first is None and "became active" not in line and "SceneLoader" in line:
            first = time.monotonic() - t0  # the world is up and the first switch runs
        if m := re.match(r"^([0-9.]+) s (\S+) became active", line):
            last = m.group(1)
        if m := re.search(r"Load target scene: (\S+)", line):
            scenes.append(m.group(1))
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.monotonic() - t0
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"story: {' '.join(cmd)} failed")
    return wall, first or 0.0, float(last) if last else None, usage.ru_maxrss / 1024, scenes


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "app", "dragonbook"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=3600)
    ap.add_argument("--until-scene", default="MainMenu:2")
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="story-bench-")
    variants = {
        "no pictures": [],
        "screenshot every second + recording": ["--screenshots", os.path.join(work, "shots"), "--screenshot-every",
                                                "1", "--record-audio", os.path.join(work, "story.wav")],
    }
    print(f"{args.runs} runs each; medians")
    for label, extra in variants.items():
        speeds, steady, peaks = [], [], []
        for i in range(args.runs):
            shutil.rmtree(os.path.join(work, "data"), ignore_errors=True)
            shutil.rmtree(os.path.join(work, "shots"), ignore_errors=True)
            cmd = [args.game, "--headless", "--autoplay", "--seconds", str(args.seconds), "--until-scene",
                   args.until_scene, "--data-dir", os.path.join(work, "data")] + extra
            wall, startup, game_s, peak, scenes = run(cmd)
            game_s = game_s if game_s is not None else args.seconds
            speeds.append(game_s / wall)
            steady.append(game_s / max(1e-9, wall - startup))
            peaks.append(peak)
        shots = len(os.listdir(os.path.join(work, "shots"))) if extra else 0
        print(f"{label}: {game_s:.1f} game s; {statistics.median(speeds):.0f}x real time "
              f"({statistics.median(steady):.0f}x after start-up); peak memory {statistics.median(peaks):.0f} MiB"
              + (f"; {shots} screenshots" if extra else "") + f"; scenes: {' '.join(scenes)}")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
