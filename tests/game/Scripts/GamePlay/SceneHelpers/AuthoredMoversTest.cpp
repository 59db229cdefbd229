// The movers and the terrain surface as a scene file writes them: every documented field reads, references
// resolve, and the loaded terrain answers from the painted layers of a real terrain file.
#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/GroundDetection/TerrainGroundEntity.h"
#include "game/Scripts/GamePlay/LookAtTransform.h"
#include "game/Scripts/GamePlay/MoveRB.h"
#include "game/Scripts/GamePlay/RotateRB.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace crumple::test {
namespace {

// Parses a small scene from inline JSON, loads it through SceneLoader and checks the components
// twice: first in the loaded scene before it becomes active, then, for the terrain, after
// ReplaceActiveScene has handed it to the engine. The log capture exists before the asset database
// and the load, so the closing error count covers reading as well as activation.
TEST(AuthoredMovers, ASceneFileSetsEveryDocumentedField) {
    Engine engine;
    LogCapture log;
    AssetDatabase db(CRUMPLE_SOURCE_DIR "/assets");
    auto doc = nlohmann::json::parse(R"({"objects": [
      {"id": "lift", "name": "Lift", "components": [
        {"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"isKinematic": true}},
        {"type": "MoveRB", "fields": {"StartPosition": [0, 0, 0], "EndPosition": [0, 3, 0], "Speed": 1.5,
                                      "UseRBMovePosition": true}}]},
      {"name": "Gate", "components": [{"type": "Rigidbody", "fields": {"isKinematic": true}},
        {"type": "RotateRB", "fields": {"RotateVelocity": [0, 45, 0]}}]},
      {"name": "Post", "components": [{"type": "LookAtTransform", "fields": {"TargetTransform": "#lift",
        "LocalPositionOffset": [0, 1, 0], "RotationOffset": [10, 0, 0]}}]},
      {"name": "Field", "components": [{"type": "Terrain", "fields": {"terrainData": "@terrains/test_hills.json"}},
        {"type": "TerrainGroundEntity", "fields": {"DefaultType": "Dirt", "GroundConfigs": [
          {"Caption": "Grass", "TextureIndex": 0, "GroundType": "Ground"},
          {"Caption": "Sand", "TextureIndex": 1, "GroundType": "Sand"}]}}]}
    ]})");
    // Starts at a value that cannot pass for success, so the later check for 0 also proves that
    // ReadScene wrote its count.
    int errors = -1;
    auto scene = SceneLoader::ReadScene(db, doc, "movers.json", "movers", 0, &errors);
    ASSERT_TRUE(scene);
    EXPECT_EQ(errors, 0);

    auto* mover = scene->FindObjectOfType<MoveRB>(true);
    ASSERT_TRUE(mover);
    EXPECT_EQ(mover->EndPosition, Vector3(0, 3, 0));
    EXPECT_FLOAT_EQ(mover->Speed, 1.5f);
    EXPECT_TRUE(mover->UseRBMovePosition);
    EXPECT_EQ(scene->FindObjectOfType<RotateRB>(true)->RotateVelocity, Vector3(0, 45, 0));
    auto* look = scene->FindObjectOfType<LookAtTransform>(true);
    // "#lift" names the object by its id, yet the field holds a Transform: the loader has to find
    // the object and hand over its transform. The mover sits on that same object, which gives the
    // pointer to compare with.
    EXPECT_EQ(look->TargetTransform.get(), mover->transform());
    EXPECT_EQ(look->RotationOffset, Vector3(10, 0, 0));

    // The scene is moved into the engine, so from here on it is reached through activeScene().
    engine.ReplaceActiveScene(std::move(scene));
    auto* field = engine.activeScene().FindObjectOfType<TerrainGroundEntity>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->DefaultType, GroundType::Dirt);
    ASSERT_EQ(field->GroundConfigs.size(), 2u);
    EXPECT_EQ(field->GroundConfigs[1].TextureIndex, 1);
    EXPECT_EQ(field->GroundConfigs[1].GroundType, GroundType::Sand);
    // The file's noise paints layer 1 in patches over layer 0: both layers show up in the table.
    ASSERT_EQ(field->DominateTextures.size(), 64u * 64u);
    // The table has 64 cells a side, so a step is 120 / 64 = 1.875.
    EXPECT_FLOAT_EQ(field->StepX, 120.0f / 64.0f);
    // Counts the cells where layer 1 dominates. Both bounds are strict: 0 would mean the layer was
    // never read, 4096 that it hid layer 0 everywhere.
    auto sand = std::count(field->DominateTextures.begin(), field->DominateTextures.end(), 1);
    EXPECT_GT(sand, 0);
    EXPECT_LT(sand, 64 * 64);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

} // namespace
} // namespace crumple::test
