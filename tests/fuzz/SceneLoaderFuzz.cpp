// Feeds arbitrary bytes to the scene loader as a scene file and as a template, then clones what loaded.
// Templates referenced by "@templates/..." come from the test fixtures.
#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace crumple;

namespace {

void CloneRoots(Scene& scene) {
    for (GameObject* root : scene.rootObjects()) {
        CloneMap map;
        scene.CloneTree(*root, nullptr, map);
        for (auto& [from, to] : map)
            if (auto* c = dynamic_cast<Component*>(to)) c->RemapReferences(map);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static AssetDatabase* db = [] {
        Log::SetStderrEnabled(false);
        return new AssetDatabase(CRUMPLE_SOURCE_DIR "/tests/fixtures/assets");
    }();
    static int runs = 0;
    // Inputs may name any number of missing templates; keep the failure cache from growing without end.
    if (++runs % 5000 == 0) db->Clear();

    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto doc = AssetDatabase::ParseJson(text, "fuzz.json");
    if (!doc) return 0;
    if (auto scene = SceneLoader::ReadScene(*db, *doc, "fuzz.json", "fuzz", -1)) CloneRoots(*scene);
    Scene library("fuzz-templates");
    SceneLoader::ReadTemplate(*db, *doc, "fuzz.json", library);
    CloneRoots(library);
    return 0;
}
