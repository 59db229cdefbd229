#pragma once
// Which way the level's goal lies and how far. Along a route (every level has one) the distance is what is
// left of the route to the goal, round a circuit too, and the arrow points at the route a little ahead,
// at the goal itself once it is that close; without a route, straight at the goal. The arrow turns with
// the view: straight up for ahead, to the right for a right turn.
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "game/Scripts/GamePlay/AI/AIPath/RouteSamples.h"
#include <string>

namespace crumple {

class AIPath;
class RectTransform;
class Text;
class Transform;

class GoalArrow : public Behaviour {
    CRUMPLE_COMPONENT(GoalArrow)
public:
    // ---- Authored ----
    Ref<Transform> Goal;      // the finish line or the race's goal
    Ref<AIPath> Route;        // the way there; may be empty
    Ref<RectTransform> Arrow; // turned about its pivot; drawn pointing up
    Ref<Text> DistanceText;

    static void Fields(FieldSet<GoalArrow>& f);

    // How far ahead along the route (m) the arrow points, when the goal is farther.
    static constexpr float LookAhead = 30.0f;

    // Degrees clockwise, seen from above, from the heading `forward` at `from` to `target` (-180 .. 180).
    static float Bearing(Vector3 forward, Vector3 from, Vector3 target);
    // "120 m" (whole metres).
    static std::string DistanceLabel(float metres);

    float bearing() const { return bearing_; }
    float distance() const { return distance_; }
    // Where the arrow points, in the world.
    Vector3 target() const { return target_; }

    void Start() override;
    void LateUpdate() override;

private:
    void Aim(Vector3 car);

    RouteSamples route_;
    float goalAlong_ = 0.0f;
    float carAlong_ = -1.0f; // < 0: not yet found on the route
    float bearing_ = 0.0f;
    float distance_ = 0.0f;
    Vector3 target_;
};

} // namespace crumple
