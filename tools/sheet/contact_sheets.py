#!/usr/bin/env python3
"""Contact sheets of every model, truck pose and effect, for looking at the art.

usage: tools/sheet/contact_sheets.py [--build DIR] [--out DIR] [SHEET ...]

Writes one PNG per sheet into the output folder (default /tmp/truckload-sheets):
  furniture        every furniture piece, large, from the side
  furniture-phone  every piece at phone size (about 110 px) from the game camera's angle
  board            a full 4 x 6 board through the game camera at 720 x 1280
  stacks           covers, stacks of flipped pieces, the key, the label and bonus pieces in play
  game             cover, key, label and bonus pieces, large and at phone size
  trucks           every truck with its doors open and shut, from behind, the front and the side
  clips            the door clips, the drive-away and the display pose of one truck, frame by frame
  loading          every truck with a loaded pile, through the game camera's truck view
  effects          the board effects and the truck's bursts at several ages
"""
import argparse
import json
import math
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")

# The game camera (see GameSceneLayout): pitched 58 degrees, 60 degrees of view, 720 x 1280.
GAME_CAMERA = {"position": [0.0, 8.2, -4.2], "rotation": [58.0, 0.0, 0.0], "fov": 60.0}
PHONE_VIEW = {"yaw": 0.0, "pitch": 58.0, "fov": 30.0, "margin": 1.05}
SIDE_VIEW = {"yaw": -35.0, "pitch": 28.0}
TRUCKS = ["Auto Truck", "Peterbilt", "Heavy Truck", "Sivlerado", "Locomotive", "Dumping Truck"]


def furniture_names():
    with open(os.path.join(ASSETS, "GameData", "Furniture.json")) as f:
        return json.load(f)


def piece_height(prefab):
    with open(os.path.join(ASSETS, prefab + ".json")) as f:
        return json.load(f)["collider"]["size"][1]


def board_cell(row, col, columns=4, rows=6):
    x = col + 0.5 - columns / 2
    z = (0.8 if columns == 4 else 0.4) + rows / 2 - row - 0.5
    return x, z


def stack(prefabs, x, z, base=0.0, scale=1.0):
    """Items of a stack: the first stands, every further one lies on it upside down."""
    items, y = [], base
    for i, prefab in enumerate(prefabs):
        h = piece_height(prefab) * scale
        if i == 0:
            items.append({"prefab": prefab, "position": [x, y, z], "scale": [scale] * 3})
        else:
            turn = [180, 0, 0] if i % 2 else [0, 0, 180]
            items.append({"prefab": prefab, "position": [x, y + h, z], "rotation": turn, "scale": [scale] * 3})
        y += h
    return items


def sheet_furniture():
    return {"cell": [240, 240], "columns": 7,
            "cells": [{"label": n, "view": SIDE_VIEW, "items": [{"prefab": "Prefabs/Cubes/" + n}]}
                      for n in furniture_names()]}


def sheet_furniture_phone():
    return {"cell": [110, 110], "columns": 7,
            "cells": [{"view": PHONE_VIEW, "items": [{"prefab": "Prefabs/Cubes/" + n}]} for n in furniture_names()]}


def sheet_board():
    names = furniture_names()
    items = []
    for i in range(24):
        x, z = board_cell(i // 4, i % 4)
        items.append({"prefab": "Prefabs/Cubes/" + names[i], "position": [x, 0, z]})
    return {"cell": [720, 1280], "columns": 1, "cells": [{"camera": GAME_CAMERA, "items": items}]}


def sheet_stacks():
    names = furniture_names()
    items = []
    layout = [
        (0, 0, ["Prefabs/Game/Cover"]), (0, 1, ["Prefabs/Game/Cover", "Prefabs/Cubes/Sofa", "Prefabs/Cubes/Chair"]),
        (0, 2, ["Prefabs/Cubes/" + names[24]]), (0, 3, ["Prefabs/Game/Cover"]),
        (1, 0, ["Prefabs/Cubes/" + names[25], "Prefabs/Cubes/" + names[26]]),
        (1, 2, ["Prefabs/Cubes/Bed", "Prefabs/Cubes/Fridge", "Prefabs/Cubes/Piano"]),
        (1, 3, ["Prefabs/Cubes/" + names[27]]),
        (2, 1, ["Prefabs/Game/Cover", "Prefabs/Game/Cover"]),
        (2, 3, ["Prefabs/Cubes/Floor Lamp"]),
        (3, 0, ["Prefabs/Game/Bonus1"]), (3, 1, ["Prefabs/Game/Bonus2"]), (3, 2, ["Prefabs/Game/Bonus3"]),
        (3, 3, ["Prefabs/Game/Bonus4"]),
        (4, 0, ["Prefabs/Cubes/Bathtub", "Prefabs/Cubes/Washing Machine", "Prefabs/Cubes/Stove",
                "Prefabs/Cubes/Grandfather Clock"]),
        (4, 2, ["Prefabs/Cubes/Ottoman"]), (5, 1, ["Prefabs/Cubes/Desk"]), (5, 3, ["Prefabs/Cubes/Bookshelf"]),
    ]
    for row, col, prefabs in layout:
        x, z = board_cell(row, col)
        items += stack(prefabs, x, z)
    for row, col, marker in [(0, 2, "Prefabs/Game/Key"), (2, 3, "Prefabs/Game/NewLabel"),
                             (5, 1, "Prefabs/Game/NewLabel"), (5, 1, "Prefabs/Game/Key")]:
        x, z = board_cell(row, col)
        with open(os.path.join(ASSETS, marker + ".json")) as f:
            lift = json.load(f).get("position", [0, 0, 0])
        items.append({"prefab": marker, "position": [x + lift[0], lift[1], z + lift[2]]})
    return {"cell": [720, 1280], "columns": 1, "cells": [{"camera": GAME_CAMERA, "items": items}]}


def sheet_game():
    names = ["Cover", "Key", "NewLabel", "Bonus1", "Bonus2", "Bonus3", "Bonus4"]
    cells = [{"label": n, "view": SIDE_VIEW, "items": [{"prefab": "Prefabs/Game/" + n, "position": [0, 0, 0]}]}
             for n in names]
    cells += [{"view": PHONE_VIEW, "items": [{"prefab": "Prefabs/Game/" + n, "position": [0, 0, 0]}]} for n in names]
    return {"cell": [240, 240], "columns": len(names), "cells": cells}


def sheet_trucks():
    views = [("open", None, 0, 20), ("doors shut", "Take 003", 9, 20), ("front", "Take 003", 9, -145),
             ("side", "Take 003", 9, -90)]
    cells = []
    for truck in TRUCKS:
        for label, clip, at, yaw in views:
            item = {"prefab": "Prefabs/Cars/" + truck, "position": [0, 0, 0]}
            if clip:
                item.update({"clip": clip, "at": at})
            cells.append({"label": "%s: %s" % (truck, label), "view": {"yaw": yaw, "pitch": 30, "fov": 30},
                          "items": [item]})
    return {"cell": [420, 320], "columns": len(views), "cells": cells}


def sheet_clips():
    """The door clips and the drive-away of one truck, frame by frame, from the truck view's side."""
    truck = "Prefabs/Cars/Auto Truck"
    frames = [("Take 001", t) for t in (0, 0.1, 0.2, 0.3)] + [("Take 002", t) for t in (0.1, 0.2, 0.26, 0.3)] + \
             [("Take 003", t) for t in (0.1, 0.2, 0.26, 0.3)] + [("Take 004", t) for t in (0.1, 0.25, 0.5, 0.8)] + \
             [("Take 005", t) for t in (0.15, 0.4, 0.7, 1.0)]
    camera = {"position": [4.5, 6.0, -7.0], "rotation": [30.0, -28.0, 0.0], "fov": 45.0}
    cells = [{"label": "%s %.2f s" % (clip, at), "camera": camera,
              "items": [{"prefab": truck, "position": [0, 0, 0], "clip": clip, "at": at}]} for clip, at in frames]
    return {"cell": [320, 260], "columns": 4, "cells": cells}


def loading_camera():
    """The rig's truck view, relative to the truck at the origin: the rig turns by -20 degrees and
    moves by passMove from the pile, while the board with the truck moves to its end position."""
    turn, pass_move = -20.0, [0.8, 1.2, -3.2]
    a = math.radians(turn)
    board_end = [-2.3 * math.sin(a), 0.0, math.sin(a) - 2.3 * math.cos(a)]
    lx, ly, lz = GAME_CAMERA["position"]
    x = lx * math.cos(a) + lz * math.sin(a)
    z = -lx * math.sin(a) + lz * math.cos(a)
    return {"position": [pass_move[0] - board_end[0] + x, pass_move[1] + ly, pass_move[2] - board_end[2] + z],
            "rotation": [58.0, turn, 0.0], "fov": 60.0}


def sheet_loading():
    pile = ["Prefabs/Game/Cover", "Prefabs/Cubes/Sofa", "Prefabs/Cubes/Fridge", "Prefabs/Game/Cover",
            "Prefabs/Cubes/Piano", "Prefabs/Cubes/Bed", "Prefabs/Cubes/Floor Lamp", "Prefabs/Cubes/Armchair"]
    cells = []
    for truck in TRUCKS:
        items = [{"prefab": "Prefabs/Cars/" + truck, "position": [0, 0, 0]}]
        items += stack(pile, 0.0, 0.0, base=0.55, scale=0.9)
        cells.append({"label": truck, "camera": loading_camera(), "items": items})
    for truck in TRUCKS:
        items = [{"prefab": "Prefabs/Cars/" + truck, "position": [0, 0, 0], "clip": "Take 003", "at": 9}]
        items += stack(pile[:4], 0.0, 0.0, base=0.55, scale=0.9)
        cells.append({"label": truck + " shut", "camera": loading_camera(), "items": items})
    return {"cell": [360, 640], "columns": 6, "cells": cells}


def sheet_effects():
    ages = [0.05, 0.2, 0.4, 0.7, 1.1, 1.6]
    near = {"position": [0.0, 3.2, -2.6], "rotation": [50.0, 0.0, 0.0], "fov": 40.0}
    cells = []
    for effect, base, y in [("EffectCoverLandingOne", "Prefabs/Game/Cover", 0.0),
                            ("EffectCoverLandingTwo", "Prefabs/Game/Cover", 0.0),
                            ("EffectFlipFurniture", "Prefabs/Cubes/Ottoman", None),
                            ("EffectFlipBonus", "Prefabs/Game/Bonus1", None)]:
        height = piece_height(base)
        for age in ages:
            items = [{"prefab": base, "position": [0, 0, 0]},
                     {"prefab": "Prefabs/Game/" + effect, "position": [0, height if y is None else y, 0],
                      "particles": age}]
            cells.append({"label": "%s %.2f s" % (effect[6:], age), "camera": near, "items": items})
    for burst, camera in [("EffectDoorOne", [38.0, 20.0]), ("EffectDoorTwo", [38.0, -20.0]), ("EffectDoorThree", [30.0, 10.0]),
                          ("EffectFurnitureLoad", [45.0, 10.0]), ("EffectStartUp", [25.0, 160.0]), ("EffectSkid", [20.0, 20.0])]:
        pitch, yaw = camera
        for age in ages:
            items = [{"prefab": "Prefabs/Cars/Auto Truck", "position": [0, 0, 0], "clip": "Take 003", "at": 9,
                      "particles": age, "burst": "Body/" + burst}]
            cells.append({"label": "%s %.2f s" % (burst[6:], age), "view": {"yaw": yaw, "pitch": pitch, "margin": 0.9},
                          "items": items})
    return {"cell": [220, 220], "columns": len(ages), "cells": cells}


SHEETS = {"furniture": sheet_furniture, "furniture-phone": sheet_furniture_phone, "board": sheet_board,
          "stacks": sheet_stacks, "game": sheet_game, "trucks": sheet_trucks, "clips": sheet_clips, "loading": sheet_loading,
          "effects": sheet_effects}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--out", default="/tmp/truckload-sheets")
    parser.add_argument("sheets", nargs="*", metavar="SHEET", help="any of: " + ", ".join(SHEETS))
    args = parser.parse_args()
    unknown = [name for name in args.sheets if name not in SHEETS]
    if unknown:
        parser.error("no sheet called %s (there are: %s)" % (", ".join(unknown), ", ".join(SHEETS)))
    tool = os.path.join(args.build, "tools", "sheet", "truckload-sheet")
    if not os.access(tool, os.X_OK):
        sys.exit("no %s: build the target truckload-sheet first" % tool)
    os.makedirs(args.out, exist_ok=True)
    env = dict(os.environ, SDL_VIDEODRIVER=os.environ.get("SDL_VIDEODRIVER", "offscreen"))
    for name in args.sheets or list(SHEETS):
        layout = os.path.join(args.out, name + ".json")
        with open(layout, "w") as f:
            json.dump(SHEETS[name](), f)
        subprocess.run([tool, layout, "--out", os.path.join(args.out, name + ".png"), "--assets", ASSETS], env=env,
                       check=True)


if __name__ == "__main__":
    main()
