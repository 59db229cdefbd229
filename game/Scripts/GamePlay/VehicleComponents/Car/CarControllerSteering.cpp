// The car's brakes (foot brake, hand brake, standstill burnout, ABS), the speed-dependent steering with
// slide help, the yaw-rate assistance for drifts and hand-brake turns, and the steering-wheel model.
#include "engine/physics/Rigidbody.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include <cmath>

namespace crumple {
namespace {
constexpr float kBurnoutMaxSpeed = 5.0f;         // m/s: both pedals below this spin the driven wheels
constexpr float kMinVelocityAngle = 0.001f;      // degrees: below this the car is not sliding
constexpr float kSlideCorrectionMinSpeed = 1.0f; // m/s
constexpr float kStraightLimitAngle = 90.0f;     // degrees: beyond this the car moves backwards
constexpr float kStandstillSpinGain = 5.0f;
constexpr float kDriftResistanceMaxAngle = 150.0f; // degrees
constexpr float kDriftResistanceFullAngle = 60.0f; // degrees
constexpr float kDriftLimitRate = 10.0f;           // per second, with all wheels grounded
} // namespace

// Falls in a straight line as the setting grows: 0 gives 2.8, 0.5 gives 2.2 and 1 gives 1.6, so a
// stronger ABS lets go of the brake at a smaller slip.
float CarController::ABSThreshold(float abs) {
    return 2.8f - 1.2f * abs;
}

// The divisor is minus half the limit, which gives 1 up to half the limit and 0 from the limit on.
// With a limit of 40 degrees, an angle of 30 gives (30 - 40) / (20 - 40) = 0.5. The limit must not
// be zero; YawAssistance checks that before calling.
float CarController::DriftLimitFactor(float driftLimitAngle, float absVelocityAngle) {
    return Mathf::Clamp01((absVelocityAngle - driftLimitAngle) / (0.5f * driftLimitAngle - driftLimitAngle));
}

// The tilt is the left factor, so the wheel turns about its own tilted axis. Half of the steering
// lock with a wheel maximum of 400 degrees turns it by 200; a zero lock leaves only the tilt.
Quaternion CarController::SteerWheelRotation(float startXAngle, float steerAngle, float maxSteerAngle,
                                             float steerWheelMaxAngle) {
    float fraction = maxSteerAngle != 0.0f ? steerAngle / maxSteerAngle : 0.0f;
    return Quaternion::AngleAxis(startXAngle, Vector3::right()) *
           Quaternion::AngleAxis(fraction * steerWheelMaxAngle, Vector3::back());
}

void CarController::CreateSteering() {
    _SteeringWheels.clear();
    for (const Ref<Wheel>& wheel : Wheels)
        if (wheel && wheel->IsSteeringWheel()) _SteeringWheels.push_back(wheel);
}

// The cases exclude each other and the first that applies wins: hand brake, burnout, ABS, plain
// braking. The flag is cleared first so that the early returns leave it false.
void CarController::BrakeStep() {
    _ABSIsActive = false;
    if (InHandBrake()) {
        // Hand-brake wheels brake fully; the foot brake is ignored meanwhile.
        for (const Ref<Wheel>& wheel : Wheels)
            if (wheel) wheel->SetHandBrake(true);
        return;
    }
    if (_CurrentAcceleration > 0.0f && _CurrentBrake > 0.0f && CurrentSpeed() < kBurnoutMaxSpeed) {
        // Both pedals at low speed: hold the car on the other wheels and let the driven ones spin.
        for (const Ref<Wheel>& wheel : Wheels)
            if (wheel) wheel->SetBrakeTorque(wheel->DriveWheel ? 0.0f : _CurrentBrake);
        return;
    }
    if (Steer.ABS > 0.0f && _CurrentBrake > 0.0f) {
        float threshold = ABSThreshold(Steer.ABS);
        for (const Ref<Wheel>& wheel : Wheels) {
            if (!wheel) continue;
            // Decided wheel by wheel: at a threshold of 1.6 a wheel slipping 1.7 gets no brake
            // torque this step, while one at 1.5 keeps the full pedal.
            bool release = wheel->ForwardSlipNormalized() > threshold;
            _ABSIsActive = _ABSIsActive || release;
            wheel->SetBrakeTorque(release ? 0.0f : _CurrentBrake);
        }
        return;
    }
    for (const Ref<Wheel>& wheel : Wheels)
        if (wheel) wheel->SetBrakeTorque(_CurrentBrake);
}

bool CarController::AnySteeringWheelGrounded() const {
    for (const Ref<Wheel>& wheel : _SteeringWheels)
        if (wheel && wheel->IsGrounded()) return true;
    return false;
}

// Judges the last stored move, so SteeringStep must call it before it overwrites the angles. Going
// from 10 to 8 with a velocity angle of 3 counts as towards; an unchanged angle or one that has
// passed 3 does not.
bool CarController::SteerMovingTowardsVelocity(float velocityAngle) const {
    bool decreasing = _CurrentSteerAngle < _PrevSteerAngle && _CurrentSteerAngle > velocityAngle;
    bool increasing = _CurrentSteerAngle > _PrevSteerAngle && _CurrentSteerAngle < velocityAngle;
    return decreasing || increasing;
}

void CarController::SteeringStep(float dt) {
    float va = VelocityAngle();
    float v = CurrentSpeed();
    float maxAngle = Steer.MaxSteerAngle;
    bool slideHelp = std::fabs(va) > kMinVelocityAngle && std::fabs(va) < Steer.MaxVelocityAngleForHelp &&
                     v > Steer.MinSpeedForHelp && _CurrentGear > 0;

    float helpAngle = 0.0f;
    if (slideHelp) {
        if (AnySteeringWheelGrounded()) YawAssistance(dt);
        // Steers into the direction of travel: a velocity angle of 20 degrees at an intensity of
        // 0.5 adds 10 degrees of lock before the player's input.
        helpAngle = Mathf::Clamp(va * Steer.HelpDriftIntensity, -maxAngle, maxAngle);
    } else {
        StandstillBurnoutHelp(dt);
    }

    bool movingStraight = v >= kSlideCorrectionMinSpeed && std::fabs(va) < kStraightLimitAngle;
    // Follows the change of the velocity angle since the previous step: a change of 3 degrees with
    // a maximum lock of 30 turns the wheels by 1 degree.
    float correction = movingStraight ? (va - PrevVelocityAngle()) * maxAngle / 90.0f : 0.0f;
    float lock = (Steer.EnableSteerLimit && movingStraight) ? Steer.SteerLimitCurve.Evaluate(v) : 1.0f;
    float target = Mathf::Clamp(helpAngle + lock * HorizontalControl() * maxAngle, -maxAngle, maxAngle);

    float gap = std::fabs(va - _CurrentSteerAngle);
    bool towards = !slideHelp || SteerMovingTowardsVelocity(va);
    float speed = towards ? Steer.SteerChangeSpeedToVelocity.Evaluate(gap)
                          : Steer.SteerChangeSpeedFromVelocity.Evaluate(gap);

    // Saved before the move, because SteerMovingTowardsVelocity compares these two angles in the
    // next step.
    _PrevSteerAngle = _CurrentSteerAngle;
    // The speed-dependent limit slows the steering as well as narrowing it: a limit of 0.5, a
    // speed of 60 and a step of 0.02 s allow 0.6 degrees.
    _CurrentSteerAngle = Mathf::MoveTowards(_CurrentSteerAngle, target, lock * speed * dt);
    // The correction goes into the stored angle, so it carries into the next step.
    _CurrentSteerAngle = Mathf::Clamp(_CurrentSteerAngle + correction, -maxAngle, maxAngle);
    for (const Ref<Wheel>& wheel : _SteeringWheels)
        if (wheel) wheel->SetSteerAngle(_CurrentSteerAngle);
}

// Runs on steps without slide help, and adds yaw only at low speed with both pedals pressed. The
// gain is multiplied by the steering input, so centred steering adds no spin.
void CarController::StandstillBurnoutHelp(float dt) {
    if (CurrentSpeed() >= Steer.MinSpeedForHelp || _CurrentAcceleration <= 0.0f || _CurrentBrake <= 0.0f)
        return;
    Rigidbody* rb = RB();
    if (!rb) return;
    Vector3 w = rb->angularVelocity();
    w.y += dt * Steer.HandBrakeAngularHelpCurve.Evaluate(std::fabs(w.y)) * HorizontalControl() *
           kStandstillSpinGain;
    rb->SetAngularVelocity(w);
}

void CarController::YawAssistance(float dt) {
    Rigidbody* rb = RB();
    if (!rb) return;
    Vector3 w = rb->angularVelocity();
    float y = w.y;
    float va = VelocityAngle();
    float h = HorizontalControl();
    float k = Steer.MaxSpeedForMaxAngularHelp > 0.0f
                  ? Mathf::Clamp01(CurrentSpeed() / Steer.MaxSpeedForMaxAngularHelp)
                  : 1.0f;
    // All added yaw scales with this, so it vanishes without steering input and grows with speed
    // up to MaxSpeedForMaxAngularHelp.
    float base = h * k * dt;

    float added = 0.0f;
    if (h * va >= 0.0f && std::fabs(va) < kDriftResistanceMaxAngle) {
        // Positive while the car's rotation deepens the slide, negative while it recovers,
        // whichever side the slide is on. This lets one curve serve both directions.
        float yawIntoSlide = va < 0.0f ? y : -y;
        added = base * Steer.DriftResistanceCurve.Evaluate(yawIntoSlide) *
                Mathf::Clamp01(std::fabs(va) / kDriftResistanceFullAngle);
    }
    // Reads the curve at negative yaw rates, whereas StandstillBurnoutHelp reads it at positive
    // ones, so each half of the curve tunes a different effect.
    if (InHandBrake()) added += base * Steer.HandBrakeAngularHelpCurve.Evaluate(-std::fabs(y));

    // The hand brake is how a driver asks for a drift: the limit holds only without it.
    if (Steer.DriftLimitAngle > 0.0f && !InHandBrake() && y * -va > 0.0f && !Wheels.empty()) {
        int grounded = 0;
        for (const Ref<Wheel>& wheel : Wheels)
            if (wheel && wheel->IsGrounded()) ++grounded;
        // With a limit of 40 degrees, an angle of 30, all wheels grounded and a step of 0.02 s,
        // the factor is 0.5 and the blend 0.2, which leaves 90% of the yaw rate. An airborne car
        // is not damped.
        float m = DriftLimitFactor(Steer.DriftLimitAngle, std::fabs(va));
        float share = static_cast<float>(grounded) / static_cast<float>(Wheels.size());
        y = Mathf::Lerp(y, y * m, Mathf::Clamp01(dt * share * kDriftLimitRate));
    }
    rb->SetAngularVelocity({w.x, y + added, w.z});
}

void CarController::SteerWheelModel() {
    if (!SteerWheel) return;
    SteerWheel->SetLocalRotation(SteerWheelRotation(SteerWheelStartXAngle, _CurrentSteerAngle,
                                                    Steer.MaxSteerAngle, SteerWheelMaxAngle));
}

} // namespace crumple
