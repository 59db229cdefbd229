#include "game/Scripts/GamePlay/LookAtTransform.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Transform.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(LookAtTransform)

void LookAtTransform::Fields(FieldSet<LookAtTransform>& f) {
    f.Add("TargetTransform", &LookAtTransform::TargetTransform);
    f.Add("LocalPositionOffset", &LookAtTransform::LocalPositionOffset);
    f.Add("RotationOffset", &LookAtTransform::RotationOffset);
}

void LookAtTransform::LateUpdate() {
    Transform* target = TargetTransform.get();
    if (!target) {
        // Once: the target may be authored missing or destroyed later (a part torn off); the part holds
        // still.
        if (!reportedMissingTarget_) Log::Error("[{0}] LookAtTransform without TargetTransform", name());
        reportedMissingTarget_ = true;
        return;
    }
    reportedMissingTarget_ = false;
    Vector3 direction = LookDirection(*target);
    // Standing on the target there is no direction to look along; keep the last one.
    if (direction.sqrMagnitude() == 0.0f) return;
    transform()->SetLocalRotation(Quaternion::LookRotation(direction, Vector3::up()) *
                                  Quaternion::Euler(RotationOffset));
}

Vector3 LookAtTransform::LookDirection(const Transform& target) const {
    Vector3 world = target.position() - transform()->position();
    // A root object's parent space is the world.
    Transform* parent = transform()->parent();
    Vector3 local = parent ? parent->InverseTransformDirection(world) : world;
    return local + LocalPositionOffset;
}

} // namespace crumple
