#pragma once
// The edge of a level's playable ground. A car that leaves the area (past the box in the ground plane, or
// fallen below the floor) is put back on the road: on the route where it is nearest, facing along it, at
// rest. Every car counts, the player's and the AI's, so no one drives on into the empty land beyond.
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "game/Scripts/GamePlay/AI/AIPath/RouteSamples.h"

namespace crumple {

class AIPath;
class CarController;
template <typename T> class FieldSet;

class LevelEdge : public Behaviour {
    CRUMPLE_COMPONENT(LevelEdge)
public:
    // ---- Authored ----
    Ref<AIPath> Route; // the road a car is put back on
    Vector3 Min;       // the playable area's corners in the ground plane (x, z; y is ignored)
    Vector3 Max;
    float FloorHeight = -10.0f; // m: a car below this has fallen out of the level

    static void Fields(FieldSet<LevelEdge>& f);

    // m over the road a car is put back at, so it drops onto its wheels.
    static constexpr float PutBackLift = 1.0f;
    // m along the route between the two points that give the heading there.
    static constexpr float HeadingProbe = 2.0f;

    bool Inside(Vector3 position) const;
    // Cars put back since the level started.
    int putBacks() const { return putBacks_; }

    void Start() override;
    void FixedUpdate() override;

private:
    void PutBack(CarController& car);

    RouteSamples samples_;
    int putBacks_ = 0;
};

} // namespace crumple
