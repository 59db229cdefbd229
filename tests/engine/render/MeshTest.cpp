// Meshes, per-object copies, procedural shapes and the car body generator.
#include "engine/core/Log.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Engine.h"
#include <cmath>
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// A right triangle in the plane z = 0 with legs of length 1, so its bounds run from (0, 0, 0) to
// (1, 1, 0). It has no normals, which the tests below rely on. Vertices go in before the triangles
// because indices are checked against the vertex count.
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
    // This is a copy, so the mesh sees the moved corner only once SetVertices hands it back.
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
    // Three vertices allow indices 0 to 2.
    EXPECT_FALSE(m->SetTriangles({0, 1, 7})) << "index beyond the vertex count";
    EXPECT_FALSE(m->SetTriangles({0, 1})) << "not whole triangles";
    EXPECT_EQ(m->GetTriangles(0).size(), 3u) << "the old triangles stay";
    // One normal for three vertices is refused whole, leaving the list empty. With the two refused
    // index lists that makes the three errors counted below.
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
        // Copied before RecalculateNormals replaces the factory's normals, otherwise the mesh
        // would be compared with itself.
        auto authored = m.normals();
        m.RecalculateNormals();
        Vector3 centre = m.bounds().center;
        ASSERT_EQ(authored.size(), m.normals().size());
        for (int i = 0; i < m.vertexCount(); ++i) {
            // A dot product of 0.99 allows about 8 degrees between the two normals, while reversed
            // winding would give a value near -1.
            EXPECT_GT(Vector3::Dot(m.normals()[i], authored[i]), 0.99f) << "vertex " << i;
            // A face whose plane passes through the centre gives a product of 0, so the limit sits
            // just below zero to absorb rounding.
            EXPECT_GE(Vector3::Dot(m.normals()[i], m.vertices()[i] - centre), -1e-4f) << "vertex " << i;
        }
    }
}

TEST(Mesh, NormalsAskedForAreWorkedOutOnReadUnlessReplacedFirst) {
    // RecalculateNormals defers the work to the first read; what happens before that read must win.
    MeshPtr m = Triangle();
    // The version has to change at the request itself, before any normal is worked out, or the
    // back-end would see no reason to upload again.
    const unsigned before = m->version();
    m->RecalculateNormals();
    EXPECT_NE(m->version(), before) << "the back-end must re-upload";
    ASSERT_EQ(m->normals().size(), 3u);
    const Vector3 computed = m->normals()[0];
    EXPECT_NEAR(computed.magnitude(), 1.0f, 1e-5f);

    m->RecalculateNormals();
    // The triangle lies flat in z = 0, so its computed normal points along z. Reading (1, 0, 0)
    // can therefore only mean that the pending request was dropped.
    ASSERT_TRUE(m->SetNormals({{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(m->normals()[0], Vector3(1, 0, 0)) << "normals set after the request replace it";

    m->RecalculateNormals();
    // Going from three vertices to four leaves three normals that no longer match, so the list
    // becomes empty instead of being computed on the next read.
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    EXPECT_TRUE(m->normals().empty()) << "a new vertex count drops the request with the old normals";
}

TEST(MeshFilter, InstanceCopyOnFirstAccessLeavesTheSharedMeshAlone) {
    Engine engine;
    MeshPtr shared = Triangle();
    GameObject* a = engine.activeScene().CreateGameObject("A");
    auto* fa = a->AddComponent<MeshFilter>(shared);
    GameObject* b = engine.activeScene().CreateGameObject("B");
    auto* fb = b->AddComponent<MeshFilter>(shared);

    // mesh() makes the object's own copy on its first call, while sharedMesh() only reports what
    // is shown and never copies. Code that bends vertices must go through mesh(), or it would bend
    // every object using the shared one.
    MeshPtr own = fa->mesh();
    EXPECT_NE(own, shared);
    EXPECT_EQ(fa->mesh(), own) << "one copy per object";
    EXPECT_EQ(fa->sharedMesh(), own) << "the object now shows its copy";
    auto v = own->vertices();
    v[0] = {-5, 0, 0};
    own->SetVertices(v);
    EXPECT_EQ(shared->vertices()[0], Vector3(0, 0, 0));
    EXPECT_EQ(fb->sharedMesh(), shared);

    // The clone shares A's bent copy until its own first mesh() call, which copies again so that
    // the two can then be bent apart.
    GameObject* clone = Instantiate(*a);
    auto* fc = clone->GetComponent<MeshFilter>();
    EXPECT_EQ(fc->sharedMesh(), own) << "a clone starts with what the original showed";
    EXPECT_NE(fc->mesh(), own) << "and bends its own copy";

    // Assigning a shared mesh discards the object's copy, and the next mesh() call makes a new one
    // from the mesh just assigned.
    fa->SetSharedMesh(shared);
    EXPECT_FALSE(fa->hasInstanceMesh());
    EXPECT_NE(fa->mesh(), shared);
}

} // namespace
} // namespace crumple::test
