#pragma once
// --autopilot: a race driver takes the player's car along the scene's route (the nearest one when there
// are several) and a watchdog keeps it going: a car that makes no progress or strays far from the route
// is put back on the route ahead of where it stalled. Log lines start with "Autopilot:" and tell which
// route was taken, each lap, the end of an open route and every rescue.
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "game/Scripts/GamePlay/Controls/ICarControl.h"
#include <optional>

namespace crumple {

class AIPath;
class CarController;
class RaceAIControl;

class Autopilot : public Behaviour, public ICarControl {
    CRUMPLE_COMPONENT(Autopilot)
public:
    // The car the player drives: the game controller's, else the car tagged "Player", else the first car.
    static CarController* PlayerCar();
    // The route (of two waypoints or more) whose nearest 0.5 m sample is closest to `position`, or none.
    static AIPath* NearestRoute(Vector3 position);

    CarController* car() const;
    RaceAIControl* driver() const;
    bool attached() const { return attached_; }
    bool failed() const { return failed_; }
    int laps() const { return laps_; }
    std::optional<float> bestLap() const { return bestLap_; }
    int rescues() const { return rescues_; }
    // One line on how the drive went, for the end of a run.
    std::string Summary() const;

    void FixedUpdate() override;
    // The driver's values, but slowed to a crawl while a moving obstacle (a block sliding across the road)
    // is in the way ahead: a race driver does not see them, and a run into one wrecks the engine.
    CarControls Controls() const override;
    bool yielding() const { return yielding_; }

    static constexpr float YieldSpeed = 3.0f;     // m/s kept while yielding
    static constexpr float YieldLookAhead = 1.2f; // s of travel looked ahead (at least YieldMinDistance)
    static constexpr float YieldMinDistance = 8.0f;

    // No route progress of this many metres within StallSeconds counts as a stall.
    static constexpr float StallProgress = 5.0f;
    static constexpr float StallSeconds = 15.0f;
    // Farther than this (m) from the progress point for StraySeconds counts as lost.
    static constexpr float StrayDistance = 25.0f;
    static constexpr float StraySeconds = 6.0f;
    // Where a rescued car is put: this far (m) ahead of its progress, this high above the route.
    static constexpr float RescueAhead = 6.0f;
    static constexpr float RescueLift = 0.5f;
    // Route points tried for a free rescue spot, this far apart (m).
    static constexpr int RescueTries = 5;
    static constexpr float RescueStep = 8.0f;
    static constexpr const char* FallbackConfig = "AIConfigs/RaceAIConfig";

private:
    bool Attach();
    void Watch();
    void Rescue(const char* why);
    bool MoverAhead() const;

    Ref<CarController> car_;
    Ref<RaceAIControl> driver_;
    bool attached_ = false;
    bool failed_ = false;
    int laps_ = 0;
    std::optional<float> bestLap_;
    float lapStart_ = 0.0f;
    bool finishedReported_ = false;
    float watchProgress_ = 0.0f;
    float watchSince_ = 0.0f;
    float straySince_ = -1.0f;
    int rescues_ = 0;
    bool yielding_ = false;
};

} // namespace crumple
