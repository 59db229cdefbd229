/*
 * Reports one surface for the whole object: the contact point is ignored and the authored type is
 * looked up in the scene's table on each call.
 */
#include "game/Scripts/GamePlay/GroundDetection/ObjectGroundEntity.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/GamePlay/GroundDetection/GroundDetection.h"

namespace crumple {

GroundConfigPtr ObjectGroundEntity::GetGroundConfig(Vector3) {
    return GroundDetection::GetGroundConfig(GroundType);
}

void ObjectGroundEntity::Fields(FieldSet<ObjectGroundEntity>& f) {
    f.Add("GroundType", &ObjectGroundEntity::GroundType);
}

CRUMPLE_REGISTER_COMPONENT(ObjectGroundEntity)

} // namespace crumple
