// Meshes, per-object copies, procedural shapes and the car body generator.
#include "engine/core/Log.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Engine.h"
#include <cmath>
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

MeshPtr Triangle() {
    auto m = std::make_shared<Mesh>("Tri");
    m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    m->SetTriangles({0, 1, 2});
    m->RecalculateBounds();
    return m;
}

TEST(Mesh, BoundsFollowVerticesOnlyWhenRecalculated) {
    MeshPtr m = Triangle();
    EXPECT_EQ(m->bounds().center, Vector3(0.5f, 0.5f, 0));
    auto v = m->vertices();
    v[2] = {3, 0, 0};
    unsigned before = m->version();
    m->SetVertices(v);
    EXPECT_NE(m->version(), before) << "an edit must reach the GPU copy";
    EXPECT_EQ(m->bounds().max(), Vector3(1, 1, 0)) << "bounds stay until recalculated";
    m->RecalculateBounds();
    EXPECT_EQ(m->bounds().max(), Vector3(3, 1, 0));
}

TEST(Mesh, RefusesBadIndicesAndMismatchedAttributes) {
    LogCapture log;
    MeshPtr m = Triangle();
    EXPECT_FALSE(m->SetTriangles({0, 1, 7})) << "index beyond the vertex count";
    EXPECT_FALSE(m->SetTriangles({0, 1})) << "not whole triangles";
    EXPECT_EQ(m->GetTriangles(0).size(), 3u) << "the old triangles stay";
    EXPECT_FALSE(m->SetNormals({{0, 0, 1}}));
    EXPECT_TRUE(m->normals().empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_TRUE(m->GetTriangles(5).empty()) << "unknown sub-mesh reads empty";
}

TEST(Mesh, RecalculatedNormalsFaceOutOfEveryPrimitive) {
    // The factory's winding and RecalculateNormals must agree: recomputed normals point away from the centre.
    struct Case {
        const char* name;
        MeshPtr mesh;
    };
    for (const Case& c :
         {Case{"box", MeshFactory::Box({1, 2, 3})}, Case{"sphere", MeshFactory::Sphere(1.0f)},
          Case{"cylinder", MeshFactory::Cylinder(0.4f, 0.3f)}, Case{"ramp", MeshFactory::Ramp(2, 4, 1)}}) {
        SCOPED_TRACE(c.name);
        Mesh& m = *c.mesh;
        auto authored = m.normals();
        m.RecalculateNormals();
        Vector3 centre = m.bounds().center;
        ASSERT_EQ(authored.size(), m.normals().size());
        for (int i = 0; i < m.vertexCount(); ++i) {
            EXPECT_GT(Vector3::Dot(m.normals()[i], authored[i]), 0.99f) << "vertex " << i;
            EXPECT_GE(Vector3::Dot(m.normals()[i], m.vertices()[i] - centre), -1e-4f) << "vertex " << i;
        }
    }
}

TEST(MeshFilter, InstanceCopyOnFirstAccessLeavesTheSharedMeshAlone) {
    Engine engine;
    MeshPtr shared = Triangle();
    GameObject* a = engine.activeScene().CreateGameObject("A");
    auto* fa = a->AddComponent<MeshFilter>(shared);
    GameObject* b = engine.activeScene().CreateGameObject("B");
    auto* fb = b->AddComponent<MeshFilter>(shared);

    MeshPtr own = fa->mesh();
    EXPECT_NE(own, shared);
    EXPECT_EQ(fa->mesh(), own) << "one copy per object";
    EXPECT_EQ(fa->sharedMesh(), own) << "the object now shows its copy";
    auto v = own->vertices();
    v[0] = {-5, 0, 0};
    own->SetVertices(v);
    EXPECT_EQ(shared->vertices()[0], Vector3(0, 0, 0));
    EXPECT_EQ(fb->sharedMesh(), shared);

    GameObject* clone = Instantiate(*a);
    auto* fc = clone->GetComponent<MeshFilter>();
    EXPECT_EQ(fc->sharedMesh(), own) << "a clone starts with what the original showed";
    EXPECT_NE(fc->mesh(), own) << "and bends its own copy";

    fa->SetSharedMesh(shared);
    EXPECT_FALSE(fa->hasInstanceMesh());
    EXPECT_NE(fa->mesh(), shared);
}

TEST(MeshFactory, CarBodyIsDenseAndHasItsPanels) {
    CarBodyMeshes car = MeshFactory::CarBody();
    EXPECT_GE(car.body->vertexCount(), 2000);
    EXPECT_EQ(car.body->subMeshCount(), 2);
    EXPECT_FALSE(car.body->GetTriangles(1).empty()) << "windows";
    Bounds b = car.body->bounds();
    EXPECT_NEAR(b.size().z, 4.2f, 0.01f);
    EXPECT_NEAR(b.size().x, 1.8f, 0.01f);
    EXPECT_NEAR(b.max().y, 1.42f, 0.05f);
    std::vector<std::string> names;
    for (auto& p : car.panels) {
        names.push_back(p.name);
        EXPECT_GT(p.mesh->vertexCount(), 0) << p.name;
        // Each panel, placed at its local position, sits on the body's surface.
        Bounds pb = p.mesh->bounds();
        pb.center += p.localPosition;
        Bounds grown = b;
        grown.Expand(0.2f);
        EXPECT_TRUE(grown.Contains(pb.min()) && grown.Contains(pb.max())) << p.name;
    }
    for (const char* n : {"Hood", "Trunk", "DoorFrontLeft", "DoorFrontRight", "DoorRearLeft", "DoorRearRight",
                          "BumperFront", "BumperRear"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    ASSERT_EQ(car.wheelPositions.size(), 4u);
    EXPECT_LT(car.wheelPositions[0].x, 0.0f);
    EXPECT_GT(car.wheelPositions[0].z, 0.0f) << "front-left first";
}

// Ray/triangle crossing for the parity test below (Möller–Trumbore).
bool RayHits(Vector3 origin, Vector3 dir, Vector3 a, Vector3 b, Vector3 c) {
    Vector3 e1 = b - a, e2 = c - a, p = Vector3::Cross(dir, e2);
    float det = Vector3::Dot(e1, p);
    if (std::fabs(det) < 1e-9f) return false;
    Vector3 t = origin - a;
    float u = Vector3::Dot(t, p) / det;
    if (u < 0 || u > 1) return false;
    Vector3 q = Vector3::Cross(t, e1);
    float v = Vector3::Dot(dir, q) / det;
    if (v < 0 || u + v > 1) return false;
    return Vector3::Dot(e2, q) / det > 0;
}

TEST(MeshFactory, CarBodyFacesPointOutwards) {
    // A point just in front of each face must lie outside the closed body (even number of crossings).
    CarBodyMeshes car = MeshFactory::CarBody();
    Mesh& m = *car.body;
    std::vector<uint32_t> tris = m.triangles();
    const auto& v = m.vertices();
    const Vector3 dir = Vector3(0.0123f, 1.0f, 0.0371f).normalized();
    int inward = 0, checked = 0;
    for (size_t i = 0; i < tris.size(); i += 3) {
        Vector3 a = v[tris[i]], b = v[tris[i + 1]], c = v[tris[i + 2]];
        Vector3 n = Vector3::Cross(b - a, c - a);
        if (n.sqrMagnitude() < 1e-8f) continue;
        Vector3 probe = (a + b + c) / 3.0f + n.normalized() * 0.005f;
        int crossings = 0;
        for (size_t j = 0; j < tris.size(); j += 3)
            crossings += RayHits(probe, dir, v[tris[j]], v[tris[j + 1]], v[tris[j + 2]]) ? 1 : 0;
        ++checked;
        if (crossings % 2 == 1) ++inward;
    }
    EXPECT_GT(checked, 1000);
    EXPECT_LE(inward, checked / 100) << "faces whose front looks into the body";
}

} // namespace
} // namespace crumple::test
