#pragma once
// Builds scene objects from scene and template files (the format is described in assets/README.md).
// Bad values are reported ("FILE: POINTER: message") and skipped; only a document that is not a scene at
// all makes a load fail.
#include "engine/scene/Scene.h"
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace crumple {

class AssetDatabase;

class SceneLoader {
public:
    // Reads a scene file into a new scene that is not live yet; null when the file is missing, malformed or
    // not a scene. `errorCount` receives the number of errors reported (also on success).
    static std::unique_ptr<Scene> LoadScene(AssetDatabase& db, std::string_view assetPath, std::string name,
                                            int buildIndex, int* errorCount = nullptr);
    static std::unique_ptr<Scene> ReadScene(AssetDatabase& db, const nlohmann::json& doc,
                                            const std::string& displayName, std::string name, int buildIndex,
                                            int* errorCount = nullptr);
    // Reads a template document (its root object) into `library`; null when it has no usable root object.
    static GameObject* ReadTemplate(AssetDatabase& db, const nlohmann::json& doc,
                                    const std::string& displayName, Scene& library,
                                    int* errorCount = nullptr);
};

} // namespace crumple
