/*
 * Applies the configured centre of mass once, at start, or logs an error and removes itself when
 * there is no rigid body.
 */
#include "game/Scripts/GamePlay/SetCOMRB.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(SetCOMRB)

void SetCOMRB::Start() {
    if (auto* rb = GetComponent<Rigidbody>()) {
        rb->SetCenterOfMass(ComPos);
        return;
    }
    Log::Error("[{0}.SetCOMRB] The object has no Rigidbody", name());
    Destroy(this);
}

} // namespace crumple
