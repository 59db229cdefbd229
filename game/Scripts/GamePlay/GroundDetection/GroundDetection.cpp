/*
 * Answers surface questions through static calls that forward to the scene's one instance. Awake
 * copies the authored list into a map of shared records keyed by type, then picks the default from
 * that map; lookups hand out those same pointers. Ground entities are found through a second
 * cache, filled on first request.
 */
#include "game/Scripts/GamePlay/GroundDetection/GroundDetection.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/Utils/B.h"

namespace crumple {
namespace {
GroundDetection* CreateFromTemplate() {
    const auto& prefab = B::ResourcesSettings().DefaultGroundDetection;
    if (!prefab) {
        Log::Error("ResourcesSettings has no DefaultGroundDetection template");
        return nullptr;
    }
    Instantiate(*prefab->gameObject());
    Log::Info("GroundDetection has been created");
    return GroundDetection::Instance();
}
} // namespace

// Copies the authored fields only; the record map, the default and the object cache start empty in
// the copy.
GroundDetection::GroundDetection(const GroundDetection& other)
    : Singleton<GroundDetection>(other), DefaultGroundType(other.DefaultGroundType), Configs(other.Configs) {}

void GroundDetection::AwakeSingleton() {
    Singleton<GroundDetection>::AwakeSingleton();
    ConfigsDict.clear();
    for (const GroundConfig& config : Configs) {
        // The first record of a type wins; later ones are logged and skipped.
        if (ConfigsDict.contains(config.GroundType)) {
            Log::Error("Has duplicate type configs");
            continue;
        }
        ConfigsDict.emplace(config.GroundType, std::make_shared<const GroundConfig>(config));
    }
    // Has to follow the loop, since it reads the map. A default type without a record finds only
    // the member being assigned, which is still null on a first awake.
    DefaultGroundConfig = FindConfig(DefaultGroundType);
}

GroundConfigPtr GroundDetection::FindConfig(crumple::GroundType type) const {
    auto found = ConfigsDict.find(type);
    return found != ConfigsDict.end() ? found->second : DefaultGroundConfig;
}

GroundConfigPtr GroundDetection::GetDefaultGroundConfig() {
    GroundDetection* instance = Instance();
    if (!instance) instance = CreateFromTemplate();
    return instance ? instance->DefaultGroundConfig : nullptr;
}

GroundConfigPtr GroundDetection::GetGroundConfig(crumple::GroundType type) {
    GroundDetection* instance = Instance();
    if (!instance) {
        Log::Error("Scene without GroundDetection");
        return std::make_shared<const GroundConfig>();
    }
    return instance->FindConfig(type);
}

IGroundEntity* GroundDetection::GetGroundEntity(GameObject* go) {
    GroundDetection* instance = Instance();
    if (!instance) {
        Log::Error("Scene without GroundDetection");
        return nullptr;
    }
    return go ? instance->FindGroundEntity(go) : nullptr;
}

IGroundEntity* GroundDetection::FindGroundEntity(GameObject* go) {
    auto cached = GroundsDictionary.find(go->GetInstanceID());
    if (cached != GroundsDictionary.end()) return cached->second.get();
    IGroundEntity* entity = go->GetComponent<IGroundEntity>();
    // A missing entity is stored as well, so plain objects are not searched again on later calls.
    GroundsDictionary.emplace(go->GetInstanceID(), Ref<IGroundEntity>(entity));
    return entity;
}

void GroundDetection::Fields(FieldSet<GroundDetection>& f) {
    f.Base<Singleton<GroundDetection>>();
    f.Add("DefaultGroundType", &GroundDetection::DefaultGroundType);
    f.Add("Configs", &GroundDetection::Configs);
}

CRUMPLE_REGISTER_COMPONENT(GroundDetection)

} // namespace crumple
