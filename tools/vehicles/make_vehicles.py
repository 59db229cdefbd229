#!/usr/bin/env python3
"""Writes the vehicle family's templates from the sedan's: a sports coupe, a pickup truck and a police car.

Each variant gets its own generated body (mesh files under assets/meshes/<name>_*.json), panels, lamps and
wheels moved to where its body puts them, its own paint, tune and voice. The sedan's template stays the
hand-kept source; rerun this after changing it:  python3 tools/vehicles/make_vehicles.py
"""
import copy
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")

# The sedan's body as its mesh files and template place it.
SEDAN = {"length": 4.6, "width": 1.8, "roofHeight": 1.42, "beltHeight": 0.95, "groundClearance": 0.42,
         "wheelRadius": 0.36, "wheelBase": 2.6, "bedDepth": 0.0}
MESH_DETAIL = {"sections": 90, "profileDetail": 6, "endDensity": 0.6, "separateGlass": True}

PARTS = {"body": "Body", "hood": "Hood", "trunk": "Trunk", "door_front_left": "DoorFrontLeft",
         "door_front_right": "DoorFrontRight", "door_rear_left": "DoorRearLeft",
         "door_rear_right": "DoorRearRight", "bumper_front": "BumperFront", "bumper_rear": "BumperRear",
         "glass_front": "GlassFront", "glass_rear": "GlassRear", "glass_door_front_left": "GlassDoorFrontLeft",
         "glass_door_front_right": "GlassDoorFrontRight", "glass_door_rear_left": "GlassDoorRearLeft",
         "glass_door_rear_right": "GlassDoorRearRight", "collision": "Collision"}
DOORS = {"DoorFrontLeft": (True, 0.48), "DoorFrontRight": (False, 0.48), "DoorRearLeft": (True, -0.01),
         "DoorRearRight": (False, -0.01)}


def smooth(t):
    t = min(1.0, max(0.0, t))
    return t * t * (3.0 - 2.0 * t)


def belt(s, u):
    """The generator's belt line (kept in step with CarBodyGenerator's CarProfile::Belt)."""
    b = s["beltHeight"]
    pts = [(-1.0, b - 0.12), (-0.8, b + 0.02), (0.0, b), (0.55, b - 0.03), (1.0, b - 0.24)]
    if u <= pts[0][0]:
        return pts[0][1]
    for (u0, v0), (u1, v1) in zip(pts, pts[1:]):
        if u <= u1:
            return v0 + (v1 - v0) * smooth((u - u0) / (u1 - u0))
    return pts[-1][1]


def half_width(s, u):
    e = max(0.0, (abs(u) - 0.8) / 0.2)
    return s["width"] * 0.5 * (1.0 - 0.14 * e * e)


def panel_hinges(s):
    """Where the generator hangs each panel (its origin) in the body's frame."""
    half = s["length"] * 0.5
    out = {"Hood": [0, belt(s, 0.55), 0.55 * half], "Trunk": [0, belt(s, -0.75), -0.75 * half],
           "BumperFront": [0, s["groundClearance"] + 0.14, half - 0.02],
           "BumperRear": [0, s["groundClearance"] + 0.14, -half + 0.02]}
    for name, (left, u1) in DOORS.items():
        hw = half_width(s, u1)
        y = (belt(s, u1) + s["groundClearance"]) * 0.5 + 0.05
        out[name] = [-hw if left else hw, y, u1 * half]
    return {k: [round(v, 4) for v in p] for k, p in out.items()}


def find(node, name):
    if node.get("name") == name:
        return node
    for c in node.get("children", []):
        r = find(c, name)
        if r:
            return r
    return None


def component(node, kind):
    for c in node.get("components", []):
        if c["type"] == kind:
            return c
    return None


def walk(node):
    yield node
    for c in node.get("children", []):
        yield from walk(c)


def write_meshes(prefix, s):
    settings = {k: s[k] for k in ("length", "width", "roofHeight", "beltHeight", "groundClearance",
                                  "wheelRadius", "wheelBase")}
    if s["bedDepth"] > 0:
        settings["bedDepth"] = s["bedDepth"]
    for file_part, part in PARTS.items():
        if s["bedDepth"] > 0 and part.startswith("GlassDoorRear"):
            continue  # a pickup's cab has no rear door windows
        mesh = {"generator": "CarBody", "part": part, **settings, **MESH_DETAIL}
        path = os.path.join(ROOT, "meshes", "%s_%s.json" % (prefix, file_part))
        with open(path, "w") as f:
            f.write(json.dumps(mesh) + "\n")
    with open(os.path.join(ROOT, "meshes", "%s_cockpit.json" % prefix), "w") as f:
        f.write(json.dumps({"generator": "Cockpit", "part": "Interior", "length": s["length"],
                            "width": s["width"]}) + "\n")


def reshape(t, prefix, s):
    """Moves what hangs on the body to where the new body puts it and points the meshes at its files."""
    sx, sz = s["width"] / SEDAN["width"], s["length"] / SEDAN["length"]
    sy = s["beltHeight"] / SEDAN["beltHeight"]
    dy = s["beltHeight"] - SEDAN["beltHeight"]
    hinges = panel_hinges(s)
    for node in walk(t):
        mf = component(node, "MeshFilter")
        if mf and mf["fields"].get("mesh", "").startswith("@meshes/sedan_"):
            rest = mf["fields"]["mesh"][len("@meshes/sedan_"):]
            if rest != "steering_wheel.json":
                mf["fields"]["mesh"] = "@meshes/%s_%s" % (prefix, rest)
    for child in t["children"]:
        name = child["name"]
        pos = child.get("transform", {}).get("position")
        if name in hinges:
            child["transform"]["position"] = hinges[name]
            box = component(child, "BoxCollider")
            if box:
                f = box["fields"]
                f["center"] = [round(f["center"][0] * sx, 3), f["center"][1], round(f["center"][2] * sz, 3)]
                f["size"] = [round(f["size"][0] * sx, 3), f["size"][1], round(f["size"][2] * sz, 3)]
        elif name.startswith("Wheel") and pos:
            side = -1 if pos[0] < 0 else 1
            axle = 1 if pos[2] > 0 else -1
            mount = 0.46 + (s["groundClearance"] - SEDAN["groundClearance"])
            child["transform"]["position"] = [round(side * (s["width"] * 0.5 - 0.12), 3), round(mount, 3),
                                              round(axle * s["wheelBase"] * 0.5, 3)]
            wc = component(child, "WheelCollider")["fields"]
            wc["radius"] = s["wheelRadius"]
            view = find(child, "View")
            k = round(s["wheelRadius"] / SEDAN["wheelRadius"], 3)
            if k != 1:
                view.setdefault("transform", {})["scale"] = [1, k, k]
        elif "Lamp" in name and pos:
            child["transform"]["position"] = [round(pos[0] * sx, 3), round(pos[1] * sy, 3),
                                              round(pos[2] * sz, 3)]
        elif name in ("Interior", "DriverEyes", "SteerWheel", "Dashboard"):
            p = pos or [0, 0, 0]
            child.setdefault("transform", {})["position"] = [p[0], round(p[1] + dy, 3), p[2]]
        elif name in ("COM", "Aerodynamics", "Engine") and pos:
            child["transform"]["position"] = [pos[0], round(pos[1] + dy * 0.5, 3), round(pos[2] * sz, 3)]


def repaint(t, paint, door_paint=None):
    for node in walk(t):
        mr = component(node, "MeshRenderer")
        if not mr:
            continue
        mats = mr["fields"].get("materials", [])
        if mats == ["@materials/car_paint_red.json"]:
            door = node["name"].startswith("Door") and door_paint
            mr["fields"]["materials"] = [door_paint if door else paint]


def tune(t, name, mass, inertia_scale, engine, gearbox, grip, steer=None):
    t["name"] = name
    rb = component(t, "Rigidbody")["fields"]
    rb["mass"] = mass
    rb["inertiaTensor"] = [round(v * inertia_scale) for v in rb["inertiaTensor"]]
    cc = component(t, "CarController")["fields"]
    cc["VehicleName"] = name
    cc["Engine"].update(engine)
    cc["Gearbox"].update(gearbox)
    if steer:
        cc["Steer"].update(steer)
    for node in walk(t):
        wc = component(node, "WheelCollider")
        if wc:
            for key in ("forwardFriction", "sidewaysFriction"):
                wc["fields"][key]["stiffness"] = grip


def voice(t, min_pitch, max_pitch, turbo_volume):
    """The engine's clips over its own pitch range and the turbo's share of the mix: each car sounds like
    itself (a deep slow pickup, a shrill coupe)."""
    sfx = component(find(t, "Sound"), "CarSFX")["fields"]
    sfx["MinEnginePitch"] = min_pitch
    sfx["MaxEnginePitch"] = max_pitch
    sfx["MaxTurboVolume"] = turbo_volume


def coupe(sedan):
    s = dict(SEDAN, length=4.75, width=1.88, roofHeight=1.24, beltHeight=0.84, groundClearance=0.35,
             wheelBase=2.7)
    t = copy.deepcopy(sedan)
    reshape(t, "coupe", s)
    repaint(t, "@materials/car_paint_yellow.json")
    tune(t, "Coupe", 1320, 0.92,
         {"MaxMotorTorque": 470, "MaxRPM": 8200, "CutOffRPM": 8000, "TargetCutOffRPM": 7600, "RPMToNextGear": 7700},
         {"GearsRatio": [3.6, 2.3, 1.7, 1.32, 1.08, 0.9], "MainRatio": 3.9}, grip=1.12)
    voice(t, 0.42, 1.95, 0.35)
    return s, t


def police(sedan):
    t = copy.deepcopy(sedan)
    repaint(t, "@materials/car_paint_black.json", "@materials/car_paint_white.json")
    tune(t, "Police", 1500, 1.03,
         {"MaxMotorTorque": 430, "MaxRPM": 7000},
         {"MainRatio": 3.7}, grip=1.05)
    voice(t, 0.3, 1.5, 0.15)
    t["children"].append(light_bar(SEDAN["roofHeight"]))
    return t


def light_bar(roof):
    """The roof bar: a dark base with a red lamp on the left and a blue one on the right, and the siren."""
    def lamp(name, x, lid):
        return {"name": name, "transform": {"position": [x, 0.08, 0]}, "components": [
            {"type": "MeshFilter", "fields": {"mesh": "@meshes/light_bar_lamp.json"}},
            {"type": "MeshRenderer", "id": lid, "fields": {"materials": ["@materials/light_bar_off.json"],
                                                           "castShadows": False}}]}
    return {"name": "LightBar", "comment": "flashes red and blue and sounds the siren while the car pursues",
            "transform": {"position": [0, roof - 0.01, -0.15]},
            "components": [
                {"type": "MeshFilter", "fields": {"mesh": "@meshes/light_bar_base.json"}},
                {"type": "MeshRenderer", "fields": {"materials": ["@materials/car_trim.json"]}},
                {"type": "PoliceLightBar", "fields": {
                    "RedLamp": "#lightbar_red", "BlueLamp": "#lightbar_blue",
                    "RedOnMaterial": "@materials/light_bar_red.json",
                    "BlueOnMaterial": "@materials/light_bar_blue.json",
                    "OffMaterial": "@materials/light_bar_off.json", "FlashPeriod": 0.5, "Siren": "#siren"}}],
            "children": [
                lamp("Red", -0.3, "lightbar_red"), lamp("Blue", 0.3, "lightbar_blue"),
                {"name": "Siren", "components": [{"type": "AudioSource", "id": "siren", "fields": {
                    "playOnAwake": False, "loop": True, "spatialBlend": 1.0, "minDistance": 10,
                    "maxDistance": 400, "clip": "@clips/siren.flac", "volume": 0.7, "priority": 24}}]}]}


def pickup(sedan):
    s = dict(SEDAN, length=5.2, width=1.96, roofHeight=1.86, beltHeight=1.18, groundClearance=0.56,
             wheelRadius=0.42, wheelBase=3.2, bedDepth=0.45)
    t = copy.deepcopy(sedan)
    reshape(t, "pickup", s)
    repaint(t, "@materials/car_paint_blue.json")
    tune(t, "Pickup", 2100, 1.6,
         {"MaxMotorTorque": 560, "MaxRPM": 5600, "CutOffRPM": 5400, "TargetCutOffRPM": 5100, "RPMToNextGear": 5000,
          "RPMToPrevGearDiff": 1300, "EnableTurbo": False},
         {"GearsRatio": [4.4, 2.6, 1.7, 1.25, 1.0], "MainRatio": 3.55}, grip=0.95)
    voice(t, 0.2, 1.1, 0.0)
    for child in t["children"]:
        if child["name"].startswith("Wheel"):
            f = component(child, "WheelCollider")["fields"]
            f["suspensionDistance"] = 0.26
            f["suspensionSpring"]["spring"] = 52000
            f["suspensionSpring"]["damper"] = 5200
    # A single cab: no rear door windows.
    for door in ("DoorRearLeft", "DoorRearRight"):
        d = find(t, door)
        d["children"] = [c for c in d.get("children", []) if not c["name"].startswith("Glass")]
    return s, t


# Measured on the proving ground (VehicleFamily.FiguresOnTheProvingGroundKeepEachCarsCharacter): 0-100 km/h,
# 100-0 km/h with full brakes, top speed on the 1.5 km straight, lateral grip held on the 50 m skidpad.
FIGURES = {
    "coupe": "0-100 km/h 6.1 s, 100-0 km/h 38.9 m, top speed 232 km/h, skidpad 0.98 g",
    "pickup": "0-100 km/h 8.3 s, 100-0 km/h 46.5 m, top speed 194 km/h, skidpad 0.84 g",
    "police": "0-100 km/h 6.8 s, 100-0 km/h 40.4 m, top speed 214 km/h, skidpad 0.93 g",
}


def save(name, t):
    t["comment"] = "Made by tools/vehicles/make_vehicles.py from the sedan. Figures: " + FIGURES[name]
    with open(os.path.join(ROOT, "templates", "vehicles", name + ".json"), "w") as f:
        f.write(json.dumps(t, indent=1) + "\n")


def main():
    with open(os.path.join(ROOT, "templates", "vehicles", "sedan.json")) as f:
        sedan = json.load(f)
    s, t = coupe(sedan)
    write_meshes("coupe", s)
    save("coupe", t)
    save("police", police(sedan))
    s, t = pickup(sedan)
    write_meshes("pickup", s)
    save("pickup", t)


if __name__ == "__main__":
    main()
