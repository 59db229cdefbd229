#pragma once
// Motorbike wheel: the visual only spins (the motorbike moves its forks), and body deformation moves the
// visual together with the wheel.
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"

namespace crumple {

class BikeWheel : public Wheel {
    CRUMPLE_COMPONENT(BikeWheel)
public:
    BikeWheel() = default;
    BikeWheel(const BikeWheel& other) = default;

    // WheelView's local position before the first frame.
    Vector3 StartLocalPos;

    void Start() override;
    void LateUpdate() override;
    void RestoreObject() override;
    void MoveObject(Vector3 damageVelocity) override;

    static void Fields(FieldSet<BikeWheel>& f);
};

} // namespace crumple
