// The game's car-body generator: a dense closed body with its panels, reachable from mesh files, and the
// lit test scene that shows it, loaded from its file.
#include "game/Content/CarBodyGenerator.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshAsset.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Terrain.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace crumple::test {
namespace {

// Builds car bodies with the generator, directly and through the mesh file loader, and judges them
// by measurement: vertex counts, bounds, submeshes and named parts. RayHits serves the test of
// face direction, which casts a ray from every usable face through the whole body. The scene test
// loads a scene and hands it to the engine before it looks for components, since those lookups
// take no scene argument. The remaining tests add up the vertices of the sedan's mesh files and
// build the variant whose windows are meshes of their own.
TEST(CarBodyGenerator, CarBodyIsDenseAndHasItsPanels) {
    CarBodyMeshes car = CarBodyGenerator::Build();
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
        // Panel vertices are relative to the panel's own place, so moving the centre of the box
        // puts it in body space without changing its size.
        pb.center += p.localPosition;
        Bounds grown = b;
        grown.Expand(0.2f);
        // Both boxes are aligned to the axes, so testing the two opposite corners is enough to
        // show that the whole panel box lies inside.
        EXPECT_TRUE(grown.Contains(pb.min()) && grown.Contains(pb.max())) << p.name;
    }
    // The list is a minimum: a further panel passes, while a missing or renamed one fails.
    for (const char* n : {"Hood", "Trunk", "DoorFrontLeft", "DoorFrontRight", "DoorRearLeft", "DoorRearRight",
                          "BumperFront", "BumperRear"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    // Has to stop the test on failure, because the next checks index the first wheel.
    ASSERT_EQ(car.wheelPositions.size(), 4u);
    EXPECT_LT(car.wheelPositions[0].x, 0.0f);
    EXPECT_GT(car.wheelPositions[0].z, 0.0f) << "front-left first";
}

// Ray/triangle crossing for the parity test below (Möller–Trumbore).
bool RayHits(Vector3 origin, Vector3 dir, Vector3 a, Vector3 b, Vector3 c) {
    Vector3 e1 = b - a, e2 = c - a, p = Vector3::Cross(dir, e2);
    float det = Vector3::Dot(e1, p);
    // A determinant near zero means the ray runs parallel to the triangle's plane, or the triangle
    // has no area; dividing by it would give useless coordinates.
    if (std::fabs(det) < 1e-9f) return false;
    Vector3 t = origin - a;
    // u and v are the hit's weights towards b and c. For a = (0,0,0), b = (1,0,0), c = (0,0,1), a
    // ray from (0.25,-1,0.25) straight up gives det 1, u 0.25 and v 0.25, so it is inside, at
    // distance 1.
    float u = Vector3::Dot(t, p) / det;
    if (u < 0 || u > 1) return false;
    Vector3 q = Vector3::Cross(t, e1);
    float v = Vector3::Dot(dir, q) / det;
    if (v < 0 || u + v > 1) return false;
    // Counts crossings ahead of the origin only. One behind it would change the parity and turn an
    // outside point into an inside one.
    return Vector3::Dot(e2, q) / det > 0;
}

TEST(CarBodyGenerator, CarBodyFacesPointOutwards) {
    // A point just in front of each face must lie outside the closed body (even number of crossings).
    CarBodyMeshes car = CarBodyGenerator::Build();
    Mesh& m = *car.body;
    std::vector<uint32_t> tris = m.triangles();
    const auto& v = m.vertices();
    // Tilted slightly off vertical so that the ray is unlikely to run along a face or through a
    // shared edge, where one crossing could count twice or not at all.
    const Vector3 dir = Vector3(0.0123f, 1.0f, 0.0371f).normalized();
    int inward = 0, checked = 0;
    for (size_t i = 0; i < tris.size(); i += 3) {
        Vector3 a = v[tris[i]], b = v[tris[i + 1]], c = v[tris[i + 2]];
        // The winding order decides which side is the front. A triangle wound the wrong way gets a
        // normal into the body, its probe lands inside, and the number of crossings comes out odd.
        Vector3 n = Vector3::Cross(b - a, c - a);
        // The length of the cross product is twice the area, so this skips triangles below about
        // 0.00005 square units, whose normal is too unreliable to place a probe.
        if (n.sqrMagnitude() < 1e-8f) continue;
        // The probe starts at the centroid, a small step off the face, to keep it clear of the
        // face's own plane.
        Vector3 probe = (a + b + c) / 3.0f + n.normalized() * 0.005f;
        int crossings = 0;
        // Every probe is tested against the full mesh, so the cost grows with the square of the
        // triangle count.
        for (size_t j = 0; j < tris.size(); j += 3)
            crossings += RayHits(probe, dir, v[tris[j]], v[tris[j + 1]], v[tris[j + 2]]) ? 1 : 0;
        ++checked;
        if (crossings % 2 == 1) ++inward;
    }
    // Without a minimum, a mesh whose faces were all skipped would pass with nothing tested.
    EXPECT_GT(checked, 1000);
    // Allows one face in a hundred, rounded down: 1500 checked faces may have 15 that look inward.
    EXPECT_LE(inward, checked / 100) << "faces whose front looks into the body";
}

TEST(CarBodyGenerator, MeshFilesNameItsPartsAndAnUnknownPartIsRefused) {
    std::string error;
    // The loader reports a refusal by a null mesh and a text in `error`. The JSON in this test is
    // well formed throughout, so what is refused is its content and not its syntax.
    MeshPtr hood =
        MeshAsset::FromJson(nlohmann::json::parse(R"({"generator": "CarBody", "part": "Hood"})"), error);
    ASSERT_NE(hood, nullptr) << error;
    EXPECT_GT(hood->vertexCount(), 0);
    EXPECT_EQ(
        MeshAsset::FromJson(nlohmann::json::parse(R"({"generator": "CarBody", "part": "Spoiler"})"), error),
        nullptr);
    // The message has to repeat the unknown name, so that the author of a mesh file can find the
    // misspelt part.
    EXPECT_NE(error.find("Spoiler"), std::string::npos) << error;
    EXPECT_EQ(MeshAsset::FromJson(nlohmann::json::parse(R"({"generator": "CarBody", "length": -1})"), error),
              nullptr);
    EXPECT_NE(error.find("length"), std::string::npos) << error;
    // A part of the wrong type used to throw out of the loader.
    EXPECT_EQ(MeshAsset::FromJson(nlohmann::json::parse(R"({"generator": "CarBody", "part": 5})"), error),
              nullptr);
    EXPECT_NE(error.find("/part must be a string"), std::string::npos) << error;
}

TEST(TestScene, LoadsFromItsFileWithItsRenderComponents) {
    Engine engine;
    AssetDatabase db{CRUMPLE_SOURCE_DIR "/assets"};
    // Must exist before the load, or errors logged while loading would not be counted.
    LogCapture log;
    // Starts at a value that is no valid count, so the check for 0 also proves that the loader
    // filled it in.
    int errors = -1;
    auto scene = SceneLoader::LoadScene(db, "scenes/test_scene.json", "test_scene", -1, &errors);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // Ownership moves to the engine here and `scene` is empty afterwards; `live` is the way to
    // reach the objects from now on.
    Scene& live = engine.ReplaceActiveScene(std::move(scene));

    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 55.0f);
    Light* sun = FindObjectOfType<Light>();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->type, LightType::Directional);
    EXPECT_TRUE(sun->shadows);

    GameObject* body = live.Find("Body");
    ASSERT_NE(body, nullptr);
    auto* filter = body->GetComponent<MeshFilter>();
    ASSERT_TRUE(filter && filter->sharedMesh());
    EXPECT_GE(filter->sharedMesh()->vertexCount(), 2000);
    auto* renderer = body->GetComponent<MeshRenderer>();
    // One material for each of the body's two submeshes. The second submesh holds the windows,
    // which is why the material at index 1 has to be transparent.
    ASSERT_EQ(renderer->sharedMaterials().size(), 2u);
    EXPECT_EQ(renderer->sharedMaterials()[1]->blendMode, BlendMode::Transparent);
    GameObject* crateA = live.Find("Crate");
    ASSERT_NE(crateA, nullptr);
    std::vector<MeshFilter*> filters = FindObjectsOfType<MeshFilter>();
    int boxes = 0;
    // Compares mesh identity, not shape: separately loaded copies of the same file would not
    // match. The crate counts itself, so 3 means that at least two other objects share its mesh.
    for (MeshFilter* f : filters)
        boxes += f->sharedMesh() == crateA->GetComponent<MeshFilter>()->sharedMesh();
    EXPECT_GE(boxes, 3) << "one mesh file is loaded once and shared";

    auto* smoke = FindObjectOfType<ParticleSystem>();
    ASSERT_NE(smoke, nullptr);
    EXPECT_FLOAT_EQ(smoke->emission.rateOverTime, 18.0f);
    auto* hills = FindObjectOfType<Terrain>();
    ASSERT_TRUE(hills && hills->terrainData);
    EXPECT_EQ(hills->terrainData->alphamapLayers(), 2);
    EXPECT_GT(hills->GetMesh()->vertexCount(), 1000);
}

} // namespace
} // namespace crumple::test

namespace crumple::test {
namespace {

// The sedan's damageable meshes, as its mesh files build them: dense enough to dent where cars are hit,
// light enough to bend and upload every physics step.
TEST(CarBodyGenerator, SedanMeshesStayInTheDentingVertexBudget) {
    int total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CRUMPLE_SOURCE_DIR "/assets/meshes")) {
        std::string file = entry.path().filename().string();
        // Keeps names that begin with "sedan_" and leaves out the collision mesh, which is not
        // among the meshes that dent.
        if (file.rfind("sedan_", 0) != 0 || file == "sedan_collision.json") continue;
        std::string error;
        MeshPtr mesh = MeshAsset::Load(entry.path().string(), error);
        ASSERT_NE(mesh, nullptr) << file << ": " << error;
        total += mesh->vertexCount();
    }
    std::printf("[ measured ] sedan: %d vertices in its deformable meshes\n", total);
    // The lower limit also catches a folder in which no sedan file matched, since the total would
    // then be 0.
    EXPECT_GE(total, 20000);
    EXPECT_LE(total, 60000);
}

TEST(CarBodyGenerator, SeparateGlassPanesSitInTheBodyAndDoorWindowsRideTheirDoors) {
    CarBodySettings s;
    s.separateGlass = true;
    CarBodyMeshes car = CarBodyGenerator::Build(s);
    // The default body has two submeshes, the second for windows; with separate glass that one is
    // gone and the panes come in `car.glass`.
    EXPECT_EQ(car.body->subMeshCount(), 1);
    std::vector<std::string> names;
    for (const CarGlass& g : car.glass) {
        names.push_back(g.name);
        EXPECT_GT(g.mesh->vertexCount(), 0) << g.name;
        // Panes outside the doors belong to the body itself, shown by an empty parent, so the door
        // checks below do not apply to them.
        if (g.name.rfind("GlassDoor", 0) != 0) {
            EXPECT_EQ(g.parent, "") << g.name;
            continue;
        }
        // Door-relative: put back at its door's place it lies on the body's side above the belt.
        auto door = std::find_if(car.panels.begin(), car.panels.end(),
                                 [&](const CarPanel& p) { return p.name == g.parent; });
        ASSERT_NE(door, car.panels.end()) << g.name;
        Bounds b = g.mesh->bounds();
        b.center += door->localPosition;
        EXPECT_GT(b.min().y, s.beltHeight - 0.1f) << g.name;
        // The absolute value covers left and right doors alike. With a width of 1.8 the pane's
        // centre must be more than 0.54 from the middle.
        EXPECT_GT(std::fabs(b.center.x), s.width * 0.3f) << g.name;
    }
    for (const char* n : {"GlassFront", "GlassRear", "GlassDoorFrontLeft", "GlassDoorFrontRight",
                          "GlassDoorRearLeft", "GlassDoorRearRight"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    // The collision hull is coarse and closed over the same outline.
    EXPECT_LT(car.collision->vertexCount(), 400);
    EXPECT_NEAR(car.collision->bounds().size().z, s.length, 0.01f);
}

} // namespace
} // namespace crumple::test
