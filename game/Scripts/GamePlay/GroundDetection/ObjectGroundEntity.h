#pragma once
// Names one fixed surface type for a whole object.
#include "game/Scripts/GamePlay/GroundDetection/IGroundEntity.h"

namespace crumple {

class ObjectGroundEntity : public IGroundEntity {
    CRUMPLE_COMPONENT(ObjectGroundEntity)
public:
    ObjectGroundEntity() = default;
    ObjectGroundEntity(const ObjectGroundEntity& other) = default;

    crumple::GroundType GroundType = crumple::GroundType::Default;

    GroundConfigPtr GetGroundConfig(Vector3 position) override;

    static void Fields(FieldSet<ObjectGroundEntity>& f);
};

} // namespace crumple
