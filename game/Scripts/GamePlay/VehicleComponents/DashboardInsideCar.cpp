/*
 * Turns two needles to show the speed and engine revs of the car found among the parents. Each
 * frame Update turns both readings into shares of full deflection, maps those to angles and
 * rotates the needles. A missing needle is skipped, and disabling the component puts both back at
 * their minimum angles.
 */
#include "game/Scripts/GamePlay/VehicleComponents/DashboardInsideCar.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"

namespace crumple {

// A dashboard without a car above it has nothing to show, so its whole object is destroyed.
void DashboardInsideCar::Start() {
    DamageableObject::Start();
    _Car = GetComponentInParent<CarController>();
    if (_Car) return;
    Log::Error("Car in parent not found");
    Destroy(gameObject());
}

// Linear and unclamped, so callers limit the share first: 30 to 240 degrees at 0.25 gives 82.5.
float DashboardInsideCar::NeedleAngle(float minAngle, float maxAngle, float share) {
    return minAngle + (maxAngle - minAngle) * share;
}

void DashboardInsideCar::SetNeedle(const Ref<Transform>& needle, float angle) {
    if (needle) needle->SetLocalRotation(Quaternion::AngleAxis(angle, Vector3::forward()));
}

void DashboardInsideCar::Update() {
    if (IsDead() || !_Car) return;
    // A zero maximum would divide by zero, so it leaves the needle at its minimum angle.
    float speedShare = MaxSpeed != 0.0f ? Mathf::Clamp01(_Car->CurrentSpeed() / MaxSpeed) : 0.0f;
    SetNeedle(SpeedArrow, NeedleAngle(MinSpeedAngle, MaxSpeedAngle, speedShare));
    float maxRpm = _Car->Engine.MaxRPM;
    float rpmShare = maxRpm != 0.0f ? Mathf::Clamp01(_Car->EngineRPM() / maxRpm) : 0.0f;
    SetNeedle(RPMArrow, NeedleAngle(MinRPMAngle, MaxRPMAngle, rpmShare));
}

void DashboardInsideCar::OnDisable() {
    DamageableObject::OnDisable();
    SetNeedle(SpeedArrow, MinSpeedAngle);
    SetNeedle(RPMArrow, MinRPMAngle);
}

void DashboardInsideCar::Fields(FieldSet<DashboardInsideCar>& f) {
    f.Base<DamageableObject>();
    f.Add("SpeedArrow", &DashboardInsideCar::SpeedArrow);
    f.Add("MaxSpeed", &DashboardInsideCar::MaxSpeed);
    f.Add("MinSpeedAngle", &DashboardInsideCar::MinSpeedAngle);
    f.Add("MaxSpeedAngle", &DashboardInsideCar::MaxSpeedAngle);
    f.Add("RPMArrow", &DashboardInsideCar::RPMArrow);
    f.Add("MinRPMAngle", &DashboardInsideCar::MinRPMAngle);
    f.Add("MaxRPMAngle", &DashboardInsideCar::MaxRPMAngle);
}

CRUMPLE_REGISTER_COMPONENT(DashboardInsideCar)

} // namespace crumple
