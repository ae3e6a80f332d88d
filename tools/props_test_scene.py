#!/usr/bin/env python3
"""Writes content/scenes/PropsTest.json, the props test level (a balloon over an enemy before barn
doors, a barrel among a group between breakable crates before a sliding gate, sliding screens and
a guard shield, a swinging log), with the campaign's own level builder so it looks and plays like
a campaign level. Run after changing tools/levelgen.py:  python3 tools/props_test_scene.py"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levelgen  # noqa: E402

LEVEL = {"scene": "PropsTest", "world": 0, "stages": [
    {"enemies": [{"at": [0, 10], "name": "Floater", "fields": {"MaxBounds": 1}}], "balloons": [[0, 10.1, 2.3]], "gate": "swing"},
    {"enemies": [[-1.3, 10], [1.3, 10], [0, 11.2]], "barrels": [[0, 10]],
     "breakables": [[-2.6, 10.2], [2.6, 10.2], [2.6, 10.2, 1]], "gate": "slide"},
    {"enemies": [[-1, 11], [1, 11]], "screens": [0, 7.5], "shields": [{"guard": 0}]},
    {"enemies": [[0, 11]], "log": [0, 7.5], "windmills": [[-11, 8]]},
]}


def main():
    with open(levelgen.DESC) as f:
        desc = json.load(f)
    level = levelgen.Level(LEVEL, 0, desc["templates"], desc.get("defaults", {}))
    path = os.path.join(levelgen.CONTENT, "scenes", "PropsTest.json")
    with open(path, "w") as f:
        f.write(levelgen.dump(level.build()))
    print(f"wrote {os.path.relpath(path, levelgen.ROOT)}")


if __name__ == "__main__":
    main()
