/*
 * Holds what AI drivers share: installing the driver as the car's control source, reacting to
 * boost triggers, recovering from a stall, and the steering and pedal formulas. StuckCheck judges
 * the controls already set for the step; once it raises the reverse flag, BackUpStep times the
 * manoeuvre and clears the flag. Both count on the same timer, which is zeroed at each hand-over.
 */
#include "game/Scripts/GamePlay/AI/BaseAIControl.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/AI/AITrigger.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/Utils/B.h"
#include <algorithm>
#include <cmath>

namespace crumple {
namespace {
// Below this speed (m/s) the pedal law would divide by nothing: the car is at rest.
constexpr float RestSpeed = 1e-4f;
} // namespace

CRUMPLE_REGISTER_COMPONENT(BaseAIControl)

void BaseAIControl::Fields(FieldSet<BaseAIControl>& f) {
    f.Add("AIConfigAsset", &BaseAIControl::AIConfigAsset);
}

// One pedal is always zero afterwards: -0.4 gives throttle 0 and brake 0.4.
void BaseAIControl::SetVertical(float v) {
    _Controls.Acceleration = std::max(v, 0.0f);
    _Controls.BrakeReverse = std::max(-v, 0.0f);
}

void BaseAIControl::ReleaseControls() {
    _Controls.Horizontal = 0.0f;
    _Controls.Acceleration = 0.0f;
    _Controls.BrakeReverse = 0.0f;
}

void BaseAIControl::Start() {
    BaseStart();
}

void BaseAIControl::BaseStart() {
    _Car = GetComponent<CarController>();
    if (_Car) {
        _Car->SetCarControl(this);
    } else {
        Log::Error("[{0}] AI driver without CarController", name());
    }
    // Turns the layer index into a one-bit mask, so layer 9 gives 512.
    _AiDetectionMask = 1 << B::GameSettings().LayerForAiDetection.value;
    // Without an asset the error is logged and BaseAIConfig keeps the values it already had.
    if (AIConfigAsset) {
        BaseAIConfig = AIConfigAsset->AIConfig;
    } else {
        Log::Error("AIConfigAsset is Null");
    }
}

// ---- boost zones -----------------------------------------------------------------------------------

void BaseAIControl::SetActiveTrigger(AITrigger* trigger) {
    // Leaving or replacing a boost zone ends the boost it started.
    if (_ActiveTrigger && _Controls.Boost && _ActiveTrigger->BoostProbability > 0.0f) _Controls.Boost = false;
    _ActiveTrigger = trigger;
    // The chance is rolled once, when the trigger becomes active, not on each frame spent inside
    // it.
    if (trigger && trigger->BoostProbability > 0.0f && Random::Value() < trigger->BoostProbability)
        _Controls.Boost = true;
}

void BaseAIControl::OnTriggerEnter(Collider& other) {
    auto* trigger = other.GetComponent<AITrigger>();
    // Entering the trigger that is already active does not roll again.
    if (trigger && trigger != _ActiveTrigger.get()) SetActiveTrigger(trigger);
}

void BaseAIControl::OnTriggerExit(Collider& other) {
    // Where zones overlap, leaving one that has since been replaced is ignored and the newer zone
    // stays active.
    if (_ActiveTrigger && other.gameObject() == _ActiveTrigger->gameObject()) SetActiveTrigger(nullptr);
}

// ---- stuck recovery --------------------------------------------------------------------------------

void BaseAIControl::StuckCheck(float dt, bool fullReverse) {
    // The pedal condition keeps a car that is standing with its pedals released from counting as
    // stuck.
    const bool stuck = _Car && _Car->CurrentSpeed() < StuckSpeed && Vertical() > StuckPedal;
    if (!stuck) {
        // A single step that is not stuck restarts the wait, so only an unbroken stall leads to
        // recovery.
        _ReverseTimer = 0.0f;
        return;
    }
    if (_ReverseTimer < ReverseWaitTime()) {
        _ReverseTimer += dt;
        return;
    }
    _ReverseTimer = 0.0f;
    if (Time::time() - _LastReverseTime > BetweenReverseTimeForReset()) {
        // Back up the way the wheels came: reverse throttle, mirrored steering.
        if (fullReverse) {
            _Controls.Acceleration = 0.0f;
            _Controls.BrakeReverse = 1.0f;
        } else {
            // Vertical() is the sum of both pedals, so 0.6 of throttle becomes 0.6 of brake and
            // reverse with no throttle.
            SetVertical(-Vertical());
        }
        _Controls.Horizontal = -_Controls.Horizontal;
        _Reverse = true;
        return;
    }
    // Stuck again right after backing up: put the car back on its wheels.
    ReleaseControls();
    // _Car cannot be null here, because stuck is true only when there is a car.
    _Car->ResetVehicle();
}

void BaseAIControl::BackUpStep(float dt) {
    if (_ReverseTimer < ReverseTime()) {
        _ReverseTimer += dt;
        return;
    }
    // Stamped when the back-up ends, so the window that decides between another back-up and a
    // reset excludes the reversing time.
    _LastReverseTime = Time::time();
    _ReverseTimer = 0.0f;
    _Reverse = false;
}

// ---- rules -----------------------------------------------------------------------------------------

float BaseAIControl::LocalAngleTo(const Transform& car, Vector3 point) {
    Vector3 local = car.InverseTransformPoint(point);
    local.y = 0.0f;
    return Vector3::SignedAngle(Vector3::forward(), local, Vector3::up());
}

float BaseAIControl::TurnSpeedFactor(float angle, float lookAngle) {
    if (lookAngle == 0.0f) return 1.0f;
    // With a look angle of 30, an angle of 15 gives 0.5, 30 gives 0, 45 gives 0.5 again, and 60 or
    // more gives 1.
    return std::min(std::fabs(1.0f - std::fabs(angle) / lookAngle), 1.0f);
}

float BaseAIControl::PedalTowards(float target, float v) {
    if (v < RestSpeed) return target > 0.0f ? 1.0f : -1.0f;
    // At 10 m/s a target of 15 gives 0.5 throttle and a target of 5 gives -0.5, which is braking.
    return Mathf::Clamp(target / v - 1.0f, -1.0f, 1.0f);
}

float BaseAIControl::SteerFor(float angle, float maxSteerAngle, float gain) {
    // A zero steering limit would divide by zero, so the wheels stay straight. Otherwise an angle
    // of 10 with a limit of 40 and a gain of 2 gives 0.5.
    if (maxSteerAngle == 0.0f) return 0.0f;
    return Mathf::Clamp(angle / maxSteerAngle * gain, -1.0f, 1.0f);
}

} // namespace crumple
