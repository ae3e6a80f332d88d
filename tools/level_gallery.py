#!/usr/bin/env python3
"""Takes one picture of every campaign level at its first stop, through SDL's offscreen video
driver (no display needed), for the level gallery in docs/levels.md.

    python3 tools/level_gallery.py                   # every level of content/levels.json
    python3 tools/level_gallery.py --only Level07    # one level
    python3 tools/level_gallery.py --size 540x960 --frame 480 --out docs/levels

Each level is opened by its build index and played back from a recording of one tap on the
start screen, so the player walks to the first stop and stands there before the first strip: the
picture shows the stop as a player first sees it, with no strip in flight over its enemies (the
default frame is a while after the player has stopped). Runs go in parallel.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

TAP_AT = 2.0      # seconds after the level loads: the start screen has settled
RECORDING = 60.0  # seconds of recording; past its end playback answers with its first (idle) frame


def tap_recording(path):
    """The recorded input of a player who taps the sky once and then watches (the game's
    recording form: one snapshot per 1/60 s, stamped with the time since the level loaded)."""
    history = []
    for i in range(int(RECORDING * 60)):
        t = (i + 1) / 60.0
        down = abs(t - TAP_AT) < 0.5 / 60.0
        held = TAP_AT - 0.5 / 60.0 < t < TAP_AT + 0.1
        up = abs(t - (TAP_AT + 0.1)) < 0.5 / 60.0
        history.append({"inputDown": down, "inputHeldDown": held and not up, "inputPosition": [270, 200, 0],
                        "inputUp": up, "time": t})
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"Id": "", "duration": RECORDING, "history": history}, f)


def shoot(exe, content, scene, ix, out, frame, size, tap):
    png = os.path.join(out, f"{scene}.png")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    w, h = size
    with tempfile.TemporaryDirectory(prefix="wrap-gallery-") as data:
        cmd = [exe, "--scene", str(ix), "--replay", tap, "--data-dir", data, "--content", content,
               "--window", f"{w}x{h}", "--screenshot", png, "--screenshot-frame", str(frame),
               "--frames", str(frame + 1), "--log-level", "error"]
        r = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=900)
    ok = r.returncode == 0 and os.path.isfile(png)
    return scene, ok, png if ok else (r.stderr.strip().splitlines() or ["no output"])[-1]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.normpath(os.path.join(here, ".."))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exe", default=os.path.join(root, "build", "wrapstrike"))
    ap.add_argument("--content", default=os.path.join(root, "content"))
    ap.add_argument("--out", default=os.path.join(root, "docs", "levels"))
    ap.add_argument("--frame", type=int, default=480)
    ap.add_argument("--size", default="540x960")
    ap.add_argument("--only", nargs="*", default=None, help="scene names to shoot (default: all)")
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    args = ap.parse_args()
    if not os.path.isfile(args.exe):
        sys.exit(f"level_gallery: no game at {args.exe}; build it first (./scripts/build.sh)")
    try:
        w, h = (int(v) for v in args.size.lower().split("x"))
    except ValueError:
        sys.exit(f"level_gallery: --size is WIDTHxHEIGHT, not {args.size}")
    with open(os.path.join(args.content, "levels.json"), encoding="utf-8") as f:
        levels = json.load(f)["Items"]
    wanted = [(l["scene"], l["ix"]) for l in levels if args.only is None or l["scene"] in args.only]
    os.makedirs(args.out, exist_ok=True)
    failed = 0
    with tempfile.TemporaryDirectory(prefix="wrap-gallery-tap-") as tmp, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        tap = os.path.join(tmp, "tap.json")
        tap_recording(tap)
        jobs = [pool.submit(shoot, args.exe, args.content, s, ix, args.out, args.frame, (w, h), tap) for s, ix in wanted]
        for j in concurrent.futures.as_completed(jobs):
            scene, ok, what = j.result()
            print(f"{scene}: {'wrote ' if ok else 'FAILED: '}{what}")
            failed += 0 if ok else 1
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
