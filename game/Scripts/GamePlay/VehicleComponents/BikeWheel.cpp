/*
 * Spins a wheel's visual about its local x axis and shifts it with body damage, on top of what the
 * base wheel does.
 */
#include "game/Scripts/GamePlay/VehicleComponents/BikeWheel.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"

namespace crumple {

void BikeWheel::Start() {
    Wheel::Start();
    // The rest position that RestoreObject returns the visual to after damage has moved it.
    if (WheelView) StartLocalPos = WheelView->localPosition();
}

void BikeWheel::LateUpdate() {
    // The base's position follow, steer and camber are the motorbike's business here.
    if (!WheelCollider() || !WheelView || !Vehicle() || !Vehicle()->VehicleIsVisible()) return;
    ReadWorldPose();
    AddRotateAngle();
    // Written as an absolute rotation, so it replaces whatever local rotation the visual had.
    WheelView->SetLocalRotation(Quaternion::AngleAxis(CurrentRotateAngle(), Vector3::right()));
}

void BikeWheel::RestoreObject() {
    Wheel::RestoreObject();
    if (WheelView) WheelView->SetLocalPosition(StartLocalPos);
}

void BikeWheel::MoveObject(Vector3 damageVelocity) {
    Wheel::MoveObject(damageVelocity);
    // Added to the current position, so repeated hits add up until RestoreObject.
    if (WheelView) WheelView->SetLocalPosition(WheelView->localPosition() + damageVelocity);
}

void BikeWheel::Fields(FieldSet<BikeWheel>& f) {
    f.Base<Wheel>();
}

CRUMPLE_REGISTER_COMPONENT(BikeWheel)

} // namespace crumple
