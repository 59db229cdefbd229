/*
 * Passes template and asset loads on to the asset database; a template that fails is recorded
 * through Error and comes back as null.
 */
#include "engine/scene/AssetReadContext.h"
#include "engine/scene/AssetDatabase.h"

namespace crumple {

GameObject* AssetReadContext::LoadTemplate(const std::string& path) {
    std::string error;
    if (!db_.Resolve(path, error)) {
        Error(error);
        return nullptr;
    }
    // Read only after a null root, so the database has to set it on each failing path.
    AssetDatabase::TemplateStatus status;
    GameObject* root = db_.LoadTemplate(path, &status);
    if (root) return root;
    if (status == AssetDatabase::TemplateStatus::Missing)
        Error("missing template \"" + path + "\"");
    else
        Error("template \"" + path + "\" could not be loaded");
    return nullptr;
}

std::shared_ptr<void> AssetReadContext::LoadAsset(const std::string& path, const AssetType& type) {
    return db_.LoadAsset(path, type, this);
}

} // namespace crumple
