#!/usr/bin/env python3
"""Plays the campaign headless with the bot at several skills and seeds and prints, for every
level, how often the bot won it at the first try. A campaign whose difficulty rises shows the
low-skill columns falling level by level while the full-skill column stays at 100 %.

    python3 tools/skill_table.py                          # skills 1, 0.5, 0; seeds 1-3; 10 levels
    python3 tools/skill_table.py --levels 30 --seeds 1 2 3 4 5 --skills 1 0.6 0.3
    python3 tools/skill_table.py --levels 30 --each --mash    # every level on its own, and a masher

Each run gets its own fresh profile; a lost level is retried (the bot presses restart), so a run
stops after three tries per level on average or once the last level is won. With --each every
level is played once on its own from a profile that has reached it, so levels a weak player never
gets to are measured too. --mash adds a column for a player who never aims (--bot-mash: a
screen-wide strip every half second at three fixed heights). Runs go in parallel, one per core.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

MASH = "mash"

LINE = re.compile(r"^level (\d+) (\S+) (won|lost|stuck) ")


def bot_options(skill):
    return ["--bot-mash"] if skill == MASH else ["--bot-skill", str(skill)]


def play_one(exe, content, skill, seed, counter, extra):
    """One level alone, from a profile that has just reached it."""
    with tempfile.TemporaryDirectory(prefix="wrap-skill-") as data:
        with open(os.path.join(data, "GameModel.save"), "w") as f:
            f.write('{"BestScore":0,"Level":%d,"Money":0,"SoundEnabled":true,"VibrationEnabled":true}' % counter)
        cmd = [exe, "--headless", "--bot"] + bot_options(skill) + ["--seed", str(seed), "--levels", "1",
               "--data-dir", data, "--log-level", "error"] + extra
        if content:
            cmd += ["--content", content]
        out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        for line in out.splitlines():
            m = LINE.match(line)
            if m and int(m.group(1)) == counter:
                return skill, seed, counter, (m.group(2), m.group(3) == "won")
    return skill, seed, counter, None


def play(exe, content, skill, seed, levels, extra):
    first = {}   # level counter -> (scene, won at the first try)
    with tempfile.TemporaryDirectory(prefix="wrap-skill-") as data:
        cmd = [exe, "--headless", "--bot"] + bot_options(skill) + ["--seed", str(seed),
               "--levels", str(levels * 3), "--data-dir", data, "--log-level", "error"] + extra
        if content:
            cmd += ["--content", content]
        # Read the report as it comes and stop the run once the last level asked for was played:
        # a bot that wins everything would otherwise play on into the endless loop.
        with subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True) as proc:
            for line in proc.stdout:
                m = LINE.match(line)
                if not m:
                    continue
                counter, scene, result = int(m.group(1)), m.group(2), m.group(3)
                if counter < levels and counter not in first:
                    first[counter] = (scene, result == "won")
                if counter >= levels - 1 and result == "won":
                    break
            proc.kill()
    return skill, seed, first


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exe", default=os.path.join(here, "..", "build", "wrapstrike"))
    ap.add_argument("--content", default=None, help="content folder (default: the game's own search)")
    ap.add_argument("--levels", type=int, default=10)
    ap.add_argument("--skills", type=float, nargs="+", default=[1.0, 0.5, 0.0])
    ap.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3])
    ap.add_argument("--each", action="store_true", help="play every level once on its own instead of the campaign in order")
    ap.add_argument("--mash", action="store_true", help="add a column for the bot that never aims (--bot-mash)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("extra", nargs=argparse.REMAINDER, help="more game options after --")
    args = ap.parse_args()
    extra = [a for a in args.extra if a != "--"]
    if not os.path.isfile(args.exe):
        sys.exit(f"skill_table: no game at {args.exe}; build it first (./scripts/build.sh)")
    for s in args.skills:
        if not 0.0 <= s <= 1.0:
            sys.exit(f"skill_table: a skill is a number from 0 to 1, not {s}")
    skills = list(args.skills) + ([MASH] if args.mash else [])

    results = {(s, seed): {} for s in skills for seed in args.seeds}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        if args.each:
            jobs = [pool.submit(play_one, args.exe, args.content, s, seed, counter, extra)
                    for s in skills for seed in args.seeds for counter in range(args.levels)]
            for j in concurrent.futures.as_completed(jobs):
                skill, seed, counter, outcome = j.result()
                if outcome:
                    results[(skill, seed)][counter] = outcome
        else:
            jobs = [pool.submit(play, args.exe, args.content, s, seed, args.levels, extra)
                    for s in skills for seed in args.seeds]
            for j in concurrent.futures.as_completed(jobs):
                skill, seed, first = j.result()
                results[(skill, seed)] = first

    scenes = {}
    for first in results.values():
        for counter, (scene, _) in first.items():
            scenes.setdefault(counter, scene)
    def title(s):
        return f"{'mash':<10} " if s == MASH else f"skill {s:<4g} "
    header = "level  scene      " + "".join(title(s) for s in skills)
    print(header)
    print("-" * len(header))
    for counter in range(args.levels):
        row = f"{counter + 1:>5}  {scenes.get(counter, '?'):<10} "
        for s in skills:
            tries = [results[(s, seed)][counter][1] for seed in args.seeds if counter in results[(s, seed)]]
            row += f"{'-':>10} " if not tries else f"{100 * sum(tries) / len(tries):>8.0f} % "
        print(row)
    worlds = [(1, 10), (11, 20), (21, 30)]
    if args.levels >= 11:
        print("-" * len(header))
        for lo, hi in worlds:
            if lo > args.levels:
                continue
            row = f"{'world':>5}  {f'{lo}-{min(hi, args.levels)}':<10} "
            for s in skills:
                tries = [results[(s, seed)][c][1] for seed in args.seeds for c in range(lo - 1, min(hi, args.levels))
                         if c in results[(s, seed)]]
                row += f"{'-':>10} " if not tries else f"{100 * sum(tries) / len(tries):>8.0f} % "
            print(row)
    how = "each level on its own" if args.each else "first-try wins"
    print(f"\n{how} over seeds {' '.join(map(str, args.seeds))}; '-': the level was never reached")


if __name__ == "__main__":
    main()
