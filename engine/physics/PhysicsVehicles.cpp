// The wheel colliders grouped into one vehicle per body, and their step.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelVehicle.h"
#include <algorithm>

namespace crumple {

// Groups wheels by a linear search per wheel, so vehicles stand in the order of their first wheel
// and each keeps its wheels in collider order. Wheels without a body are skipped.
void PhysicsWorldImpl::RebuildVehicles() {
    std::vector<std::unique_ptr<WheelVehicle>> next;
    // Cleared up front, because a body that lost its last wheel gets no new vehicle and would keep
    // a pointer to one destroyed below.
    for (Rigidbody* rb : bodies)
        rb->state()->vehicle = nullptr;
    for (Collider* c : colliders) {
        auto* wheel = dynamic_cast<WheelCollider*>(c);
        if (!wheel || !c->colliderState()->body) continue;
        Rigidbody* rb = c->colliderState()->body;
        auto it = std::find_if(next.begin(), next.end(), [rb](auto& v) { return v->body() == rb; });
        if (it == next.end()) {
            // Keep the vehicle's run-time state (rest timer) when it already existed.
            auto old = std::find_if(vehicles.begin(), vehicles.end(),
                                    [rb](auto& v) { return v && v->body() == rb; });
            if (old != vehicles.end()) {
                // Moving leaves a null entry in the old list, which is why the search above tests
                // v before asking for its body.
                next.push_back(std::move(*old));
                next.back()->wheels().clear();
            } else {
                next.push_back(std::make_unique<WheelVehicle>(*this, *rb));
            }
            it = next.end() - 1;
        }
        (*it)->wheels().push_back(wheel);
    }
    for (auto& v : next) {
        v->body()->state()->vehicle = v.get();
        v->InvalidateSprungMasses();
    }
    // Vehicles that no wheel claimed are destroyed here.
    vehicles = std::move(next);
}

void PhysicsWorldImpl::StepVehicles(float dt) {
    for (auto& v : vehicles)
        v->Step(dt);
}

} // namespace crumple
