#pragma once
// A read context for files under an asset database: "@path" templates and shared assets load through it,
// and a missing or broken one is reported at the place that names it.
#include "engine/scene/ReadContext.h"

namespace crumple {

class AssetDatabase;

class AssetReadContext : public ReadContext {
public:
    AssetReadContext(AssetDatabase& db, std::string displayName)
        : ReadContext(std::move(displayName)), db_(db) {}

    GameObject* LoadTemplate(const std::string& path) override;
    std::shared_ptr<void> LoadAsset(const std::string& path, const AssetType& type) override;

protected:
    AssetDatabase& db() { return db_; }

private:
    AssetDatabase& db_;
};

} // namespace crumple
