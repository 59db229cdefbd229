#pragma once
// A raycast suspension wheel with slip-based tyre friction, simulated by the physics layer in sub-steps
// per vehicle (all wheel colliders on one rigid body form a vehicle).
//
// Geometry: `center` (object-local) is the wheel centre at full compression; fully extended it sits
// `suspensionDistance` lower along the object's down axis. One ray per fixed step finds the ground.
// Suspension: force = max(0, sprung weight along the spring + spring × (compression − rest compression)
// + damper × compression speed), along the ground normal, applied at `forceAppPointDistance` above the
// contact. Friction: curve(|slip|) × stiffness × load for each direction, capped by the friction ellipse.
#include "engine/core/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/JointTypes.h"
#include <string>

namespace crumple {

struct WheelState;

// Tyre force over slip: from (0, 0) up to the extremum with zero slope there, a smooth step down (or up)
// to the asymptote, flat beyond. Force = value × stiffness × tyre load (N).
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;

    float Evaluate(float slip) const; // |slip| is used
    // Empty when the curve is usable: finite, extremum slip above 0, asymptote slip beyond it, values and
    // stiffness not negative. Otherwise what is wrong.
    std::string Validate() const;
    static void Fields(FieldSet<WheelFrictionCurve>& f) {
        f.Add("extremumSlip", &WheelFrictionCurve::extremumSlip);
        f.Add("extremumValue", &WheelFrictionCurve::extremumValue);
        f.Add("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip);
        f.Add("asymptoteValue", &WheelFrictionCurve::asymptoteValue);
        f.Add("stiffness", &WheelFrictionCurve::stiffness);
        f.Check(&WheelFrictionCurve::Validate);
    }
};

// The wheel's contact this fixed step.
struct WheelHit {
    Vector3 point;             // contact on the ground
    Vector3 normal;            // ground normal
    Vector3 forwardDir;        // rolling direction on the ground plane
    Vector3 sidewaysDir;       // to the wheel's right on the ground plane
    float force = 0.0f;        // suspension force (N)
    float forwardSlip = 0.0f;  // slip ratio; negative while the wheel spins faster than the ground
    float sidewaysSlip = 0.0f; // slip angle (radians), positive when the contact slides to the right
    Ref<Collider> collider;
};

class WheelCollider final : public Collider {
    CRUMPLE_COMPONENT(WheelCollider)
public:
    static void Fields(FieldSet<WheelCollider>& f) {
        f.Base<Collider>();
        f.AddProperty("center", &WheelCollider::center, &WheelCollider::SetCenter);
        f.AddProperty("radius", &WheelCollider::radius, &WheelCollider::SetRadius, {0.05, 5}); // m
        f.AddProperty("suspensionDistance", &WheelCollider::suspensionDistance,
                      &WheelCollider::SetSuspensionDistance, {0, 5});                      // m of travel
        f.AddProperty("mass", &WheelCollider::mass, &WheelCollider::SetMass, {0.1, 5000}); // kg
        f.AddProperty("wheelDampingRate", &WheelCollider::wheelDampingRate,
                      &WheelCollider::SetWheelDampingRate, {0, 1e4});
        f.AddProperty("forceAppPointDistance", &WheelCollider::forceAppPointDistance,
                      &WheelCollider::SetForceAppPointDistance, {-5, 5}); // m
        f.AddProperty("suspensionSpring", &WheelCollider::suspensionSpring,
                      &WheelCollider::SetSuspensionSpring);
        f.AddProperty("forwardFriction", &WheelCollider::forwardFriction, &WheelCollider::SetForwardFriction);
        f.AddProperty("sidewaysFriction", &WheelCollider::sidewaysFriction,
                      &WheelCollider::SetSidewaysFriction);
        f.AddProperty("rollingResistance", &WheelCollider::rollingResistance,
                      &WheelCollider::SetRollingResistance);
    }
    WheelCollider() = default;
    WheelCollider(const WheelCollider& other);
    ~WheelCollider() override;

    // Geometry and mass.
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);
    float radius() const { return radius_; }
    void SetRadius(float r);
    float suspensionDistance() const { return suspensionDistance_; }
    void SetSuspensionDistance(float d);
    float mass() const { return mass_; }
    void SetMass(float kg);
    float wheelDampingRate() const { return wheelDampingRate_; }
    void SetWheelDampingRate(float value);
    float forceAppPointDistance() const { return forceAppPointDistance_; }
    void SetForceAppPointDistance(float d);
    // Rolling resistance coefficient: a torque of coefficient × tyre load × radius against the spin, so a
    // free-rolling car slows as a real one does (about 0.01 on asphalt).
    float rollingResistance() const { return rollingResistance_; }
    void SetRollingResistance(float coefficient); // negative is taken as 0

    // Suspension spring (N/m), damper (N·s/m), targetPosition (rest point, 0 compressed … 1 extended).
    JointSpring suspensionSpring() const { return suspensionSpring_; }
    void SetSuspensionSpring(const JointSpring& s);

    WheelFrictionCurve forwardFriction() const { return forwardFriction_; }
    void SetForwardFriction(const WheelFrictionCurve& c);
    WheelFrictionCurve sidewaysFriction() const { return sidewaysFriction_; }
    void SetSidewaysFriction(const WheelFrictionCurve& c);

    // Commands (N·m, degrees). Non-finite values are refused.
    float motorTorque() const { return motorTorque_; }
    void SetMotorTorque(float t);
    // The wheel speed (rpm, signed) the motor torque drives the wheel towards and never past, checked in
    // every sub-step: an engine cannot spin its wheels beyond its rev limit through the gear, nor brake
    // them below idle, however large its torque. Unlimited (the default) while not set.
    void SetMotorSpeedLimit(float rpm);
    void ClearMotorSpeedLimit();
    bool hasMotorSpeedLimit() const { return hasMotorSpeedLimit_; }
    float motorSpeedLimit() const { return motorSpeedLimit_; }
    // Rotational inertia (kg·m²) the drivetrain adds to this wheel while it is coupled (engine and gearbox
    // seen through the gear); 0 for a free wheel. It is what keeps a driven wheel from flaring up instantly.
    float driveInertia() const { return driveInertia_; }
    void SetDriveInertia(float inertia); // negative is taken as 0
    float brakeTorque() const { return brakeTorque_; }
    void SetBrakeTorque(float t); // negative is taken as 0
    float steerAngle() const { return steerAngle_; }
    void SetSteerAngle(float degrees);

    // Results of the last fixed step.
    bool isGrounded() const;
    float rpm() const;
    // Share of the body's mass this wheel carries (kg).
    float sprungMass() const;
    // The contact of the last step; false (and `hit` untouched) when the wheel is in the air.
    bool GetGroundHit(WheelHit& hit) const;
    // Wheel centre (at the contact, or fully extended in the air), rotated by steer and spin.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    // Sub-steps used for this wheel's vehicle in the last fixed step (0 before the first).
    int lastSubstepCount() const;
    // Angular speed of the wheel (rad/s) and its accumulated spin angle (degrees).
    float angularVelocity() const;
    float spinAngle() const;

    // Per vehicle (every wheel collider on this wheel's body): below `speedThreshold` (m/s, forward speed)
    // the vehicle runs `stepsBelowThreshold` sub-steps per fixed step, otherwise `stepsAboveThreshold`.
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);
    float substepSpeedThreshold() const { return substepSpeedThreshold_; }
    int substepsBelowThreshold() const { return substepsBelow_; }
    int substepsAboveThreshold() const { return substepsAbove_; }

    WheelState* state() const { return state_.get(); }
    // Physics-layer use: the wheel's run-time state, made when its vehicle first steps it.
    WheelState& MakeState();

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    bool hasShape() const override { return false; }

private:
    bool AcceptCurve(const WheelFrictionCurve& c, const char* which) const;

    Vector3 center_;
    float radius_ = 0.5f;
    float suspensionDistance_ = 0.3f;
    float mass_ = 20.0f;
    float wheelDampingRate_ = 0.25f;
    float forceAppPointDistance_ = 0.1f;
    JointSpring suspensionSpring_{35000.0f, 4500.0f, 0.5f};
    WheelFrictionCurve forwardFriction_{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction_{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float rollingResistance_ = 0.0f;
    float motorTorque_ = 0.0f;
    float motorSpeedLimit_ = 0.0f;
    bool hasMotorSpeedLimit_ = false;
    float driveInertia_ = 0.0f;
    float brakeTorque_ = 0.0f;
    float steerAngle_ = 0.0f;
    float substepSpeedThreshold_ = 5.0f;
    int substepsBelow_ = 5;
    int substepsAbove_ = 5;
    NoCopy<WheelState> state_;
};

} // namespace crumple
