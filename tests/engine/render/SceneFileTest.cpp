// Render components authored in scene files: render settings apply, and bad mesh and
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

// Parses small JSON texts and feeds them to the scene, mesh and terrain readers to see what gets
// through and what is reported. The scene reader is lenient: a bad field costs one logged error
// and the rest of the scene still loads. The mesh and terrain readers are strict: one fault gives
// a null result and fills the error string passed in. The refusal tests walk a table that pairs
// each text with a word its message must contain.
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
    // Only shadowDistance is at fault, a word where a number belongs. The two fields beside it in
    // the same block must still apply, so the count is 1 and the scene is not null.
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(log.Contains("shadowDistance", LogLevel::Error));
    engine.ReplaceActiveScene(std::move(scene));
    EXPECT_FLOAT_EQ(system->environment.fogDensity, 0.02f);
    // The last two hex digits are blue: 0x30 is 48, and 48 / 255 is about 0.188.
    EXPECT_NEAR(system->environment.skyZenith.b, 0x30 / 255.0f, 1e-4f);
    EXPECT_FLOAT_EQ(system->environment.shadowDistance, RenderEnvironment{}.shadowDistance)
        << "bad value skipped";
}

TEST(SceneFile, BadMeshFilesAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* says;
    };
    // In the triangle cases, index 5 points past two vertices, the first vertex has two numbers
    // instead of three, and two indices cannot make a triangle.
    const Case cases[] = {
        {R"([1, 2])", "JSON object"},
        {R"({"size": [1, 1, 1]})", "generator"},
        {R"({"generator": "Teapot"})", "Teapot"},
        {R"({"generator": "Box", "size": [1, -1, 1]})", "size"},
        {R"({"generator": "Sphere", "radius": "big"})", "radius"},
        {R"({"vertices": [[0, 0, 0], [1, 0, 0]], "triangles": [0, 1, 5]})", "triangles"},
        {R"({"vertices": [[0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2]})", "vertices"},
        {R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1]})", "whole triangles"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left by the one before cannot satisfy the
        // check.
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
    // The edges (0,1,0) and (1,0,0) have the cross product (0,0,-1), which gives the normal its
    // sign. The file lists no normals, so the reader has to work them out.
    EXPECT_LT(tri->normals()[0].z, -0.99f) << "clockwise seen from -Z faces -Z";
}

TEST(SceneFile, BadTerrainFilesAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* says;
    };
    // Resolution 3 means a grid of 3 x 3 = 9 heights and two are given. One layer at resolution 2
    // needs 4 weights and gets 3. Layer 3 does not exist when a single layer is listed.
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
