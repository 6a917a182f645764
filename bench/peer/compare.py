#!/usr/bin/env python3
"""Runs the game and the other engine side by side on the PeerMenu scene under a virtual
display, alternating, after a warm-up, and prints the medians and the ratios (game / other):
start of process to first presented frame, to process exit, the exit after the first frame,
peak memory and CPU per drawn frame (600 frames, vsync off). run.sh installs what it needs."""
import argparse
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def start_display():
    """A fresh Xvfb on a free display number; returns (process, ":N")."""
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        number = f.readline().strip()
    if not number:
        xvfb.kill()
        sys.exit("compare: Xvfb did not start")
    return xvfb, ":" + number


def run(cmd, env, cwd=None):
    """One run: seconds to the 'first frame presented' line and to the exit, peak RSS in MiB, CPU seconds."""
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    first = [None]
    tail = []

    def read():
        for line in p.stderr:
            if first[0] is None and b"first frame presented" in line:
                first[0] = time.monotonic() - t0
            tail.append(line)
            del tail[:-20]

    reader = threading.Thread(target=read)
    reader.start()
    _, status, usage = os.wait4(p.pid, 0)
    t_exit = time.monotonic() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    reader.join()
    if p.returncode != 0 or first[0] is None:
        sys.stderr.write(b"".join(tail).decode(errors="replace"))
        sys.exit(f"compare: {' '.join(cmd)} failed (exit {p.returncode})")
    return {"first": first[0], "exit": t_exit, "after": t_exit - first[0], "rss": usage.ru_maxrss / 1024,
            "cpu": usage.ru_utime + usage.ru_stime}


def machine(env):
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    gl = "?"
    if shutil.which("glxinfo"):
        out = subprocess.run(["glxinfo", "-B"], env=env, capture_output=True, text=True).stdout
        gl = next((l.split(":", 1)[1].strip() for l in out.splitlines() if "OpenGL renderer" in l), "?")
    load = os.getloadavg()
    return (f"{cpu}, {os.cpu_count()} cores, {platform.system()} {platform.release()}; "
            f"GL: {gl}; load {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "release", "app", "dragonbook"))
    ap.add_argument("--runs", type=int, default=7, help="measured pairs after the warm-up (default 7)")
    ap.add_argument("--frames", type=int, default=600, help="frames of the CPU run (default 600)")
    args = ap.parse_args()

    xvfb, display = start_display()
    try:
        env = dict(os.environ, DISPLAY=display)
        env.pop("WAYLAND_DISPLAY", None)
        data = tempfile.mkdtemp(prefix="peer-bench-")
        game = [args.game, "--content-dir", os.path.join(HERE, "content"), "--scene", "PeerMenu", "--data-dir", data]
        love = ["love", os.path.join(HERE, "love")]
        engines = {"game": game, "love": love}
        results = {name: {"first": [], "exit": [], "after": [], "rss": [], "cpu": []} for name in engines}
        for i in range(args.runs + 1):
            for name, cmd in engines.items():
                one = run(cmd + ["--frames", "1"], env)
                many = run(cmd + ["--frames", str(args.frames), "--no-vsync"], env)
                if i == 0:
                    continue  # the warm-up: files in the page cache, fonts found
                r = results[name]
                for k in ("first", "exit", "after"):
                    r[k].append(one[k])
                r["rss"].append(max(one["rss"], many["rss"]))
                r["cpu"].append(many["cpu"] / args.frames)
        shutil.rmtree(data, ignore_errors=True)

        print(f"machine: {machine(env)}")
        print(f"{args.runs} pairs after one warm-up, alternating; medians (min..max)")
        rows = [("start to first frame", "first", 1000, "ms", 0.5),
                ("start to exit", "exit", 1000, "ms", 0.5),
                ("exit after the first frame", "after", 1000, "ms", None),
                ("peak memory", "rss", 1, "MiB", 0.5),
                (f"CPU per frame ({args.frames}, no vsync)", "cpu", 1000, "ms", 0.5)]
        print(f"{'':34}{'game':>22}{'LOVE 11.4':>22}{'ratio':>8}  target")
        for label, key, scale, unit, target in rows:
            g, l = results["game"][key], results["love"][key]
            gm, lm = statistics.median(g), statistics.median(l)

            def cell(v, m):
                return f"{m * scale:.1f} ({min(v) * scale:.0f}..{max(v) * scale:.0f}) {unit}"

            ratio = gm / lm if lm else float("inf")
            verdict = "" if target is None else f"<= {target}  {'met' if ratio <= target else 'NOT met'}"
            print(f"{label:34}{cell(g, gm):>22}{cell(l, lm):>22}{ratio:8.2f}  {verdict}")
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
