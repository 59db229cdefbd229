/*
 * Builds AI driver configurations of the right concrete kind from JSON. A loader registered for
 * the base type leads to Load, which reads the file and hands the document to FromJson; that looks
 * the kind up in a table, creates the object and fills its fields. LoadNamed reaches the same path
 * through the asset database, so callers there share assets with the scenes.
 */
#include "game/Scripts/Balance/AIConfigs/BaseAIConfigAsset.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/AssetReadContext.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/JsonFile.h"
#include "game/Scripts/Balance/AIConfigs/DriftAIConfigAsset.h"
#include "game/Scripts/Balance/AIConfigs/PursuitAIConfigAsset.h"
#include "game/Scripts/Balance/AIConfigs/RaceAIConfigAsset.h"
#include <nlohmann/json.hpp>
#include <string_view>

namespace crumple {
namespace {

// The base kind's field table, built once on first use. The derived kinds take theirs from
// FieldsOf instead.
const TypeFields& BaseKindFields() {
    static const TypeFields fields = [] {
        TypeFields f;
        FieldSet<BaseAIConfigAsset> set(f);
        set.Add("AIConfig", &BaseAIConfigAsset::AIConfig);
        return f;
    }();
    return fields;
}

// One row of the kind table: the name used in files, a factory and the matching field table. The
// factory and the fields must belong to the same type, because Read fills the object through that
// table.
struct Kind {
    std::string_view name;
    std::shared_ptr<BaseAIConfigAsset> (*create)();
    const TypeFields& (*fields)();
};

// The new T is handed back as a base pointer, so all rows share one factory signature.
template <typename T> Kind KindOf(std::string_view name) {
    return {name, [] { return std::shared_ptr<BaseAIConfigAsset>(std::make_shared<T>()); }, &FieldsOf<T>};
}

// Gives null for an unknown name. The returned pointer stays valid because the table is static. A
// new kind needs a row here and a mention in FromJson's error text.
const Kind* FindKind(std::string_view name) {
    static const Kind kinds[] = {
        {"BaseAIConfigAsset", [] { return std::make_shared<BaseAIConfigAsset>(); }, &BaseKindFields},
        KindOf<RaceAIConfigAsset>("RaceAIConfigAsset"),
        KindOf<PursuitAIConfigAsset>("PursuitAIConfigAsset"),
        KindOf<DriftAIConfigAsset>("DriftAIConfigAsset"),
    };
    for (const Kind& kind : kinds)
        if (kind.name == name) return &kind;
    return nullptr;
}

// Scene fields name the base type; the loader picks the concrete kind from the file.
const bool LoaderRegistered = [] {
    // Registration is a side effect of initialising the constant; its value carries no
    // information.
    RegisterAssetLoader<BaseAIConfigAsset>(
        [](const std::string& path, std::string& error) { return BaseAIConfigAsset::Load(path, error); });
    return true;
}();

} // namespace

std::shared_ptr<BaseAIConfigAsset> BaseAIConfigAsset::FromJson(const nlohmann::json& document,
                                                               ReadContext& ctx) {
    if (!document.is_object()) {
        ctx.Error("an AI configuration must be a JSON object");
        return nullptr;
    }
    std::string kindName = "BaseAIConfigAsset";
    // A copy, because the document is const and the keys that are not fields get removed before
    // reading.
    nlohmann::json fields = document;
    if (auto it = document.find(KindKey); it != document.end()) {
        PointerScope at(ctx, KindKey);
        if (!it->is_string()) {
            ctx.Error("expected the name of an AI configuration kind");
            return nullptr;
        }
        kindName = it->get<std::string>();
        fields.erase(KindKey);
    }
    const Kind* kind = FindKind(kindName);
    if (!kind) {
        PointerScope at(ctx, KindKey);
        ctx.Error("unknown AI configuration kind \"" + kindName +
                  "\" (BaseAIConfigAsset, RaceAIConfigAsset, PursuitAIConfigAsset or DriftAIConfigAsset)");
        return nullptr;
    }
    // Erasing a key that is absent does nothing, so the comment stays optional.
    fields.erase(CommentKey);
    auto asset = kind->create();
    // The asset is returned whatever Read reports; null stands for a bad document or kind, not for
    // a bad field.
    kind->fields().Read(asset.get(), fields, ctx);
    return asset;
}

std::shared_ptr<const BaseAIConfigAsset> BaseAIConfigAsset::LoadNamed(std::string_view name) {
    // Through the registered loader (not as a plain record), like a scene's "@AIConfigs/..." reference.
    static const AssetType type{std::type_index(typeid(BaseAIConfigAsset)), "asset"};
    // The extension is added here, so "AIConfigs/RaceAIConfig" asks for
    // "AIConfigs/RaceAIConfig.json"; callers leave it out.
    auto asset = AssetDatabase::Current().LoadAsset(std::string(name) + ".json", type);
    // The cast relies on the type requested above, and a null asset stays null.
    return std::static_pointer_cast<const BaseAIConfigAsset>(asset);
}

std::shared_ptr<BaseAIConfigAsset> BaseAIConfigAsset::Load(const std::string& path, std::string& error) {
    auto document = JsonFile::Read(path, error);
    // The reader has been given `error` to fill, so it is passed on unchanged.
    if (!document) return nullptr;
    AssetReadContext ctx(AssetDatabase::Current(), path);
    auto asset = FromJson(*document, ctx);
    // Only a general text goes here; the exact cause was reported on ctx by FromJson.
    if (!asset) error = "not an AI configuration";
    return asset;
}

} // namespace crumple
