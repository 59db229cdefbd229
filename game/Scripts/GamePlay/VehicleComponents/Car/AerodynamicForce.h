#pragma once
// Speed-dependent down-force and drag on a vehicle: a force along this object's local (0, up, forward)
// growing linearly with speed up to MaxSpeed, applied at this object's position.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

class VehicleController;

class AerodynamicForce : public Behaviour {
    CRUMPLE_COMPONENT(AerodynamicForce)
public:
    float MaxForvardForce = 0.0f; // N along local forward at MaxSpeed (negative = drag)
    float MaxUpForce = -1000.0f;  // N along local up at MaxSpeed (negative = down-force)
    float MaxSpeed = 100.0f;      // m/s
    Ref<VehicleController> Vehicle;

    void Start() override;
    void FixedUpdate() override;

    // The force (world space) for a vehicle moving at `speed`, given this object's local-to-world rotation.
    Vector3 ForceAt(float speed) const;

    static void Fields(FieldSet<AerodynamicForce>& f) {
        f.Add("MaxForvardForce", &AerodynamicForce::MaxForvardForce, {-1e6, 1e6}); // N
        f.Add("MaxUpForce", &AerodynamicForce::MaxUpForce, {-1e6, 1e6});           // N
        f.Add("MaxSpeed", &AerodynamicForce::MaxSpeed, {0, 1000});                 // m/s
    }
};

} // namespace crumple
