/*
 * Turns the car's position into an arrow angle and a distance text once per frame, after the
 * frame's updates. Start() samples the route and fixes the goal's place on it; LateUpdate() then
 * has Aim() choose the target and distance, and Bearing() turn that target into an angle. Without
 * a goal or a player car the last readings stay.
 */
#include "game/Scripts/UI/GoalArrow.h"
#include "engine/core/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/RunHarness/Autopilot.h"
#include "game/Scripts/GamePlay/AI/AIPath/AIPath.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <cmath>
#include <fmt/format.h>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(GoalArrow)

void GoalArrow::Fields(FieldSet<GoalArrow>& f) {
    f.Add("Goal", &GoalArrow::Goal);
    f.Add("Route", &GoalArrow::Route);
    f.Add("Arrow", &GoalArrow::Arrow);
    f.Add("DistanceText", &GoalArrow::DistanceText);
}

// Heights are dropped from both vectors, so a hill or a pitched camera does not change the angle.
float GoalArrow::Bearing(Vector3 forward, Vector3 from, Vector3 target) {
    Vector3 to = target - from;
    forward.y = 0.0f;
    to.y = 0.0f;
    return Vector3::SignedAngle(forward, to, Vector3::up());
}

std::string GoalArrow::DistanceLabel(float metres) {
    return fmt::format("{} m", static_cast<long>(std::lround(std::max(0.0f, metres))));
}

void GoalArrow::Start() {
    AIPath* route = Route.get();
    const Transform* goal = Goal.get();
    if (!route || !goal) return;
    route_ = RouteSamples(*route);
    // Measured once, so the distance along the route stays tied to where the goal stood at the
    // start.
    goalAlong_ = route_.Nearest(goal->position());
}

void GoalArrow::Aim(Vector3 car) {
    const Vector3 goal = Goal->position();
    target_ = goal;
    Vector3 straight = goal - car;
    straight.y = 0.0f;
    distance_ = straight.magnitude();
    if (route_.empty()) return;
    // The last position is handed back in as the place to follow on from, so carAlong_ has to
    // persist between frames.
    carAlong_ = route_.Follow(car, carAlong_);
    const float left = route_.Ahead(carAlong_, goalAlong_);
    distance_ = std::max(left, 0.0f);
    // With 120 m left the arrow points 30 m ahead on the route; with 20 m left the target stays
    // the goal set above.
    if (left > LookAhead) target_ = route_.At(carAlong_ + LookAhead);
}

void GoalArrow::LateUpdate() {
    const CarController* car = Autopilot::PlayerCar();
    if (!Goal || !car) return;
    const Vector3 at = car->transform()->position();
    Aim(at);
    // The view's heading when there is a camera (a car on its nose has none worth following).
    const Camera* view = Camera::main();
    const Vector3 forward = view ? view->transform()->forward() : car->transform()->forward();
    bearing_ = Bearing(forward, at, target_);
    // A UI rotation about +z turns counter-clockwise on screen: a goal to the right turns the arrow back.
    if (RectTransform* arrow = Arrow.get())
        arrow->transform()->SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, -bearing_));
    if (Text* text = DistanceText.get()) text->text = DistanceLabel(distance_);
}

} // namespace crumple
