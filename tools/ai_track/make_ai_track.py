#!/usr/bin/env python3
"""Generates the ai_track scene and its meshes: a closed circuit of about 2 km (start straight with an
8-car grid, fast sweeper, chicane, crest, hairpin, narrow section), a drift course of four marked left-hand
corners and a pursuit oval with a police start. Run from the repository root:

    python3 tools/ai_track/make_ai_track.py

Writes assets/scenes/ai_track.json and assets/meshes/ai_track_*.json. Distances in metres, headings in
degrees clockwise from +Z (seen from above; +X is east)."""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
STEP = 2.0  # m between centre-line samples

# Handling figures the speed limits are built from (the sedan manages about 0.98 g and 9 m/s² of braking;
# the limits leave a margin).
LATERAL_ACCEL = 8.5   # m/s² in corners
BRAKE_ACCEL = 7.0     # m/s² when slowing for the next corner
STRAIGHT_LIMIT = 55.0 # m/s
# Overtaking zones end this far (m) inside the road edge: half a car and room for the steering to run wide.
OVERTAKE_MARGIN = 3.5
MIN_LIMIT = 8.0
# Fast corners: the sedan's steering narrows so much with speed that it runs wide in the sweeper above this.
CORNER_LIMIT = 27.0   # m/s
DRIFT_LIMIT = 25.0    # m/s everywhere on the drift course
TARGET_SPEED = 18.5   # m/s everywhere on the pursuit oval: the target settles at about 60 km/h under it
# The drift course's corners, all to the left: the straight before each, its radius and angle.
DRIFT_CORNERS = [(70, 22, 120), (70, 22, 120), (70, 22, 120)]
DRIFT_MARK_SHIFT = 3.0
# The drift car is the sedan set up to slide: no yaw damping towards a drift limit, and traction control
# that lets the rear wheels spin.
DRIFT_CAR_STEER = {"DriftLimitAngle": 0, "TCS": 0.3}  # m the corner markers sit after the bend's own start and end


class Path:
    """A centre line built from straights and arcs, sampled every STEP metres."""

    def __init__(self, x, z, heading):
        self.pts = [(x, z, heading, 0.0)]  # x, z, heading, curvature (1/m, + right)
        self.x, self.z, self.h = x, z, heading

    def straight(self, length):
        n = max(1, round(length / STEP))
        d = length / n
        for _ in range(n):
            self.x += math.sin(math.radians(self.h)) * d
            self.z += math.cos(math.radians(self.h)) * d
            self.pts.append((self.x, self.z, self.h, 0.0))
        return self

    def arc(self, radius, angle):
        """angle > 0 turns right (clockwise seen from above)."""
        length = radius * math.radians(abs(angle))
        n = max(1, round(length / STEP))
        dh = angle / n
        k = (1.0 if angle > 0 else -1.0) / radius
        for _ in range(n):
            mid = self.h + dh / 2
            chord = 2 * radius * math.sin(math.radians(abs(dh)) / 2)
            self.x += math.sin(math.radians(mid)) * chord
            self.z += math.cos(math.radians(mid)) * chord
            self.h += dh
            self.pts.append((self.x, self.z, self.h, k))
        return self

    def length(self):
        return (len(self.pts) - 1) * STEP


CREST_LENGTH = 220.0
CREST_HEIGHT = 6.0


def circuit(ld, le):
    p = Path(0.0, 0.0, 0.0)
    p.marks = {}
    p.straight(250)              # start straight with the grid
    p.arc(150, 90)               # fast sweeper
    p.straight(150)              # room to brake for the chicane after the sweeper
    p.arc(40, -35).arc(40, 70).arc(40, -35)  # chicane
    p.straight(40)
    p.marks["crest"] = p.length()
    p.straight(CREST_LENGTH)     # crest (elevation below)
    p.straight(30)
    p.arc(16, 180)               # hairpin
    p.marks["narrow"] = p.length()
    p.straight(ld)               # narrow section
    p.marks["narrow_end"] = p.length()
    p.arc(60, -90)
    p.straight(le)
    p.arc(50, 90)
    p.straight(60)
    p.arc(70, 90)
    return p


def solve_circuit():
    """Picks the two free straights so the circuit closes on its start."""
    def end(ld, le):
        p = circuit(ld, le)
        return p.x, p.z
    ld, le = 200.0, 200.0
    for _ in range(30):
        x, z = end(ld, le)
        e = 0.5
        x1, z1 = end(ld + e, le)
        x2, z2 = end(ld, le + e)
        a, b, c, d = (x1 - x) / e, (x2 - x) / e, (z1 - z) / e, (z2 - z) / e
        det = a * d - b * c
        dl = (-x * d + b * z) / det
        dm = (-a * z + c * x) / det
        ld, le = ld + dl, le + dm
    return ld, le


def bump(s, start, length, height):
    if s < start or s > start + length:
        return 0.0
    t = (s - start) / length
    return height * math.sin(math.pi * t) ** 2


def speed_limits(curv, looped):
    n = len(curv)
    # Curvature smoothed over ±6 m so a single sample does not set the limit.
    vc = []
    for i in range(n):
        k = max(abs(curv[(i + j) % n]) if looped else abs(curv[min(max(i + j, 0), n - 1)]) for j in range(-3, 4))
        vc.append(STRAIGHT_LIMIT if k == 0 else min(STRAIGHT_LIMIT, CORNER_LIMIT, math.sqrt(LATERAL_ACCEL / k)))
    lim = vc[:]
    # Brake in time: a limit ahead is felt behind it along the braking ramp (twice round for a loop).
    for _ in range(2 if looped else 1):
        for i in range(n - 1, -1, -1):
            j = (i + 1) % n if looped else min(i + 1, n - 1)
            lim[i] = min(lim[i], math.sqrt(lim[j] ** 2 + 2 * BRAKE_ACCEL * STEP))
    return [max(MIN_LIMIT, v) for v in lim]


def frame(h):
    """Forward and right unit vectors (x, z) of a heading."""
    f = (math.sin(math.radians(h)), math.cos(math.radians(h)))
    return f, (f[1], -f[0])


def ribbon(samples, inner, outer, lift, looped):
    """A flat strip from lateral offset `inner` to `outer` (m, + right) along the samples."""
    verts, tris = [], []
    for (x, z, h, y) in samples:
        f, r = frame(h)
        for off in (inner, outer):
            verts.append([round(x + r[0] * off, 3), round(y + lift, 3), round(z + r[1] * off, 3)])
    n = len(samples)
    segs = n if looped else n - 1
    for i in range(segs):
        a, b = 2 * i, 2 * ((i + 1) % n)
        # Clockwise seen from above (the front of a ground face).
        tris += [a, b, a + 1, a + 1, b, b + 1]
    return {"vertices": verts, "triangles": tris}


def wall(samples, offset, thickness, height, looped):
    """A barrier along the samples at lateral `offset` (m, + right), closed down to the ground."""
    verts, tris = [], []
    side = 1.0 if offset > 0 else -1.0
    for (x, z, h, y) in samples:
        f, r = frame(h)
        inner, outer = offset, offset + side * thickness
        for off, top in ((inner, y), (inner, y + height), (outer, y + height), (outer, 0.0)):
            verts.append([round(x + r[0] * off, 3), round(top, 3), round(z + r[1] * off, 3)])
    n = len(samples)
    segs = n if looped else n - 1
    for i in range(segs):
        a, b = 4 * i, 4 * ((i + 1) % n)
        for k in range(3):
            p, q, pn, qn = a + k, a + k + 1, b + k, b + k + 1
            if side > 0:
                tris += [p, q, pn, q, qn, pn]
            else:
                tris += [p, pn, q, q, pn, qn]
    return {"vertices": verts, "triangles": tris}


def write_json(rel, data, compact=True):
    path = os.path.join(ROOT, rel)
    with open(path, "w") as f:
        if compact:
            json.dump(data, f, separators=(",", ":"))
        else:
            json.dump(data, f, indent=1)
        f.write("\n")


def ground_object(name, mesh, material, ground, pos=(0, 0, 0)):
    return {"name": name, "transform": {"position": list(pos)}, "components": [
        {"type": "MeshFilter", "fields": {"mesh": "@meshes/%s.json" % mesh}},
        {"type": "MeshRenderer", "fields": {"materials": ["@materials/%s.json" % material]}},
        {"type": "MeshCollider"}, {"type": "MeshColliderFromFilter"},
        {"type": "ObjectGroundEntity", "fields": {"GroundType": ground}}]}


def marker(name, pos, material="barrier", size=(0.5, 0.8, 0.5)):
    return {"name": name, "transform": {"position": [round(pos[0], 2), round(pos[1] + size[1] / 2, 2),
                                                    round(pos[2], 2)], "scale": list(size)},
            "components": [{"type": "MeshFilter", "fields": {"mesh": "@meshes/unit_box.json"}},
                           {"type": "MeshRenderer", "fields": {"materials": ["@materials/%s.json" % material]}}]}


def route_object(name, rid, samples, limits, zones, looped, config, every=5):
    """An AIPath with a waypoint every `every` samples. The spacing is kept even on purpose: the route's
    curve treats every segment alike, and a short segment between long ones makes it loop back."""
    children, waypoints = [], []
    n = len(samples)
    for i, (x, z, h, y) in enumerate(samples):
        keep = i % every == 0
        if not looped and i == n - 1:
            keep = True
        if not keep:
            continue
        wid = "%s_wp%d" % (rid, len(waypoints))
        children.append({"name": "WP%d" % len(waypoints), "id": wid,
                         "transform": {"position": [round(x, 2), round(y + 0.3, 2), round(z, 2)]}})
        left, right = zones[i]
        waypoints.append({"Point": "#" + wid, "OvertakeZoneLeft": round(left, 2),
                          "OvertakeZoneRight": round(right, 2), "SpeedLimit": round(limits[i], 2)})
    return {"name": name, "id": rid, "components": [{"type": "AIPath", "fields": {
        "LoopedPath": looped, "AIConfigAsset": "@AIConfigs/%s.json" % config, "Waypoints": waypoints}}],
        "children": children}


def car(name, pos, heading, extra_components, tag=None, cid=None, overrides=None):
    o = {"template": "@templates/vehicles/sedan.json", "name": name,
         "transform": {"position": [round(pos[0], 2), round(pos[1], 2), round(pos[2], 2)],
                       "rotation": [0, round(heading, 2), 0]}}
    if tag:
        o["tag"] = tag
    if cid:
        o["id"] = cid
    if extra_components:
        o["components"] = extra_components
    if overrides:
        o["overrides"] = overrides
    return o


def main():
    ld, le = solve_circuit()
    main_path = circuit(ld, le)
    pts = main_path.pts[:-1]  # the last sample is the first again
    n = len(pts)
    length = n * STEP
    crest_start = main_path.marks["crest"]
    narrow_start = main_path.marks["narrow"]
    narrow_end = main_path.marks["narrow_end"]
    half = []
    samples = []
    for i, (x, z, h, k) in enumerate(pts):
        s = i * STEP
        y = bump(s, crest_start, CREST_LENGTH, CREST_HEIGHT)
        samples.append((x, z, h, y))
        half.append(3.5 if narrow_start + 10 <= s <= narrow_end - 10 else 6.0)
    curv = [p[3] for p in pts]
    limits = speed_limits(curv, True)
    # Overtaking room: the road's half width less the margin; none in the narrow section.
    zones = [(0.0, 0.0) if w < 4 else (w - OVERTAKE_MARGIN, w - OVERTAKE_MARGIN) for w in half]

    # The road is drawn and collides as normal and narrow pieces of one ribbon each side of the line.
    def strip(lo_fn, hi_fn):
        verts, tris = [], []
        for (x, z, h, y), w in zip(samples, half):
            f, r = frame(h)
            for off in (lo_fn(w), hi_fn(w)):
                verts.append([round(x + r[0] * off, 3), round(y + 0.02, 3), round(z + r[1] * off, 3)])
        for i in range(n):
            a, b = 2 * i, 2 * ((i + 1) % n)
            tris += [a, b, a + 1, a + 1, b, b + 1]
        return {"vertices": verts, "triangles": tris}

    write_json("assets/meshes/ai_track_road.json", strip(lambda w: -w, lambda w: w))
    shoulder = 3.0
    write_json("assets/meshes/ai_track_verge_left.json", strip(lambda w: -w - shoulder, lambda w: -w))
    write_json("assets/meshes/ai_track_verge_right.json", strip(lambda w: w, lambda w: w + shoulder))

    def barrier(sign):
        verts, tris = [], []
        for (x, z, h, y), w in zip(samples, half):
            f, r = frame(h)
            inner = sign * (w + shoulder)
            outer = inner + sign * 0.6
            for off, top in ((inner, y), (inner, y + 1.0), (outer, y + 1.0), (outer, 0.0)):
                verts.append([round(x + r[0] * off, 3), round(top, 3), round(z + r[1] * off, 3)])
        for i in range(n):
            a, b = 4 * i, 4 * ((i + 1) % n)
            for k in range(3):
                p, q, pn, qn = a + k, a + k + 1, b + k, b + k + 1
                tris += [p, q, pn, q, qn, pn] if sign > 0 else [p, pn, q, q, pn, qn]
        return {"vertices": verts, "triangles": tris}

    write_json("assets/meshes/ai_track_barrier_left.json", barrier(-1))
    write_json("assets/meshes/ai_track_barrier_right.json", barrier(1))

    objects = [{"template": "@templates/GroundDetection.json"},
               {"name": "Ground", "comment": "grass everywhere off the roads",
                "components": [{"type": "PlaneCollider"},
                               {"type": "ObjectGroundEntity", "fields": {"GroundType": "Ground"}},
                               {"type": "MeshFilter", "fields": {"mesh": "@meshes/ai_track_ground.json"}},
                               {"type": "MeshRenderer", "fields": {"materials": ["@materials/grass.json"]}}]}]
    write_json("assets/meshes/ai_track_ground.json", {"generator": "Plane", "size": [2000, 2000], "cells": [4, 4]})

    circuit_obj = {"name": "Circuit", "comment": "%.0f m closed circuit; start line at z = 60 on the start straight" % length,
                   "children": [ground_object("Road", "ai_track_road", "asphalt", "Asphalt"),
                                ground_object("VergeLeft", "ai_track_verge_left", "grass", "Ground"),
                                ground_object("VergeRight", "ai_track_verge_right", "grass", "Ground"),
                                ground_object("BarrierLeft", "ai_track_barrier_left", "barrier", "Asphalt"),
                                ground_object("BarrierRight", "ai_track_barrier_right", "barrier", "Asphalt")]}
    # Start line and sector boards.
    circuit_obj["children"].append(marker("StartLine", (0, 0, 60), "lane_line", (12, 0.04, 0.6)))
    route = route_object("RaceRoute", "race_route", samples, limits, zones, True, "RaceAIConfig")
    circuit_obj["children"].append(route)
    objects.append(circuit_obj)

    # Grid: two columns behind the start line, 8 m between rows, staggered.
    grid = {"name": "Grid", "comment": "start places for 8 cars", "children": []}
    slots = []
    for k in range(8):
        x = -2.5 if k % 2 == 0 else 2.5
        z = 52 - k * 8
        slots.append((x, 0.05, z))
        grid["children"].append({"name": "Grid %d" % (k + 1), "tag": "Respawn",
                                 "transform": {"position": [x, 0.05, z]}})
    objects.append(grid)

    race = {"name": "Race", "comment": "three AI drivers of rising pace ahead of the player",
            "children": [
                car("AI Easy", slots[0], 0, [{"type": "RaceAIControl", "fields": {
                    "AIPath": "#race_route", "AIConfigAsset": "@AIConfigs/RaceAIConfig_Easy.json"}}]),
                car("AI Normal", slots[1], 0, [{"type": "RaceAIControl", "fields": {
                    "AIPath": "#race_route", "AIConfigAsset": "@AIConfigs/RaceAIConfig.json"}}]),
                car("AI Hard", slots[2], 0, [{"type": "RaceAIControl", "fields": {
                    "AIPath": "#race_route", "AIConfigAsset": "@AIConfigs/RaceAIConfig_Hard.json"}}]),
                car("Player Sedan", slots[3], 0, [], tag="Player", cid="player")]}
    objects.append(race)

    # Drift course: a loop of four left-hand corners on an open pad west of the circuit.
    dx, dz = -420.0, 100.0
    dp = Path(dx, dz, 0.0)
    corner_spans = []
    for straight, radius, angle in DRIFT_CORNERS:
        dp.straight(straight)
        a = dp.length()
        dp.arc(radius, -angle)
        corner_spans.append((a, dp.length()))
    dpts = dp.pts[:-1]
    dsamples = [(x, z, h, 0.0) for (x, z, h, k) in dpts]
    # No cornering limits: the drift driver's own look-ahead decides how it enters a corner.
    dlimits = [DRIFT_LIMIT] * len(dsamples)
    dzones = [(0.0, 0.0)] * len(dsamples)
    drift = {"name": "Drift", "comment": "drift course: four marked left-hand corners", "children": [
        {"name": "DriftPad", "transform": {"position": [dx - 57, 0.01, dz + 57]}, "components": [
            {"type": "MeshFilter", "fields": {"mesh": "@meshes/ai_track_pad.json"}},
            {"type": "MeshRenderer", "fields": {"materials": ["@materials/concrete.json"]}},
            {"type": "MeshCollider"}, {"type": "MeshColliderFromFilter"},
            {"type": "ObjectGroundEntity", "fields": {"GroundType": "Asphalt"}}]},
        route_object("DriftRoute", "drift_route", dsamples, dlimits, dzones, True, "DriftAIConfig", every=4)]}
    for c, (a, b) in enumerate(corner_spans):
        corner = {"name": "DriftCorner%d" % (c + 1), "comment": "a marked corner: from Entry to Exit", "children": []}
        # The car turns in before the bend and slides on past its end: the markers sit a little after both.
        for label, s in (("Entry", a + DRIFT_MARK_SHIFT), ("Exit", b + DRIFT_MARK_SHIFT)):
            x, z, h, y = dsamples[int(round(s / STEP)) % len(dsamples)]
            f, r = frame(h)
            m = marker(label, (x - r[0] * 9, 0, z - r[1] * 9), "tail_lamp", (0.4, 0.7, 0.4))
            corner["children"].append(m)
        # Cones round the inside of the corner.
        for t in (0.25, 0.5, 0.75):
            x, z, h, y = dsamples[int(round((a + (b - a) * t) / STEP)) % len(dsamples)]
            f, r = frame(h)
            corner["children"].append(marker("Cone", (x - r[0] * 7, 0, z - r[1] * 7), "tail_lamp", (0.4, 0.7, 0.4)))
        drift["children"].append(corner)
    start = dsamples[0]
    drift["children"].append(car("Drifter", (start[0], 0.06, start[1]), start[2], [
        {"type": "DriftAIControl", "fields": {"AIPath": "#drift_route", "AIConfigAsset": "@AIConfigs/DriftAIConfig.json"}}],
        overrides=[{"component": "CarController", "fields": {"Steer": DRIFT_CAR_STEER}}]))
    objects.append(drift)
    write_json("assets/meshes/ai_track_pad.json", {"generator": "Plane", "size": [160, 160], "cells": [4, 4]})

    # Pursuit: an oval target route and a police car waiting inside it.
    px, pz = -420.0, 500.0
    pp = Path(px, pz, 0.0)
    pp.straight(150).arc(40, -180).straight(150).arc(40, -180)
    ppts = pp.pts[:-1]
    psamples = [(x, z, h, 0.0) for (x, z, h, k) in ppts]
    # The target keeps to 60 km/h all the way round.
    plimits = [TARGET_SPEED] * len(psamples)
    pursuit = {"name": "Pursuit", "comment": "the target drives the oval at 60 km/h; the police car waits inside it",
               "children": [
                   {"name": "PursuitPad", "transform": {"position": [px - 40, 0.01, pz + 95]}, "components": [
                       {"type": "MeshFilter", "fields": {"mesh": "@meshes/ai_track_pursuit_pad.json"}},
                       {"type": "MeshRenderer", "fields": {"materials": ["@materials/concrete.json"]}},
                       {"type": "MeshCollider"}, {"type": "MeshColliderFromFilter"},
                       {"type": "ObjectGroundEntity", "fields": {"GroundType": "Asphalt"}}]},
                   route_object("TargetRoute", "target_route", psamples, plimits, [(2.0, 2.0)] * len(psamples),
                                True, "TargetAIConfig", every=4),
                   car("Target", (px, 0.06, pz + 10), 0, [{"type": "RaceAIControl", "fields": {
                       "AIPath": "#target_route", "AIConfigAsset": "@AIConfigs/TargetAIConfig.json"}}], cid="target"),
                   car("Police", (px - 40, 0.06, pz + 20), 0, [{"type": "PursuitAIControl", "fields": {
                       "TargetRB": "#target", "AIConfigAsset": "@AIConfigs/PursuitAIConfig.json"}}]),
                   {"name": "PoliceStart", "transform": {"position": [px - 40, 0.06, pz + 20]}}]}
    objects.append(pursuit)
    write_json("assets/meshes/ai_track_pursuit_pad.json", {"generator": "Plane", "size": [200, 260], "cells": [4, 4]})

    objects += [
        {"name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [{"type": "Light", "fields": {"type": "Directional"}}]},
        {"name": "GameController", "components": [{"type": "GameController", "fields": {
            "TimeScaleText": "#time_scale/TimeScaleText", "PlayerCar1": "#player"}}]},
        {"template": "@templates/ui/TimeScaleText.json", "id": "time_scale"}]
    scene = {"comment": "ai_track: %.0f m circuit (grid, sweeper, chicane, crest, hairpin, narrow section), "
                        "a drift course and a pursuit oval. Generated by tools/ai_track/make_ai_track.py; "
                        "loaded by name, not in the build list." % length,
             "objects": objects}
    write_json("assets/scenes/ai_track.json", scene, compact=False)
    print("circuit %.0f m (narrow %.0f m, closing straight %.0f m), %d race waypoints; drift %.0f m; oval %.0f m"
          % (length, ld, le, len(route["components"][0]["fields"]["Waypoints"]), dp.length(), pp.length()))
    xs = [p[0] for p in samples]
    zs = [p[1] for p in samples]
    print("circuit box x %.0f..%.0f z %.0f..%.0f" % (min(xs), max(xs), min(zs), max(zs)))
    print("drift corners", [(round(a), round(b)) for a, b in corner_spans])


if __name__ == "__main__":
    main()
