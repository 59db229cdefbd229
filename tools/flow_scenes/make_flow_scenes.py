#!/usr/bin/env python3
"""Generates the game's menu scenes and the in-level panel templates (the levels themselves come from
tools/levels/make_levels.py). Run from the repository root:

    python3 tools/flow_scenes/make_flow_scenes.py

Writes assets/scenes/{MainScene,Map,CrashLevels,PursuitLevels,RaceLevels,RampLevels}.json, the templates
assets/templates/flow/*.json and their meshes and materials.
UI sizes are canvas units of a 1920x1080 reference screen (scaled with the window, half by width, half by
height), origin bottom-left."""
import importlib.util
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
ASSETS = os.path.join(ROOT, "assets")


def _levels():
    """The levels' descriptions (their titles) from the level generator."""
    spec = importlib.util.spec_from_file_location("make_levels", os.path.join(ROOT, "tools/levels/make_levels.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return {level["name"]: level for level in module.LEVELS}


LEVELS = _levels()

BACKGROUND = "#141A24"
INK = "#14161C"
LIGHT = "#E8ECF2"
DIM = "#9AA4B4"
SECONDARY = "#3A4150"
MODES = [
    # name, list scene, first level build index, level count, colour, one line about it
    ("Crash", "CrashLevels", 6, 4, "#D8453A", "Smash into everything: dents, loose panels, broken glass."),
    ("Pursuit", "PursuitLevels", 10, 2, "#2E6FD8", "Run from the police, or hunt them down."),
    ("Race", "RaceLevels", 12, 3, "#2FA860", "Beat the field to the line."),
    ("Ramp", "RampLevels", 15, 10, "#F0A030", "Fly off the ramps and land it."),
]


# ---- UI building blocks --------------------------------------------------------------------------------

def rect(anchor_min=(0.5, 0.5), anchor_max=None, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {
        "anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min), "pivot": list(pivot),
        "anchoredPosition": list(pos), "sizeDelta": list(size)}}


FILL = dict(anchor_min=(0, 0), anchor_max=(1, 1))


def image(color, rounded=False, raycast=True):
    fields = {"color": color}
    if rounded:
        fields.update({"sprite": "builtin/rounded", "type": "Sliced"})
    if not raycast:
        fields["raycastTarget"] = False
    return {"type": "Image", "fields": fields}


def text(value, size, alignment="MiddleCenter", color=LIGHT, bold=False, outline=False):
    fields = {"text": value, "fontSize": size, "alignment": alignment, "color": color}
    if bold:
        fields["font"] = "DejaVuSans-Bold"
    if outline:
        fields.update({"outlineColor": [0, 0, 0, 0.7], "outlineWidth": 4})
    return {"type": "Text", "fields": fields}


def obj(name, components, children=None, **extra):
    o = {"name": name, "components": components}
    if children:
        o["children"] = children
    o.update(extra)
    return o


def label(value, size, color=LIGHT, bold=True, **place):
    return obj("Label", [rect(**(place or FILL)), text(value, size, color=color, bold=bold)])


def button(name, target, method, caption, pos, size, color, caption_size=56, caption_color=LIGHT,
           anchor=(0.5, 0.5), children=None, **extra):
    kids = [label(caption, caption_size, caption_color)] if caption else []
    return obj(name, [rect(anchor, pos=pos, size=size), image(color, rounded=True),
                      {"type": "Button", "fields": {"onClick": [{"target": target, "method": method}]}}],
               kids + (children or []), **extra)


def canvas(children, first=None, sorting=0):
    fields = {"referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": sorting}
    if first:
        fields["firstSelected"] = first
    return obj("Canvas", [{"type": "RectTransform"}, {"type": "Canvas", "fields": fields}], children)


def camera():
    return obj("Main Camera", [{"type": "Camera", "fields": {"clearFlags": "SolidColor",
                                                            "backgroundColor": [0.08, 0.1, 0.14]}},
                               {"type": "AudioListener"}], tag="MainCamera")


def backdrop():
    return obj("Background", [rect(**FILL), image(BACKGROUND, raycast=False)])


def stripes():
    """Four thin slanted bands in the modes' colours behind the title."""
    bands = []
    for i, mode in enumerate(MODES):
        bands.append(obj("Band " + mode[0], [rect(pos=(0, 300 - i * 46), size=(3400, 30)),
                                             image(mode[4], raycast=False)],
                         transform={"rotation": [0, 0, -7]}))
    return bands


def header(value):
    return obj("Header", [rect((0, 1), (1, 1), pos=(0, -50), size=(-600, 130), pivot=(0.5, 1)),
                          text(value, 96, bold=True, outline=True)])


# ---- menus ------------------------------------------------------------------------------------------------

def main_scene():
    flow = obj("Flow", [{"type": "Canvass"}, {"type": "GDPRPopup"}, {"type": "MainGDPR"},
                        {"type": "ConsentButton"}], id="flow")
    ui = canvas(
        [backdrop()] + stripes() + [
            obj("Title", [rect(pos=(0, 250), size=(1800, 260)), text("CRUMPLE", 230, bold=True, outline=True)]),
            obj("Subtitle", [rect(pos=(0, 80), size=(1600, 90)),
                             text("Crash  \u00b7  Pursuit  \u00b7  Race  \u00b7  Ramp", 60, color=DIM)]),
            button("Play", "#flow", "Startbutonu", "PLAY", (0, -170), (640, 180), "#F0A030", 96, INK,
                   id="play"),
            button("Privacy", "#flow", "AskConsentAgain", "Privacy", (250, 100), (380, 110), SECONDARY, 44,
                   anchor=(0, 0)),
            button("Settings", "#settings", "Open", "Settings", (670, 100), (380, 110), SECONDARY, 44,
                   anchor=(0, 0)),
            obj("Hint", [rect((1, 0), pos=(-60, 60), size=(1100, 60), pivot=(1, 0)),
                         text("Click or tap \u00b7 arrows and Enter \u00b7 pad and A", 34, "LowerRight", DIM)]),
        ], first="#play")
    return {"comment": "Title screen (build index 0): Play opens the map; the consent popup comes up the first "
                       "time. Generated by tools/flow_scenes/make_flow_scenes.py.",
            "objects": [camera(), flow, ui, {"template": "@templates/ui/SettingsScreen.json", "id": "settings"}]}


def map_scene():
    flow = obj("Flow", [{"type": "SceneSelection"}], id="flow")
    cards = []
    width, gap = 360, 28  # four cards fit a 4:3 tablet too
    for i, (name, _, first, count, color, about) in enumerate(MODES):
        x = (i - 1.5) * (width + gap)
        card = button(name, "#flow", name + "Button", None, (x, -50), (width, 600), color,
                      id=name.lower(), children=[
                          obj("Name", [rect((0, 1), (1, 1), pos=(0, -60), size=(-40, 100), pivot=(0.5, 1)),
                                       text(name.upper(), 68, color=INK, bold=True)]),
                          obj("About", [rect((0, 0), (1, 1), pos=(0, 10), size=(-60, -280)),
                                        text(about, 40, color=INK)]),
                          obj("Count", [rect((0, 0), (1, 0), pos=(0, 50), size=(-40, 60), pivot=(0.5, 0)),
                                        text("%d levels" % count, 40, color=INK, bold=True)],
                              id=name.lower() + "_count"),
                      ])
        # "2 of 4 finished" once the player has finished some.
        card["components"].append({"type": "ModeProgress", "fields": {"FirstLevel": first,
                                                                       "CountText": "#%s_count" % name.lower()}})
        cards.append(card)
    ui = canvas([backdrop(), header("Choose a mode"),
                 button("Back", "#flow", "MainScene", "\u2039 Title", (190, -110), (300, 110), SECONDARY, 46,
                        anchor=(0, 1))] + cards, first="#crash")
    return {"comment": "The map (build index 1): one card per mode opens its level list. Generated by "
                       "tools/flow_scenes/make_flow_scenes.py.",
            "objects": [camera(), flow, ui]}


def level_tile(name, n, first, x, y, color):
    """A level's button: its number and name; LevelTile adds the best time, a tick once finished and a
    NEXT badge on the next level to play (all hidden or empty as authored)."""
    key = "level%d" % n
    tile = button("Level %d" % n, "#flow", "%s%d" % (name, n), None, (x, y), (TILE_W, TILE_H), color, id=key,
                  children=[
                      obj("Number", [rect((0, 0), (1, 1), pos=(0, 40), size=(0, -110)),
                                     text(str(n), 100, color=INK, bold=True)]),
                      obj("Name", [rect((0, 0), (1, 0), pos=(0, 64), size=(-20, 44), pivot=(0.5, 0)),
                                   text(LEVELS["%s%d" % (name, n)]["title"], 30, color=INK, bold=True)]),
                      obj("Best", [rect((0, 0), (1, 0), pos=(0, 18), size=(-20, 40), pivot=(0.5, 0)),
                                   text("", 28, color=INK)], id=key + "_best"),
                      obj("Done", [rect((1, 1), pos=(-32, -32), size=(48, 48)),
                                   text("\u2713", 42, color=INK, bold=True)], id=key + "_done", active=False),
                      obj("Next", [rect((0.5, 1), pos=(0, 10), size=(150, 46), pivot=(0.5, 0)),
                                   image(LIGHT, rounded=True, raycast=False)],
                          [label("NEXT", 30, INK)], id=key + "_next", active=False),
                  ])
    tile["components"].append({"type": "LevelTile", "fields": {
        "BuildIndex": first + n - 1, "BestText": "#%s_best" % key, "DoneMark": "#%s_done" % key,
        "NextBadge": "#%s_next" % key}})
    return tile


TILE_W, TILE_H = 300, 260


def level_list(mode):
    name, _, first, count, color, about = mode
    flow = obj("Flow", [{"type": "LevelSelection"}], id="flow")
    columns = min(count, 5)
    rows = (count + columns - 1) // columns
    gap_x, gap_y = 36, 90  # room above each tile for its NEXT badge
    tiles = []
    for n in range(count):
        row, col = divmod(n, columns)
        x = (col - (columns - 1) / 2) * (TILE_W + gap_x)
        y = -90 - (row - (rows - 1) / 2) * (TILE_H + gap_y)
        tiles.append(level_tile(name, n + 1, first, x, y, color))
    ui = canvas([backdrop(), header(name + " levels"),
                 obj("About", [rect((0, 1), (1, 1), pos=(0, -185), size=(-600, 70), pivot=(0.5, 1)),
                               text(about, 44, color=DIM)]),
                 button("Map", "#flow", "MapButton", "\u2039 Map", (190, -110), (300, 110), SECONDARY, 46,
                        anchor=(0, 1)),
                 button("Title", "#flow", "MainScene", "Title", (-190, -110), (300, 110), SECONDARY, 46,
                        anchor=(1, 1))] + tiles, first="#level1")
    return {"comment": "%s level list (build index %d): level buttons open build scenes %d to %d. Generated by "
                       "tools/flow_scenes/make_flow_scenes.py." % (name, 2 + MODES.index(mode), first,
                                                                  first + count - 1),
            "objects": [camera(), flow, ui]}


# ---- in-level panels -----------------------------------------------------------------------------------

def panel(panel_id, title, message, buttons, color, results=False):
    """A screen-space canvas with one panel, hidden until its script shows it. buttons: (caption, method,
    colour) calling the template's root. results: the message becomes the run's result (ResultsCard)."""
    width = 460 if len(buttons) <= 3 else 380  # four still fit the reference screen
    gap = 40
    row = []
    for i, (caption, method, button_color) in enumerate(buttons):
        x = (i - (len(buttons) - 1) / 2) * (width + gap)
        row.append(button(caption, "#root", method, caption, (x, -190), (width, 130), button_color, 52,
                          id="%s_%s" % (panel_id, method)))
    card = obj("Card", [rect(pos=(0, 0), size=(max(1200, len(buttons) * (width + gap) + 100), 620)),
                        image("#1E2430", rounded=True)],
               [obj("Stripe", [rect((0, 1), (1, 1), pos=(0, 0), size=(0, 24), pivot=(0.5, 1)),
                               image(color, raycast=False)]),
                obj("Title", [rect((0, 1), (1, 1), pos=(0, -70), size=(-100, 120), pivot=(0.5, 1)),
                              text(title, 100, bold=True)]),
                obj("Message", [rect((0, 0), (1, 1), pos=(0, 40), size=(-140, -380)),
                                text(message, 46, color=DIM)], id="%s_message" % panel_id)] + row)
    components = [rect(**FILL), image([0, 0, 0, 0.55])]
    if results:
        components.append({"type": "ResultsCard", "fields": {"Message": "#%s_message" % panel_id}})
    return obj("Panel canvas", [{"type": "RectTransform"}, {"type": "Canvas", "fields": {
        "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": 100,
        "firstSelected": "#%s_%s" % (panel_id, buttons[0][1])}}],
               [obj("Panel", components, [card], id=panel_id, active=False)])


def visual(name, mesh, material, position=(0, 0, 0), rotation=(0, 0, 0)):
    return obj(name, [{"type": "MeshFilter", "fields": {"mesh": "@meshes/%s.json" % mesh}},
                      {"type": "MeshRenderer", "fields": {"materials": ["@materials/%s.json" % material]}}],
               transform={"position": list(position), "rotation": list(rotation)})


def gate(name, material):
    """Two posts and a banner over the road and its verges: a car knocked off the road still crosses it."""
    return [visual(name + " post L", "flow_post", "barrier", (-15, 2.5, 0)),
            visual(name + " post R", "flow_post", "barrier", (15, 2.5, 0)),
            visual(name + " banner", "flow_banner", material, (0, 5.2, 0))]


def trigger_box(size, center):
    return {"type": "BoxCollider", "fields": {"isTrigger": True, "size": list(size), "center": list(center)}}


def templates():
    out = {}
    out["FinishLine"] = obj(
        "Finish line", [trigger_box((30, 5, 2), (0, 2.5, 0)), {"type": "PanelTrigger", "fields": {"Panel": "#finish"}}],
        gate("Finish", "flow_finish") + [
            panel("finish", "Level complete!", "Well driven. On to the next one?",
                  [("Next", "NextButton", "#2FA860"), ("Levels", "LevelButton", SECONDARY),
                   ("Restart", "RestartButton", SECONDARY), ("Map", "MapButton", SECONDARY)], "#2FA860",
                  results=True)],
        id="root", comment="A finish line: the player's car driving through shows the finish panel (PanelTrigger).")
    out["GoalLine"] = obj(
        "Goal", [trigger_box((30, 5, 2), (0, 2.5, 0)), {"type": "AdButtons", "fields": {"RacingPanel": "#racing"}}],
        gate("Goal", "flow_finish") + [
            panel("racing", "Finished!", "You crossed the line.",
                  [("Next", "NextButton", "#2FA860"), ("Levels", "LevelButton", SECONDARY),
                   ("Restart", "RestartButton", SECONDARY), ("Map", "MapButton", SECONDARY)], "#F0A030",
                  results=True)],
        id="root", comment="A race goal: the player's car (colliders tagged \"Player\") shows the racing panel "
                           "(AdButtons).")
    out["DeathZone"] = obj(
        "Water", [trigger_box((20, 2, 20), (0, -0.5, 0)), {"type": "LavaWaterTrigger", "fields": {"deadPanel": "#dead"}}],
        [visual("Surface", "flow_water", "flow_water", (0, 0.03, 0)),
         panel("dead", "You fell in!", "The car is under water. Try again.",
               [("Restart", "Restart", "#D8453A"), ("Levels", "LevelButton", SECONDARY),
                ("Map", "MapButton", SECONDARY)], "#D8453A")],
        id="root", comment="Water (or lava): the player's car in it shows the death panel (LavaWaterTrigger).")
    out["BreakTimer"] = obj(
        "Break timer", [{"type": "AdSecond", "fields": {"BreakTimePanel": "#break"}}],
        [panel("break", "Break time", "You have been driving for a while. Take a breather.",
               [("Continue", "Continue", "#2FA860"), ("Restart", "RestartButton", SECONDARY),
                ("Map", "MapButton", SECONDARY)], "#2E6FD8")],
        id="root", comment="Break time every 150 s, an advert 1 s later (AdSecond).")
    out["FuelTimer"] = obj(
        "Fuel timer", [{"type": "Reklamoyunici", "fields": {"benzinbitti": "#fuel"}}],
        [panel("fuel", "Out of fuel!", "The tank is empty. Fill it up and drive on.",
               [("Refuel", "benzindoldur", "#F0A030")], "#F0A030")],
        id="root", comment="Fuel out every 55 s, an advert 1 s later (Reklamoyunici).")
    return out


# ---- writing ------------------------------------------------------------------------------------------------

def write(path, doc):
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    write("scenes/MainScene.json", main_scene())
    write("scenes/Map.json", map_scene())
    for mode in MODES:
        write("scenes/%s.json" % mode[1], level_list(mode))
    for name, root in templates().items():
        write("templates/flow/%s.json" % name, root)
    write("meshes/flow_post.json", {"generator": "Box", "size": [0.4, 5, 0.4]})
    write("meshes/flow_banner.json", {"generator": "Box", "size": [30.4, 1.2, 0.3]})
    write("meshes/flow_water.json", {"generator": "Plane", "size": [20, 20], "cells": [1, 1]})
    write("meshes/flow_road.json", {"generator": "Plane", "size": [12, 400], "cells": [1, 40]})
    write("meshes/flow_crate.json", {"generator": "Box", "size": [1, 1, 1]})
    write("materials/flow_finish.json", {"color": [0.95, 0.95, 0.95], "emissionColor": [0.35, 0.35, 0.35]})
    write("materials/flow_water.json", {"color": [0.15, 0.4, 0.75, 0.8], "blendMode": "Transparent",
                                        "smoothness": 0.8})


if __name__ == "__main__":
    main()
