#pragma once
// The scene-wide table of surfaces: one record per surface type, and a per-object cache of which ground
// entity (if any) an object carries. Wheels ask it every physics step what they stand on.
#include "game/Scripts/GamePlay/GroundDetection/GroundConfig.h"
#include "game/Scripts/GamePlay/GroundDetection/IGroundEntity.h"
#include "game/Scripts/Utils/Singleton.h"
#include <map>
#include <unordered_map>
#include <vector>

namespace crumple {

class GameObject;

class GroundDetection : public Singleton<GroundDetection> {
    CRUMPLE_COMPONENT(GroundDetection)
public:
    GroundDetection() = default;
    GroundDetection(const GroundDetection& other);

    // Authored.
    crumple::GroundType DefaultGroundType = crumple::GroundType::Asphalt;
    std::vector<GroundConfig> Configs;

    // The default surface; creates the ground detection from the settings' template when the scene has none.
    static GroundConfigPtr GetDefaultGroundConfig();
    // The record of `type`, or the default surface when there is none.
    static GroundConfigPtr GetGroundConfig(crumple::GroundType type);
    // The ground entity on `go` itself (not its parents or children), or none. Cached per object.
    static IGroundEntity* GetGroundEntity(GameObject* go);

    static void Fields(FieldSet<GroundDetection>& f);

protected:
    void AwakeSingleton() override;

private:
    GroundConfigPtr FindConfig(crumple::GroundType type) const;
    IGroundEntity* FindGroundEntity(GameObject* go);

    // Keyed by instance id, not address: a new object may reuse a destroyed one's memory.
    std::unordered_map<int, Ref<IGroundEntity>> GroundsDictionary;
    std::map<crumple::GroundType, GroundConfigPtr> ConfigsDict;
    GroundConfigPtr DefaultGroundConfig;
};

} // namespace crumple
