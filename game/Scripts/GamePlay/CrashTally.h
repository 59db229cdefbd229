#pragma once
// What the player has smashed in a Crash level: the loose props (crates, barrels, vans, glass: every body
// that is not a vehicle and not kinematic) and how many of them have been knocked from where they stood.
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include <vector>

namespace crumple {

class Rigidbody;

class CrashTally : public Behaviour {
    CRUMPLE_COMPONENT(CrashTally)
public:
    static constexpr float MovedMetres = 0.5f;    // farther than this from its place: knocked
    static constexpr float TurnedDegrees = 20.0f; // or turned or tipped by more than this

    static void Fields(FieldSet<CrashTally>&) {}

    // The scene's tally, if it keeps one.
    static CrashTally* Find();

    int props() const { return static_cast<int>(props_.size()); }
    int Knocked() const;

    void Start() override;

private:
    struct Prop {
        Ref<Rigidbody> body;
        Vector3 position;
        Quaternion rotation;
    };
    std::vector<Prop> props_;
};

} // namespace crumple
