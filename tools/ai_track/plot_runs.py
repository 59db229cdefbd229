#!/usr/bin/env python3
"""Top-down picture of a run: the scene's AI routes (grey) and the cars' telemetry traces (coloured).

    python3 tools/ai_track/plot_runs.py assets/scenes/ai_track.json out.png run/*.csv [--box x0 z0 x1 z1]

Needs nothing beyond Python's standard library (writes the PNG itself)."""
import csv
import json
import struct
import sys
import zlib

W = 1400
COLOURS = [(220, 40, 40), (40, 120, 230), (30, 170, 60), (230, 150, 20), (160, 60, 200), (0, 170, 170),
           (120, 120, 0), (250, 90, 170)]


def routes(scene_path):
    doc = json.load(open(scene_path))
    ids = {}
    paths = []

    def walk(o):
        if "id" in o and "transform" in o and "position" in o["transform"]:
            ids[o["id"]] = o["transform"]["position"]
        for c in o.get("components", []):
            if c.get("type") == "AIPath":
                paths.append(c["fields"]["Waypoints"])
        for ch in o.get("children", []):
            walk(ch)

    for o in doc["objects"]:
        walk(o)
    return [[ids[w["Point"][1:]] for w in wps if w["Point"][1:] in ids] for wps in paths]


def traces(paths):
    out = []
    for p in paths:
        rows = list(csv.DictReader(open(p)))
        out.append((p, [(float(r["x"]), float(r["z"])) for r in rows]))
    return out


def write_png(path, w, h, px):
    raw = b"".join(b"\x00" + bytes(px[y * w * 3:(y + 1) * w * 3]) for y in range(h))

    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def main():
    args = sys.argv[1:]
    box = None
    if "--box" in args:
        i = args.index("--box")
        box = [float(v) for v in args[i + 1:i + 5]]
        args = args[:i] + args[i + 5:]
    scene, out, csvs = args[0], args[1], args[2:]
    rs = routes(scene)
    ts = traces(csvs)
    if not box:
        xs = [p[0] for r in rs for p in r] + [p[0] for _, t in ts for p in t]
        zs = [p[2] for r in rs for p in r] + [p[1] for _, t in ts for p in t]
        box = [min(xs) - 10, min(zs) - 10, max(xs) + 10, max(zs) + 10]
    x0, z0, x1, z1 = box
    scale = W / (x1 - x0)
    h = int((z1 - z0) * scale) + 1
    px = bytearray([250] * (W * h * 3))

    def dot(x, z, c, r=1):
        cx, cy = int((x - x0) * scale), int((z1 - z) * scale)
        for dy in range(-r + 1, r):
            for dx in range(-r + 1, r):
                X, Y = cx + dx, cy + dy
                if 0 <= X < W and 0 <= Y < h:
                    i = (Y * W + X) * 3
                    px[i:i + 3] = bytes(c)

    def line(a, b, c, r=1):
        n = int(max(abs(b[0] - a[0]), abs(b[1] - a[1])) * scale) + 1
        for k in range(n + 1):
            t = k / n
            dot(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, c, r)

    for r in rs:
        for a, b in zip(r, r[1:] + r[:1]):
            line((a[0], a[2]), (b[0], b[2]), (170, 170, 170), 3)
    for k, (name, t) in enumerate(ts):
        c = COLOURS[k % len(COLOURS)]
        for a, b in zip(t[::5], t[5::5]):
            line(a, b, c, 1)
        if t:
            dot(t[-1][0], t[-1][1], c, 5)
        print("%s: %s" % (c, name))
    write_png(out, W, h, px)


if __name__ == "__main__":
    main()
