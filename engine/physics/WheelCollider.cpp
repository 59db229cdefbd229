/*
 * Keeps a wheel's authored settings and commands, and reads back the results held in a separate
 * WheelState. Setters refuse unusable values with a logged error and keep the old one, though some
 * pull a finite value into range instead. The state is missing until MakeState is first called, so
 * the readers fall back to zero, false or the fully extended pose. Friction curves are validated
 * whole before they replace the one in force.
 */
#include "engine/physics/WheelCollider.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelState.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(WheelCollider)

float WheelFrictionCurve::Evaluate(float slip) const {
    float s = std::fabs(slip);
    // With no rising part to interpolate, dividing by extremumSlip would be meaningless, so any
    // slip gives the asymptote and none gives zero.
    if (extremumSlip <= 0.0f) return s > 0.0f ? asymptoteValue : 0.0f;
    if (s < extremumSlip) {
        float t = s / extremumSlip;
        // A parabola that is flat at t = 1, so it joins the next part without a kink. With the
        // extremum at (0.4, 1), slip 0.2 gives t = 0.5 and a value of 0.75.
        return extremumValue * (2.0f * t - t * t);
    }
    if (s >= asymptoteSlip || asymptoteSlip <= extremumSlip) return asymptoteValue;
    float u = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    // Smoothstep, flat at both ends. From (0.4, 1) to (0.8, 0.5), slip 0.5 gives u = 0.25, a
    // weight of 0.15625 and a value of about 0.92.
    return extremumValue + (asymptoteValue - extremumValue) * (u * u * (3.0f - 2.0f * u));
}

std::string WheelFrictionCurve::Validate() const {
    // Comes first because NaN compares false with everything and would pass the "< 0" tests below.
    if (!Mathf::AllFinite({extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness}))
        return "every value must be a finite number";
    if (!(extremumSlip > 0.0f)) return "extremumSlip must be above 0";
    if (!(asymptoteSlip > extremumSlip)) return "asymptoteSlip must be above extremumSlip";
    if (extremumValue < 0.0f || asymptoteValue < 0.0f)
        return "extremumValue and asymptoteValue must not be negative";
    if (stiffness < 0.0f) return "stiffness must not be negative";
    return {};
}

// The run-time state is left out on purpose: a copy starts without spin or contact, and MakeState
// later gives it a state whose owner is the copy.
WheelCollider::WheelCollider(const WheelCollider& o)
    : Collider(o), center_(o.center_), radius_(o.radius_), suspensionDistance_(o.suspensionDistance_),
      mass_(o.mass_), wheelDampingRate_(o.wheelDampingRate_),
      forceAppPointDistance_(o.forceAppPointDistance_), suspensionSpring_(o.suspensionSpring_),
      forwardFriction_(o.forwardFriction_), sidewaysFriction_(o.sidewaysFriction_),
      rollingResistance_(o.rollingResistance_), motorTorque_(o.motorTorque_),
      motorSpeedLimit_(o.motorSpeedLimit_), hasMotorSpeedLimit_(o.hasMotorSpeedLimit_),
      driveInertia_(o.driveInertia_), brakeTorque_(o.brakeTorque_), steerAngle_(o.steerAngle_),
      substepSpeedThreshold_(o.substepSpeedThreshold_), substepsBelow_(o.substepsBelow_),
      substepsAbove_(o.substepsAbove_) {}

// Defined here, where WheelState is a complete type; the header only forward-declares it.
WheelCollider::~WheelCollider() = default;

WheelState& WheelCollider::MakeState() {
    if (!state_) {
        auto s = std::make_unique<WheelState>();
        s->owner = this;
        state_.reset(std::move(s));
    }
    return *state_;
}

// No Bullet shape is built, in step with hasShape() returning false; the wheel meets the ground by
// ray.
std::unique_ptr<btCollisionShape> WheelCollider::CreateShape(Vector3) const {
    return nullptr;
}

// The argument must be a string literal, as it is joined to its neighbours at compile time.
#define CRUMPLE_WHEEL_REJECT(what) Log::Error("[{0}] WheelCollider " what " is not valid; ignored", name())

void WheelCollider::SetCenter(Vector3 c) {
    if (!c.IsFinite()) return CRUMPLE_WHEEL_REJECT("center");
    center_ = c;
    // The stored contact was found from the old centre, so it is cleared.
    if (state_) state_->hit = WheelHit();
}

void WheelCollider::SetRadius(float r) {
    if (!std::isfinite(r) || r <= 0.0f) return CRUMPLE_WHEEL_REJECT("radius");
    radius_ = r;
}

void WheelCollider::SetSuspensionDistance(float d) {
    if (!std::isfinite(d) || d < 0.0f) return CRUMPLE_WHEEL_REJECT("suspensionDistance");
    suspensionDistance_ = d;
}

void WheelCollider::SetMass(float kg) {
    if (!std::isfinite(kg) || kg <= 0.0f) return CRUMPLE_WHEEL_REJECT("mass");
    mass_ = kg;
}

void WheelCollider::SetWheelDampingRate(float value) {
    if (!std::isfinite(value) || value < 0.0f) return CRUMPLE_WHEEL_REJECT("wheelDampingRate");
    wheelDampingRate_ = value;
}

void WheelCollider::SetForceAppPointDistance(float d) {
    if (!std::isfinite(d)) return CRUMPLE_WHEEL_REJECT("forceAppPointDistance");
    forceAppPointDistance_ = d;
}

void WheelCollider::SetSuspensionSpring(const JointSpring& s) {
    if (!Mathf::AllFinite({s.spring, s.damper, s.targetPosition}) || s.spring < 0 || s.damper < 0)
        return CRUMPLE_WHEEL_REJECT("suspensionSpring");
    suspensionSpring_ = s;
    // The rest point is a fraction of the travel, so 1.4 is stored as 1 rather than refused.
    suspensionSpring_.targetPosition = Mathf::Clamp01(s.targetPosition);
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& c) {
    if (AcceptCurve(c, "forwardFriction")) forwardFriction_ = c;
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& c) {
    if (AcceptCurve(c, "sidewaysFriction")) sidewaysFriction_ = c;
}

bool WheelCollider::AcceptCurve(const WheelFrictionCurve& c, const char* which) const {
    std::string wrong = c.Validate();
    if (wrong.empty()) return true;
    Log::Error("[{0}] WheelCollider {1}: {2}; the curve in force is kept", name(), which, wrong);
    return false;
}

void WheelCollider::SetMotorTorque(float t) {
    if (!std::isfinite(t)) return CRUMPLE_WHEEL_REJECT("motorTorque");
    motorTorque_ = t;
}

void WheelCollider::SetMotorSpeedLimit(float rpm) {
    if (!std::isfinite(rpm)) return CRUMPLE_WHEEL_REJECT("motorSpeedLimit");
    motorSpeedLimit_ = rpm;
    // A separate flag is needed because 0 rpm is a valid limit. Clearing drops only the flag and
    // leaves the old number, so check the flag before using the limit.
    hasMotorSpeedLimit_ = true;
}

void WheelCollider::ClearMotorSpeedLimit() {
    hasMotorSpeedLimit_ = false;
}

void WheelCollider::SetDriveInertia(float inertia) {
    if (!std::isfinite(inertia)) return CRUMPLE_WHEEL_REJECT("driveInertia");
    driveInertia_ = std::max(0.0f, inertia);
}

void WheelCollider::SetRollingResistance(float coefficient) {
    if (!std::isfinite(coefficient)) return CRUMPLE_WHEEL_REJECT("rollingResistance");
    rollingResistance_ = std::max(0.0f, coefficient);
}

void WheelCollider::SetBrakeTorque(float t) {
    if (!std::isfinite(t)) return CRUMPLE_WHEEL_REJECT("brakeTorque");
    brakeTorque_ = std::max(0.0f, t);
}

void WheelCollider::SetSteerAngle(float degrees) {
    if (!std::isfinite(degrees)) return CRUMPLE_WHEEL_REJECT("steerAngle");
    steerAngle_ = degrees;
}

#undef CRUMPLE_WHEEL_REJECT

bool WheelCollider::isGrounded() const {
    // The state outlives a disable, so enabled() keeps an old contact from counting.
    return state_ && state_->grounded && enabled();
}
float WheelCollider::rpm() const {
    // Radians per second to turns per minute: 10 rad/s is about 95.5 rpm.
    return state_ ? state_->omega * 60.0f / (2.0f * Mathf::PI) : 0.0f;
}
float WheelCollider::angularVelocity() const {
    return state_ ? state_->omega : 0.0f;
}
float WheelCollider::spinAngle() const {
    return state_ ? state_->spinAngle : 0.0f;
}
float WheelCollider::sprungMass() const {
    return state_ ? state_->sprungMass : 0.0f;
}
int WheelCollider::lastSubstepCount() const {
    return state_ ? state_->lastSubsteps : 0;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!isGrounded()) return false;
    hit = state_->hit;
    return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    Transform* t = transform();
    // The right-hand factor acts first: the wheel spins about its axle, then steering turns that
    // axle. Swapped, a steered wheel would tumble about the object's right axis.
    Quaternion local = Quaternion::AngleAxis(steerAngle_, Vector3::up()) *
                       Quaternion::AngleAxis(state_ ? state_->spinAngle : 0.0f, Vector3::right());
    rotation = t->rotation() * local;
    // In the air the wheel hangs at full travel, whatever extension the state last held.
    float extension = state_ && state_->grounded ? state_->extension : suspensionDistance_;
    position = t->TransformPoint(center_) - t->up() * extension;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold,
                                             int stepsAboveThreshold) {
    if (!std::isfinite(speedThreshold) || stepsBelowThreshold < 1 || stepsAboveThreshold < 1) {
        Log::Error("[{0}] ConfigureVehicleSubsteps({1}, {2}, {3}): sub-step counts must be at least 1",
                   name(), speedThreshold, stepsBelowThreshold, stepsAboveThreshold);
        return;
    }
    auto apply = [&](WheelCollider& w) {
        w.substepSpeedThreshold_ = speedThreshold;
        // The cap bounds the work of one fixed step: a request for 50000 sub-steps is stored as
        // 10000.
        w.substepsBelow_ = std::min(stepsBelowThreshold, 10000);
        w.substepsAbove_ = std::min(stepsAboveThreshold, 10000);
    };
    Rigidbody* body = attachedRigidbody();
    if (!body) return apply(*this);
    // Wheels below a nested body belong to that body's vehicle, so they are filtered out.
    for (WheelCollider* w : body->gameObject()->GetComponentsInChildren<WheelCollider>(true))
        if (w->attachedRigidbody() == body) apply(*w);
}

} // namespace crumple
