/*
 * Turns short asset names into database paths and loads templates through the current asset
 * database.
 */
#include "engine/platform/Resources.h"
#include "engine/core/Log.h"

namespace crumple {

std::string Resources::PathOf(std::string_view name) {
    std::string path(name);
    // "Settings" becomes "Settings.json", while a name already ending in ".json" is kept. The
    // length test comes first so that size() - 5 cannot wrap around.
    if (path.size() < 5 || path.compare(path.size() - 5, 5, ".json") != 0) path += ".json";
    return path;
}

GameObject* Resources::LoadTemplate(std::string_view name) {
    AssetDatabase& db = AssetDatabase::Current();
    const std::string path = PathOf(name);
    std::string error;
    if (!db.Resolve(path, error)) {
        Log::Error("Resources: {0}", error);
        return nullptr;
    }
    AssetDatabase::TemplateStatus status;
    GameObject* root = db.LoadTemplate(path, &status);
    if (!root && status == AssetDatabase::TemplateStatus::Missing)
        Log::Error("Resources: no template \"{0}\" ({1})", std::string(name), db.DisplayName(path));
    return root;
}

} // namespace crumple
