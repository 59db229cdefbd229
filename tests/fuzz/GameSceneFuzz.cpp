// A scene or template file with every component of the game registered: the HUD, menus, panels, AI
// drivers, vehicles and levels all arrive through here, so their authored fields are fuzzed too. Loaded
// headless and stepped a few frames.
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "fuzz/LoaderFuzz.h"

using namespace crumple;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static AssetDatabase* db = new AssetDatabase(CRUMPLE_SOURCE_DIR "/assets");
    static int runs = 0;
    if (++runs % 2000 == 0) db->Clear(); // templates named by inputs would pile up
    auto doc = AssetDatabase::ParseJson(fuzz::Text(data, size), "fuzz.json");
    if (!doc) return 0;
    Engine engine;
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    auto scene = SceneLoader::ReadScene(*db, *doc, "fuzz.json", "fuzz", -1);
    if (!scene) return 0;
    engine.ReplaceActiveScene(std::move(scene));
    for (int i = 0; i < 3; ++i)
        engine.Step(0.02f);
    return 0;
}
