#!/usr/bin/env python3
"""Writes the campaign's level scenes, the level catalogue and the build list from one compact
description (tools/levelgen_campaign.json), so every level is put together the same way and all of
them follow when a template or a layout rule changes. The generated files are committed; run this
again after editing the description:

    python3 tools/levelgen.py            # writes content/scenes/LevelNN.json, levels.json, build.json
    python3 tools/levelgen.py --check    # fails if the committed files differ from what it would write

A level is a straight-ish walk along +Z with stops. Each stop ("stage") lists its enemies, walls,
platforms and loose crates in the stop's own frame: x to the right of the path, z ahead of where
the player stands, y up. Enemies standing on a platform get its top as their height.

Props of a stage (each key is a list; positions in the stop's frame like the rest):

    "balloons":   [[x, z, y], ...]    a hovering red balloon, its centre y up (default 2.4); tape it
                                      to an enemy and it lifts him away
    "barrels":    [[x, z], ...]       an explosive barrel: a strip sets it off, killing the enemies
                                      and breaking the crates within about 4.5 units
    "breakables": [[x, z, y], ...]    a wooden crate (1 unit) that blasts break, standing at y
                                      (default 0: stack them with y = 1, 2, ...)
    "gate":       "slide" | "swing"   a gate across the road on the way to the next stop: "slide"
                                      opens when this stage is done, "swing" (barn doors, first
                                      stage only) when the level's first stage is done
    "screens":    [x, z]              two screens sliding across each other in front of the stage;
                                      taped together they slow down
    "shields":    [{"guard": i}, ...] a shield sliding in front of the stage's enemy i; it parks
                                      at the side once he is killed
    "log":        [x, z]              a log swinging across the front of the stage
    "carts":      [{"at": [x, z], "guard": i, "turn": deg}, ...]
                                      an ore cart held still while the stage's enemy i lives; it
                                      rolls off, wheels turning, once he is killed
    "windmills":  [[x, z], ...]       a roadside windmill, turning
    "topple":     [[x, z, y], ...]    a crate held on its stack at y (default 0) until this stage is
                                      done, then pushed off away from the road (to the side its x
                                      lies on): stand them clear of the path, |x| of 3 or more
    "water":      [x, z, w, d]        a pond of w by d
    "discoBall":  [x, z, y]           a disco ball (centre y up, default 2.9) spinning over the
                                      stop's enemies until one of them is killed
    "coins":      [dz, ...]           a row of coins hovering over the path dz before the stop
                                      (negative) or past it; walking through them collects them
    "gunPickup":  {"at": dz, "item": "items/GunX.json"}
                                      a gun floating over the path dz from the stop: walking into it
                                      offers that gun (for a video) unless the player owns it
    "movers":     [{"at": [x, z], "guard": i, "to": dx, "look": "plank" | "steel"}, ...]
                                      a cover sliding to and fro between x and x + dx, worked by the
                                      stage's enemy i: it stops where it is once he is killed; a
                                      spotlight drone above keeps its bearing on it
    "magnets":    [[x, z], ...]       a magnet crane by the road, a steel crate hanging under its head
                                      (pulled up to it); a strip from an enemy to the crate hangs him
    "birds":      [[x, z, turn], ...] birds on a fence rail that fly off when this stage is done

A level's "theme" (or the "defaults") may give its "sky": {"top": [r, g, b, a], "bottom": ...,
"ambient": ...}, the gradient overhead and at the horizon and the ambient light of the level.

Rescue stops ("type": "rescue", "press", "coil" or "saw") hold "victims": [[x, z, turn], ...] or
[{"at": [x, z], "model": "worker", "turn": 30}, ...] and, for the machines, "snaps" (strips that
stop it) and "duration" (seconds the machine takes at full speed); a plain rescue needs enemies,
a machine may have none. The machine stands over the first victim.
"""
import argparse
import copy
import json
import math
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
DESC = os.path.join(ROOT, "tools", "levelgen_campaign.json")


# The prop templates the stage keys place.
PROP_TEMPLATES = {
    "balloon": "templates/props/Balloon.json",
    "barrel": "templates/props/ExplosiveBarrel.json",
    "crate": "templates/props/WoodCrate.json",
    "gate": "templates/props/SlidingGate.json",
    "doors": "templates/props/SwingDoors.json",
    "screens": "templates/props/SlidingScreens.json",
    "shield": "templates/props/GuardShield.json",
    "log": "templates/props/SwingingLog.json",
    "windmill": "templates/props/Windmill.json",
    "cart": "templates/props/MineCart.json",
    "topple": "templates/props/ToppleCrate.json",
    "coins": "templates/props/CoinPickup.json",
    "mover": "templates/props/MovingCover.json",
    "magnet": "templates/props/Magnet.json",
    "birds": "templates/props/Birds.json",
}


# Enemy kinds besides the plain one ("kind" of an enemy), each a template with its own look and
# numbers: tough (helmet, four strips, cannot be torn off), brute (big, five strips, slow), runner
# (slight and fast, two strips).
ENEMY_KINDS = {
    "plain": None,
    "tough": "templates/enemies/EnemyTough.json",
    "brute": "templates/enemies/EnemyBrute.json",
    "runner": "templates/enemies/EnemyRunner.json",
}


# The keys a level entry, a stop and an enemy may carry: anything else is a misspelling (an
# "enemis" would otherwise leave a stop without its enemies and no word said).
LEVEL_KEYS = {"scene", "world", "cycle", "bonus", "boss", "tutorial", "theme", "stages", "comment"}
STAGE_KEYS = {"type", "enemies", "walls", "platforms", "crates", "crateMass", "shift", "gap", "pass", "item", "runAway",
              "runAwayFields", "standOff", "victims", "snaps", "duration", "balloons", "barrels", "breakables", "gate",
              "screens", "shields", "log", "windmills", "water", "discoBall", "carts", "topple", "coins", "gunPickup", "movers",
              "magnets", "birds", "comment"}
ENEMY_KEYS = {"at", "kind", "on", "turn", "fields", "name", "boss", "comment"}


def check_keys(where, obj, allowed):
    if not isinstance(obj, dict):
        fail(where, f"expected an object, not {json.dumps(obj)[:40]}")
    unknown = sorted(set(obj) - allowed)
    if unknown:
        fail(where, f"unknown key{'s' if len(unknown) > 1 else ''} {', '.join(repr(k) for k in unknown)} "
                    f"(known: {', '.join(sorted(allowed - {'comment'}))})")


class DescError(Exception):
    pass


def fail(where, msg):
    shown = os.path.relpath(DESC, ROOT) if os.path.abspath(DESC).startswith(ROOT + os.sep) else DESC
    raise DescError(f"{shown}: {where}: {msg}")


def numbers(v, counts):
    return isinstance(v, list) and len(v) in counts and all(isinstance(x, (int, float)) and not isinstance(x, bool) for x in v)


def check_shapes(where, s):
    """Scenery of the wrong shape is named before anything reads it."""
    for j, w in enumerate(s.get("walls", [])):
        if not numbers(w, (5, 6)):
            fail(f"{where}.walls[{j}]", "a wall is [x, z, width, height, depth] with an optional yaw")
    for j, p in enumerate(s.get("platforms", [])):
        if not isinstance(p, dict) or not numbers(p.get("box"), (5,)):
            fail(f"{where}.platforms[{j}]", "a platform is {\"name\": ..., \"box\": [x, z, width, height, depth]}")
    for j, c in enumerate(s.get("crates", [])):
        if not numbers(c, (3, 4)):
            fail(f"{where}.crates[{j}]", "a crate is [x, z, size] with an optional height to stand at")


def vec(v):
    return [round(float(x), 3) for x in v]


def box(name, pos, size, color, layer=None, tag=None, dynamic=False, mass=1.0, rot=None):
    # The collider carries the size and the drawn box is a scaled child, so tape and joints see an
    # unscaled body. Static scenery is a kinematic body: tape sticks to bodies only.
    body = {"type": "Rigidbody", "Mass": mass, "Drag": 0.05, "AngularDrag": 0.1} if dynamic else \
        {"type": "Rigidbody", "IsKinematic": True, "UseGravity": False}
    o = {
        "name": name,
        "position": vec(pos),
        "components": [body, {"type": "BoxCollider", "Size": vec(size)}],
        "children": [{"name": "Mesh", "scale": vec(size), "components": [
            {"type": "MeshFilter", "Mesh": "builtin:mesh/box"},
            {"type": "MeshRenderer", "Materials": [f"builtin:material/standard?color={color}"]}]}],
    }
    if rot:
        o["rotation"] = vec(rot)
    if layer:
        o["layer"] = layer
    if tag:
        o["tag"] = tag
    return o


def ground(name, pos, size, color):
    return {"name": name, "layer": "Ground", "position": vec(pos), "components": [{"type": "BoxCollider", "Size": vec(size)}],
            "children": [{"name": "Mesh", "scale": vec(size), "components": [
                {"type": "MeshFilter", "Mesh": "builtin:mesh/box"},
                {"type": "MeshRenderer", "Materials": [f"builtin:material/standard?color={color}"]}]}]}


# ---- decoration: grass and bushes along the path, ropes on scaffolds, a ring of clouds, the sky ----
# Each world's look. Decoration stands outside the walkway or hugs its borders, so it never gets
# in the way of the stages; grass and clouds draw from their own seeds, not the game's random.
DECOR = {
    0: {"skyTop": [0.36, 0.6, 0.95, 1], "skyBottom": [0.8, 0.9, 0.98, 1], "grass": "4f9e3a", "bush": "templates/decor/Bush.json",
        "bushes": 10, "scaffolds": 2, "water": True},
    1: {"skyTop": [0.95, 0.6, 0.38, 1], "skyBottom": [1.0, 0.88, 0.7, 1], "grass": "b59a4a", "bush": "templates/decor/DryBush.json",
        "bushes": 8, "scaffolds": 2, "water": False},
    # The factory at night: no grass, bushes or clouds; sheds with lit windows, chimneys and lamp
    # posts stand beyond the borders instead.
    2: {"skyTop": [0.03, 0.04, 0.12, 1], "skyBottom": [0.2, 0.17, 0.32, 1], "grass": None, "bush": None,
        "bushes": 0, "scaffolds": 3, "water": False, "clouds": False, "factory": 6},
}


def factory_block(name, pos, k):
    """A shed beyond the border with a row of lit windows facing the road, a chimney on every other
    one, and a lamp post at the border whose head glows; lit, so they read against the night sky."""
    x, z = pos
    side = 1 if x > 0 else -1
    wall = "builtin:material/standard?color=3a4150"
    lit = "builtin:material/unlit?color=ffd36b"
    def box(pname, p, sc, mat):
        return {"name": pname, "position": vec(p), "scale": vec(sc), "components": [
            {"type": "MeshFilter", "Mesh": "builtin:mesh/box"}, {"type": "MeshRenderer", "Materials": [mat]}]}
    h = 4.0 + 1.5 * (k % 3)
    kids = [box("Shed", [side * 2.5, h / 2, 0], [5, h, 6], wall)]
    for w in range(3):
        kids.append(box(f"Window{w}", [side * 0.0 - side * 0.02, h * 0.62, -1.8 + 1.8 * w], [0.05, 0.9, 1.1], lit))
    if k % 2 == 0:
        kids.append(box("Chimney", [side * 3.6, h + 2.5, 1.5], [0.9, 5, 0.9], "builtin:material/standard?color=5a4a46"))
        kids.append(box("ChimneyLight", [side * 3.6, h + 4.6, 1.5 - 0.47], [0.3, 0.3, 0.05], "builtin:material/unlit?color=ff4a3a"))
    kids.append(box("LampPost", [-side * 0.9, 1.8, -3.5], [0.15, 3.6, 0.15], "builtin:material/standard?color=6b7280"))
    kids.append(box("LampHead", [-side * 1.2, 3.6, -3.5], [0.7, 0.18, 0.35], "builtin:material/unlit?color=fff2c0"))
    return {"name": name, "position": vec([x, 0, z]), "children": kids}


def grass_patch(name, pos, size, color, seed):
    return {"name": name, "position": vec(pos), "components": [{
        "type": "GrassRenderer", "Mesh": "builtin:mesh/cone?segments=5", "Material": f"builtin:material/standard?color={color}",
        "Seed": seed, "Size": vec(size), "Density": 7, "RotationMin": [-14, 0, -14], "RotationMax": [14, 360, 14],
        "ScaleMin": [0.1, 0.4, 0.1], "ScaleMax": [0.16, 0.75, 0.16]}]}


def scaffold(name, pos, rope_color):
    """Two posts and a beam outside the border, one rope hanging free and one slung to a post."""
    x, z = pos
    wood = "builtin:material/standard?color=8a6a45"
    def part(pname, p, sc):
        return {"name": pname, "position": vec(p), "scale": vec(sc), "components": [
            {"type": "MeshFilter", "Mesh": "builtin:mesh/box"}, {"type": "MeshRenderer", "Materials": [wood]},
            {"type": "BoxCollider", "Size": [1, 1, 1]}]}
    line = {"type": "LineRenderer", "StartWidth": 0.07, "EndWidth": 0.07, "StartColor": rope_color, "EndColor": rope_color}
    return {"name": name, "position": vec([x, 0, z]), "children": [
        part("PostA", [0, 1.6, -2], [0.25, 3.2, 0.25]),
        part("PostB", [0, 1.6, 2], [0.25, 3.2, 0.25]),
        part("Beam", [0, 3.25, 0], [0.3, 0.3, 4.6]),
        {"name": "RopeFree", "position": [0, 3.1, -0.6], "components": [{"type": "Rope", "Length": 1.8, "Offset": 0.15}, line]},
        {"name": "RopeSlung", "position": [0, 3.1, 0.5], "components": [
            {"type": "Rope", "Length": 2.6, "Offset": 0.15, "RopeEnd": f"#{name}-end"}, line]},
        {"name": "RopeEnd", "id": f"{name}-end", "position": [0, 2.2, 2]},
    ]}


def authoring_aids(cut_at):
    """The designer's helpers, drawn only by the authoring view (--debug, F6): a finder looking down
    the path that lays a surface slice on the first thing ahead, and a cutting plane through a
    scaffold post, showing where it cuts the post (and whatever else comes into it)."""
    return [
        {"name": "Finder", "position": [0, 1.2, 1], "components": [{"type": "Finder", "rayCount": 10, "length": 10, "rayLength": 30,
                                                                    "Slice": "#surface-slice"}]},
        {"name": "SurfaceSlice", "id": "surface-slice", "components": [{"type": "SurfaceSlice", "Config": "config/SurfaceSlice.json",
                                                                        "LineLength": 6, "CastRadius": 6}]},
        {"name": "CutPlane", "position": vec(cut_at), "rotation": [20, 0, 10],
         "components": [{"type": "BoxCollider", "Size": [0.8, 0.4, 0.8], "IsTrigger": True},
                                                                     {"type": "DrawIntersections"}]},
    ]


def decorate(world, length, index, own_sky=False):
    d = DECOR.get(world, DECOR[0])
    out = []
    if not own_sky:
        out.append({"name": "SkySetter", "components": [{"type": "SkySetter", "Top": d["skyTop"], "Bottom": d["skyBottom"]}]})
    # Grass: strips hugging both borders inside the road and wider ones outside.
    seed = 100 * (index + 1)
    for k, z0 in enumerate(range(-6, int(length) - 10, 24) if d["grass"] else []):
        zc = z0 + 12
        for side in (-1, 1):
            seed += 1
            out.append(grass_patch(f"Grass{k}{'L' if side < 0 else 'R'}", [side * 8.1, 0, zc], [1.4, 22], d["grass"], seed))
            seed += 1
            out.append(grass_patch(f"GrassOut{k}{'L' if side < 0 else 'R'}", [side * 12.5, 0, zc], [5, 22], d["grass"], seed))
    # Bushes just beyond the borders, alternating sides.
    n = d["bushes"]
    for i in range(n):
        side = -1 if i % 2 == 0 else 1
        z = -2 + (length - 14) * (i + 0.5) / n
        out.append({"template": d["bush"], "name": f"Bush{i}", "position": vec([side * (10.2 + 0.6 * ((i // 2) % 2)), 0, z])})
    n = d.get("factory", 0)
    for i in range(n):
        side = -1 if i % 2 == 0 else 1
        z = 4 + (length - 14) * (i + 0.5) / n
        out.append(factory_block(f"Factory{i}", [side * 12.5, z], i))
    for i in range(d["scaffolds"]):
        side = 1 if i % 2 == 0 else -1
        out.append(scaffold(f"Scaffold{i}", [side * 11.2, 10 + (length - 30) * i / max(1, d["scaffolds"] - 1)], [0.55, 0.42, 0.28, 1]))
    if d["water"]:
        # The plane mesh is 10 x 10: a pond of 10 x 16 off the left border.
        out.append({"name": "Water", "position": vec([-21, 0.02, length * 0.45]), "scale": [1, 1, 1.6], "components": [
            {"type": "MeshFilter", "Mesh": "builtin:mesh/plane"},
            {"type": "MeshRenderer", "Materials": ["builtin:material/water?color=3f9fd8"]},
            {"type": "WaterPicker", "SimpleWater": "builtin:material/standard?color=4aa8d8"}]})
    # A wooden deck off the left border, laid by its nine-slice tiler (tools/sceneaid --bake).
    out.append({"template": "templates/decor/Deck.json", "name": "Deck", "position": vec([-14.0, 0, 14])})
    # The first scaffold stands at x 11.2, z 10; its first post 2 back.
    out.extend(authoring_aids([11.2, 1.4, 8]))
    if d.get("clouds", True):
        out.append({"name": "Clouds", "position": vec([0, 25, length / 2]), "components": [{
            "type": "Clouds", "Prefab": "templates/decor/Cloud.json", "Count": 50, "Seed": index + 1}]})
    return out


def stage_extent(s):
    """Where the stage's scenery begins and ends ahead of the stop and how far to the side it
    reaches (None when it has none)."""
    near, far, wide = [], [], []
    for w in s.get("walls", []):
        near.append(w[1] - w[4] / 2)
        far.append(w[1] + w[4] / 2)
        wide.append(abs(w[0]) + w[2] / 2)
    for p in s.get("platforms", []):
        near.append(p["box"][1] - p["box"][4] / 2)
        far.append(p["box"][1] + p["box"][4] / 2)
        wide.append(abs(p["box"][0]) + p["box"][2] / 2)
    for c in s.get("crates", []):
        near.append(c[1] - c[2] / 2)
        far.append(c[1] + c[2] / 2)
        wide.append(abs(c[0]) + c[2] / 2)
    rescue_extent(s, near, far, wide)
    for n, f, w in prop_extent(s):
        near.append(n)
        far.append(f)
        wide.append(w)
    return (min(near), max(far), max(wide)) if far else None


def prop_extent(s):
    """(near, far, half width) of each prop of a stage that stands near the road."""
    out = []
    for key, half in (("barrels", 0.5), ("breakables", 0.5), ("topple", 0.5)):
        for p in s.get(key, []):
            out.append((p[1] - half, p[1] + half, abs(p[0]) + half))
    if "screens" in s:
        out.append((s["screens"][1] - 0.3, s["screens"][1] + 0.3, abs(s["screens"][0]) + 6.0))
    if "log" in s:
        out.append((s["log"][1] - 0.3, s["log"][1] + 0.3, abs(s["log"][0]) + 2.8))
    for m in s.get("movers", []):
        if isinstance(m, dict) and isinstance(m.get("at"), list) and len(m["at"]) == 2 and isinstance(m.get("to"), (int, float)):
            x, z = m["at"]
            out.append((z - 0.2, z + 0.2, max(abs(x), abs(x + m["to"])) + 0.8))
    for p in s.get("magnets", []):
        if isinstance(p, list) and len(p) == 2:
            out.append((p[1] - 0.5, p[1] + 0.5, abs(p[0]) + 0.3))
    return out


def gun_model(color):
    # The gun floating over a gun stop: a chunky barrel and a big tape roll, readable from afar.
    def part(name, mesh, pos, scale, col, rot=None):
        o = {"name": name, "position": vec(pos), "scale": vec(scale),
             "components": [{"type": "MeshFilter", "Mesh": f"builtin:mesh/{mesh}"},
                            {"type": "MeshRenderer", "Materials": [f"builtin:material/standard?color={col}"]}]}
        if rot:
            o["rotation"] = vec(rot)
        return o
    return [part("Barrel", "box", [0, 0, 0], [0.35, 0.45, 1.1], color),
            part("Roll", "cylinder?segments=20", [0, 0.35, -0.1], [0.65, 0.15, 0.65], "f2f2f2", rot=[0, 0, 90]),
            part("Grip", "box", [0, -0.4, -0.25], [0.25, 0.5, 0.3], "3a3f4a")]


# ---- rescue stops ---------------------------------------------------------------------------

RESCUE_TYPES = {"rescue": "StageRV", "press": "PressStageRV", "coil": "CoilStageRV", "saw": "ChainsawStageRV"}
RESCUE_MACHINES = ("press", "coil", "saw")
VICTIM_TEMPLATES = {"girl": "templates/characters/Victim.json", "worker": "templates/characters/VictimWorker.json"}


def part(name, mesh, pos, scale, mat, rot=None, shadows=True):
    o = {"name": name, "position": vec(pos), "scale": vec(scale),
         "components": [{"type": "MeshFilter", "Mesh": f"builtin:mesh/{mesh}"},
                        {"type": "MeshRenderer", "Materials": [mat]}]}
    if not shadows:
        o["components"][1]["ShadowCasting"] = 0
    if rot:
        o["rotation"] = vec(rot)
    return o


def flashable(color):
    # Machine parts glow white at each snap: the character look carries the flash colour.
    return f"builtin:material/character?color={color}"


def steel(color):
    return f"builtin:material/standard?color={color}"


def anchor_post(name, pid, pos, size, color):
    # A tall kinematic post a strip can tie the machine to.
    return {"name": name, "id": pid, "layer": "Obstacle", "position": vec(pos),
            "components": [{"type": "Rigidbody", "IsKinematic": True, "UseGravity": False},
                           {"type": "BoxCollider", "Size": vec(size)}],
            "children": [part("Mesh", "box", [0, 0, 0], size, steel(color)),
                         part("Stripe", "box", [0, size[1] * 0.3, 0], [size[0] * 1.04, 0.25, size[2] * 1.04], steel("f2c230"))]}


def machine_sound(clip, volume):
    return {"type": "AudioSource", "Clip": f"builtin:sound/{clip}", "Loop": True, "PlayOnAwake": False, "Volume": volume,
            "SpatialBlend": 0.7, "RolloffMode": 1, "MinDistance": 6, "MaxDistance": 60}


def clank():
    return {"type": "ObstacleSound", "soundClips": ["builtin:sound/clank"], "volume": 0.8, "snapDelay": 0.15}


def snap_signs(comp, pid):
    # Each counted strip pops its count off the machine; ghost strips (made by snap_hints) show the
    # throw that counts once help is on its way, until one does.
    comp["SnapPopup"] = "templates/stages/SnapCount.json"
    comp["SnapHints"] = [f"#{pid}-hintL", f"#{pid}-hintR"]


def snap_hints(pid, x, y, z, size):
    # A pale yellow band on each side at (+-x, y, z), drawn in front of the machine.
    return [{**part(f"Hint{side}", "box", [sx * x, y, z], size, "builtin:material/sprite?color=fff27ac0", shadows=False),
             "id": f"{pid}-hint{side}"} for side, sx in (("L", -1), ("R", 1))]


def press_parts(s, pid, at, comp):
    x, z = at
    comp["StopBodies"] = [f"#{pid}-pillarL", f"#{pid}-pillarR"]
    snap_signs(comp, pid)
    ram = {"name": "Ram", "id": f"{pid}-ram", "layer": "Props", "position": [0, 3.3, 0],
           "components": [{"type": "Rigidbody", "IsKinematic": True, "UseGravity": False},
                          {"type": "BoxCollider", "Size": [2.3, 0.6, 1.1]}, clank(), {"type": "AudioSource", "PlayOnAwake": False}],
           "children": [part("Plate", "box", [0, 0, 0], [2.3, 0.6, 1.1], flashable("c8ccd2")),
                        part("Warning", "box", [0, -0.05, -0.56], [2.0, 0.2, 0.02], flashable("f2c230")),
                        part("Rod", "cylinder?segments=16", [0, 1.1, 0], [0.32, 0.8, 0.32], flashable("e8eaee")),
                        # ride the ram: from its ends onto the pillars
                        *snap_hints(pid, 1.4, 0, -0.64, [1.0, 0.34, 0.02])]}
    return [{"name": "Press", "position": vec([x, 0, z]),
             "components": [{"type": "PressRV", "Kernel": f"#{pid}-ram", "Duration": float(s.get("duration", 16)),
                             "MoveDistance": 2.3, "MoveEase": 3, "SnapsToStop": int(s.get("snaps", 3))},
                            machine_sound("hydraulic", 0.45)],
             "children": [anchor_post("PillarL", f"{pid}-pillarL", [-1.55, 2.1, 0], [0.55, 4.2, 0.8], "5b6370"),
                          anchor_post("PillarR", f"{pid}-pillarR", [1.55, 2.1, 0], [0.55, 4.2, 0.8], "5b6370"),
                          part("Beam", "box", [0, 4.45, 0], [3.9, 0.55, 1.0], steel("4a515c")),
                          part("Cylinder", "cylinder?segments=20", [0, 5.3, 0], [0.75, 0.6, 0.75], steel("c0392b")),
                          part("Base", "box", [0, 0.06, 0], [3.9, 0.12, 1.6], steel("3c4048")),
                          ram]}]


def coil_parts(s, pid, at, comp):
    x, z = at
    comp["Coil"] = f"#{pid}-coil"
    comp["StopBodies"] = [f"#{pid}-postL", f"#{pid}-postR"]
    comp["SnapsToStop"] = int(s.get("snaps", 3))
    snap_signs(comp, pid)
    pivot, rope, tilt = 3.9, 2.0, 30.0
    cx = rope * math.sin(math.radians(tilt))
    cy = pivot - rope * math.cos(math.radians(tilt))
    windings = [part(f"Winding{i + 1}", "torus?segments=24", [0, -0.45 + 0.3 * i, 0], [1.15, 1.6, 1.15], flashable("d9822b"))
                for i in range(4)]
    coil = {"name": "Coil", "id": f"{pid}-coil", "layer": "Props", "position": vec([cx, cy, 0]), "rotation": [0, 0, tilt],
            "components": [{"type": "Rigidbody", "Mass": 6, "Drag": 0.05, "AngularDrag": 0.4, "IsKinematic": True},
                           {"type": "BoxCollider", "Size": [1.0, 1.4, 1.0]},
                           {"type": "HingeJoint", "ConnectedBody": f"#{pid}-bar", "Anchor": [0, rope, 0], "Axis": [0, 0, 1]},
                           clank(), machine_sound("coil_hum", 0.5)],
            "children": [part("Core", "cylinder?segments=16", [0, 0, 0], [0.55, 0.75, 0.55], flashable("3b3f47")),
                         *windings,
                         part("Cap", "cylinder?segments=16", [0, 0.8, 0], [0.8, 0.08, 0.8], flashable("6b7280")),
                         part("Rope", "cylinder?segments=6", [0, 0.8 + (rope - 0.8) / 2, 0], [0.06, (rope - 0.8) / 2, 0.06], steel("2b2b2b")),
                         {"name": "Sparks", "position": [0, 0, 0],
                          "components": [{"type": "ParticleSystem", "Duration": 1.0, "Looping": True, "PlayOnAwake": False,
                                          "StartLifetime": [0.15, 0.35], "StartSpeed": [2, 5], "StartSize": [0.05, 0.1],
                                          "StartColor": [1, 0.95, 0.55, 1], "StartColor2": [0.55, 0.8, 1, 1], "GravityModifier": 0.4,
                                          "RateOverTime": 40, "Shape": 1, "ShapeRadius": 0.7, "SizeOverLifetimeEnd": 0.2,
                                          "ColorOverLifetimeEnd": [1, 1, 1, 0]}]}]}
    bar = {"name": "Bar", "id": f"{pid}-bar", "position": [0, pivot + 0.1, 0],
           "components": [{"type": "Rigidbody", "IsKinematic": True, "UseGravity": False}, {"type": "BoxCollider", "Size": [4.0, 0.3, 0.4]}],
           "children": [part("Mesh", "box", [0, 0, 0], [4.0, 0.3, 0.4], steel("4a515c"))]}
    return [{"name": "CoilRig", "position": vec([x, 0, z]),
             "children": [anchor_post("PostL", f"{pid}-postL", [-1.9, 2.0, 0], [0.4, 4.0, 0.5], "5b6370"),
                          anchor_post("PostR", f"{pid}-postR", [1.9, 2.0, 0], [0.4, 4.0, 0.5], "5b6370"),
                          bar, coil,
                          # from where the coil hangs at rest out past the posts: a strip arrives
                          # shorter than drawn, so the one that counts spans the whole rig
                          *snap_hints(pid, 1.6, pivot - rope, -0.8, [2.0, 0.34, 0.02])]}]


def saw_parts(s, pid, at, comp):
    x, z = at
    comp["ChainSaw"] = f"#{pid}-saw"
    comp["StopBodies"] = [f"#{pid}-postL", f"#{pid}-postR"]
    comp["SnapsToStop"] = int(s.get("snaps", 3))
    comp["BalloonUpForce"] = 6.0
    snap_signs(comp, pid)
    teeth = []
    for i in range(14):
        a = 360.0 * i / 14
        r = 0.86
        teeth.append(part(f"Tooth{i + 1}", "box", [r * math.cos(math.radians(a)), r * math.sin(math.radians(a)), 0], [0.2, 0.14, 0.07],
                          flashable("e8eaee"), rot=[0, 0, a + 35]))
    blade = {"name": "Blade", "id": f"{pid}-blade", "position": [0, -0.55, -0.05],
             "children": [part("Disc", "cylinder?segments=28", [0, 0, 0], [1.65, 0.03, 1.65], flashable("b8bec7"), rot=[90, 0, 0]),
                          part("Hub", "cylinder?segments=16", [0, 0, -0.03], [0.35, 0.05, 0.35], flashable("3b3f47"), rot=[90, 0, 0]),
                          *teeth]}
    saw = {"name": "Saw", "id": f"{pid}-saw", "layer": "Props", "position": [0, 4.3, 0],
           "components": [{"type": "Rigidbody", "IsKinematic": True, "UseGravity": False},
                          {"type": "BoxCollider", "Size": [2.0, 2.0, 0.5], "Center": [0, -0.3, 0]},
                          {"type": "ChainSawRV", "TargetHeight": 1.35, "MoveDuration": float(s.get("duration", 18)), "MoveEase": 0,
                           "Blade": f"#{pid}-blade", "SpinSpeed": 900},
                          clank(), machine_sound("saw", 0.4)],
           "children": [part("Housing", "box", [0, 0.35, 0.05], [1.3, 0.6, 0.45], flashable("e8661c")),
                        part("Handle", "box", [0, 0.78, 0.05], [0.9, 0.14, 0.16], flashable("2b2b2b")),
                        part("Bar", "box", [0.75, 0.35, 0.05], [0.5, 0.2, 0.3], flashable("2b2b2b")),
                        blade,
                        # ride the saw: from each balloon, which hangs above it, to its post
                        *snap_hints(pid, 1.65, 2.5, -0.6, [1.5, 0.34, 0.02])]}
    balloons = []
    for j, bx in enumerate((-1.1, 1.1)):
        balloons.append({"template": "templates/props/Balloon.json", "name": f"SawBalloon{j + 1}", "id": f"{pid}-balloon{j + 1}",
                         "position": vec([bx, 6.4, 0]),
                         "components": [{"type": "SpringJoint", "ConnectedBody": f"#{pid}-saw", "Spring": 30, "Damper": 1.5,
                                         "MaxDistance": 0.4}]})
    return [{"name": "SawRig", "position": vec([x, 0, z]),
             "children": [anchor_post("PostL", f"{pid}-postL", [-2.2, 3.4, 0.2], [0.4, 6.8, 0.4], "5b6370"),
                          anchor_post("PostR", f"{pid}-postR", [2.2, 3.4, 0.2], [0.4, 6.8, 0.4], "5b6370"),
                          saw, *balloons]}]


def victim(v, where, k):
    if isinstance(v, list):
        v = {"at": v[:2], "turn": v[2] if len(v) > 2 else 0}
    if "at" not in v or len(v["at"]) != 2:
        fail(where, "a victim needs \"at\": [x, z]")
    model = v.get("model", "girl" if k % 2 == 0 else "worker")
    if model not in VICTIM_TEMPLATES:
        fail(where, f"\"model\": {model!r} is not one of {', '.join(VICTIM_TEMPLATES)}")
    return {"template": VICTIM_TEMPLATES[model], "name": f"Victim{k + 1}", "position": vec([v["at"][0], 0, v["at"][1]]),
            "rotation": [0, 180 + float(v.get("turn", 0)), 0]}


def rescue_extent(s, near, far, wide):
    # The player walks round the victims and their machine, never over them.
    for j, v in enumerate(s.get("victims", []) if s.get("type") in RESCUE_TYPES else []):
        at = v["at"] if isinstance(v, dict) else v[:2]
        half = 2.6 if j == 0 and s.get("type") in RESCUE_MACHINES else 0.9
        near.append(at[1] - half)
        far.append(at[1] + half)
        wide.append(abs(at[0]) + half)


def rescue_parts(s, kind, where, pid, comp):
    victims = s.get("victims", [])
    if not victims:
        fail(where, "a rescue stop needs \"victims\"")
    if kind == "rescue" and not s.get("enemies"):
        fail(where, "a rescue without a machine needs enemies")
    out = [victim(v, f"{where}.victims[{j}]", j) for j, v in enumerate(victims)]
    first = victims[0]["at"] if isinstance(victims[0], dict) else victims[0][:2]
    makers = {"press": press_parts, "coil": coil_parts, "saw": saw_parts}
    if kind in makers:
        out.extend(makers[kind](s, pid, first, comp))
    return out


class Level:
    def __init__(self, desc, index, templates, defaults):
        self.d = desc
        self.i = index
        self.t = templates
        self.defaults = defaults
        self.where = f"levels[{index}] ({desc.get('scene', '?')})"
        self.theme = desc.get("theme", defaults.get("theme", {}))

    def color(self, key, fallback):
        return self.theme.get(key, fallback)

    def plain_enemy_template(self, stage_kind):
        # The tutorial stop's enemy slows down along its clips so the first throws have time.
        if stage_kind == "tutorial" and self.t.get("tutorialEnemy"):
            return self.t["tutorialEnemy"]
        return self.t["enemy"]

    def enemy(self, e, where, stage_platforms, stage_kind="normal"):
        if isinstance(e, list):
            e = {"at": e}
        check_keys(where, e, ENEMY_KEYS)
        if "at" not in e or len(e["at"]) not in (2, 3):
            fail(where, "an enemy needs \"at\": [x, z] or [x, z, y]")
        x, z = e["at"][0], e["at"][1]
        y = e["at"][2] if len(e["at"]) == 3 else 0.0
        if e.get("on") is not None:
            p = stage_platforms.get(e["on"])
            if p is None:
                fail(where, f"\"on\": no platform named {e['on']!r} in this stage")
            y = p["top"]
        kind = e.get("kind", "plain")
        if kind not in ENEMY_KINDS:
            fail(where, f"\"kind\": {kind!r} is not one of {', '.join(ENEMY_KINDS)}")
        if e.get("boss"):
            tpl = self.t["boss"]
        elif kind == "plain":
            tpl = self.plain_enemy_template(stage_kind)
        else:
            tpl = ENEMY_KINDS[kind]
        fields = dict(self.defaults.get("enemy", {}))
        fields.update(e.get("fields", {}))
        default_name = "Boss" if e.get("boss") else ("Enemy" if kind == "plain" else kind.capitalize())
        o = {"template": tpl, "name": e.get("name", default_name), "position": vec([x, y, z]),
             "rotation": [0, 180 + float(e.get("turn", 0)), 0]}
        comp = "EnemyBoss" if e.get("boss") else "Enemy"
        overrides = {}
        if fields:
            overrides[""] = {comp: fields}
        # Plain enemies wear their world's colours; the other kinds keep their own look everywhere,
        # so a tough one or a brute reads as one before the first strip lands.
        look = self.theme.get("enemyLook") if kind == "plain" and not e.get("boss") else None
        if look:
            overrides["View"] = {"HumanoidRig": look}
        if overrides:
            o["overrides"] = overrides
        return o

    def stage(self, s, k, stop):
        where = f"{self.where}.stages[{k}]"
        check_keys(where, s, STAGE_KEYS)
        check_shapes(where, s)
        kind = s.get("type", "normal")
        types = {"normal": "Stage", "tutorial": "TutorialStep2Stage", "gun": "StageGun", "boss": "StageBoss", **RESCUE_TYPES}
        if kind not in types:
            fail(where, f"unknown type {kind!r} ({', '.join(types)})")
        name = f"Stage{k + 1}"
        comp = {"type": types[kind]}
        children = [{"name": f"{name}Trigger", "components": [{"type": "StageTrigger"}]}]
        platforms = {}
        for j, p in enumerate(s.get("platforms", [])):
            if len(p.get("box", [])) != 5:
                fail(f"{where}.platforms[{j}]", "\"box\" is [x, z, width, height, depth]")
            x, z, w, h, dd = p["box"]
            pname = p.get("name", f"Platform{j + 1}")
            platforms[pname] = {"top": h}
            plat = box(pname, [x, h / 2, z], [w, h, dd], self.color("platform", "8a7f72"), layer="Obstacle")
            # Its top is navigation mesh, linked to the ground by jumps, so enemies on it come down.
            plat["components"].append({"type": "NavMeshSource"})
            children.append(plat)
        for j, wdesc in enumerate(s.get("walls", [])):
            if len(wdesc) not in (5, 6):
                fail(f"{where}.walls[{j}]", "a wall is [x, z, width, height, depth] with an optional yaw")
            x, z, w, h, dd = wdesc[:5]
            yaw = wdesc[5] if len(wdesc) == 6 else 0
            wall = box(f"Wall{j + 1}", [x, h / 2, z], [w, h, dd], self.color("wall", "b8a48c"), layer="Obstacle", rot=[0, yaw, 0])
            # Cut out of the navigation mesh, so angry enemies run round it instead of through it.
            wall["components"].append({"type": "NavMeshSource"})
            children.append(wall)
        for j, c in enumerate(s.get("crates", [])):
            if len(c) not in (3, 4):
                fail(f"{where}.crates[{j}]", "a crate is [x, z, size] with an optional height to stand at")
            x, z, size = c[:3]
            y0 = c[3] if len(c) == 4 else 0.0
            children.append(box(f"Crate{j + 1}", [x, y0 + size / 2, z], [size, size, size], self.color("crate", "c98a3d"),
                                layer="Props", tag="DynamicObstacle", dynamic=True, mass=float(s.get("crateMass", 2.0))))
        if kind in RESCUE_TYPES:
            children.extend(self.rescue(s, kind, where, name, comp))
        enemies = s.get("enemies", [])
        if kind == "gun":
            if enemies:
                fail(where, "a gun stage has no enemies")
            item = s.get("item", self.t.get("gunItem"))
            comp["item"] = item
            comp["powerUp"] = "#" + f"{self.d['scene']}-{name}-powerup"
            children.append({
                "name": "GunPickup", "id": f"{self.d['scene']}-{name}-powerup", "position": [0, 1.3, 4],
                "components": [{"type": "PowerUp", "rotationSpeed": 90, "amplitude": 0.2, "frequency": 3}],
                # Its label says what it is before the player reaches it, facing the camera
                # while the gun spins below it.
                "children": gun_model(self.color("gun", "ff8a1f")) + [{
                    "name": "Label", "position": [0, 1.0, 0],
                    "components": [{"type": "TextMesh", "Text": "新武器！", "CharacterSize": 0.2, "FontSize": 48,
                                    "Color": [1, 0.78, 0.1, 1], "ShadowColor": [0.3, 0.14, 0.02, 0.8], "ShadowDrop": 0.07},
                                   {"type": "CameraFacingBillboard"}]}],
            })
        elif not enemies and kind not in RESCUE_MACHINES:
            fail(where, "a stage needs enemies (only a gun stage or a rescue under a machine has none)")
        boss_seen = False
        for j, e in enumerate(enemies):
            if isinstance(e, dict) and e.get("boss"):
                if kind != "boss":
                    fail(f"{where}.enemies[{j}]", "a boss stands in a boss stage")
                boss_seen = True
            children.append(self.enemy(e, f"{where}.enemies[{j}]", platforms, kind))
        if s.get("discoBall") is not None:
            children.append(self.disco_ball(s["discoBall"], where, name, children))
        children.extend(self.props(s, where, k, stop, children))
        if kind == "boss":
            if not boss_seen:
                fail(where, "a boss stage needs one enemy with \"boss\": true")
            # The boss runs to each landing point in turn; the player follows and stops at a
            # trigger of the same stage a little before it.
            run = s.get("runAway", [])
            boss = next(c for c in children if c.get("name") == "Boss")
            points = []
            for j, p in enumerate(run):
                pid = f"{self.d['scene']}-{name}-land{j + 1}"
                points.append("#" + pid)
                children.append({"name": f"Landing{j + 1}", "id": pid, "position": vec([p[0], 0, p[1]])})
                children.append({"name": f"{name}Trigger{j + 2}", "position": vec([0, 0, p[1] - s.get("standOff", 10)]),
                                 "components": [{"type": "StageTrigger"}]})
            cfg = {"Points": points}
            cfg.update(s.get("runAwayFields", {}))
            boss.setdefault("overrides", {}).setdefault("", {}).setdefault("EnemyBoss", {})["ConfigRunAway"] = cfg
        return {"name": name, "position": vec(stop), "components": [comp], "children": children}

    def disco_ball(self, at, where, name, children):
        """A disco ball over the stop that spins while the party lasts: it stops the moment one of
        the stop's enemies is killed (RotateEnemy)."""
        if not isinstance(at, list) or len(at) not in (2, 3):
            fail(f"{where}.discoBall", "a disco ball is [x, z] with an optional height")
        y = at[2] if len(at) == 3 else 2.9
        refs = []
        for j, c in enumerate(c for c in children if c.get("template") in self.enemy_templates()):
            c.setdefault("id", f"{self.d['scene']}-{name}-dancer{j + 1}")
            refs.append("#" + c["id"])
        if not refs:
            fail(f"{where}.discoBall", "a disco ball needs enemies to dance under it")
        tiles = []
        for k in range(12):
            a = math.radians(k * 30)
            for r, h in ((0.6, 0.25), (0.6, -0.25)):
                tiles.append(part(f"Tile{len(tiles) + 1}", "box", [math.sin(a) * r, h, math.cos(a) * r], [0.22, 0.2, 0.05],
                                  steel(["f2f2ff", "ffd23f", "ff5fa2", "5fd4ff"][(k + (h > 0)) % 4]), rot=[0, k * 30, 0]))
        return {"name": "DiscoBall", "position": vec([at[0], y, at[1]]),
                "components": [{"type": "RotateEnemy", "speed": [0, 120, 0], "enemies": refs}],
                "children": [part("Ball", "sphere", [0, 0, 0], [1.2, 1.2, 1.2], steel("c8cbd6")),
                             part("String", "cylinder?segments=8", [0, 2.0, 0], [0.04, 1.4, 0.04], steel("3a3f4a"))] + tiles}

    def enemy_templates(self):
        return {t for t in (self.t.get("enemy"), self.t.get("tutorialEnemy"), self.t.get("boss")) if t} | \
            {t for t in ENEMY_KINDS.values() if t}

    def props(self, s, where, k, stop, children):
        """The stage's props from its prop keys (see the module help), as template instances.
        `children` holds the stage's objects so far (its enemies), for props tied to one of them."""
        out = []
        enemies = [c for c in children if c.get("template") in self.enemy_templates()]

        def points(key, lo=2, hi=3):
            for j, p in enumerate(s.get(key, [])):
                if not isinstance(p, list) or len(p) not in range(lo, hi + 1):
                    fail(f"{where}.{key}[{j}]", f"expected [x, z] with up to {hi - 2} more number(s)")
                yield j, p

        for j, b in points("balloons"):
            y = b[2] if len(b) == 3 else 2.4
            out.append({"template": PROP_TEMPLATES["balloon"], "name": f"Balloon{j + 1}", "position": vec([b[0], y, b[1]])})
        for j, b in points("barrels", 2, 2):
            out.append({"template": PROP_TEMPLATES["barrel"], "name": f"Barrel{j + 1}", "position": vec([b[0], 0.6, b[1]])})
        for j, c in points("breakables"):
            y = c[2] if len(c) == 3 else 0.0
            out.append({"template": PROP_TEMPLATES["crate"], "name": f"WoodCrate{j + 1}", "position": vec([c[0], y + 0.5, c[1]])})
        out.extend(self.topple_crates(s, where, k))
        for j, w in points("windmills", 2, 2):
            out.append({"template": PROP_TEMPLATES["windmill"], "name": f"Windmill{j + 1}", "position": vec([w[0], 0, w[1]]),
                        "rotation": [0, 180, 0]})
        if "screens" in s:
            p = s["screens"]
            if not isinstance(p, list) or len(p) != 2:
                fail(f"{where}.screens", "the sliding screens stand at [x, z]")
            out.append({"template": PROP_TEMPLATES["screens"], "name": "SlidingScreens", "position": vec([p[0], 0, p[1]])})
        if "log" in s:
            p = s["log"]
            if not isinstance(p, list) or len(p) != 2:
                fail(f"{where}.log", "the swinging log hangs at [x, z]")
            out.append({"template": PROP_TEMPLATES["log"], "name": "SwingingLog", "position": vec([p[0], 0, p[1]])})
        if "water" in s:
            p = s["water"]
            if not isinstance(p, list) or len(p) != 4:
                fail(f"{where}.water", "a pond is [x, z, width, depth]")
            out.append(self.water(p))
        for j, sh in enumerate(s.get("shields", [])):
            w = f"{where}.shields[{j}]"
            guard = sh.get("guard") if isinstance(sh, dict) else None
            if not isinstance(guard, int) or not 0 <= guard < len(enemies):
                fail(w, f"\"guard\" is the index of one of the stage's {len(enemies)} enemies")
            target = enemies[guard]
            target.setdefault("id", f"{self.d['scene']}-{k + 1}-{target['name']}-{guard + 1}")
            ex, ez = target["position"][0], target["position"][2]
            # In front of him (towards the player), sliding across him; it parks at the far side.
            at = [ex - 1.3, 0.95, ez - 1.4]
            park = [stop[0] + ex + 2.8, stop[1] + 0.95, stop[2] + ez - 1.4]
            out.append({"template": PROP_TEMPLATES["shield"], "name": f"GuardShield{j + 1}", "position": vec(at),
                        "overrides": {"": {"MoveLeftRight": {"enemy": "#" + target["id"], "stopPos": vec(park)}}}})
        for j, c in enumerate(s.get("carts", [])):
            w = f"{where}.carts[{j}]"
            if not isinstance(c, dict) or not isinstance(c.get("at"), list) or len(c["at"]) != 2:
                fail(w, "a cart is {\"at\": [x, z], \"guard\": i}")
            guard = c.get("guard")
            if not isinstance(guard, int) or not 0 <= guard < len(enemies):
                fail(w, f"\"guard\" is the index of one of the stage's {len(enemies)} enemies")
            target = enemies[guard]
            target.setdefault("id", f"{self.d['scene']}-{k + 1}-{target['name']}-{guard + 1}")
            out.append({"template": PROP_TEMPLATES["cart"], "name": f"MineCart{j + 1}", "position": vec([c["at"][0], 0.6, c["at"][1]]),
                        "rotation": [0, float(c.get("turn", 0)), 0], "overrides": {"": {"Car": {"enemy": "#" + target["id"]}}}})
        out.extend(self.path_pickups(s, where, k, stop))
        for j, m in enumerate(s.get("movers", [])):
            w = f"{where}.movers[{j}]"
            if not isinstance(m, dict) or not isinstance(m.get("at"), list) or len(m["at"]) != 2 or \
                    not isinstance(m.get("to"), (int, float)):
                fail(w, "a mover is {\"at\": [x, z], \"guard\": i, \"to\": dx}")
            guard = m.get("guard")
            if not isinstance(guard, int) or not 0 <= guard < len(enemies):
                fail(w, f"\"guard\" is the index of one of the stage's {len(enemies)} enemies")
            look = m.get("look", "plank")
            if look not in ("plank", "steel"):
                fail(w, "\"look\" is \"plank\" or \"steel\"")
            target = enemies[guard]
            target.setdefault("id", f"{self.d['scene']}-{k + 1}-{target['name']}-{guard + 1}")
            mid = f"{self.d['scene']}-{k + 1}-mover{j + 1}"
            x, z = m["at"]
            out.append({"template": PROP_TEMPLATES["mover"], "name": f"MovingCover{j + 1}", "id": mid,
                        "position": vec([x, 0, z]),
                        "overrides": {"": {"MoveLeftRight": {"end": vec([m["to"], 0, 0])},
                                           "DisablePlatform": {"Enemy": "#" + target["id"]},
                                           "PropsSwitcher": {"Props": [
                                               {"Object": f"#{mid}/Planks", "Enabled": look == "plank"},
                                               {"Object": f"#{mid}/Steel", "Enabled": look == "steel"}]}}}})
            # The drone: its own object (not a child), so it follows by bearing, not rigidly.
            out.append({"name": f"Drone{j + 1}", "position": vec([x + 0.6 * m["to"], 3.6, z + 0.6]),
                        "components": [{"type": "DragTo", "target": "#" + mid}],
                        "children": [part("Body", "sphere?segments=12", [0, 0, 0], [0.55, 0.22, 0.55], steel("3a3f4a")),
                                     part("Lamp", "sphere?segments=10", [0, -0.12, 0], [0.2, 0.2, 0.2],
                                          "builtin:material/unlit?color=fff2a8", shadows=False),
                                     part("RotorL", "box", [-0.38, 0.1, 0], [0.5, 0.03, 0.08], steel("9aa0aa")),
                                     part("RotorR", "box", [0.38, 0.1, 0], [0.5, 0.03, 0.08], steel("9aa0aa"))]})
        for j, p in points("magnets", 2, 2):
            side = 1.0 if p[0] >= 0 else -1.0
            out.append({"template": PROP_TEMPLATES["magnet"], "name": f"Magnet{j + 1}", "position": vec([p[0], 0, p[1]]),
                        "rotation": [0, 0 if side > 0 else 180, 0]})
        for j, b in points("birds", 2, 3):
            bid = f"{self.d['scene']}-{k + 1}-birds{j + 1}"
            out.append({"template": PROP_TEMPLATES["birds"], "name": f"Birds{j + 1}", "position": vec([b[0], 0, b[1]]),
                        "rotation": [0, float(b[2]) if len(b) == 3 else 0.0, 0],
                        "overrides": {"Scare": {"ActivateOnStage": {"stage": k}}}})
        if "gate" in s:
            out.append(self.gate(s["gate"], where, k, stop))
        return out

    def path_pickups(self, s, where, k, stop):
        """Coins and a gun pick-up over the path, at depths relative to the stop."""
        out = []
        for j, dz in enumerate(s.get("coins", [])):
            if not isinstance(dz, (int, float)):
                fail(f"{where}.coins[{j}]", "coins lie at a depth dz from the stop (a number)")
            z = stop[2] + float(dz)
            out.append({"template": PROP_TEMPLATES["coins"], "name": f"Coins{j + 1}",
                        "position": vec([self.path_x(z) - stop[0], 1.1, float(dz)])})
        if "gunPickup" in s:
            g = s["gunPickup"]
            if not isinstance(g, dict) or not isinstance(g.get("at"), (int, float)) or not isinstance(g.get("item"), str):
                fail(f"{where}.gunPickup", "a gun pick-up is {\"at\": dz, \"item\": \"items/GunX.json\"}")
            z = stop[2] + float(g["at"])
            gid = f"{self.d['scene']}-{k + 1}-gunpickup"
            # Collected through its notifier (the hero's sensor lies on Ignore Raycast), not by the
            # sensor itself: the gun is not a coin.
            out.append({"name": "GunPickup", "id": gid, "position": vec([self.path_x(z) - stop[0], 1.3, float(g["at"])]),
                        "components": [
                            {"type": "SphereCollider", "Radius": 0.9, "IsTrigger": True},
                            {"type": "CollectibleGun", "layer": 2, "item": g["item"]},
                            {"type": "CollisionNotifier", "TriggerEnter": [{"Collect": "#" + gid, "Layers": 4}]},
                            {"type": "PowerUp", "rotationSpeed": 90, "amplitude": 0.2, "frequency": 3}],
                        "children": gun_model(self.color("gun", "ff8a1f"))})
        return out

    def topple_crates(self, s, where, k):
        """The stage's held crates, each let go at this stage's completion with a push outwards."""
        out = []
        for j, c in enumerate(s.get("topple", [])):
            if not isinstance(c, list) or len(c) not in (2, 3):
                fail(f"{where}.topple[{j}]", "a held crate is [x, z] with an optional height to stand at")
            y = c[2] if len(c) == 3 else 0.0
            side = 1.0 if c[0] >= 0 else -1.0
            # An impulse on a 2 kg crate: 3.5 m/s outwards and 2 up, so it tumbles off in view;
            # higher crates get less, the ones below fall away under them anyway.
            push = [side * (7.0 - 1.5 * min(y, 3.0)), 4.0, 1.0]
            out.append({"template": PROP_TEMPLATES["topple"], "name": f"ToppleCrate{j + 1}", "position": vec([c[0], y + 0.5, c[1]]),
                        "overrides": {"": {"AddForceOnStageComplete": {"stage": k, "Force": vec(push)}}}})
        return out

    def rescue(self, s, kind, where, name, comp):
        """A rescue stop's victims and machine; fills in the stage component's fields."""
        return rescue_parts(s, kind, where, f"{self.d['scene']}-{name}", comp)

    def gate(self, kind, where, k, stop):
        """A gate across the road a little before the next stop, opening when stage k is done."""
        if kind not in ("slide", "swing"):
            fail(f"{where}.gate", "a gate is \"slide\" (opens when this stage is done) or \"swing\" (on the first stage done)")
        if k + 1 >= len(self.stops):
            fail(f"{where}.gate", "the last stage has no next stop to open onto")
        if kind == "swing" and k != 0:
            fail(f"{where}.gate", "swing doors open at the level's first completed stage: put them on the first stage")
        nxt = self.stops[k + 1]
        # Behind the camera once the player stands at the next stop, and clear of this stop's own
        # scenery.
        extent = stage_extent(self.d["stages"][k])
        z = max(nxt[2] - 10.0, stop[2] + (extent[1] + 1.0 if extent else 0.0))
        x = self.path_x(z)
        o = {"template": PROP_TEMPLATES["gate" if kind == "slide" else "doors"], "name": "Gate" if kind == "slide" else "Doors",
             "position": vec([x - stop[0], 0, z - stop[2]])}
        if kind == "slide":
            o["overrides"] = {"Left": {"MoveOnStageComplete": {"stage": k}}, "Right": {"MoveOnStageComplete": {"stage": k}},
                              "Voice": {"ActivateOnStage": {"stage": k}}}
        return o

    def path_x(self, z):
        """Where the path crosses the line at depth z (the last crossing, nearest the next stop)."""
        x = self.path[-1][0]
        for a, b in zip(self.path, self.path[1:]):
            if min(a[2], b[2]) <= z <= max(a[2], b[2]) and a[2] != b[2]:
                t = (z - a[2]) / (b[2] - a[2])
                x = a[0] + (b[0] - a[0]) * t
        return x

    def water(self, p):
        x, z, w, d = p
        return {"name": "Pond", "layer": "Water", "position": vec([x, 0.02, z]), "children": [
            {"name": "Water", "scale": vec([w / 10.0, 1, d / 10.0]), "components": [
                {"type": "MeshFilter", "Mesh": "builtin:mesh/plane?cells=12"},
                {"type": "MeshRenderer", "Materials": ["builtin:material/water"], "ShadowCasting": 0},
                {"type": "WaterPicker", "DisableOnAndroid": True, "SimpleWater": "builtin:material/unlit?color=5fb4dc"}]},
            {"name": "Bank", "position": [0, -0.01, 0], "scale": vec([w + 0.8, 0.02, d + 0.8]), "components": [
                {"type": "MeshFilter", "Mesh": "builtin:mesh/box"},
                {"type": "MeshRenderer", "Materials": [f"builtin:material/standard?color={self.color('bank', 'b59a6a')}"]}]}]}

    def sky(self):
        """The level's sky gradient and ambient light from its theme (or the defaults)."""
        sky = dict(self.defaults.get("sky", {}))
        sky.update(self.theme.get("sky", {}))
        if not sky:
            return None
        fields = {}
        for key, field in (("top", "Top"), ("bottom", "Bottom"), ("ambient", "Ambient")):
            if key in sky:
                v = sky[key]
                if not isinstance(v, list) or len(v) != 4:
                    fail(f"{self.where}.theme.sky.{key}", "a colour is [r, g, b, a]")
                fields[field] = vec(v)
        return {"name": "Sky", "components": [dict({"type": "SkySetter"}, **fields)]}

    def build(self):
        d = self.d
        stages = d.get("stages", [])
        if not 2 <= len(stages) <= 4:
            fail(self.where, f"a level has 2 to 4 stages, not {len(stages)}")
        objects = []
        objects.append({"name": "Sun", "rotation": [50, -35, 0],
                        "components": [{"type": "Light", "Color": self.theme.get("sun", [1.0, 0.96, 0.9, 1.0]),
                                        "Intensity": 1.1, "Shadows": 2}]})
        # Stops along the path.
        z = 0.0
        x = 0.0
        stops = []
        path = [[0.0, 0.0, -6.0], [0.0, 0.0, 0.0]]
        for k, s in enumerate(stages):
            check_keys(f"{self.where}.stages[{k}]", s, STAGE_KEYS)
            check_shapes(f"{self.where}.stages[{k}]", s)
            z += float(s.get("gap", 16 if k == 0 else 24))
            x += float(s.get("shift", 0))
            stops.append([x, 0.0, z])
            path.append([x, 0.0, z])
            # The player never walks through the scenery of a stop: past a stop with walls,
            # platforms or crates the path goes round them on one side.
            extent = stage_extent(s)
            if extent is not None and k + 1 < len(stages):
                side = -1.0 if s.get("pass", "right" if k % 2 == 0 else "left") == "left" else 1.0
                near, ahead, half = extent
                off = min(7.5, max(3.5, half + 1.3))
                # Turn off gently, but clear of the nearest piece of scenery.
                path.append([x + side * off, 0.0, z + max(3.0, min(7.0, near - 1.0))])
                path.append([x + side * off, 0.0, z + ahead + 2.0])
        self.stops = stops
        last = stages[-1]
        tail = z + float(max([p[1] for p in last.get("runAway", [])], default=0)) + 12.0
        path.append([x, 0.0, tail])
        length = tail + 20.0
        objects.append(ground("Ground", [0, -0.5, length / 2 - 10], [60, 1, length + 20], self.color("ground", "7bbf6a")))
        # A low border along both sides gives the eye a road to follow.
        for side in (-1, 1):
            objects.append(ground("Border" + ("L" if side < 0 else "R"), [side * 9, 0.25, length / 2 - 10], [1, 0.5, length + 20],
                                  self.color("border", "6aa85b")))
        objects.append({"name": "Path", "components": [{"type": "WalkableSpline", "Points": [vec(p) for p in path], "Linear": True}]})
        self.path = path
        sky = self.sky()
        if sky:
            objects.append(sky)
        objects.append(copy.deepcopy(self.player()))
        objects.append(copy.deepcopy(self.camera()))
        objects.append({"name": "LevelController", "components": [{"type": "LevelController", "TapePrefab": self.t["tape"]}]})
        for extra in self.t.get("levelExtras", []):
            objects.append({"template": extra})
        for k, s in enumerate(stages):
            objects.append(self.stage(s, k, stops[k]))
        objects.extend(decorate(int(d.get("world", 0)), length, self.i, own_sky=sky is not None))
        return {"objects": objects}

    def player(self):
        o = {"template": self.t["player"], "name": "Player", "position": [0, 0, -6]}
        fields = dict(self.defaults.get("player", {}))
        fields.update(self.d.get("player", {}))
        if fields:
            o["overrides"] = {"": {"Player": fields}}
        return o

    def camera(self):
        return {"template": self.t["camera"], "name": "CameraRig"}


def generate(desc):
    templates = desc.get("templates", {})
    for key in ("enemy", "tape", "player", "camera"):
        if not templates.get(key):
            fail("templates", f"\"{key}\" is missing")
    defaults = desc.get("defaults", {})
    levels = desc.get("levels", [])
    if not levels:
        fail("levels", "no levels")
    out = {}
    names = set()
    for i, ld in enumerate(levels):
        check_keys(f"levels[{i}]", ld, LEVEL_KEYS)
        scene = ld.get("scene")
        if not scene or not scene.startswith("Level"):
            fail(f"levels[{i}]", "\"scene\" must be named LevelNN")
        if scene in names:
            fail(f"levels[{i}]", f"scene {scene} appears twice")
        names.add(scene)
        if any(st.get("type") == "boss" for st in ld.get("stages", [])) and not ld.get("boss"):
            fail(f"levels[{i}]", "a level with a boss stage is marked \"boss\": true")
        try:
            out[f"scenes/{scene}.json"] = Level(ld, i, templates, defaults).build()
        except DescError:
            raise
        except (TypeError, ValueError, IndexError, KeyError, AttributeError) as e:
            # A value of the wrong shape that no rule above caught: still a message, not a traceback.
            fail(f"levels[{i}] ({scene})", f"a value has the wrong shape ({e.__class__.__name__}: {e})")
    return out, levels


def build_list(levels):
    path = os.path.join(CONTENT, "build.json")
    existing = []
    if os.path.exists(path):
        with open(path) as f:
            existing = json.load(f).get("scenes", [])
    fixed = ["scenes/Boot.json", "scenes/Blank.json"]
    ours = [f"scenes/{l['scene']}.json" for l in levels]
    # Other scenes (test scenes) keep their place after the campaign.
    others = [s for s in existing if s not in fixed and not os.path.basename(s).startswith("Level")]
    return {"scenes": fixed + ours + others}


def catalogue(levels):
    items = []
    for order, l in enumerate(levels):
        items.append({"scene": l["scene"], "world": int(l.get("world", 0)), "cycle": bool(l.get("cycle", False)),
                      "bonus": bool(l.get("bonus", False)), "boss": bool(l.get("boss", False)),
                      "tutorial": bool(l.get("tutorial", False)), "ix": order + 2, "order": order})
    # The endless loop runs over the last entries of the play order: they must be the cycling ones.
    flags = [it["cycle"] for it in items]
    if not any(flags):
        fail("levels", "at least one level must cycle")
    first = flags.index(True)
    if not all(flags[first:]):
        fail("levels", "the cycling levels must be the last ones")
    return {"Items": items}


def dump(obj):
    text = json.dumps(obj, indent=2, ensure_ascii=False)
    # Vectors and short lists of numbers or strings stay on one line, so a scene reads like a layout.
    return re.sub(r"\[\s*((?:-?[0-9.e]+|\"[^\"\n]*\")(?:,\s*(?:-?[0-9.e]+|\"[^\"\n]*\"))*)\s*\]",
                  lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text) + "\n"


def main():
    global CONTENT, DESC
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="compare with the files in content/ instead of writing")
    ap.add_argument("--desc", default=DESC)
    ap.add_argument("--content", default=CONTENT, help="content directory to write into (default: the game's)")
    args = ap.parse_args()
    CONTENT = args.content
    DESC = os.path.abspath(args.desc)  # errors name the description actually read
    try:
        with open(args.desc) as f:
            desc = json.load(f)
    except (OSError, ValueError) as e:
        print(f"levelgen: {args.desc}: {e}", file=sys.stderr)
        return 1
    try:
        files, levels = generate(desc)
        files["build.json"] = build_list(levels)
        files["levels.json"] = catalogue(levels)
    except DescError as e:
        print(f"levelgen: {e}", file=sys.stderr)
        return 1
    stale = []
    for rel, obj in files.items():
        path = os.path.join(CONTENT, rel)
        text = dump(obj)
        if args.check:
            old = open(path).read() if os.path.exists(path) else None
            if old != text:
                stale.append(rel)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
    if args.check and stale:
        print("levelgen: out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    if not args.check:
        print(f"levelgen: wrote {len(files)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
