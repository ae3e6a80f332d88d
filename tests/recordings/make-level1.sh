#!/usr/bin/env bash
# Re-records level1.json: the bot plays the first level on a fresh profile while the recorder
# writes the pointer of every frame; the frames before the level scene loaded (boot, loading) are
# then dropped, so the recording's times count from the level's start as playback expects.
# Run from the repository root after building: tests/recordings/make-level1.sh [build-dir]
set -euo pipefail
build="${1:-build}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$build/wrapstrike" --headless --bot --levels 1 --seed 1 --data-dir "$data" --record "$data/raw.json" >/dev/null
python3 - "$data/raw.json" tests/recordings/level1.json <<'PY'
import json, sys
raw = json.load(open(sys.argv[1]))
h = raw["history"]
start = 0
for i in range(1, len(h)):
    if h[i]["time"] < h[i - 1]["time"]:
        start = i  # the clock restarted: a scene finished loading
h = h[start:]
raw["history"] = h
raw["duration"] = h[-1]["time"] if h else 0.0
json.dump(raw, open(sys.argv[2], "w"), separators=(",", ":"))
print(f"level1.json: {len(h)} frames, {raw['duration']:.1f} s")
PY
