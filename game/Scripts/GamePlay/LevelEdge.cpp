/*
 * Watches the cars every physics step and returns those outside the level's box to the route.
 * Start turns the route into samples once; FixedUpdate tests each car's body against the box, and
 * PutBack uses the samples for both the place and the heading.
 */
#include "game/Scripts/GamePlay/LevelEdge.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/AI/AIPath/AIPath.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <algorithm>
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(LevelEdge)

void LevelEdge::Fields(FieldSet<LevelEdge>& f) {
    f.Add("Route", &LevelEdge::Route);
    f.Add("Min", &LevelEdge::Min);
    f.Add("Max", &LevelEdge::Max);
    f.Add("FloorHeight", &LevelEdge::FloorHeight);
}

bool LevelEdge::Inside(Vector3 p) const {
    // Borders count as inside, and height has no upper limit, so a jumping car is left alone.
    return p.x >= Min.x && p.x <= Max.x && p.z >= Min.z && p.z <= Max.z && p.y >= FloorHeight;
}

void LevelEdge::Start() {
    if (!Route || Route->PointsCount() < 2) {
        Log::Error("[{0}] LevelEdge needs a Route of two waypoints or more", name());
        SetEnabled(false);
        return;
    }
    samples_ = RouteSamples(*Route);
}

void LevelEdge::FixedUpdate() {
    if (samples_.empty()) return;
    for (CarController* car : FindObjectsOfType<CarController>()) {
        Rigidbody* rb = car->RB();
        // A body without physics motion is skipped too.
        if (!rb || rb->isKinematic()) continue; // a sinking car stays where it went under
        if (!Inside(rb->position())) PutBack(*car);
    }
}

void LevelEdge::PutBack(CarController& car) {
    Rigidbody* rb = car.RB();
    const float at = samples_.Nearest(rb->position());
    // Heading from the route a little behind to a little ahead: held ends of an open route still give one.
    const float back = samples_.looped() ? at - HeadingProbe : std::max(0.0f, at - HeadingProbe);
    const float ahead =
        samples_.looped() ? at + HeadingProbe : std::min(samples_.length(), at + HeadingProbe);
    // Only x and z feed the yaw, so a sloping road still gives a level car. Zero yaw faces +z: a
    // direction of (1, 0, 0) gives 90 degrees.
    const Vector3 along = samples_.At(ahead) - samples_.At(back);
    const float yaw = std::atan2(along.x, along.z) * 57.2957795f;
    const Quaternion upright = Quaternion::AngleAxis(yaw, Vector3::up());
    Vector3 pose;
    if (!car.FindFreeResetPose(samples_.At(at), upright, PutBackLift, pose)) return; // tried again next step
    // Without this the car would carry its fall or spin over to the road.
    rb->SetVelocity(Vector3::zero());
    rb->SetAngularVelocity(Vector3::zero());
    car.transform()->SetPositionAndRotation(pose, upright);
    ++putBacks_;
}

} // namespace crumple
