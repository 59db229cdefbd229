// The volume choices as the store holds them, read into mixer levels.
#include "engine/platform/VolumeSettings.h"
#include "engine/platform/KeyValueStore.h"
#include <filesystem>
#include <gtest/gtest.h>

namespace crumple {
namespace {

TEST(VolumeSettings, StoredPercentagesBecomeLevels) {
    auto file = std::filesystem::temp_directory_path() / "crumple-volume-settings.json";
    std::filesystem::remove(file);
    KeyValueStore store(file);
    AudioLevels fresh = VolumeSettings::Read(store);
    EXPECT_EQ(fresh.master, 1.0f) << "nothing stored: full volume";
    EXPECT_EQ(fresh.engine, 1.0f);
    EXPECT_EQ(fresh.effects, 1.0f);

    store.SetInt("MasterVolume", 50);
    store.SetInt("EngineVolume", 150); // held to 100
    store.SetInt("EffectsVolume", -5); // held to 0
    AudioLevels set = VolumeSettings::Read(store);
    EXPECT_FLOAT_EQ(set.master, 0.5f);
    EXPECT_FLOAT_EQ(set.engine, 1.0f);
    EXPECT_FLOAT_EQ(set.effects, 0.0f);

    store.SetString("MasterVolume", "loud"); // not an integer: the default
    EXPECT_FLOAT_EQ(VolumeSettings::Read(store).master, 1.0f);
    std::filesystem::remove(file);
}

} // namespace
} // namespace crumple
