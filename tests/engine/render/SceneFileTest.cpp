// Render components authored in scene files: the test scene loads without errors, and bad mesh and
// terrain files are refused with a message saying what is wrong.
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/Light.h"
#include "engine/render/MeshAsset.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Terrain.h"
#include "engine/render/TerrainDataAsset.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace crumple::test {
namespace {

TEST(SceneFile, TestSceneLoadsWithItsRenderComponents) {
    Engine engine;
    AssetDatabase db{CRUMPLE_SOURCE_DIR "/assets"};
    LogCapture log;
    int errors = -1;
    auto scene = SceneLoader::LoadScene(db, "scenes/test_scene.json", "test_scene", -1, &errors);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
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
    ASSERT_EQ(renderer->sharedMaterials().size(), 2u);
    EXPECT_EQ(renderer->sharedMaterials()[1]->blendMode, BlendMode::Transparent);
    GameObject* crateA = live.Find("Crate");
    ASSERT_NE(crateA, nullptr);
    std::vector<MeshFilter*> filters = FindObjectsOfType<MeshFilter>();
    int boxes = 0;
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

TEST(SceneFile, RenderSettingsSetTheLookAndReportBadValues) {
    Engine engine;
    auto* system = engine.AddSystem(std::make_unique<RenderSystem>(std::make_unique<HeadlessBackend>()));
    AssetDatabase db{CRUMPLE_SOURCE_DIR "/assets"};
    auto doc =
        nlohmann::json::parse(R"({"objects": [{"name": "Look", "components": [{"type": "RenderSettings",
        "fields": {"environment": {"fogDensity": 0.02, "skyZenith": "#102030", "shadowDistance": "far"}}}]}]})");
    LogCapture log;
    int errors = 0;
    auto scene = SceneLoader::ReadScene(db, doc, "look.json", "look", -1, &errors);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(log.Contains("shadowDistance", LogLevel::Error));
    engine.ReplaceActiveScene(std::move(scene));
    EXPECT_FLOAT_EQ(system->environment.fogDensity, 0.02f);
    EXPECT_NEAR(system->environment.skyZenith.b, 0x30 / 255.0f, 1e-4f);
    EXPECT_FLOAT_EQ(system->environment.shadowDistance, RenderEnvironment{}.shadowDistance)
        << "bad value skipped";
}

TEST(SceneFile, BadMeshFilesAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* says;
    };
    const Case cases[] = {
        {R"([1, 2])", "JSON object"},
        {R"({"size": [1, 1, 1]})", "generator"},
        {R"({"generator": "Teapot"})", "Teapot"},
        {R"({"generator": "Box", "size": [1, -1, 1]})", "size"},
        {R"({"generator": "Sphere", "radius": "big"})", "radius"},
        {R"({"generator": "CarBody", "part": "Spoiler"})", "Spoiler"},
        {R"({"vertices": [[0, 0, 0], [1, 0, 0]], "triangles": [0, 1, 5]})", "triangles"},
        {R"({"vertices": [[0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2]})", "vertices"},
        {R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1]})", "whole triangles"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(MeshAsset::FromJson(nlohmann::json::parse(c.json), error), nullptr) << c.json;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.json << " -> " << error;
    }
    std::string error;
    MeshPtr tri = MeshAsset::FromJson(
        nlohmann::json::parse(R"({"vertices": [[0, 0, 0], [0, 1, 0], [1, 0, 0]], "triangles": [0, 1, 2]})"),
        error);
    ASSERT_NE(tri, nullptr) << error;
    EXPECT_EQ(tri->normals().size(), 3u);
    EXPECT_LT(tri->normals()[0].z, -0.99f) << "clockwise seen from -Z faces -Z";
}

TEST(SceneFile, BadTerrainFilesAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* says;
    };
    const Case cases[] = {
        {R"({"size": [0, 10, 100]})", "size"},
        {R"({"heightmapResolution": 1})", "heightmapResolution"},
        {R"({"heightmapResolution": 3, "heights": [0, 0.5]})", "heights"},
        {R"({"layers": [{"color": "green"}]})", "color"},
        {R"({"layers": [{}], "alphamapResolution": 2, "alphamaps": [1, 1, 1]})", "alphamaps"},
        {R"({"layers": [{}], "layerNoise": {"layer": 3}})", "layerNoise"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(TerrainDataAsset::FromJson(nlohmann::json::parse(c.json), error), nullptr) << c.json;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.json << " -> " << error;
    }
}

} // namespace
} // namespace crumple::test
