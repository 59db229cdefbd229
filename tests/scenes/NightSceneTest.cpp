// The night proving ground is the day one under the night preset: same objects apart from the lighting, so
// the two cannot drift apart; and it opens headless with its car and a dark environment.
#include "engine/platform/SceneManager.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "game/Scripts/GamePlay/VehicleComponents/Light/CarLighting.h"
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace crumple::test {
namespace {

nlohmann::json Objects(const std::string& scene) {
    std::ifstream in(std::string(CRUMPLE_SOURCE_DIR "/assets/scenes/") + scene + ".json");
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& o : j.value("objects", nlohmann::json::array()))
        if (o.value("name", "") != "Sun" && o.value("template", "") != "@templates/NightLighting.json")
            out.push_back(o);
    return out;
}

TEST(NightScene, IsTheProvingGroundUnderTheNightPreset) {
    nlohmann::json day = Objects("proving_ground"), night = Objects("proving_ground_night");
    ASSERT_FALSE(day.empty());
    EXPECT_EQ(night, day) << "change both scenes together";
}

TEST(NightScene, OpensWithItsCarAndADarkSky) {
    AssetDatabase assets{CRUMPLE_SOURCE_DIR "/assets"};
    Engine engine;
    auto* render = engine.AddSystem(std::make_unique<RenderSystem>(std::make_unique<HeadlessBackend>()));
    ASSERT_TRUE(SceneManager::Get().OpenNow("proving_ground_night"));
    engine.Step(0.02f);
    EXPECT_FALSE(FindObjectsOfType<CarLighting>().empty());
    EXPECT_LT(render->environment.ambientSky.g, 0.1f);
    EXPECT_LT(render->environment.skyZenith.b, 0.1f);
}

} // namespace
} // namespace crumple::test
