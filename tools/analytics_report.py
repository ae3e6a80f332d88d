#!/usr/bin/env python3
"""Reads the local analytics log of a profile and prints, per level, how often it was started,
won and failed with the median times of its wins, and the ad impressions and video rewards.

    python3 tools/analytics_report.py                              # the default profile
    python3 tools/analytics_report.py /tmp/profile                 # a --data-dir profile
    python3 tools/analytics_report.py a/events.jsonl b/analytics   # files or folders, merged

A profile folder holds analytics/events.jsonl and the rotated events.1.jsonl ... events.5.jsonl
(oldest last); they are read oldest first. Lines that are not JSON objects are counted and
skipped. Level numbers are the game's counter (0 is the first level); "time" is the wall-clock
seconds over all attempts that the game reports with a win, "level time" the game clock of the
winning attempt (headless runs play faster than the wall clock).
"""
import argparse
import json
import os
import re
import statistics
import sys

LEVEL = re.compile(r"^(Rv )?Level (-?\d+)$")
COMPLETED = re.compile(r"^Levels:(-?\d+):Completed$")
TRIGGERED = re.compile(r"^Rewarded:(.+):Triggered$")


def default_profile():
    base = os.environ.get("XDG_DATA_HOME") or os.path.join(os.path.expanduser("~"), ".local", "share")
    return os.path.join(base, "wrapstrike")


def log_files(path):
    """The event files under `path`, oldest first."""
    if os.path.isfile(path):
        return [path]
    folder = path
    if os.path.isdir(os.path.join(path, "analytics")):
        folder = os.path.join(path, "analytics")
    if not os.path.isdir(folder):
        return []
    rotated = []
    for name in os.listdir(folder):
        m = re.match(r"^events(?:\.(\d+))?\.jsonl$", name)
        if m:
            rotated.append((int(m.group(1) or 0), os.path.join(folder, name)))
    return [p for _, p in sorted(rotated, reverse=True)]


def read_events(files):
    events, bad = [], 0
    for path in files:
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    line = line.strip()
                    if not line:
                        continue
                    try:
                        e = json.loads(line)
                    except ValueError:
                        bad += 1
                        continue
                    if isinstance(e, dict):
                        events.append(e)
                    else:
                        bad += 1
        except OSError as err:
            print(f"{path}: {err}", file=sys.stderr)
    return events, bad


def median(values):
    return f"{statistics.median(values):.1f}" if values else "-"


def report(events):
    levels = {}
    rescues = {}
    ads = {"interstitials shown": 0, "rewarded videos started": 0, "interstitial requests": 0}
    rewards = {}
    reviews = 0

    def row(table, n):
        return table.setdefault(n, {"starts": 0, "wins": 0, "fails": 0, "times": [], "level_times": []})

    for e in events:
        sdk, name = e.get("sdk"), e.get("event")
        params = e.get("params") if isinstance(e.get("params"), dict) else {}
        if sdk == "analytics" and name == "progression":
            m = LEVEL.match(str(params.get("progression", "")))
            if not m:
                continue
            r = row(rescues if m.group(1) else levels, int(m.group(2)))
            status = params.get("status")
            if status == "Start":
                r["starts"] += 1
            elif status == "Complete":
                r["wins"] += 1
                if isinstance(params.get("levelTime"), (int, float)):
                    r["level_times"].append(float(params["levelTime"]))
            elif status == "Fail":
                r["fails"] += 1
        elif sdk == "analytics" and name == "design":
            text = str(params.get("name", ""))
            value = params.get("value")
            m = COMPLETED.match(text)
            if m and isinstance(value, (int, float)):
                row(levels, int(m.group(1)))["times"].append(float(value))
            elif text == "Interstitials:ShowSucceeded":
                ads["interstitial requests"] += 1
            else:
                m = TRIGGERED.match(text)
                if m:
                    rewards[m.group(1)] = rewards.get(m.group(1), 0) + 1
        elif sdk == "tracking":
            if name == "event_1":
                ads["interstitials shown"] += 1
            elif name == "event_2":
                ads["rewarded videos started"] += 1
        elif sdk == "review" and name == "review_launched":
            reviews += 1

    out = []
    out.append(f"{'level':>5} {'starts':>6} {'wins':>5} {'fails':>5} {'median time s':>14} {'median level time s':>20}")
    for n in sorted(levels):
        r = levels[n]
        out.append(f"{n:>5} {r['starts']:>6} {r['wins']:>5} {r['fails']:>5} {median(r['times']):>14} {median(r['level_times']):>20}")
    if rescues:
        out.append("")
        out.append(f"{'rescue':>6} {'starts':>6} {'wins':>5} {'fails':>5}")
        for n in sorted(rescues):
            r = rescues[n]
            out.append(f"{n:>6} {r['starts']:>6} {r['wins']:>5} {r['fails']:>5}")
    out.append("")
    out.append("ad impressions: " + ", ".join(f"{k} {v}" for k, v in ads.items()))
    out.append("videos rewarded: " + (", ".join(f"{k} {v}" for k, v in sorted(rewards.items())) or "none"))
    if reviews:
        out.append(f"review dialogs asked for: {reviews}")
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("paths", nargs="*", help="profile folders, analytics folders or event files (default: the default profile)")
    args = ap.parse_args()
    paths = args.paths or [default_profile()]
    files = [f for p in paths for f in log_files(p)]
    if not files:
        print("no analytics log found in " + ", ".join(paths), file=sys.stderr)
        return 1
    events, bad = read_events(files)
    print(report(events))
    if bad:
        print(f"({bad} lines skipped: not JSON objects)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
