// The ghost as the Race levels author it: on each race's goal, drawing a see-through sedan body that
// nothing can touch, watching the goal the player's place comes from.
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/Scripts/GamePlay/Race/RaceGhost.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Loads the levels one after another, each into an engine and asset database built for that pass,
// and inspects the components as authored, without stepping the scene. The ASSERTs guard pointers
// that later lines dereference, and one that fails ends the whole test, so the levels after it go
// unchecked.
TEST(RaceGhostLevels, EachRaceDrawsAnUntouchableSeeThroughCar) {
    for (const char* level : {"Race1", "Race2", "Race3"}) {
        Engine engine;
        AssetDatabase assets(CRUMPLE_SOURCE_DIR "/assets");
        ASSERT_TRUE(SceneManager::Get().OpenNow(level)) << level;
        std::vector<RaceGhost*> ghosts;
        engine.activeScene().FindObjectsOfType(ghosts);
        // Exactly one is required: front() on an empty list is undefined, and a second ghost would
        // go unexamined.
        ASSERT_EQ(ghosts.size(), 1u) << level;
        RaceGhost* ghost = ghosts.front();
        ASSERT_TRUE(ghost->Places) << level << ": the ghost watches the goal";
        EXPECT_EQ(ghost->Places->gameObject(), ghost->gameObject()) << level;
        GameObject* car = ghost->Car.get();
        ASSERT_TRUE(car) << level;
        auto* filter = car->GetComponent<MeshFilter>();
        ASSERT_TRUE(filter && filter->sharedMesh()) << level;
        auto* renderer = car->GetComponent<MeshRenderer>();
        ASSERT_TRUE(renderer && renderer->sharedMaterial()) << level;
        EXPECT_TRUE(renderer->sharedMaterial()->isTransparent()) << level;
        EXPECT_FALSE(renderer->castShadows) << level;
        // The search reaches below the car object, so a collider left on a nested part fails too.
        EXPECT_TRUE(car->GetComponentsInChildren<Collider>(true).empty()) << level;
        EXPECT_TRUE(car->GetComponentsInChildren<Rigidbody>(true).empty()) << level;
    }
}

} // namespace
} // namespace crumple::test
