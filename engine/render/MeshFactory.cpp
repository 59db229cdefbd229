/*
 * Computes primitive shapes corner by corner. The faceted ones send faces to a MeshBuilder, which
 * uses the outward vector passed along to settle the winding, so corners need only follow the
 * outline in either direction. The flat grid skips the builder and writes an indexed mesh with
 * shared vertices itself. Segment, ring and cell counts below the usable minimum are raised, not
 * refused.
 */
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshBuilder.h"
#include <algorithm>
#include <cmath>

namespace crumple {

MeshPtr MeshFactory::Box(Vector3 size) {
    MeshBuilder b("Box");
    Vector3 h = size * 0.5f;
    // Picks a corner by flags: 0 is the negative half, 1 the positive. Size (2, 4, 6) makes c(1,
    // 0, 1) the point (1, -2, 3).
    auto c = [&](int x, int y, int z) { return Vector3(x ? h.x : -h.x, y ? h.y : -h.y, z ? h.z : -h.z); };
    b.Quad(c(1, 0, 0), c(1, 1, 0), c(1, 1, 1), c(1, 0, 1), Vector3::right());
    b.Quad(c(0, 0, 0), c(0, 1, 0), c(0, 1, 1), c(0, 0, 1), Vector3::left());
    b.Quad(c(0, 1, 0), c(1, 1, 0), c(1, 1, 1), c(0, 1, 1), Vector3::up());
    b.Quad(c(0, 0, 0), c(1, 0, 0), c(1, 0, 1), c(0, 0, 1), Vector3::down());
    b.Quad(c(0, 0, 1), c(1, 0, 1), c(1, 1, 1), c(0, 1, 1), Vector3::forward());
    b.Quad(c(0, 0, 0), c(1, 0, 0), c(1, 1, 0), c(0, 1, 0), Vector3::back());
    return b.Finish();
}

MeshPtr MeshFactory::Sphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    MeshBuilder b("Sphere");
    auto p = [&](int s, int r) {
        float theta = Mathf::PI * r / rings, phi = 2.0f * Mathf::PI * s / segments;
        return Vector3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)) *
               radius;
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            Vector3 a = p(s, r), bb = p(s + 1, r), c = p(s + 1, r + 1), d = p(s, r + 1);
            // The sphere is centred on the origin, so the average of the corners points outwards.
            Vector3 out = (a + bb + c + d) * 0.25f;
            // At the top pole a and bb coincide, at the bottom one c and d do, so those bands are
            // triangles. 16 segments and 10 rings give 32 triangles and 128 quads, 288 triangles
            // in all.
            if (r == 0)
                b.Tri(a, c, d, out);
            else if (r == rings - 1)
                b.Tri(a, bb, c, out);
            else
                b.Quad(a, bb, c, d, out);
        }
    }
    return b.Finish();
}

MeshPtr MeshFactory::Cylinder(float radius, float width, int segments) {
    segments = std::max(segments, 3);
    MeshBuilder b("Cylinder");
    float hx = width * 0.5f;
    auto rim = [&](int s, float x) {
        float a = 2.0f * Mathf::PI * s / segments;
        return Vector3(x, std::cos(a) * radius, std::sin(a) * radius);
    };
    for (int s = 0; s < segments; ++s) {
        // Taken at x = 0, so it points straight out from the axis. With only 2 segments it would
        // be practically zero and give no direction, which the minimum of 3 prevents.
        Vector3 mid = (rim(s, 0) + rim(s + 1, 0)) * 0.5f;
        b.Quad(rim(s, -hx), rim(s + 1, -hx), rim(s + 1, hx), rim(s, hx), mid);
        b.Tri(Vector3(hx, 0, 0), rim(s, hx), rim(s + 1, hx), Vector3::right());
        b.Tri(Vector3(-hx, 0, 0), rim(s, -hx), rim(s + 1, -hx), Vector3::left());
    }
    return b.Finish();
}

MeshPtr MeshFactory::Plane(float width, float depth, int cellsX, int cellsZ) {
    cellsX = std::max(cellsX, 1);
    cellsZ = std::max(cellsZ, 1);
    auto mesh = std::make_shared<Mesh>("Plane");
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    for (int z = 0; z <= cellsZ; ++z) {
        for (int x = 0; x <= cellsX; ++x) {
            float fx = static_cast<float>(x) / cellsX, fz = static_cast<float>(z) / cellsZ;
            v.push_back({(fx - 0.5f) * width, 0.0f, (fz - 0.5f) * depth});
            n.push_back(Vector3::up());
            uv.push_back({fx * width, fz * depth});
        }
    }
    std::vector<uint32_t> t;
    for (int z = 0; z < cellsZ; ++z) {
        for (int x = 0; x < cellsX; ++x) {
            // Each row has cellsX + 1 vertices, so c and d lie one row further along +Z. With 2 ×
            // 1 cells, the cell at x = 1 gets a = 1, bb = 2, c = 4, d = 5, and the order a, c, bb
            // makes it face up.
            uint32_t a = z * (cellsX + 1) + x, bb = a + 1, c = a + cellsX + 1, d = c + 1;
            t.insert(t.end(), {a, c, bb, bb, c, d});
        }
    }
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetUVs(std::move(uv));
    mesh->SetTriangles(std::move(t), 0);
    mesh->RecalculateBounds();
    return mesh;
}

MeshPtr MeshFactory::Ramp(float width, float length, float height) {
    MeshBuilder b("Ramp");
    float hx = width * 0.5f, hz = length * 0.5f;
    Vector3 a(-hx, 0, -hz), bb(hx, 0, -hz), c(hx, 0, hz), d(-hx, 0, hz), e(hx, height, hz),
        f(-hx, height, hz);
    // Before normalising, the cross product is (0, -length, height), so positive sizes make it
    // point down and the flip below gives (0, length, -height): up and towards the low end.
    Vector3 slope = Vector3::Cross(Vector3(1, 0, 0), Vector3(0, height, length)).normalized();
    if (slope.y < 0) slope = -slope;
    b.Quad(a, bb, e, f, slope);
    b.Quad(a, bb, c, d, Vector3::down());
    b.Quad(d, c, e, f, Vector3::forward());
    b.Tri(bb, c, e, Vector3::right());
    b.Tri(a, d, f, Vector3::left());
    return b.Finish();
}

} // namespace crumple
