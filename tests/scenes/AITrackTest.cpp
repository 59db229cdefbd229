// The AI drivers on ai_track, headless with the real physics: a four-car race (one of them the autopilot)
// over three laps, the AI's pace beside a hand-tuned scripted drive, the pursuit of a target on its oval,
// and the drift driver through the marked corners.
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/RunHarness/Autopilot.h"
#include "game/RunHarness/DirectCarControl.h"
#include "game/Scripts/GamePlay/AI/AIPath/AIPath.h"
#include "game/Scripts/GamePlay/AI/DriftAIControl.h"
#include "game/Scripts/GamePlay/AI/PursuitAIControl.h"
#include "game/Scripts/GamePlay/AI/RaceAIControl.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace crumple::test {
namespace {

// Length of one simulation step in seconds, 50 steps to the second. The spells below add the same
// value, so their times match the engine's clock.
constexpr float kFrame = 0.02f;

// Holds one engine with ai_track open for as long as the object lives, so a test that needs two
// clean runs puts each in its own scope.
class AITrack {
public:
    // Opens ai_track and keeps only the named groups of it ("Race", "Drift", "Pursuit").
    explicit AITrack(std::initializer_list<const char*> keep, bool keepGameController = true)
        : assets_(CRUMPLE_SOURCE_DIR "/assets") {
        engine_.AddSystem(std::make_unique<PhysicsWorld>());
        EXPECT_TRUE(SceneManager::Get().OpenNow("ai_track")) << "assets/scenes/ai_track.json";
        // The scene is opened whole and then cut down: with keep = {"Race"}, "Drift" and "Pursuit"
        // are destroyed before the first step. The names are compared as std::string because
        // comparing the char pointers would compare addresses.
        for (const char* group : {"Race", "Drift", "Pursuit"}) {
            if (std::find_if(keep.begin(), keep.end(),
                             [&](const char* k) { return std::string(k) == group; }) == keep.end())
                Remove(group);
        }
        if (!keepGameController) Remove("GameController");
    }
    GameObject* Find(const std::string& name) { return engine_.activeScene().Find(name); }
    // Null both when the object is missing and when it has no CarController, so callers check the
    // result before they use it.
    CarController* Car(const std::string& name) {
        GameObject* go = Find(name);
        return go ? go->GetComponent<CarController>() : nullptr;
    }
    AIPath* Route(const std::string& name) {
        GameObject* go = Find(name);
        return go ? go->GetComponent<AIPath>() : nullptr;
    }
    Scene& scene() { return engine_.activeScene(); }
    void Step() { engine_.Step(kFrame); }
    // Steps first and then calls each(), which therefore sees the state after the step; returning
    // false ends the run early. Running out of time is not reported, so callers test afterwards
    // for what they were waiting for.
    template <typename F> void Run(float seconds, F&& each) {
        for (int i = 0, n = static_cast<int>(seconds / kFrame); i < n; ++i) {
            Step();
            if (!each()) return;
        }
    }

private:
    // A name that is not in the scene is passed over without an error.
    void Remove(const std::string& name) {
        if (GameObject* go = engine_.activeScene().Find(name)) DestroyImmediate(go);
    }
    Engine engine_;
    AssetDatabase assets_;
};

// Continuous spells of a condition: the longest one so far.
struct Spell {
    float current = 0.0f, longest = 0.0f;
    // One step with the condition off restarts the count but leaves the record: three steps on
    // give 0.06 s, and after a step off, current is 0 while longest stays 0.06.
    void Add(bool on, float dt) {
        current = on ? current + dt : 0.0f;
        longest = std::max(longest, current);
    }
};

// At least half the wheels on something other than the road.
bool OffTrack(const CarController& car) {
    int off = 0;
    for (const Ref<Wheel>& wheel : car.Wheels) {
        GroundConfigPtr ground = wheel ? wheel->CurrentGroundConfig() : nullptr;
        // A wheel in the air, or one with no known ground, does not count as off, so a car in a
        // jump is not reported as leaving the road.
        if (wheel && wheel->IsGrounded() && ground && ground->GroundType != GroundType::Asphalt) ++off;
    }
    // Doubling the count avoids rounding in a halved wheel number: with four wheels, two off give
    // 4 >= 4 and count, one gives 2 >= 4 and does not.
    return off * 2 >= static_cast<int>(car.Wheels.size());
}

// Turns a lap counter that is polled after each step into lap times, exact to one step. The first
// lap is timed from zero, so it includes the standing start.
struct LapClock {
    int laps = 0;
    float lapStart = 0.0f;
    std::optional<float> best;
    void Update(int nowLaps) {
        // An unchanged count is the normal case and leaves the clock running; a lower one is
        // ignored too.
        if (nowLaps <= laps) return;
        const float lap = Time::time() - lapStart;
        if (!best || lap < *best) best = lap;
        laps = nowLaps;
        lapStart = Time::time();
    }
};

} // namespace

TEST(AITrackRace, FourDriversFinishThreeLapsAndTheFasterPassesTheSlower) {
    AITrack track({"Race"});
    auto* autopilot = track.scene().CreateGameObject("Autopilot")->AddComponent<Autopilot>();
    const char* names[] = {"AI Easy", "AI Normal", "AI Hard", "Player Sedan"};
    std::map<std::string, CarController*> cars;
    for (const char* name : names) {
        cars[name] = track.Car(name);
        ASSERT_NE(cars[name], nullptr) << name;
    }
    // Looked up afresh at each call, and in the loop only once the autopilot reports that it is
    // attached, so no pointer from before that moment is kept.
    auto driver = [&](const char* name) { return cars[name]->GetComponent<RaceAIControl>(); };
    std::map<std::string, Spell> stuck, off;
    std::map<std::string, LapClock> clocks;
    std::optional<int> hardLapsWhenPassing;
    // 480 s is the upper limit; the run ends at the first step after which all four drivers have
    // three laps. A missing driver also ends it, and the assertions after the loop then name the
    // car.
    track.Run(480.0f, [&] {
        if (!autopilot->attached()) return true;
        bool all = true;
        for (const char* name : names) {
            RaceAIControl* d = driver(name);
            if (!d) return false;
            // After the start, when every car is on its way.
            if (Time::time() > 5.0f) stuck[name].Add(cars[name]->CurrentSpeed() < 1.0f, kFrame);
            off[name].Add(OffTrack(*cars[name]), kFrame);
            clocks[name].Update(d->Laps());
            all = all && d->Laps() >= 3;
        }
        // Race order is the route distance reached (both started on the same lap of the grid).
        if (!hardLapsWhenPassing &&
            driver("AI Hard")->ProgressDistance() > driver("AI Easy")->ProgressDistance())
            hardLapsWhenPassing = driver("AI Hard")->Laps();
        return !all;
    });
    ASSERT_TRUE(autopilot->attached());
    for (const char* name : names) {
        RaceAIControl* d = driver(name);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_GE(d->Laps(), 3) << name << " finishes three laps";
        EXPECT_LE(stuck[name].longest, 5.0f) << name << " stuck";
        EXPECT_LE(off[name].longest, 3.0f) << name << " off the track";
        std::printf("race: %-13s best lap %.1f s, longest stall %.1f s, longest off-track %.1f s\n", name,
                    clocks[name].best.value_or(0.0f), stuck[name].longest, off[name].longest);
    }
    ASSERT_TRUE(hardLapsWhenPassing) << "the hard driver never got past the easy one";
    // Laps() counts finished laps, so 0 or 1 at the moment of passing means the first or second
    // lap.
    EXPECT_LT(*hardLapsWhenPassing, 2) << "it passes within two laps";
}

namespace {

// A hand-tuned line follower, written the way a test driver would tune a car round this track: pure
// pursuit on the route's line, and a speed profile from the line's curvature: 0.7 g in the turns (more and
// the retuned sedan runs wide), no fast corner above 27 m/s, 8 m/s² of braking, tuned until it kept to the
// road.
class ScriptedLap {
public:
    static constexpr float Lateral = 7.0f; // m/s²
    static constexpr float Braking = 8.0f; // m/s²
    static constexpr float TopSpeed = 60.0f;
    // Learnt on the track: above this the sedan's narrowing steering runs wide in the sweeper.
    static constexpr float FastCorner = 27.0f;
    // Distance in metres between the entries of the speed profile; TargetSpeed must use the same
    // spacing to turn a route distance back into an index.
    static constexpr float Spacing = 2.0f;

    // Computes the speed profile once for the whole route. The length is cut to whole steps of 2
    // m, so 501 m gives 250 entries. Points are requested from 6 m before the start and, later,
    // beyond the length, so this relies on a closed route whose points wrap round.
    ScriptedLap(AIPath& route, CarController& car, DirectCarControl& control)
        : route_(route), car_(car), control_(control) {
        const int n = static_cast<int>(route.Length() / Spacing);
        corner_.resize(n);
        for (int i = 0; i < n; ++i)
            corner_[i] = CornerSpeed(i * Spacing);
        // Drive searches only close to the last progress, so the starting value has to come from a
        // search of the route itself.
        progress_ = PositioningAIControl::NearestSampleDistance(route, car.transform()->position());
        start_ = progress_;
    }

    // Metres driven along the route since construction. It is not wrapped at the route's length,
    // which lets the caller count laps by comparing it with multiples of the length.
    float distance() const { return progress_ - start_; }

    void Drive() {
        const Vector3 p = car_.transform()->position();
        // Follow the car along the route (it only goes forward).
        float best = progress_, bestSqr = Mathf::Infinity;
        // The window of 4 m back to 12 m ahead keeps the match from jumping to another stretch of
        // track that passes nearby. Even at 60 m/s the car covers just 1.2 m in a step, well
        // inside it.
        for (float d = progress_ - 4.0f; d <= progress_ + 12.0f; d += 0.25f) {
            float sqr = (route_.GetRoutePoint(d).Position - p).sqrMagnitude();
            if (sqr < bestSqr) bestSqr = sqr, best = d;
        }
        // Keeps progress from falling when the car slides back, so distance() never shrinks and
        // the profile index stays valid.
        progress_ = std::max(progress_, best);
        const float v = car_.CurrentSpeed();
        // The aim point moves away with speed, which calms the steering: 5 m ahead at rest, 14 m
        // at 20 m/s.
        const Vector3 aim = route_.GetRoutePoint(progress_ + 5.0f + 0.45f * v).Position;
        const float angle = BaseAIControl::LocalAngleTo(*car_.transform(), aim);
        control_.values.Horizontal = BaseAIControl::SteerFor(angle, car_.Steer.MaxSteerAngle, 3.0f);
        const float target = TargetSpeed(progress_);
        // At the target speed a throttle of 0.2 remains to hold it. Full throttle comes from about
        // 1.3 m/s below the target, and none is left from about 0.33 m/s above; the brake is full
        // at 2 m/s above.
        control_.values.Acceleration = Mathf::Clamp01((target - v) * 0.6f + 0.2f);
        control_.values.BrakeReverse = Mathf::Clamp01((v - target) * 0.5f);
        // Just above the target both formulas give a value: at 0.2 m/s over, throttle 0.08 and
        // brake 0.1. The brake wins, so the two pedals are never pressed together.
        if (control_.values.BrakeReverse > 0.0f) control_.values.Acceleration = 0.0f;
    }

private:
    float CornerSpeed(float s) {
        const Vector3 a = route_.GetRoutePoint(s - 6.0f).Position, b = route_.GetRoutePoint(s).Position,
                      c = route_.GetRoutePoint(s + 6.0f).Position;
        // Curvature of the circle through three points.
        const float ab = Vector3::Distance(a, b), bc = Vector3::Distance(b, c), ca = Vector3::Distance(c, a);
        // The cross product's length is twice the triangle's area, and curvature is four times the
        // area over the product of the sides, hence the factor 2 below. Sides 3, 4, 5 give 12,
        // then 24 / 60 = 0.4, a radius of 2.5.
        const float area2 = Vector3::Cross(b - a, c - a).magnitude();
        // Coinciding points make the product zero; they count as straight instead of dividing by
        // zero.
        const float k = ab * bc * ca > 0.0f ? 2.0f * area2 / (ab * bc * ca) : 0.0f;
        // Grip sets the speed as sqrt(Lateral / k): a 50 m radius allows about 18.7 m/s, and from
        // about 104 m the FastCorner cap takes over. Radii of 10 km or more count as straight.
        return k > 1e-4f ? std::min(FastCorner, std::sqrt(Lateral / k)) : TopSpeed;
    }
    // The highest speed at s from which the car can still brake for what lies within 200 m. That
    // reach is just enough to slow from 60 to 20 m/s at 8 m/s².
    float TargetSpeed(float s) const {
        const int n = static_cast<int>(corner_.size());
        float target = TopSpeed;
        for (int k = 0; k * Spacing < 200.0f; ++k) {
            // The index wraps so that the view ahead crosses the route's start: with 250 entries,
            // 498 m is entry 249 and the next is 0. s must not be negative, since % would then
            // give a negative index.
            const int i = (static_cast<int>(std::floor(s / Spacing)) + k) % n;
            // From v² = u² + 2ad: a 20 m/s corner 50 m ahead allows sqrt(400 + 800), about 34.6
            // m/s, here.
            target = std::min(target, std::sqrt(corner_[i] * corner_[i] + 2.0f * Braking * k * Spacing));
        }
        return target;
    }

    // The route, car and control are borrowed and must outlive this object.
    AIPath& route_;
    CarController& car_;
    DirectCarControl& control_;
    std::vector<float> corner_;
    float progress_ = 0.0f, start_ = 0.0f;
};

} // namespace

// The same sedan laps alone in two separate worlds, first under the autopilot and then under
// ScriptedLap, and the best laps are compared. The rivals are destroyed before the first step so
// that traffic does not affect either time.
TEST(AITrackPace, TheAIsBestLapBesideAHandTunedScriptedDrive) {
    float aiBest = 0.0f, scriptedBest = 0.0f;
    {
        AITrack track({"Race"});
        for (const char* name : {"AI Easy", "AI Normal", "AI Hard"})
            DestroyImmediate(track.Find(name));
        auto* autopilot = track.scene().CreateGameObject("Autopilot")->AddComponent<Autopilot>();
        track.Run(300.0f, [&] { return autopilot->laps() < 3; });
        ASSERT_TRUE(autopilot->bestLap());
        aiBest = *autopilot->bestLap();
    }
    {
        AITrack track({"Race"}, false);
        for (const char* name : {"AI Easy", "AI Normal", "AI Hard"})
            DestroyImmediate(track.Find(name));
        CarController* car = track.Car("Player Sedan");
        ASSERT_NE(car, nullptr);
        auto* control = car->gameObject()->AddComponent<DirectCarControl>();
        car->SetCarControl(control);
        ScriptedLap lap(*track.Route("RaceRoute"), *car, *control);
        const float length = track.Route("RaceRoute")->Length();
        int laps = 0;
        float lapStart = 0.0f;
        std::optional<float> best;
        Spell off;
        // Drive runs after the step, so the pedals and steering it sets act from the next step on.
        track.Run(300.0f, [&] {
            off.Add(OffTrack(*car), kFrame);
            lap.Drive();
            // A lap ends where the car began, not at the route's zero: starting at 30 m on a 500 m
            // route, laps end at 530 m and 1030 m.
            if (lap.distance() >= (laps + 1) * length) {
                const float t = Time::time() - lapStart;
                if (!best || t < *best) best = t;
                lapStart = Time::time();
                ++laps;
            }
            return laps < 3;
        });
        ASSERT_TRUE(best) << "the scripted drive completes a lap";
        EXPECT_LE(off.longest, 3.0f) << "the reference drive keeps to the road";
        scriptedBest = *best;
    }
    // Above 1 the AI is slower: 44 s against 40 s gives 1.1.
    const float ratio = aiBest / scriptedBest;
    std::printf("pace: AI best lap %.1f s, scripted best lap %.1f s, AI/scripted %.3f\n", aiBest,
                scriptedBest, ratio);
    RecordProperty("ai_best_lap_s", std::to_string(aiBest));
    RecordProperty("scripted_best_lap_s", std::to_string(scriptedBest));
    // The aim is within 10 %; this catches a driver that has lost its pace altogether.
    EXPECT_LT(ratio, 1.2f);
}

TEST(AITrackPursuit, ThePoliceReachesATargetDrivingAt60KmhWithinAMinute) {
    AITrack track({"Pursuit"}, false);
    CarController* target = track.Car("Target");
    CarController* police = track.Car("Police");
    ASSERT_TRUE(target && police);
    auto* pursuer = police->GetComponent<PursuitAIControl>();
    ASSERT_NE(pursuer, nullptr);
    std::optional<float> noticed, contact;
    float speedSum = 0.0f;
    int speedSamples = 0;
    // Counts the first hit with the police car's own body, and only once the pursuit has been
    // noticed, so an earlier bump or another object cannot pass for a catch.
    target->CollisionAction.Add([&](VehicleController*, const Collision& c) {
        if (!contact && noticed && c.rigidbody.get() == police->RB()) contact = Time::time();
    });
    track.Run(120.0f, [&] {
        if (!noticed && pursuer->InPursuit()) noticed = Time::time();
        // The average leaves out the first 10 s, while the target gets up to speed, and everything
        // after contact, when the hit would distort it.
        if (Time::time() > 10.0f && !contact) speedSum += target->CurrentSpeed(), ++speedSamples;
        return !contact;
    });
    ASSERT_TRUE(noticed) << "the police never noticed the target";
    ASSERT_TRUE(contact) << "the police never reached the target";
    EXPECT_LE(*contact - *noticed, 60.0f);
    ASSERT_GT(speedSamples, 0);
    EXPECT_NEAR(speedSum / speedSamples * 3.6f, 60.0f, 6.0f) << "the target's pace, km/h";
    std::printf("pursuit: noticed at %.1f s, contact %.1f s later\n", *noticed, *contact - *noticed);
}

TEST(AITrackPursuit, ATargetOutsideTheVisibilityAreaIsNeverNoticed) {
    AITrack track({"Pursuit"}, false);
    CarController* police = track.Car("Police");
    ASSERT_NE(police, nullptr);
    // Far north of the oval, facing it: the target never comes within 200 m.
    police->RB()->SetPosition({-460.0f, 0.1f, 980.0f});
    police->RB()->SetRotation(Quaternion::Euler(0.0f, 180.0f, 0.0f));
    // The transform is set along with the body so that both agree on the pose before the first
    // step.
    police->transform()->SetPositionAndRotation({-460.0f, 0.1f, 980.0f},
                                                Quaternion::Euler(0.0f, 180.0f, 0.0f));
    auto* pursuer = police->GetComponent<PursuitAIControl>();
    // Stops at the first sign of pursuit, so the check below sees that state instead of one that
    // might have ended again by 40 s.
    track.Run(40.0f, [&] { return !pursuer->InPursuit(); });
    EXPECT_FALSE(pursuer->InPursuit());
    EXPECT_LT(police->CurrentSpeed(), 0.5f) << "it waits with the hand brake on";
}

TEST(AITrackDrift, SlidesThroughTheMarkedCornersWithoutSpinning) {
    AITrack track({"Drift"}, false);
    CarController* car = track.Car("Drifter");
    AIPath* route = track.Route("DriftRoute");
    ASSERT_TRUE(car && route);
    auto* driver = car->GetComponent<DriftAIControl>();
    ASSERT_NE(driver, nullptr);
    // Route distances in metres. Exit may exceed the route's length, so exit - entry is the
    // corner's length even across the start.
    struct Corner {
        float entry, exit;
    };
    std::vector<Corner> corners;
    // Corners are numbered from 1 without gaps; the search ends at the first missing number.
    for (int k = 1;; ++k) {
        GameObject* corner = track.Find("DriftCorner" + std::to_string(k));
        if (!corner) break;
        Transform* entry = corner->transform()->Find("Entry");
        Transform* exit = corner->transform()->Find("Exit");
        ASSERT_TRUE(entry && exit);
        Corner c{PositioningAIControl::NearestSampleDistance(*route, entry->position()),
                 PositioningAIControl::NearestSampleDistance(*route, exit->position())};
        if (c.exit < c.entry) c.exit += route->Length(); // a corner across the route's start
        corners.push_back(c);
    }
    ASSERT_GE(corners.size(), 3u) << "the drift course marks its corners";
    // Per pass through a corner: steps inside it, and steps with a slide of 15..45 degrees.
    std::map<std::pair<int, int>, std::pair<int, int>> passes;
    float worstAngle = 0.0f;
    const float length = route->Length();
    track.Run(100.0f, [&] {
        const float progress = driver->ProgressDistance();
        const float along = std::fmod(progress, length);
        const float angle = std::fabs(car->VelocityAngle());
        if (Time::time() > 3.0f) worstAngle = std::max(worstAngle, angle);
        for (int k = 0; k < static_cast<int>(corners.size()); ++k) {
            // Where the car is, counted from the corner's entry (also across the route's start).
            const float into =
                along >= corners[k].entry ? along - corners[k].entry : along + length - corners[k].entry;
            // For an entry at 480 and an exit at 520 on a 500 m route, a car at 10 m is 30 m into
            // the 40 m corner, while one at 30 m is 50 m past the entry and is skipped.
            if (into >= corners[k].exit - corners[k].entry) continue;
            // The lap is taken at the corner's entry, so a corner across the start stays one pass:
            // progress 490 and 510 both lead back to 480, lap 0. floor matters for a car that
            // starts inside such a corner: -20 / 500 gives lap -1, where a plain cast would give
            // 0.
            auto& pass = passes[{static_cast<int>(std::floor((progress - into) / length)), k}];
            ++pass.first;
            pass.second += angle >= 15.0f && angle <= 45.0f;
        }
        return true;
    });
    EXPECT_LT(worstAngle, 90.0f) << "the car never spins";
    EXPECT_GE(driver->ProgressDistance(), 3.0f * length) << "three laps in 100 s";
    ASSERT_GT(passes.size(), 6u);
    for (const auto& [key, pass] : passes) {
        // An entry is created together with its first counted step, so the divisor is at least 1.
        const float share = static_cast<float>(pass.second) / static_cast<float>(pass.first);
        std::printf("drift: lap %d corner %d: %.0f %% of the corner at 15..45 degrees\n", key.first,
                    key.second + 1, share * 100.0f);
        // The car starts from rest inside the tail of the last corner: that piece is no pass.
        if (key.first >= 0) {
            EXPECT_GE(share, 0.7f) << "lap " << key.first << " corner " << key.second + 1;
        }
    }
}

} // namespace crumple::test
