// The settings asset as the game reads it through B: the packaged file's values, and the load rule (retried
// while missing, kept once found, built-in defaults with an error meanwhile).
#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/LayerNames.h"
#include "game/Scripts/Utils/B.h"
#include "game/Scripts/Utils/C.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace crumple {
namespace {

TEST(Settings, PackagedAssetReadsAsAuthored) {
    AssetDatabase db(CRUMPLE_SOURCE_DIR "/assets");
    auto settings = B::TryLoad();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(&B::Settings(), settings.get());
    EXPECT_EQ(B::GameSettings().EnumMeasurementSystem, MeasurementSystem::KM);
    EXPECT_EQ(static_cast<int>(B::GameSettings().LayerForAiDetection),
              LayerNames::NameToLayer("AIDetection"));
    EXPECT_GE(LayerNames::NameToLayer("AIDetection"), 8);
    // Templates named by the settings resolve when their files exist.
    const ResourcesSettings& r = B::ResourcesSettings();
    EXPECT_EQ(static_cast<bool>(r.PlayerControllerPrefab), db.Exists("templates/PlayerController.json"));
    EXPECT_EQ(static_cast<bool>(r.KestrelMainCamera), db.Exists("templates/KestrelMainCamera.json"));
    EXPECT_FLOAT_EQ(C::MPHMult, 2.2369363f);
    EXPECT_FLOAT_EQ(C::KPHMult, 3.6f);
}

TEST(Settings, MissingAssetIsRetriedUntilFoundThenKept) {
    auto root = std::filesystem::temp_directory_path() / "crumple-settings-test";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    {
        AssetDatabase db(root.string());
        LogCapture log;
        EXPECT_EQ(B::TryLoad(), nullptr);
        // Meanwhile every use reports the missing asset and reads the built-in defaults.
        EXPECT_EQ(B::GameSettings().EnumMeasurementSystem, MeasurementSystem::KM);
        EXPECT_FALSE(B::ResourcesSettings().PlayerControllerPrefab);
        EXPECT_TRUE(log.Contains("Settings.json"));
        EXPECT_GE(log.Count(LogLevel::Error), 2);

        std::ofstream(root / "Settings.json") << R"({"GameSettings": {"EnumMeasurementSystem": "Mile"}})";
        auto found = B::TryLoad();
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(B::GameSettings().EnumMeasurementSystem, MeasurementSystem::Mile);

        std::ofstream(root / "Settings.json") << R"({"GameSettings": {"EnumMeasurementSystem": "KM"}})";
        EXPECT_EQ(B::TryLoad(), found);
        EXPECT_EQ(B::GameSettings().EnumMeasurementSystem, MeasurementSystem::Mile);
    }
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace crumple
