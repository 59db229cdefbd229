/*
 * Counts the loose bodies that have left their starting pose. Start records the poses once, and
 * Knocked compares them with the present ones on each call, so a prop back in its place stops
 * counting.
 */
#include "game/Scripts/GamePlay/CrashTally.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(CrashTally)

CrashTally* CrashTally::Find() {
    auto found = FindObjectsOfType<CrashTally>();
    return found.empty() ? nullptr : found.front();
}

void CrashTally::Start() {
    for (Rigidbody* body : FindObjectsOfType<Rigidbody>()) {
        // The vehicle is looked for up the parents too, so a separate body carried below a car is
        // not taken for a prop.
        if (body->isKinematic() || body->GetComponentInParent<VehicleController>(true)) continue;
        props_.push_back({body, body->position(), body->rotation()});
    }
}

int CrashTally::Knocked() const {
    int knocked = 0;
    for (const Prop& prop : props_) {
        const Rigidbody* body = prop.body.get();
        // One gone altogether (broken and removed) was knocked too.
        if (!body || (body->position() - prop.position).magnitude() > MovedMetres ||
            Quaternion::Angle(prop.rotation, body->rotation()) > TurnedDegrees)
            ++knocked;
    }
    return knocked;
}

} // namespace crumple
