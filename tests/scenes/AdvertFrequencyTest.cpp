// Adverts as a player meets them over a quarter of an hour: the real menus and levels ask for their breaks
// as authored (the map and lists on opening, water levels on opening and on their fuel timer, restarts),
// and the local advertising service answers with its frequency cap. No two adverts come closer than the
// authored interval and none comes on the screen right after the one that had the last.
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/LocalAdvertisingService.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "game/Scripts/Utils/B.h"
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace crumple::test {
namespace {

namespace fs = std::filesystem;

struct Visit {
    const char* scene;
    float seconds;
};

// A session through menus and levels: the route that once met an advert on each of map, list and level in
// a row, quick restarts, and long stays in levels with break timers.
const Visit kRoute[] = {
    {"MainScene", 4},     {"Map", 6},        {"RaceLevels", 5},  {"Race1", 70},     {"Race1", 25},
    {"Map", 4},           {"RampLevels", 4}, {"Ramp1", 40},      {"Ramp1", 15},     {"Ramp2", 50},
    {"RampLevels", 5},    {"Map", 5},        {"CrashLevels", 5}, {"Crash1", 160},   {"Map", 3},
    {"PursuitLevels", 3}, {"Pursuit1", 45},  {"Map", 8},         {"RampLevels", 6}, {"Ramp3", 200},
};

TEST(AdvertFrequency, AFifteenMinuteSessionNeverHasTwoAdvertsCloserThanTheInterval) {
    const fs::path dir = fs::temp_directory_path() / ("crumple-adfreq-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    KeyValueStore store(dir / "prefs.json");
    store.SetInt(LocalAdvertisingService::kConsentKey, 1);

    Engine engine;
    AssetDatabase assets(CRUMPLE_SOURCE_DIR "/assets");
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    LocalAdvertisingService::Options options;
    options.logFile = dir / "ads.log";
    options.store = &store;
    options.overlay = false;
    auto* ads = engine.AddSystem(std::make_unique<LocalAdvertisingService>(options));

    const float interval = B::GameSettings().AdIntervalSeconds;
    struct Shown {
        double at;
        int screen;
    };
    std::vector<Shown> shown;
    int screen = 0;
    bool up = false;
    constexpr float kFrame = 0.05f;
    constexpr double kSession = 15.0 * 60.0;
    while (engine.time().realtimeSinceStartup < kSession) {
        for (const Visit& visit : kRoute) {
            if (engine.time().realtimeSinceStartup >= kSession) break;
            ASSERT_TRUE(SceneManager::Get().OpenNow(visit.scene)) << visit.scene;
            ++screen;
            for (float t = 0.0f; t < visit.seconds; t += kFrame) {
                engine.Step(kFrame);
                bool now = ads->interstitial().has_value();
                if (now && !up) shown.push_back({engine.time().realtimeSinceStartup, screen});
                up = now;
                // The player closes it as soon as the close button works.
                if (now && ads->secondsUntilClose() == 0) ads->CloseInterstitial();
            }
        }
    }
    fs::remove_all(dir);

    ASSERT_GE(shown.size(), 3u) << "the breaks still bring adverts";
    for (size_t i = 0; i < shown.size(); ++i) {
        std::printf("[ measured ] advert %zu at %.0f s on screen %d\n", i + 1, shown[i].at, shown[i].screen);
        if (i == 0) continue;
        EXPECT_GE(shown[i].at - shown[i - 1].at, interval - 0.01) << "advert " << i + 1;
        EXPECT_NE(shown[i].screen, shown[i - 1].screen + 1) << "advert " << i + 1 << ": the screen after";
    }
}

} // namespace
} // namespace crumple::test
