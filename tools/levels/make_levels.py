#!/usr/bin/env python3
"""Generates the nineteen playable levels (build indices 6-24) from the short descriptions in LEVELS below.
Each level is a road laid along a centre line of straights and arcs, an open route for the autopilot and
the AI drivers along it, a finish at its end and the mode's own furniture: things to smash (Crash), police
cars behind the player (Pursuit), opponents on the grid and the place on the finish panel (Race), ramps
and gaps over water or lava (Ramp). Props are scattered from each level's seed, so a level is the same
every time it is generated. Run from the repository root:

    python3 tools/levels/make_levels.py

Writes assets/scenes/{Crash1-4,Pursuit1-2,Race1-3,Ramp1-10}.json and their meshes assets/meshes/lvl_*.json.
The centre-line, route and speed-limit helpers are the ai_track generator's; the finish, goal, death and
timer panels are the flow templates in assets/templates/flow/. Distances in metres, headings in degrees
clockwise from +Z."""
import importlib.util
import json
import math
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def _load(rel, name):
    spec = importlib.util.spec_from_file_location(name, os.path.join(ROOT, rel))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


track = _load("tools/ai_track/make_ai_track.py", "make_ai_track")

ROAD_HALF = 6.0          # m: the flow gates are 14 m wide, the road 12 m
SHOULDER = 2.5           # m of verge each side before the barrier
ROUTE_EVERY = 5          # samples (2 m each) between waypoints: 10 m, evenly spaced
JUMP_SPEED = 24.0        # m/s at a ramp's lip: clears a 16 m gap off a 2.4 m ramp with room to spare
FINISH_RUNOUT = 40.0
RAMP_RUNUP = 30.0        # m of straight road before a ramp, so the car arrives lined up
RAMP_RUNOUT = 20.0       # m of straight road after a gap, so it lands lined up     # m of road past the finish, so a car never stops short of the trigger
START_LIFT = 0.05        # m above the road a car is placed

SURFACES = {
    # name: material, ground type for tyre grip, sound and particles
    "asphalt": ("asphalt", "Asphalt"),
    "concrete": ("concrete", "Asphalt"),
    "dirt": ("dirt", "Dirt"),
    "gravel": ("gravel", "Gravel"),
    "sand": ("sand", "Sand"),
    "desert": ("desert", "Desert"),
    "grass": ("grass", "Ground"),
}

LIGHTING = {
    # sun direction, colour and strength; the sky and ambient light of that time of day (none: the default sky)
    "noon": {"rotation": [62, -20, 0], "color": [1.0, 0.97, 0.92], "intensity": 1.0},
    "morning": {"rotation": [28, 70, 0], "color": [1.0, 0.88, 0.72], "intensity": 0.9,
                "sky": {"skyZenith": [0.32, 0.5, 0.78], "skyHorizon": [0.9, 0.82, 0.7],
                        "ambientSky": [0.5, 0.52, 0.58], "fogDensity": 0.002}},
    "evening": {"rotation": [14, -110, 0], "color": [1.0, 0.6, 0.35], "intensity": 0.85,
                "sky": {"skyZenith": [0.18, 0.2, 0.4], "skyHorizon": [0.98, 0.55, 0.3],
                        "groundHorizon": [0.35, 0.22, 0.15], "ambientSky": [0.42, 0.34, 0.36],
                        "ambientGround": [0.2, 0.14, 0.1]}},
    "overcast": {"rotation": [70, 30, 0], "color": [0.8, 0.84, 0.9], "intensity": 0.6,
                 "sky": {"skyZenith": [0.5, 0.53, 0.58], "skyHorizon": [0.72, 0.74, 0.77],
                         "ambientSky": [0.55, 0.57, 0.6], "fogDensity": 0.006}},
}


# ---- a level description ------------------------------------------------------------------------------
# title: the level's name on its list. path: ("s", length) or ("a", radius, angle > 0 right). ground/road: SURFACES keys. light: LIGHTING key or
# "night". speed: the route's top limit (m/s). budget: game seconds the autopilot test allows. laps: a
# circuit race's laps (1 by default).
# props: (kind, at metres along the road, lateral offset m, count). ramps: (at, height, length, gap metres of
# water/lava after the lip, "water"|"lava"). backdrop: the far hills' lowest and highest crest (m), when
# they must rise over a town. movers: (at, speed m/s) blocks sliding across the road. hazards: (kind, at, lateral offset, width, length) beside the road.

LEVELS = [
    dict(name="Crash1", title="Crate Walls", seed=61, ground="grass", road="asphalt", light="noon", speed=22, budget=70,
         hint="Smash through the crate walls and reach the finish.",
         idea="The first smash: a straight country road blocked by two walls of crates; a pond off the right "
              "verge; the fuel runs out.",
         path=[("s", 160)],
         props=[("crates", 50, 0, 9), ("crates", 85, 0, 6), ("cones", 20, 7.5, 6)],
         hazards=[("water", 70, 22, 20, 40)], timers=["FuelTimer"]),
    dict(name="Crash2", title="Barrel Yard", seed=62, ground="dirt", road="concrete", light="overcast", speed=20, budget=80,
         hint="Barrels everywhere in the yard: plough through them to the gate.",
         idea="A concrete works yard with rows of barrels and parked vans on a dirt lot.",
         path=[("s", 80), ("a", 45, -90), ("s", 80), ("a", 45, 90), ("s", 60)],
         props=[("barrels", 50, 0, 14), ("vans", 100, 9, 3), ("barrels", 170, 0, 16), ("barrels", 250, -1, 14),
                ("glass", 200, 0, 4)],
         hazards=[], timers=["BreakTimer"]),
    dict(name="Crash3", title="Sunset Street", seed=63, ground="sand", road="asphalt", light="evening", speed=22, budget=90,
         hint="Main street at sunset: parked cars, shop glass and crates. Break it all.",
         idea="A beach-town main street at sunset: parked cars, glass shop fronts and crate stacks to crash through.",
         path=[("s", 100), ("a", 60, 45), ("s", 80), ("a", 60, -45), ("s", 100)],
         props=[("vans", 60, 0, 2), ("glass", 110, 0, 5), ("crates", 170, 1, 12), ("vans", 230, -1, 2),
                ("barrels", 280, 0, 10), ("lamps", 0, 8, 10)],
         hazards=[("water", 200, -30, 26, 60)], timers=[]),
    dict(name="Crash4", title="Night Docks", seed=64, ground="gravel", road="concrete", light="night", speed=20, budget=100,
         hint="Night in the docks. Crash the lit stacks and find the exit gate.",
         idea="Docks at night under street lamps: container-sized crate stacks, barrel rows, water on both sides.",
         path=[("s", 90), ("a", 40, 90), ("s", 70), ("a", 40, 90), ("s", 90)],
         props=[("crates", 60, 0, 18), ("barrels", 120, 0, 14), ("vans", 170, 8, 3), ("crates", 230, 0, 18),
                ("barrels", 290, 0, 12), ("lamps", 0, 8.5, 14)],
         hazards=[("water", 40, -24, 24, 70), ("water", 300, 26, 24, 60)], timers=["FuelTimer"]),
    dict(name="Pursuit1", title="Farm Breakout", seed=71, ground="grass", road="asphalt", light="noon", speed=30, budget=110,
         hint="The police are coming. Floor it to the border post to escape.",
         idea="A breakout: two police cars wake up behind the player on a farm road; the border post is close.",
         path=[("s", 190)],
         props=[("cones", 120, 8, 5), ("lamps", 0, 9, 6)],
         police=[(-30, -3.5, "PursuitAIConfig_Easy"), (-34, 3.5, "PursuitAIConfig_Easy")], hazards=[], timers=["BreakTimer"]),
    dict(name="Pursuit2", title="River Bridge", seed=72, ground="dirt", road="asphalt", light="night", speed=26, budget=130,
         hint="Night run through town. Lose the patrol cars at the river bridge.",
         idea="A town at night: street lamps, tight corners between blocks, three police cars; escape over the bridge.",
         path=[("s", 120), ("a", 35, 90), ("s", 100), ("a", 35, -90), ("s", 100), ("a", 35, -90),
               ("s", 80), ("a", 35, 90), ("s", 140)],
         props=[("blocks", 0, 16, 14), ("lamps", 0, 8.5, 18)],
         police=[(-28, -3.5, "PursuitAIConfig"), (-31, 3.5, "PursuitAIConfig"), (-37, 0, "PursuitAIConfig")], hazards=[("water", 640, -38, 40, 100)], timers=[],
         backdrop=(150, 240)),
    dict(name="Race1", title="Airfield Drag", seed=81, ground="concrete", road="asphalt", light="morning", speed=34, budget=60,
         hint="Drag race! Three rivals side by side. First over the line wins.",
         idea="A morning drag race on an airfield strip: four cars abreast, 140 m to the line.",
         path=[("s", 190)], grid="row",
         props=[("cones", 0, 7.5, 14)], opponents=["RaceAIConfig_Easy", "RaceAIConfig_Easy", "RaceAIConfig"],
         hazards=[], timers=[]),
    dict(name="Race2", title="Lake Circuit", seed=82, ground="grass", road="asphalt", light="noon", speed=34, budget=150,
         hint="Three rivals, three laps of the lake circuit. Beat them to the line.",
         idea="Three laps round a lake on a closed circuit against three rivals.", laps=3,
         path=[("s", 160), ("a", 70, 180), ("s", 160), ("a", 70, 180)], looped=True,
         props=[("cones", 20, 8, 6)], opponents=["RaceAIConfig_Easy", "RaceAIConfig_Easy", "RaceAIConfig"],
         hazards=[("water", 80, 70, 60, 120)], timers=[]),
    dict(name="Race3", title="Desert Rally", seed=83, ground="desert", road="gravel", light="noon", speed=30, budget=110,
         hint="Point to point across the desert on gravel. First to the gate wins.",
         idea="A point-to-point gravel rally stage through the desert with long sweepers.",
         path=[("s", 150), ("a", 120, 50), ("s", 120), ("a", 100, -70), ("s", 150), ("a", 120, 30), ("s", 100)],
         props=[("cones", 300, 8, 10)], opponents=["RaceAIConfig_Easy", "RaceAIConfig", "RaceAIConfig"],
         hazards=[], timers=[]),
    dict(name="Ramp1", title="First Jump", seed=91, ground="grass", road="asphalt", light="noon", speed=24, budget=60,
         hint="Hit the ramp and land it. Keep off the pond.",
         idea="One gentle ramp on a short straight, a pond beside the landing.",
         path=[("s", 180)], ramps=[(60, 1.6, 9, 0, "water")], hazards=[("water", 90, -22, 20, 30)], timers=[]),
    dict(name="Ramp2", title="Pond Hop", seed=92, ground="grass", road="concrete", light="morning", speed=24, budget=70,
         hint="Two ramps, a small pond between them. Full speed!",
         idea="Two ramps; the second jumps a narrow pond across the road.",
         path=[("s", 320)], ramps=[(90, 1.6, 9, 0, "water"), (200, 2.2, 10, 6, "water")], hazards=[], timers=[]),
    dict(name="Ramp3", title="Creek Track", seed=93, ground="dirt", road="dirt", light="overcast", speed=24, budget=80,
         hint="Dirt track, three jumps. The last one clears the creek.",
         idea="A dirt track with three jumps, a bend between them and a creek under the last.",
         path=[("s", 140), ("a", 60, 60), ("s", 200)], ramps=[(70, 1.6, 9, 0, "water"), (240, 2.0, 10, 0, "water"),
                                                             (305, 2.4, 11, 7, "water")],
         hazards=[], timers=[]),
    dict(name="Ramp4", title="Lava Road", seed=94, ground="desert", road="concrete", light="noon", speed=24, budget=80,
         hint="Lava flows across the desert road. Jump them.",
         idea="The first lava: two lava channels across a desert road, each with its own ramp.",
         path=[("s", 360)], ramps=[(110, 2.2, 10, 7, "lava"), (240, 2.4, 11, 8, "lava")],
         hazards=[("lava", 180, 25, 20, 60)], timers=[]),
    dict(name="Ramp5", title="Beach Jumps", seed=95, ground="sand", road="asphalt", light="evening", speed=24, budget=90,
         hint="Beach jumps at sunset. Mind the sea on your left.",
         idea="A beach road at sunset: three water jumps with the sea along the left edge.",
         path=[("s", 120), ("a", 90, 40), ("s", 260)], ramps=[(68, 2.2, 10, 7, "water"),
                                                             (220, 2.4, 11, 8, "water"),
                                                             (330, 2.4, 11, 8, "water")],
         hazards=[("water", 200, -40, 40, 300)], timers=[]),
    dict(name="Ramp6", title="Quarry Gaps", seed=96, ground="gravel", road="gravel", light="overcast", speed=24, budget=90,
         hint="Gravel quarry: the gaps get wider. Carry your speed.",
         idea="A gravel quarry with widening water gaps and loose stone surfaces.",
         path=[("s", 160), ("a", 70, -50), ("s", 240)], ramps=[(100, 2.4, 11, 8, "water"),
                                                              (260, 2.6, 12, 10, "water"),
                                                              (360, 2.6, 12, 10, "water")],
         hazards=[], timers=["FuelTimer"]),
    dict(name="Ramp7", title="Volcano Road", seed=97, ground="dirt", road="concrete", light="noon", speed=24, budget=100,
         hint="A ramp, a turn, a ramp: four lava jumps on a winding road.",
         idea="A winding volcano road with four lava jumps between the bends and a block sliding across the road.",
         path=[("s", 130), ("a", 70, 60), ("s", 120), ("a", 70, -60), ("s", 220)],
         ramps=[(70, 2.4, 11, 8, "lava"), (240, 2.4, 11, 8, "lava"), (430, 2.6, 12, 10, "lava"),
                (500, 2.6, 12, 10, "lava")], movers=[(160, 2.5)],
         hazards=[("lava", 260, 30, 30, 60)], timers=[]),
    dict(name="Ramp8", title="Night Lamps", seed=98, ground="grass", road="asphalt", light="night", speed=24, budget=100,
         hint="Night jumps under the lamps. Five gaps. Do not fall short.",
         idea="Night: five water gaps lit by street lamps along a long straight, a sliding block between them.",
         path=[("s", 560)], ramps=[(80, 2.4, 11, 8, "water"), (170, 2.4, 11, 8, "water"),
                                   (260, 2.6, 12, 10, "water"), (350, 2.6, 12, 10, "water"),
                                   (440, 2.6, 12, 10, "water")], movers=[(215, 2.5)],
         props=[("lamps", 0, 8.5, 14)], hazards=[], timers=[]),
    dict(name="Ramp9", title="Lava Field", seed=99, ground="desert", road="concrete", light="evening", speed=24, budget=110,
         hint="The lava field. Wide gaps, and a bend between every jump.",
         idea="A lava field at dusk: five lava gaps, bends between them and two sliding blocks to time.",
         path=[("s", 140), ("a", 80, 45), ("s", 130), ("a", 80, -45), ("s", 130), ("a", 80, 45), ("s", 250)],
         ramps=[(80, 2.6, 12, 10, "lava"), (240, 2.6, 12, 10, "lava"), (430, 2.6, 12, 10, "lava"),
                (620, 2.6, 12, 10, "lava"), (720, 2.6, 12, 10, "lava")], movers=[(180, 3.0), (560, 3.0)],
         hazards=[("lava", 300, 40, 30, 80), ("lava", 500, -40, 30, 80)], timers=[]),
    dict(name="Ramp10", title="Final Run", seed=100, ground="gravel", road="concrete", light="overcast", speed=24, budget=120,
         hint="The final run: six gaps of lava and water. Land them all.",
         idea="The finale: six gaps, lava and water alternating, two sliding blocks, on a long S of concrete.",
         path=[("s", 160), ("a", 100, 40), ("s", 160), ("a", 100, -40), ("s", 340)],
         ramps=[(90, 2.6, 12, 10, "lava"), (270, 2.6, 12, 10, "water"), (332, 2.6, 12, 10, "lava"),
                (500, 2.6, 12, 10, "water"), (590, 2.6, 12, 10, "lava"), (680, 2.6, 12, 10, "water")],
         movers=[(210, 3.0), (450, 3.0)],
         hazards=[], timers=["BreakTimer"]),
]


# ---- building blocks ------------------------------------------------------------------------------------

def mesh_ref(name):
    return "@meshes/%s.json" % name


def mat_ref(name):
    return "@materials/%s.json" % name


def render(mesh, material):
    return [{"type": "MeshFilter", "fields": {"mesh": mesh_ref(mesh)}},
            {"type": "MeshRenderer", "fields": {"materials": [mat_ref(material)]}}]


def solid_ground(name, mesh, material, ground, pos=(0, 0, 0), rot=(0, 0, 0)):
    o = track.ground_object(name, mesh, material, ground, pos)
    o["transform"]["rotation"] = list(rot)
    return o


def rounded(v):
    return [round(c, 3) for c in v]


def body(name, mesh, material, pos, rot, mass, size):
    return {"name": name, "transform": {"position": rounded(pos), "rotation": rounded(rot)},
            "components": [{"type": "Rigidbody", "fields": {"mass": mass}},
                           {"type": "BoxCollider", "fields": {"size": list(size)}}] + render(mesh, material)}


def static_box(name, mesh, material, pos, rot, size):
    return {"name": name, "transform": {"position": rounded(pos), "rotation": rounded(rot)},
            "components": [{"type": "BoxCollider", "fields": {"size": list(size)}}] + render(mesh, material)}


class Road:
    """The level's centre line, sampled every 2 m: position, heading and height along the road."""

    def __init__(self, segments, looped):
        p = track.Path(0.0, 0.0, 0.0)
        for seg in segments:
            if seg[0] == "s":
                p.straight(seg[1])
            else:
                p.arc(seg[1], seg[2])
        self.looped = looped
        pts = p.pts[:-1] if looped else p.pts
        self.samples = [(x, z, h, 0.0) for (x, z, h, k) in pts]
        self.curvature = [k for (x, z, h, k) in pts]
        self.length = (len(self.samples) - (0 if looped else 1)) * track.STEP

    def at(self, s):
        i = int(round(s / track.STEP))
        i = i % len(self.samples) if self.looped else max(0, min(i, len(self.samples) - 1))
        return self.samples[i]

    def point(self, s, offset=0.0, lift=0.0):
        x, z, h, y = self.at(s)
        f, r = track.frame(h)
        return (x + r[0] * offset, y + lift, z + r[1] * offset), h


# ---- per-level pieces ------------------------------------------------------------------------------------

def lighting(kind):
    if kind == "night":
        return [{"template": "@templates/NightLighting.json"}]
    l = LIGHTING[kind]
    sun = {"name": "Sun", "transform": {"rotation": l["rotation"]}, "components": [
        {"type": "Light", "fields": {"type": "Directional", "color": l["color"], "intensity": l["intensity"]}}]}
    if "sky" in l:
        sun["components"].insert(0, {"type": "RenderSettings", "fields": {"environment": l["sky"]}})
    return [sun]


def road_meshes(level, road):
    n = level["name"].lower()
    write_mesh("lvl_%s_road" % n, track.ribbon(road.samples, -ROAD_HALF, ROAD_HALF, 0.02, road.looped))
    write_mesh("lvl_%s_verge_l" % n, track.ribbon(road.samples, -ROAD_HALF - SHOULDER, -ROAD_HALF, 0.015,
                                                  road.looped))
    write_mesh("lvl_%s_verge_r" % n, track.ribbon(road.samples, ROAD_HALF, ROAD_HALF + SHOULDER, 0.015,
                                                  road.looped))
    material, ground = SURFACES[level["road"]]
    verge_material = "gravel" if level["road"] != "gravel" else "dirt"
    return {"name": "Road", "children": [
        solid_ground("Surface", "lvl_%s_road" % n, material, ground),
        solid_ground("VergeLeft", "lvl_%s_verge_l" % n, verge_material, SURFACES[verge_material][1]),
        solid_ground("VergeRight", "lvl_%s_verge_r" % n, verge_material, SURFACES[verge_material][1])]}


def ground(level):
    material, kind = SURFACES[level["ground"]]
    return {"name": "Ground", "components": [
        {"type": "PlaneCollider"}, {"type": "ObjectGroundEntity", "fields": {"GroundType": kind}}] +
        render("lvl_ground", material)}


def death_zone(name, kind, pos, heading, width, length):
    """A flow death zone (its own panel) sized to `width` across and `length` along; lava glows."""
    surface = {"path": "Surface", "component": "MeshRenderer",
               "fields": {"materials": [mat_ref("lvl_lava" if kind == "lava" else "flow_water")]}}
    return {"template": "@templates/flow/DeathZone.json", "name": name,
            "transform": {"position": rounded(pos), "rotation": [0, round(heading, 2), 0]},
            "overrides": [{"component": "BoxCollider", "fields": {"size": [width, 2, length]}},
                          {"path": "Surface", "component": "MeshFilter",
                           "fields": {"mesh": mesh_ref("lvl_pool_%dx%d" % (width, length))}}, surface]}


def pool_mesh(width, length):
    write_mesh("lvl_pool_%dx%d" % (width, length), {"generator": "Plane", "size": [width, length], "cells": [1, 1]})


def hazards(level, road):
    out = []
    for i, hz in enumerate(level.get("hazards", [])):
        kind, at, offset, width, length = hz[:5]
        pos, h = road.point(at, offset)
        pool_mesh(width, length)
        out.append(death_zone("%s %d" % ("Lava" if kind == "lava" else "Water", i + 1), kind, pos, h, width,
                              length))
    return out


RAMP_SLOPE = 7.0         # m of ramp per metre of height (8 degrees): steeper ramps kick the car up so hard
                         # that it loses half its speed on them


def ramp_length(height, length):
    return max(length, RAMP_SLOPE * height)


def ramps(level, road):
    """Each ramp: a solid wedge on the road and, for a gap, the road's water or lava across it after the
    lip. No landing wedge on the far side: a car that fell short would hit its face."""
    out = []
    for i, (at, height, length, gap, kind) in enumerate(level.get("ramps", [])):
        length = ramp_length(height, length)
        check_straight(level, road, at - RAMP_RUNUP, at + length + gap + RAMP_RUNOUT)
        mesh = "lvl_ramp_%g_%g" % (height, length)
        write_mesh(mesh, {"generator": "Ramp", "width": 2 * ROAD_HALF - 1, "length": length, "height": height})
        pos, h = road.point(at)
        o = solid_ground("Ramp %d" % (i + 1), mesh, "kerb" if i % 2 else "concrete", "Asphalt", rounded(pos),
                         (0, round(h, 2), 0))
        out.append(o)
        if gap <= 0:
            continue
        out += gap_walls(i, road, at - length / 2 - GAP_WALL_BEFORE, at + length / 2 + gap + GAP_WALL_AFTER)
        pool_mesh(2 * ROAD_HALF + 2 * SHOULDER + 4, gap)
        gpos, gh = road.point(at + length / 2 + gap / 2 + 1.0, lift=0.0)
        out.append(death_zone("Gap %d" % (i + 1), kind, gpos, gh, int(2 * ROAD_HALF + 2 * SHOULDER + 4), gap))
    return out


GAP_WALL_BEFORE = 25.0   # m of wall each side before a ramp with a gap ...
GAP_WALL_AFTER = 12.0    # ... and past the gap: the way round the water is shut, the jump is the way on


def gap_walls(i, road, a, b):
    """Concrete walls along both verges from `a` to `b` metres (the ramp's straight)."""
    length = b - a
    mid, h = road.point((a + b) / 2)
    out = []
    for side in (-1, 1):
        pos, h = road.point((a + b) / 2, side * (ROAD_HALF + SHOULDER + 0.4), 0.6)
        wall = static_box("Gap wall %d%s" % (i + 1, "L" if side < 0 else "R"), "unit_box", "barrier", pos,
                          (0, h, 0), (1, 1, 1))
        wall["transform"]["scale"] = [0.8, 1.2, round(length, 2)]
        out.append(wall)
    return out


def check_straight(level, road, a, b):
    """A jump needs a straight run-up and landing: a gap laid on a bend would cut across the road."""
    for i, k in enumerate(road.curvature):
        if a <= i * track.STEP <= b and k != 0:
            raise SystemExit("%s: the ramp between %.0f and %.0f m is on a bend" % (level["name"], a, b))
    if b > road.length - FINISH_RUNOUT:
        raise SystemExit("%s: the ramp ending at %.0f m runs into the finish" % (level["name"], b))


def ramp_limits(level, road, limits):
    """Drivers carry JUMP_SPEED into every ramp and hold it over the gap."""
    for (at, height, length, gap, kind) in level.get("ramps", []):
        length = ramp_length(height, length)
        for i in range(len(limits)):
            s = i * track.STEP
            if at - 60 <= s <= at + length + gap + 20:
                limits[i] = JUMP_SPEED
    return limits


def props(level, road, rng):
    out = []
    for k, (kind, at, offset, count) in enumerate(level.get("props", [])):
        group = {"name": "%s %d" % (kind.capitalize(), k + 1), "children": []}
        kids = group["children"]
        if kind == "crates":
            # A wall across the road, stacked three high, slightly ragged.
            per_row = max(1, count // 3)
            for i in range(count):
                row, col = divmod(i, per_row)
                lat = offset + (col - (per_row - 1) / 2) * 1.25 + rng.uniform(-0.1, 0.1)
                pos, h = road.point(at + rng.uniform(-0.2, 0.2), lat, 0.5 + row * 1.0)
                kids.append(body("Crate %d" % (i + 1), "flow_crate", "crate", pos, (0, h + rng.uniform(-8, 8), 0),
                                 40, (1, 1, 1)))
        elif kind == "barrels":
            for i in range(count):
                lat = offset + rng.uniform(-4.5, 4.5)
                pos, h = road.point(at + rng.uniform(-10, 10), lat, 0.6)
                kids.append(body("Barrel %d" % (i + 1), "lvl_barrel", "lvl_barrel_%d" % (i % 2), pos, (0, 0, 90),
                                 30, (1.2, 0.8, 0.8)))
        elif kind == "vans":
            for i in range(count):
                side = 1 if i % 2 == 0 else -1
                lat = offset if offset else side * 2.5
                pos, h = road.point(at + i * 14, lat, 0.9)
                kids.append(body("Parked van %d" % (i + 1), "lvl_van", "lvl_van_%d" % (i % 3), pos,
                                 (0, h + rng.uniform(-10, 10), 0), 600, (2.0, 1.8, 4.6)))
        elif kind == "glass":
            for i in range(count):
                lat = offset + (i - (count - 1) / 2) * 2.3
                pos, h = road.point(at, lat, 1.25)
                kids.append(body("Glass pane %d" % (i + 1), "lvl_pane", "car_glass", pos, (0, h, 0), 15,
                                 (2.2, 2.5, 0.1)))
        elif kind == "cones":
            for i in range(count):
                for side in (-1, 1):
                    pos, h = road.point(at + i * 6, side * offset)
                    kids.append({"name": "Cone %d%s" % (i + 1, "L" if side < 0 else "R"),
                                 "transform": {"position": rounded(pos)}, "components": render("cone", "cone")})
        elif kind == "lamps":
            step = road.length / max(1, count)
            for i in range(count):
                side = 1 if i % 2 == 0 else -1
                pos, h = road.point(at + (i + 0.5) * step, side * offset)
                kids.append(street_lamp("Lamp %d" % (i + 1), pos, h, side, level["light"] == "night"))
        elif kind == "blocks":
            step = 28.0
            n = int(road.length / step)
            for i in range(n):
                for side in (-1, 1):
                    s = (i + 0.5) * step
                    pos, h = road.point(s, side * (offset + rng.uniform(0, 4)))
                    tall = rng.uniform(6, 16)
                    if too_close_to_road(road, pos, offset - 6):
                        continue
                    kids.append(static_box("Block %d%s" % (i + 1, "L" if side < 0 else "R"), "unit_box",
                                           "lvl_block_%d" % rng.randrange(3), (pos[0], tall / 2, pos[2]),
                                           (0, h, 0), (1, 1, 1)))
                    kids[-1]["transform"]["scale"] = [10, round(tall, 2), 18]
        out.append(group)
    return out


def too_close_to_road(road, pos, clearance):
    """A building too near any part of the road (the inside of a bend) is left out."""
    for (x, z, h, y) in road.samples[::3]:
        if (x - pos[0]) ** 2 + (z - pos[2]) ** 2 < (clearance + 5) ** 2:
            return True
    return False


def street_lamp(name, pos, heading, side, lit):
    o = {"name": name, "transform": {"position": rounded(pos), "rotation": [0, round(heading, 2), 0]},
         "children": [{"name": "Pole", "transform": {"position": [0, 3.0, 0]}, "components": render("lvl_pole",
                                                                                                   "sign_pole")},
                      {"name": "Head", "transform": {"position": [-side * 1.2, 6.0, 0]},
                       "components": render("lamp_small", "head_lamp")}]}
    if lit:
        o["children"][1]["components"].append(
            {"type": "Light", "fields": {"type": "Point", "color": [1.0, 0.85, 0.6], "intensity": 2.5, "range": 22}})
    return o


def movers(level, road):
    """Kinematic blocks sliding from verge to verge across the road (MoveRB): time the run past them."""
    out = []
    for i, (at, speed) in enumerate(level.get("movers", [])):
        a, h = road.point(at, -ROAD_HALF + 1.5, 0.75)
        b, _ = road.point(at, ROAD_HALF - 1.5, 0.75)
        out.append({"name": "Sliding block %d" % (i + 1),
                    "transform": {"position": rounded(a), "rotation": [0, round(h, 2), 0], "scale": [2.5, 1.5, 2.5]},
                    "components": [{"type": "Rigidbody", "fields": {"mass": 2000, "isKinematic": True}},
                                   {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}},
                                   {"type": "MoveRB", "fields": {"StartPosition": rounded(a), "EndPosition": rounded(b),
                                                                 "Speed": speed, "UseRBMovePosition": True}}] +
                    render("unit_box", "kerb")})
    return out


def screen_label(canvas, name, label_id, sorting, text, size, place, outline):
    """A screen-space canvas holding one bold white label; place: anchor (min, max), pivot, position, size."""
    anchor, pivot, pos, box = place
    return {"name": canvas, "components": [
        {"type": "RectTransform"},
        {"type": "Canvas", "fields": {"referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5,
                                      "sortingOrder": sorting}}],
        "children": [{"name": name, "id": label_id, "components": [
            {"type": "RectTransform", "fields": {"anchorMin": list(anchor[0]), "anchorMax": list(anchor[1]),
                                                 "pivot": list(pivot), "anchoredPosition": list(pos),
                                                 "sizeDelta": list(box)}},
            {"type": "Text", "fields": {"text": text, "fontSize": size, "alignment": "MiddleCenter",
                                        "color": "#F4F6FA", "font": "DejaVuSans-Bold",
                                        "outlineColor": [0, 0, 0, 0.8], "outlineWidth": outline}}]}]}


HINT_SORTING = 4  # under the pause menu (10), the settings and the level panels, which cover it


def hint(level):
    """The level's goal, on screen on arrival; it fades once the car leaves the start."""
    return {"name": "Hint", "components": [track_trigger((16, 6, 30), (0, 3, 0)),
                                           {"type": "DisappearingText", "fields": {
                                               "Text": "#hint_text", "DisappearTime": 4, "Action": "LeaveVolume"}}],
            "layer": "Ignore Raycast",
            "children": [screen_label("Hint canvas", "Hint text", "hint_text", HINT_SORTING, level["hint"], 54,
                                      (((0, 1), (1, 1)), (0.5, 1), (0, -40), (-200, 110)), 4)]}


COUNTDOWN = 3.0          # s every car is held on the grid before "go" (races and pursuits)
POLICE_HEAD_START = 2.0  # s more the police wait after "go", so the player gets away first


def race_start(level):
    """The start: every car held through a 3-2-1 countdown with its tones; police a little longer."""
    pursuit = level["name"].startswith("Pursuit")
    return {"name": "Start", "id": "start", "components": [
        {"type": "AudioSource", "fields": {"playOnAwake": False, "spatialBlend": 0, "volume": 0.8}},
        {"type": "RaceStart", "fields": {
            "CountdownText": "#countdown_text", "Source": "#start", "BeepClip": "@clips/countdown_beep.flac",
            "GoClip": "@clips/countdown_go.flac", "CountdownSeconds": COUNTDOWN,
            "PursuerHeadStart": POLICE_HEAD_START if pursuit else 0.0}}],
        "children": [screen_label("Countdown canvas", "Countdown", "countdown_text", 20, "3", 260,
                                  (((0.5, 0.5), (0.5, 0.5)), (0.5, 0.5), (0, 30), (900, 300)), 6)]}


def track_trigger(size, center):
    return {"type": "BoxCollider", "fields": {"isTrigger": True, "size": list(size), "center": list(center)}}


# The sedan's painted parts: a rival's livery repaints them all.
PAINTED_PARTS = ["Body", "Hood", "Trunk", "DoorFrontLeft", "DoorFrontRight", "DoorRearLeft", "DoorRearRight"]
# One colour per rival on the grid, none of them the player's red.
RIVAL_PAINTS = ["blue", "yellow", "green", "white", "orange", "black"]


def sedan(name, pos, heading, components=None, cid=None, tag_parts=False, paint=None, vehicle="sedan"):
    o = {"template": "@templates/vehicles/%s.json" % vehicle, "name": name,
         "transform": {"position": rounded(pos), "rotation": [0, round(heading, 2), 0]}}
    if cid:
        o["id"] = cid
    if components:
        o["components"] = components
    overrides = []
    if tag_parts:
        overrides.append({"path": "Collision", "tag": "Player"})
    if paint:
        overrides += [{"path": part, "component": "MeshRenderer",
                       "fields": {"materials": ["@materials/car_paint_%s.json" % paint]}} for part in PAINTED_PARTS]
    if overrides:
        o["overrides"] = overrides
    return o


def finish(level, road, s):
    pos, h = road.point(s)
    race = level["name"].startswith("Race")
    o = {"template": "@templates/flow/%s.json" % ("GoalLine" if race else "FinishLine"), "id": "goal",
         "transform": {"position": rounded(pos), "rotation": [0, round(h, 2), 0]}}
    if race:
        o["components"] = [{"type": "RacePlaces", "fields": {"Laps": level.get("laps", 1)}},
                           {"type": "RaceStanding", "fields": {"Route": "#route", "Places": "#goal"}},
                           {"type": "RaceGhost", "fields": {"Car": "#ghost", "Places": "#goal"}}]
    return o


def hud_text(name, text_id, text, size, pos, box, anchor, pivot, alignment, color="#F4F6FA"):
    return {"name": name, "id": text_id, "components": [
        {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                             "pivot": list(pivot), "anchoredPosition": list(pos),
                                             "sizeDelta": list(box)}},
        {"type": "Text", "fields": {"text": text, "fontSize": size, "alignment": alignment, "color": color,
                                    "font": "DejaVuSans-Bold", "outlineColor": [0, 0, 0, 0.8],
                                    "outlineWidth": 4}}]}


def level_hud(level):
    """Every level: an arrow to the goal with the distance, under the hint. A race: the place, the lap, the
    race time and the level's best, top right above the dashboard."""
    top = (0.5, 1)
    children = [hud_text("Goal arrow", "goal_arrow", "\u25b2", 100, (0, -215), (140, 140), top, (0.5, 0.5),
                         "MiddleCenter", "#F0A030"),
                hud_text("Goal distance", "goal_distance", "", 44, (0, -300), (400, 60), top, (0.5, 0.5),
                         "MiddleCenter")]
    components = [{"type": "RectTransform"},
                  {"type": "Canvas", "fields": {"referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5,
                                                "sortingOrder": 5}},
                  {"type": "GoalArrow", "fields": {"Goal": "#goal", "Route": "#route", "Arrow": "#goal_arrow",
                                                   "DistanceText": "#goal_distance"}}]
    if level["name"].startswith("Race"):
        right = (1, 1)
        children += [hud_text("Place", "race_place", "-/-", 110, (-60, -160), (420, 120), right, (1, 1),
                              "MiddleRight"),
                     hud_text("Lap", "race_lap", "Lap 1/1", 44, (-60, -280), (420, 56), right, (1, 1),
                              "MiddleRight"),
                     hud_text("Time", "race_time", "0:00.0", 44, (-60, -336), (420, 56), right, (1, 1),
                              "MiddleRight"),
                     hud_text("Best", "race_best", "", 34, (-60, -392), (420, 50), right, (1, 1), "MiddleRight",
                              "#C8D0DC")]
        components.append({"type": "RaceHUD", "fields": {"Standing": "#goal", "PlaceText": "#race_place",
                                                         "LapText": "#race_lap", "TimeText": "#race_time",
                                                         "BestText": "#race_best"}})
    return {"name": "Level HUD", "components": components, "children": children}


def ghost_car():
    # The best run's car: the sedan's body only, see-through, nothing to collide with; RaceGhost moves it.
    return {"name": "Ghost", "id": "ghost", "components": [
        {"type": "MeshFilter", "fields": {"mesh": "@meshes/sedan_body.json"}},
        {"type": "MeshRenderer", "fields": {"materials": ["@materials/ghost_car.json"], "castShadows": False}}]}


def build_index(name):
    return 6 + [l["name"] for l in LEVELS].index(name)


def build(level):
    rng = random.Random(level["seed"])
    looped = level.get("looped", False)
    road = Road(level["path"], looped)
    limits = track.speed_limits(road.curvature, looped)
    limits = [min(v, level["speed"]) for v in limits]
    limits = ramp_limits(level, road, limits)
    if not looped:
        # Slow to a stop after the finish so the car stays on the road's run-out.
        end = len(limits)
        for i in range(end):
            left = road.length - i * track.STEP
            limits[i] = min(limits[i], max(4.0, math.sqrt(2 * 5.0 * max(0.0, left - 5.0))))
    half = [ROAD_HALF] * len(road.samples)
    zones = [(ROAD_HALF - track.OVERTAKE_MARGIN, ROAD_HALF - track.OVERTAKE_MARGIN)] * len(road.samples)
    config = "RaceAIConfig"
    route = track.route_object("Route", "route", road.samples, limits, zones, looped, config, every=ROUTE_EVERY)
    name = level["name"]
    objects = [{"template": "@templates/GroundDetection.json"}, ground(level), road_meshes(level, road), route]
    objects += lighting(level["light"])
    objects.append({"name": "GameController", "components": [{"type": "GameController",
                                                              "fields": {"PlayerCar1": "#player"}}]})
    start_s = 12.0 if not looped else 30.0
    spos, sh = road.point(start_s, 0, START_LIFT)
    if name.startswith("Race"):
        grid = {"name": "Grid", "children": []}
        slots = []
        rivals = level["opponents"]
        for k in range(len(rivals) + 1):
            if level.get("grid") == "row":
                # Abreast, one lane each, the player's on the right.
                p, h = road.point(start_s, -4.5 + 3.0 * k, START_LIFT)
                slots.append((p, h))
                continue
            lat = -3.0 if k % 2 == 0 else 3.0
            p, h = road.point(start_s + 8 * (len(rivals) - k), lat, START_LIFT)
            slots.append((p, h))
        for k, cfg in enumerate(rivals):
            p, h = slots[k]
            grid["children"].append(sedan("Rival %d" % (k + 1), p, h, [{"type": "RaceAIControl", "fields": {
                "AIPath": "#route", "AIConfigAsset": "@AIConfigs/%s.json" % cfg}}],
                paint=RIVAL_PAINTS[k % len(RIVAL_PAINTS)]))
        spos, sh = slots[-1]
        objects.append(grid)
    objects.append(sedan("Sedan", spos, sh, cid="player", tag_parts=True))
    # Police start well behind, out of reach at the start (their configurations see 90 m, so they notice
    # the player at once), and are held until the countdown and the player's head start are over.
    for k, (back, lat, police_config) in enumerate(level.get("police", [])):
        p, h = road.point(start_s + back, lat, START_LIFT) if start_s + back >= 0 else road.point(0, lat, START_LIFT)
        if start_s + back < 0:
            f, r = track.frame(h)
            p = (p[0] + f[0] * (start_s + back), p[1], p[2] + f[1] * (start_s + back))
        objects.append(sedan("Police %d" % (k + 1), p, h, [{"type": "PursuitAIControl", "fields": {
            "TargetRB": "#player", "AIConfigAsset": "@AIConfigs/%s.json" % police_config}}], vehicle="police"))
    objects += props(level, road, rng)
    objects += ramps(level, road)
    objects += hazards(level, road)
    objects += movers(level, road)
    # A circuit's goal sits just behind the grid: its laps start there.
    finish_s = road.length - FINISH_RUNOUT if not looped else start_s - 14.0
    objects.append(finish(level, road, finish_s))
    objects.append(finish_gantry(level, road, finish_s))
    objects += markings(level, road)
    objects += road_signs(level, road)
    objects += edge(level, road)
    objects += backdrop(level, road, random.Random(level["seed"] + 1000))
    if level["name"].startswith("Race"):
        objects.append(ghost_car())
    for t in level.get("timers", []):
        objects.append({"template": "@templates/flow/%s.json" % t})
    if name.startswith("Race") or name.startswith("Pursuit"):
        objects.append(race_start(level))
    if name.startswith("Crash"):
        # Counts the props knocked over, for the finish panel.
        objects.append({"name": "Crash tally", "components": [{"type": "CrashTally"}]})
    objects.append(level_hud(level))
    objects.append(hint(level))
    write_mesh("lvl_ground", {"generator": "Plane", "size": [2400, 2400], "cells": [8, 8]})
    return {"comment": "%s: %s Generated by tools/levels/make_levels.py (seed %d)." % (name, level["idea"],
                                                                                    level["seed"]),
            "objects": objects}


# ---- the edge, the horizon and the road furniture -------------------------------------------------------

EDGE_MARGIN = 70.0       # m of open ground round the road (and its ponds) before a car is put back on it
EDGE_WALL_GAP = 4.0      # m past that line the barrier stands: what the put-back misses, it stops
EDGE_WALL_HEIGHT = 1.2   # m
BACKDROP_GAP = 220.0     # m from the barrier to the foot of the backdrop's hills in clear air ...
BACKDROP_MIN_GAP = 60.0  # ... and at least, in haze or at night
BACKDROP_SEEN = 1.1      # fog depth (distance x density) the hills stand at from the road: about 70 % hazed
NIGHT_FOG = 0.004        # the night lighting template's fog density (per metre)
DEFAULT_FOG = 0.002      # the renderer's own
BACKDROP_STEP = 30.0     # m between the backdrop's peaks along its ring
BACKDROP_DEPTH = 90.0    # m from the foot of a hill to its crest, outwards
BACKDROP_HEIGHT = (35.0, 110.0)  # m, lowest and highest crest
BACKDROPS = {
    # ground: the backdrop's material (colour of the far hills, mesas or rock)
    "grass": "lvl_backdrop_green", "dirt": "lvl_backdrop_green", "concrete": "lvl_backdrop_green",
    "desert": "lvl_backdrop_mesa", "sand": "lvl_backdrop_mesa", "gravel": "lvl_backdrop_rock",
}
NIGHT_BACKDROP = "lvl_backdrop_night"  # black against the night sky: a silhouette
BACKDROP_HAZE = 260.0    # m of air the backdrop is hazed by at most, however far it is: it stays in view
LINE_WIDTH = 0.2         # m: the edge lines and the centre dashes
EDGE_LINE_IN = 0.4       # m inside the road's edge
DASH = (3.0, 6.0)        # m of paint and of gap in the centre line
MARK_LIFT = 0.035        # m over the road surface (the road is 0.02 up)
KERB_WIDTH = 0.9         # m, on the verge along a bend
KERB_BLOCK = 2           # samples (4 m) per red or white block
CHEVRON_EVERY = 16.0     # m between chevron boards round the outside of a bend
ARROW_BEFORE = 35.0      # m before a bend its arrow board stands
SIGN_OFFSET = ROAD_HALF + SHOULDER + 1.2  # m from the centre line: just past the verge
GANTRY_HALF = ROAD_HALF + SHOULDER + 1.0  # m from the centre line to each of the finish gantry's legs
GANTRY_HEIGHT = 7.0      # m to the banner's foot: seen over the cars from far away


def level_box(level, road):
    """The playable area in the ground plane: the road and its ponds with EDGE_MARGIN round them."""
    xs = [x for (x, z, h, y) in road.samples]
    zs = [z for (x, z, h, y) in road.samples]
    for kind, at, offset, width, length in level.get("hazards", []):
        (x, y, z), h = road.point(at, offset)
        reach = math.hypot(width, length) / 2
        xs += [x - reach, x + reach]
        zs += [z - reach, z + reach]
    return (min(xs) - EDGE_MARGIN, min(zs) - EDGE_MARGIN, max(xs) + EDGE_MARGIN, max(zs) + EDGE_MARGIN)


def edge(level, road):
    """Put-back at the box, a low barrier just past it all round (to be seen: the put-back comes first, and
    a collider there would only add bodies to every level's physics)."""
    x0, z0, x1, z1 = level_box(level, road)
    out = [{"name": "Level edge", "components": [{"type": "LevelEdge", "fields": {
        "Route": "#route", "Min": [round(x0, 2), 0, round(z0, 2)], "Max": [round(x1, 2), 0, round(z1, 2)]}}]}]
    g = EDGE_WALL_GAP
    walls = [("North", ((x0 + x1) / 2, z1 + g), (x1 - x0 + 2 * g, 0.6)),
             ("South", ((x0 + x1) / 2, z0 - g), (x1 - x0 + 2 * g, 0.6)),
             ("East", (x1 + g, (z0 + z1) / 2), (0.6, z1 - z0 + 2 * g)),
             ("West", (x0 - g, (z0 + z1) / 2), (0.6, z1 - z0 + 2 * g))]
    kids = []
    for name, (x, z), (sx, sz) in walls:
        wall = {"name": "Edge wall %s" % name, "transform": {"position": rounded((x, EDGE_WALL_HEIGHT / 2, z))},
                "components": render("unit_box", "barrier")}
        wall["transform"]["scale"] = [round(sx, 2), EDGE_WALL_HEIGHT, round(sz, 2)]
        kids.append(wall)
    out.append({"name": "Edge walls", "children": kids})
    return out


def backdrop_gap(level):
    """Nearer in haze, so the hills show through it from the road and are not lost in the fog."""
    light = level["light"]
    fog = NIGHT_FOG if light == "night" else LIGHTING[light].get("sky", {}).get("fogDensity", DEFAULT_FOG)
    seen = BACKDROP_SEEN / fog - EDGE_MARGIN - EDGE_WALL_GAP
    return max(BACKDROP_MIN_GAP, min(BACKDROP_GAP, seen))


def backdrop(level, road, rng):
    """A ring of low hills far off round the level: one mesh, one draw, no collider."""
    x0, z0, x1, z1 = level_box(level, road)
    g = EDGE_WALL_GAP + backdrop_gap(level)
    x0, z0, x1, z1 = x0 - g, z0 - g, x1 + g, z1 + g
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    # Points round the rectangle, each with its outward direction (from the centre, so corners round off).
    ring = []
    for (ax, az, bx, bz) in ((x0, z0, x1, z0), (x1, z0, x1, z1), (x1, z1, x0, z1), (x0, z1, x0, z0)):
        n = max(1, int(math.hypot(bx - ax, bz - az) / BACKDROP_STEP))
        for i in range(n):
            t = i / n
            ring.append((ax + (bx - ax) * t, az + (bz - az) * t))
    verts, tris = [], []
    heights = [rng.uniform(*level.get("backdrop", BACKDROP_HEIGHT)) for _ in ring]
    # Smoothed once, so crests rise and fall as ridges instead of spikes.
    heights = [(heights[i - 1] + 2 * heights[i] + heights[(i + 1) % len(heights)]) / 4 for i in range(len(heights))]
    for (x, z), top in zip(ring, heights):
        dx, dz = x - cx, z - cz
        d = math.hypot(dx, dz) or 1.0
        ox, oz = dx / d, dz / d
        for out_m, up in ((0.0, -2.0), (BACKDROP_DEPTH * 0.5, top * 0.6), (BACKDROP_DEPTH, top)):
            verts.append([round(x + ox * out_m, 2), round(up, 2), round(z + oz * out_m, 2)])
    n = len(ring)
    for i in range(n):
        a, b = 3 * i, 3 * ((i + 1) % n)
        for k in range(2):
            # The ring runs anticlockwise seen from above; the faces look inwards, at the level.
            p, q, pn, qn = a + k, a + k + 1, b + k, b + k + 1
            tris += [p, pn, q, q, pn, qn]
    mesh = "lvl_%s_backdrop" % level["name"].lower()
    write_mesh(mesh, {"vertices": verts, "triangles": tris})
    return [{"name": "Backdrop", "components": [
        {"type": "MeshFilter", "fields": {"mesh": mesh_ref(mesh)}},
        {"type": "MeshRenderer", "fields": {"materials": [mat_ref(NIGHT_BACKDROP if level["light"] == "night" else
                                                                   BACKDROPS[level["ground"]])],
                                            "castShadows": False, "receiveShadows": False}}]}]


def gap_spans(level):
    """(from, to) metres along the road over water or lava, where no paint is laid."""
    spans = []
    for (at, height, length, gap, kind) in level.get("ramps", []):
        length = ramp_length(height, length)
        spans.append((at - length / 2 - 1, at + length / 2 + gap + 3))
    return spans


def quad_strip(verts, tris, road, s0, s1, lo, hi, lift):
    """A flat strip from `lo` to `hi` m across, `s0` to `s1` m along, appended to a mesh's lists."""
    steps = max(1, int(round((s1 - s0) / track.STEP)))
    base = len(verts)
    for k in range(steps + 1):
        s = s0 + (s1 - s0) * k / steps
        for off in (lo, hi):
            (x, y, z), h = road.point(s, off, lift)
            verts.append([round(x, 3), round(y, 3), round(z, 3)])
    for k in range(steps):
        a, b = base + 2 * k, base + 2 * (k + 1)
        tris += [a, b, a + 1, a + 1, b, b + 1]


def painted(spans, s0, s1):
    return not any(a < s1 and s0 < b for a, b in spans)


def markings(level, road):
    """Edge lines both sides and a dashed centre line, one mesh; red and white kerbs along the bends."""
    n = level["name"].lower()
    spans = gap_spans(level)
    end = road.length if road.looped else road.length
    verts, tris = [], []
    e = ROAD_HALF - EDGE_LINE_IN
    s = 0.0
    while s < end:
        s1 = min(end, s + 10.0)
        if painted(spans, s, s1):
            for side in (-1, 1):
                quad_strip(verts, tris, road, s, s1, side * e - LINE_WIDTH / 2, side * e + LINE_WIDTH / 2, MARK_LIFT)
        s = s1
    s = 0.0
    while s + DASH[0] <= end:
        if painted(spans, s, s + DASH[0]):
            quad_strip(verts, tris, road, s, s + DASH[0], -LINE_WIDTH / 2, LINE_WIDTH / 2, MARK_LIFT)
        s += DASH[0] + DASH[1]
    write_mesh("lvl_%s_lines" % n, {"vertices": verts, "triangles": tris})
    out = [{"name": "Markings", "components": render("lvl_%s_lines" % n, "lvl_paint")}]
    kerbs = {0: ([], []), 1: ([], [])}
    for i in range(len(road.curvature) - 1):
        if road.curvature[i] == 0 and road.curvature[i + 1] == 0:
            continue
        v, t = kerbs[(i // KERB_BLOCK) % 2]
        for side in (-1, 1):
            lo, hi = sorted((side * ROAD_HALF, side * (ROAD_HALF + KERB_WIDTH)))
            quad_strip(v, t, road, i * track.STEP, (i + 1) * track.STEP, lo, hi, MARK_LIFT)
    for k, material in ((0, "lvl_kerb_red"), (1, "lvl_paint")):
        v, t = kerbs[k]
        if not t:
            continue
        write_mesh("lvl_%s_kerb_%d" % (n, k), {"vertices": v, "triangles": t})
        out.append({"name": "Kerbs %d" % (k + 1), "components": render("lvl_%s_kerb_%d" % (n, k), material)})
    return out


def bends(road):
    """(start, end, sign) in metres along the road of every bend; sign +1 turns right."""
    out, i, k = [], 0, road.curvature
    while i < len(k):
        if k[i] == 0:
            i += 1
            continue
        j = i
        while j < len(k) and k[j] != 0 and (k[j] > 0) == (k[i] > 0):
            j += 1
        out.append(((i - 1) * track.STEP, (j - 1) * track.STEP, 1 if k[i] > 0 else -1))
        i = j
    return out


def board(name, pos, heading, mesh, width):
    """A sign facing the oncoming driver: a dark board on a post with its yellow arrows in front."""
    return {"name": name, "transform": {"position": rounded(pos), "rotation": [0, round(heading, 2), 0]},
            "children": [
                {"name": "Post", "transform": {"position": [0, 0.6, 0.08]}, "components": render("lvl_post", "sign_pole")},
                {"name": "Board", "transform": {"position": [0, 1.6, 0], "scale": [width, 0.9, 0.08]},
                 "components": render("unit_box", "lvl_board")},
                {"name": "Arrows", "transform": {"position": [0, 1.6, 0]}, "components": render(mesh, "lvl_chevron")}]}


def road_signs(level, road):
    """Before every bend an arrow board on its outside; round it chevrons; in a Crash yard cones line the
    outside of the turn too."""
    out = []
    yard = level["name"].startswith("Crash")
    for b, (s0, s1, sign) in enumerate(bends(road)):
        mesh = "lvl_arrows_%s" % ("r" if sign > 0 else "l")
        kids = []
        if s0 - ARROW_BEFORE > 0:
            pos, h = road.point(s0 - ARROW_BEFORE, -sign * SIGN_OFFSET)
            kids.append(board("Arrow board", pos, h, mesh + "3", 3.2))
        s = s0 + CHEVRON_EVERY / 2
        while s < s1:
            pos, h = road.point(s, -sign * SIGN_OFFSET)
            kids.append(board("Chevron %d" % (len(kids) + 1), pos, h, mesh + "1", 1.1))
            s += CHEVRON_EVERY
        if yard:
            s = s0
            while s <= s1:
                pos, h = road.point(s, -sign * (ROAD_HALF + 0.6))
                kids.append({"name": "Cone %d" % (len(kids) + 1), "transform": {"position": rounded(pos)},
                             "components": render("cone", "cone")})
                s += 6.0
        out.append({"name": "Bend %d signs" % (b + 1), "children": kids})
    return out


def finish_gantry(level, road, s):
    """Two legs and a lit banner across the road over the finish, tall enough to be seen from afar."""
    pos, h = road.point(s)
    kids = []
    # No colliders: the legs stand past the verge, and every static body added shifts the order Bullet
    # solves the crate walls' contacts in, which changes how a full-throttle smash through them ends.
    for side, name in ((-1, "Left leg"), (1, "Right leg")):
        kids.append({"name": name, "transform": {"position": [side * GANTRY_HALF, GANTRY_HEIGHT / 2 + 0.6, 0],
                                                 "scale": [0.6, GANTRY_HEIGHT + 1.2, 0.6]},
                     "components": render("unit_box", "steel")})
    banner = {"name": "Banner", "transform": {"position": [0, GANTRY_HEIGHT + 0.6, 0],
                                              "scale": [2 * GANTRY_HALF, 1.2, 0.3]},
              "components": render("unit_box", "lvl_finish_banner")}
    return {"name": "Finish gantry", "transform": {"position": rounded(pos), "rotation": [0, round(h, 2), 0]},
            "children": kids + [banner]}


def chevron_mesh(count, right):
    """`count` arrow heads side by side in the board's plane, facing -Z (the oncoming driver)."""
    verts, tris = [], []
    flip = 1 if right else -1
    for c in range(count):
        x0 = (c - (count - 1) / 2) * 1.0
        arm = [(-0.3, 0.36), (-0.08, 0.36), (0.22, 0.0), (0.0, 0.0), (-0.08, -0.36), (-0.3, -0.36)]
        base = len(verts)
        for (x, y) in arm:
            verts.append([round(x0 + flip * x, 3), y, -0.06])
        quads = [(0, 1, 2, 3), (3, 2, 4, 5)]
        for (a, b, cc, d) in quads:
            t = [a, b, cc, a, cc, d]
            if not right:
                t = [a, cc, b, a, d, cc]
            tris += [base + i for i in t]
    return {"vertices": verts, "triangles": tris}


# ---- writing ---------------------------------------------------------------------------------------------

def write_mesh(name, data):
    track.write_json("assets/meshes/%s.json" % name, data)


def write_material(name, data):
    track.write_json("assets/materials/%s.json" % name, data, compact=False)


def shared_assets():
    write_mesh("lvl_barrel", {"generator": "Cylinder", "radius": 0.4, "width": 1.2, "segments": 14})
    write_mesh("lvl_van", {"generator": "Box", "size": [2.0, 1.8, 4.6]})
    write_mesh("lvl_pane", {"generator": "Box", "size": [2.2, 2.5, 0.1]})
    write_mesh("lvl_pole", {"generator": "Box", "size": [0.18, 6.0, 0.18]})
    write_material("lvl_lava", {"color": [1.0, 0.32, 0.05], "emissionColor": [0.9, 0.25, 0.02], "smoothness": 0.3})
    write_material("lvl_barrel_0", {"color": [0.75, 0.16, 0.1], "smoothness": 0.4})
    write_material("lvl_barrel_1", {"color": [0.2, 0.35, 0.7], "smoothness": 0.4})
    write_material("lvl_van_0", {"color": [0.9, 0.9, 0.88], "smoothness": 0.5})
    write_material("lvl_van_1", {"color": [0.25, 0.45, 0.3], "smoothness": 0.5})
    write_material("lvl_van_2", {"color": [0.55, 0.2, 0.5], "smoothness": 0.5})
    write_material("lvl_block_0", {"color": [0.55, 0.5, 0.45], "smoothness": 0.1})
    write_material("lvl_block_1", {"color": [0.45, 0.38, 0.34], "smoothness": 0.1})
    write_material("lvl_block_2", {"color": [0.62, 0.6, 0.58], "smoothness": 0.1})
    write_mesh("lvl_post", {"generator": "Box", "size": [0.12, 1.2, 0.12]})
    for count in (1, 3):
        for right in (True, False):
            write_mesh("lvl_arrows_%s%d" % ("r" if right else "l", count), chevron_mesh(count, right))
    # Road paint and signs glow a little: they catch the headlamps at night.
    write_material("lvl_paint", {"color": [0.96, 0.95, 0.9], "emissionColor": [0.12, 0.12, 0.11], "smoothness": 0.2})
    write_material("lvl_kerb_red", {"color": [0.82, 0.12, 0.1], "smoothness": 0.2})
    write_material("lvl_board", {"color": [0.08, 0.08, 0.09], "smoothness": 0.3})
    write_material("lvl_chevron", {"color": [1.0, 0.78, 0.05], "emissionColor": [0.3, 0.22, 0.0], "smoothness": 0.4})
    write_material("lvl_finish_banner", {"color": [0.95, 0.95, 0.95], "emissionColor": [0.45, 0.45, 0.45]})
    write_material("lvl_backdrop_green", {"hazeDistance": BACKDROP_HAZE, "color": [0.26, 0.36, 0.3], "smoothness": 0.0})
    write_material("lvl_backdrop_mesa", {"hazeDistance": BACKDROP_HAZE, "color": [0.62, 0.42, 0.3], "smoothness": 0.0})
    write_material("lvl_backdrop_rock", {"hazeDistance": BACKDROP_HAZE, "color": [0.4, 0.4, 0.43], "smoothness": 0.0})
    write_material("lvl_backdrop_night", {"hazeDistance": BACKDROP_HAZE, "color": [0.0, 0.0, 0.0], "smoothness": 0.0})


def main():
    # Meshes of earlier layouts would linger unused: every level mesh is written afresh.
    mesh_dir = os.path.join(ROOT, "assets", "meshes")
    for f in os.listdir(mesh_dir):
        if f.startswith("lvl_"):
            os.remove(os.path.join(mesh_dir, f))
    shared_assets()
    for level in LEVELS:
        scene = build(level)
        track.write_json("assets/scenes/%s.json" % level["name"], scene, compact=False)
        print("%-8s %4d objects" % (level["name"], len(scene["objects"])))


if __name__ == "__main__":
    main()
