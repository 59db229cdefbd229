#pragma once
// A shareable AI driver configuration, authored as a file under assets/AIConfigs/. Its "type" key names
// the kind (BaseAIConfigAsset, RaceAIConfigAsset, PursuitAIConfigAsset or DriftAIConfigAsset); each kind
// adds its driver's own record to the shared BaseAIConfig; a "comment" is allowed. Drivers ask for their
// record with As<T>().
#include "game/Scripts/Balance/AIConfigs/BaseAIConfig.h"
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace crumple {

class ReadContext;

class BaseAIConfigAsset {
public:
    virtual ~BaseAIConfigAsset() = default;

    BaseAIConfig AIConfig;

    // The asset as the kind T, or null when it is another kind.
    template <typename T> const T* As() const { return dynamic_cast<const T*>(this); }

    // Builds the asset a document describes: its kind from "type" (BaseAIConfigAsset when absent), then
    // its fields. An unknown kind is an error on `ctx` and gives null; bad fields are reported and skipped.
    static std::shared_ptr<BaseAIConfigAsset> FromJson(const nlohmann::json& document, ReadContext& ctx);
    // A packaged configuration by name ("AIConfigs/RaceAIConfig"), shared with the scenes that name the same
    // file; null after logging when it is missing or broken.
    static std::shared_ptr<const BaseAIConfigAsset> LoadNamed(std::string_view name);
    // Loads a file through the guarded JSON reader; null with `error` set when it cannot.
    static std::shared_ptr<BaseAIConfigAsset> Load(const std::string& path, std::string& error);

    static constexpr const char* KindKey = "type";
    static constexpr const char* CommentKey = "comment"; // a note for authors, ignored
};

} // namespace crumple
