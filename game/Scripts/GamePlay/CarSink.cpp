/*
 * Each physics step first waits for the body to slow down or the wait to run out, then lowers it
 * by hand until the full depth is reached.
 */
#include "game/Scripts/GamePlay/CarSink.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <algorithm>

namespace crumple {

CarSink& CarSink::Sink(CarController& car) {
    auto* sink = car.GetComponent<CarSink>();
    return sink ? *sink : *car.gameObject()->AddComponent<CarSink>();
}

void CarSink::FixedUpdate() {
    Rigidbody* body = GetComponent<Rigidbody>();
    if (!body || sunk_ >= Depth) return;
    const float dt = Time::fixedDeltaTime();
    if (!sinking_) {
        waited_ += dt;
        if (body->velocity().magnitude() > RestSpeed && waited_ < LongestWait) return;
        sinking_ = true;
        body->SetIsKinematic(true);
    }
    // The last step is cut to the depth that is left, so the car is not lowered past Depth.
    const float step = std::min(SinkSpeed * dt, Depth - sunk_);
    sunk_ += step;
    body->MovePosition(body->position() - Vector3(0.0f, step, 0.0f));
}

} // namespace crumple
