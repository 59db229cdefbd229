/*
 * Hands the player's car to a race driver and keeps it moving along a route. The first fixed step
 * only attaches: it finds the car, the nearest route and a configuration, then adds the driver.
 * Later steps put this component between driver and car as the control source, refresh the yield
 * flag that Controls() reads, and run the watchdog, which times laps and calls Rescue() on a stall
 * or a stray. Watch() and Rescue() share the progress and time marks, and a completed rescue
 * resets them so the car gets a full new allowance.
 */
#include "game/RunHarness/Autopilot.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/Balance/AIConfigs/RaceAIConfigAsset.h"
#include "game/Scripts/GamePlay/AI/AIPath/AIPath.h"
#include "game/Scripts/GamePlay/AI/RaceAIControl.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <algorithm>
#include <fmt/format.h>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(Autopilot)

CarController* Autopilot::PlayerCar() {
    if (GameController* game = GameController::Instance())
        if (CarController* car = game->PlayerCar1.get()) return car;
    if (GameObject* tagged = FindWithTag("Player"))
        if (auto* car = tagged->GetComponent<CarController>()) return car;
    return FindObjectOfType<CarController>();
}

AIPath* Autopilot::NearestRoute(Vector3 position) {
    AIPath* best = nullptr;
    float bestSqr = Mathf::Infinity;
    for (const Ref<AIPath>& ref : AIPath::AIPaths()) {
        AIPath* path = ref.get();
        if (!path || path->PointsCount() < 2 || !path->isActiveAndEnabled()) continue;
        const float d = PositioningAIControl::NearestSampleDistance(*path, position);
        // Squared distances rank the routes just as well and spare the square root.
        const float sqr = (path->GetRoutePoint(d).Position - position).sqrMagnitude();
        // Strictly less, so of two equally near routes the first in the list is kept. With no
        // usable route, best stays null.
        if (sqr < bestSqr) {
            bestSqr = sqr;
            best = path;
        }
    }
    return best;
}

CarController* Autopilot::car() const {
    return car_.get();
}

RaceAIControl* Autopilot::driver() const {
    return driver_.get();
}

void Autopilot::FixedUpdate() {
    if (failed_) return;
    if (!attached_) {
        // There is one attempt only: failed_ becomes the opposite of attached_, so a scene without
        // a car or route logs its error once and is not searched again on every step.
        attached_ = Attach();
        failed_ = !attached_;
        return;
    }
    CarController* car = car_.get();
    RaceAIControl* driver = driver_.get();
    // Once the driver has taken the car, the autopilot stands between them.
    if (car && driver && car->CarControl() == driver) car->SetCarControl(this);
    // Stored here because Controls() is const and may be asked more than once; the overlap query
    // runs once per step.
    yielding_ = MoverAhead();
    Watch();
}

CarControls Autopilot::Controls() const {
    RaceAIControl* driver = driver_.get();
    CarControls c = driver ? driver->Controls() : CarControls{};
    CarController* car = car_.get();
    if (!yielding_ || !car) return c;
    c.Boost = false;
    // Above YieldSpeed the throttle is cut and the brake is set. At or below it the driver's
    // throttle is only capped, so the car creeps on instead of stopping: 1.0 becomes 0.3, while
    // 0.2 stays 0.2.
    if (car->CurrentSpeed() > YieldSpeed) {
        c.Acceleration = 0.0f;
        c.BrakeReverse = 0.6f;
    } else {
        c.Acceleration = std::min(c.Acceleration, 0.3f);
    }
    return c;
}

bool Autopilot::MoverAhead() const {
    CarController* car = car_.get();
    Rigidbody* rb = car ? car->RB() : nullptr;
    if (!rb) return false;
    // Only the yaw is kept, so the search box stays level when the car pitches or rolls.
    const Quaternion heading = Quaternion::AngleAxis(rb->rotation().eulerAngles().y, Vector3::up());
    // At 20 m/s the reach is 20 * 1.2 = 24 m; below about 6.7 m/s the 8 m minimum applies.
    const float reach = std::max(YieldMinDistance, car->CurrentSpeed() * YieldLookAhead);
    const Vector3 half(3.0f, 1.0f, reach * 0.5f);
    // The box starts 3 m ahead of the body's position: a reach of 24 puts the centre at 15 m and
    // covers 3 to 27 m ahead. It is 6 m wide and spans 0 to 2 m above the body's position.
    const Vector3 center = rb->position() + heading * Vector3(0.0f, 1.0f, 3.0f + reach * 0.5f);
    for (const Ref<Collider>& c :
         Physics::OverlapBox(center, half, heading, Physics::AllLayers, QueryTriggerInteraction::Ignore)) {
        Rigidbody* other = c ? c->attachedRigidbody() : nullptr;
        // Only kinematic bodies faster than 0.5 m/s (0.25 squared) count. Dynamic bodies and
        // resting kinematic ones do not make the car yield.
        if (other && other->isKinematic() && other->velocity().sqrMagnitude() > 0.25f) return true;
    }
    return false;
}

// Car, route and configuration are all checked before anything on the car changes, so a failed
// attach leaves its present drivers in place.
bool Autopilot::Attach() {
    CarController* car = PlayerCar();
    if (!car) {
        Log::Error("Autopilot: the scene has no car to drive");
        return false;
    }
    AIPath* path = NearestRoute(car->transform()->position());
    if (!path) {
        Log::Error("Autopilot: [{0}] the scene has no route of two waypoints or more", car->name());
        return false;
    }
    std::shared_ptr<const BaseAIConfigAsset> config = path->AIConfigAsset;
    // A route may carry a configuration of another kind; that one is passed over for the fallback,
    // just like none at all.
    if (!config || !config->As<RaceAIConfigAsset>()) config = BaseAIConfigAsset::LoadNamed(FallbackConfig);
    if (!config) {
        Log::Error("Autopilot: [{0}] no race configuration (route {1} has none, {2} is missing)", car->name(),
                   path->name(), FallbackConfig);
        return false;
    }
    // Any driver already on the car gives way to the autopilot's own.
    for (auto* other : car->gameObject()->GetComponents<BaseAIControl>())
        Destroy(other);
    auto* driver = car->gameObject()->AddComponent<RaceAIControl>();
    driver->AIPath = path;
    driver->AIConfigAsset = config;
    car_ = car;
    driver_ = driver;
    // Both clocks start here, so time spent before attaching counts neither toward the first lap
    // nor toward a stall.
    lapStart_ = watchSince_ = Time::time();
    Log::Info("Autopilot: [{0}] drives route {1} ({2} waypoints, {3:.0f} m, {4})", car->name(), path->name(),
              path->PointsCount(), path->Length(), path->LoopedPath ? "looped" : "open");
    return true;
}

void Autopilot::Watch() {
    RaceAIControl* driver = driver_.get();
    CarController* car = car_.get();
    if (!driver || !car || !driver->Path()) return;
    const float now = Time::time();
    if (driver->Laps() > laps_) {
        laps_ = driver->Laps();
        const float lap = now - lapStart_;
        lapStart_ = now;
        if (!bestLap_ || lap < *bestLap_) bestLap_ = lap;
        Log::Info("Autopilot: [{0}] lap {1} in {2:.1f} s", car->name(), laps_, lap);
    }
    // Standing still at the end of an open route is no stall, so the checks below are skipped and
    // the arrival is logged once.
    if (driver->Finished()) {
        if (!finishedReported_)
            Log::Info("Autopilot: [{0}] reached the end of route {1} at {2:.1f} s", car->name(),
                      driver->Path()->name(), now);
        finishedReported_ = true;
        return;
    }
    // A car stopped under the end panel is meant to stand still: no rescue.
    if (GameController* game = GameController::Instance(); game && game->LevelEnded()) return;
    // The mark moves only after a full StallProgress. With the mark at 100 m, reaching 105 m
    // restarts the clock, but creeping to 104 m in over 15 s still brings a rescue.
    if (driver->ProgressDistance() - watchProgress_ >= StallProgress) {
        watchProgress_ = driver->ProgressDistance();
        watchSince_ = now;
    } else if (now - watchSince_ > StallSeconds) {
        Rescue("made no progress");
        return;
    }
    const float away = (driver->ProgressPoint().Position - car->transform()->position()).magnitude();
    // A negative straySince_ means the car is near the route. The first step beyond StrayDistance
    // notes the time, and a single step back within it clears the count.
    if (away <= StrayDistance) {
        straySince_ = -1.0f;
    } else if (straySince_ < 0.0f) {
        straySince_ = now;
    } else if (now - straySince_ > StraySeconds) {
        Rescue("strayed from the route");
    }
}

// Relies on Watch() having checked that driver, car and the driver's path exist.
void Autopilot::Rescue(const char* why) {
    RaceAIControl* driver = driver_.get();
    CarController* car = car_.get();
    // The first free spot along the route from a few metres ahead: never into or onto another car. With
    // none free the rescue waits; the watch asks again at the next step.
    float at = driver->ProgressDistance() + RescueAhead;
    Quaternion heading;
    Vector3 position;
    bool free = false;
    // The tries lie 6, 14, 22, 30 and 38 m ahead of the driver's progress.
    for (int tries = 0; tries < RescueTries && !free; ++tries, at += RescueStep) {
        const RoutePoint point = driver->Path()->GetRoutePoint(at);
        const Vector3 forward =
            point.Direction.sqrMagnitude() > 0.0f ? point.Direction : car->transform()->forward();
        const Vector3 flat = Vector3(forward.x, 0.0f, forward.z);
        // Flattening the direction keeps the car level on a slope. A vertical direction flattens
        // to zero, which gives no heading, so world forward stands in.
        heading = Quaternion::LookRotation(flat.sqrMagnitude() > 0.0f ? flat : Vector3::forward());
        free = car->FindFreeResetPose(point.Position, heading, RescueLift, position);
    }
    if (!free) return;
    // The loop adds a step even after the try that succeeded: a hit at 6 m ahead leaves 14 here,
    // and this brings it back to 6.
    at -= RescueStep;
    if (Rigidbody* rb = car->RB()) {
        // Without this the car would carry its old motion into the new spot.
        rb->SetVelocity(Vector3::zero());
        rb->SetAngularVelocity(Vector3::zero());
        rb->SetPosition(position);
        rb->SetRotation(heading);
    }
    car->transform()->SetPositionAndRotation(position, heading);
    driver->AdvanceProgressTo(at);
    ++rescues_;
    // Read after the driver has been moved on, so the jump itself does not pass for progress made
    // by driving.
    watchProgress_ = driver->ProgressDistance();
    watchSince_ = Time::time();
    straySince_ = -1.0f;
    Log::Info("Autopilot: [{0}] {1}, put back on route {2} at {3:.0f} m", car->name(), why,
              driver->Path()->name(), at);
}

std::string Autopilot::Summary() const {
    if (!attached_ || !car_ || !driver_) return "Autopilot: did not drive";
    std::string best = bestLap_ ? fmt::format("{:.1f} s", *bestLap_) : std::string("none");
    return fmt::format("Autopilot: [{}] {} laps, best lap {}, {:.0f} m of route, {} rescues", car_->name(),
                       laps_, best, driver_->ProgressDistance() - driver_->StartProgressDistance(), rescues_);
}

} // namespace crumple
