#pragma once
// Speedometer and rev-counter needles of the 3D dashboard in the cabin. As a damageable object an impact
// near it can kill it; a dead dashboard's needles freeze where they are until the car is repaired.
#include "game/Scripts/GamePlay/Damage/DamageableObject.h"

namespace crumple {

class CarController;
template <typename T> class FieldSet;

class DashboardInsideCar : public DamageableObject {
    CRUMPLE_COMPONENT(DashboardInsideCar)
public:
    DashboardInsideCar() = default;
    DashboardInsideCar(const DashboardInsideCar& other) = default;

    // Authored. Needles turn about their local forward axis.
    Ref<Transform> SpeedArrow;
    float MaxSpeed = 280.0f; // m/s at full deflection
    float MinSpeedAngle = 30.0f;
    float MaxSpeedAngle = 240.0f;
    Ref<Transform> RPMArrow;
    float MinRPMAngle = 30.0f;
    float MaxRPMAngle = 240.0f;

    CarController* Car() const { return _Car.get(); }

    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Needle angle for a share 0..1 of full deflection.
    static float NeedleAngle(float minAngle, float maxAngle, float share);

    static void Fields(FieldSet<DashboardInsideCar>& f);

private:
    static void SetNeedle(const Ref<Transform>& needle, float angle);

    Ref<CarController> _Car;
};

} // namespace crumple
