// The car's lamp groups: turn signals and hazard lights, blinking, the trailer chain, brake and reverse
// lamps from the car, and the player's light keys on the sedan.
#include "game/Scripts/GamePlay/VehicleComponents/Light/CarLighting.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/Scripts/GamePlay/Controls/CarControllerInput.h"
#include "game/Scripts/GamePlay/Damage/GlassDO.h"
#include "game/Scripts/GamePlay/VehicleComponents/Light/LightObject.h"
#include "tests/game/Scripts/GamePlay/PlayerControl/PlayerTestWorld.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace crumple::test {
namespace {

// Checks the lamp logic at two levels. The LightingFixture tests send commands straight to
// CarLighting on hand-built rigs and compare the lit lamps and a journal of events, which catches
// both a wrong lamp and a wrong order. The SedanLighting tests run the authored car in a
// PlayerTestWorld, where pedals, keys, cloning and damage reach the same lamps. A rig or car is
// stepped before its first command, and time-dependent results such as blinking or a spot light
// coming on need further steps.
constexpr float kFrame = 0.02f;

// Indexes the array with the enumerator's value, so the names must stay in the order of
// CarLightType, and a role added there needs an entry here or the read runs past the end.
std::string Name(CarLightType t) {
    const char* names[] = {"Main", "Brake", "TurnLeft", "TurnRight", "Reverse", "Alarm"};
    return names[static_cast<int>(t)];
}

// A lighting with one hard lamp per role (two per turn side), no car, and a journal of its events.
struct LightingRig {
    LightingRig(Engine& engine, const std::string& name, std::vector<std::string>& journal) {
        root = engine.activeScene().CreateGameObject(name);
        // Kept inactive while it is put together, so that the lamps already have their type and
        // material when the activation at the end brings the components to life.
        root->SetActive(false);
        lighting = root->AddComponent<CarLighting>();
        // The order fixes the indices the tests use: 0 Main, 1 Brake, 2 and 3 TurnLeft, 4 and 5
        // TurnRight, 6 Reverse, 7 Alarm.
        for (CarLightType type :
             {CarLightType::Main, CarLightType::Brake, CarLightType::TurnLeft, CarLightType::TurnLeft,
              CarLightType::TurnRight, CarLightType::TurnRight, CarLightType::Reverse, CarLightType::Alarm}) {
            GameObject* o = engine.activeScene().CreateGameObject(Name(type), root->transform());
            o->AddComponent<MeshRenderer>()->SetSharedMaterials({std::make_shared<Material>("Lens")});
            auto* lamp = o->AddComponent<LightObject>();
            lamp->CarLightType = type;
            lamp->OnLightMaterial = std::make_shared<Material>("Lit");
            lamps.push_back(lamp);
        }
        // The handler outlives this constructor, so it copies the name but refers to the caller's
        // journal, which must live as long as events can fire. Rigs sharing one journal show their
        // relative order in it.
        lighting->OnSetActiveLight.Add([&journal, name](CarLightType t, bool on) {
            journal.push_back(name + " " + Name(t) + (on ? " on" : " off"));
        });
        root->SetActive(true);
    }
    // "LLRR" style picture of which turn lamps are lit (left pair, right pair).
    std::string Turns() const {
        std::string s;
        // Reads the four turn lamps in index order; with only 4 and 5 lit the result is "..RR".
        for (int i : {2, 3, 4, 5})
            s += lamps[i]->LightIsOn() ? (i < 4 ? 'L' : 'R') : '.';
        return s;
    }
    GameObject* root = nullptr;
    CarLighting* lighting = nullptr;
    std::vector<LightObject*> lamps;
};

// GoogleTest builds a new fixture for each test, so every test starts with its own engine and an
// empty journal.
class LightingFixture : public ::testing::Test {
protected:
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(kFrame);
    }
    Engine engine;
    std::vector<std::string> journal;
};

TEST_F(LightingFixture, LampsAreGroupedByRoleAndAnAlarmLampJoinsNone) {
    LightingRig car(engine, "Car", journal);
    Step();
    // Seven of the eight lamps land in a group: 1 + 1 + 2 + 2 + 1. The one left over is lamp 7.
    EXPECT_EQ(car.lighting->MainLights.size(), 1u);
    EXPECT_EQ(car.lighting->BrakeLights.size(), 1u);
    EXPECT_EQ(car.lighting->LeftTurnLights.size(), 2u);
    EXPECT_EQ(car.lighting->RightTurnLights.size(), 2u);
    EXPECT_EQ(car.lighting->ReverseLights.size(), 1u);
    // Hazard and main lights are both switched on, so lamp 7 has every chance to light by mistake;
    // lamp 0 then proves that the commands did arrive.
    car.lighting->TurnsEnable(TurnsStates::Alarm);
    car.lighting->SwitchMainLights();
    EXPECT_FALSE(car.lamps[7]->LightIsOn()) << "a lamp of type Alarm is never driven";
    EXPECT_TRUE(car.lamps[0]->LightIsOn());
}

TEST_F(LightingFixture, TurnSignalCommands) {
    struct Case {
        const char* what;
        std::vector<TurnsStates> commands;
        std::string lit;   // turn lamps lit right after the last command
        TurnsStates state; // CurrentTurnsState afterwards
        std::vector<std::string> events;
    };
    using T = TurnsStates;
    // Repeating a command stops it and logs an "off". A signal that is replaced by another logs no
    // "off" of its own, and neither does an explicit Off. Stopping the hazard ends in Off even
    // when a turn signal ran before it.
    const Case cases[] = {
        {"left", {T::Left}, "LL..", T::Left, {"Car TurnLeft on"}},
        {"left twice stops", {T::Left, T::Left}, "....", T::Off, {"Car TurnLeft on", "Car TurnLeft off"}},
        {"right cancels left",
         {T::Left, T::Right},
         "..RR",
         T::Right,
         {"Car TurnLeft on", "Car TurnRight on"}},
        {"hazard overrides a turn",
         {T::Right, T::Alarm},
         "LLRR",
         T::Alarm,
         {"Car TurnRight on", "Car Alarm on"}},
        {"hazard twice is off",
         {T::Left, T::Alarm, T::Alarm},
         "....",
         T::Off,
         {"Car TurnLeft on", "Car Alarm on", "Car Alarm off"}},
        {"a turn after the hazard",
         {T::Alarm, T::Alarm, T::Left},
         "LL..",
         T::Left,
         {"Car Alarm on", "Car Alarm off", "Car TurnLeft on"}},
        {"off while blinking", {T::Left, T::Off}, "....", T::Off, {"Car TurnLeft on"}},
    };
    for (const Case& c : cases) {
        journal.clear();
        LightingRig car(engine, "Car", journal);
        Step();
        for (TurnsStates s : c.commands) {
            car.lighting->TurnsEnable(s);
            // One step is 0.02 s, far inside the first lit half second, so the lamps are read
            // before they can blink dark.
            Step();
        }
        EXPECT_EQ(car.Turns(), c.lit) << c.what;
        EXPECT_EQ(car.lighting->CurrentTurnsState(), c.state) << c.what;
        EXPECT_EQ(journal, c.events) << c.what;
        // Two seconds are two full blink periods, enough to expose a blink that goes on after the
        // signal was stopped.
        Step(100);
        if (c.state == T::Off) {
            EXPECT_EQ(car.Turns(), "....") << c.what << ": stays dark";
        }
        // A rig has no destructor and its objects stay in the scene, so the old one is deactivated
        // before the next case builds another "Car" on the same journal.
        car.root->SetActive(false);
    }
}

TEST_F(LightingFixture, SignalsBlinkLitFirstHalfASecondEach) {
    LightingRig car(engine, "Car", journal);
    Step();
    car.lighting->TurnsEnable(TurnsStates::Left);
    std::string seen;
    for (int i = 0; i < 100; ++i) {
        // Samples at i = 2, 7, 12 and so on, before the step. The change at 0.5 s falls between i
        // = 22 (0.44 s) and i = 27 (0.54 s), so a rounding error of one step cannot alter the
        // picture.
        if (i % 5 == 2) seen += car.Turns()[0] == 'L' ? '#' : '.';
        Step();
    }
    // Sampled every 0.1 s from 0.04 s: on for 0.5 s, off for 0.5 s.
    EXPECT_EQ(seen, "#####.....#####.....");
}

TEST_F(LightingFixture, ATrailerRepeatsEveryCommandAfterTheCar) {
    LightingRig car(engine, "Car", journal);
    LightingRig trailer(engine, "Trailer", journal);
    Step();
    car.lighting->SetAdditionalLighting(trailer.lighting);
    car.lighting->SwitchMainLights();
    car.lighting->SetActiveBrake(true);
    car.lighting->SetActiveReverse(true);
    car.lighting->TurnsEnable(TurnsStates::Right);
    // Each command passes through the chain at once, car first, before the next one starts; no
    // step runs in between, so the lamps too must react within the call.
    const std::vector<std::string> expected = {
        "Car Main on",    "Trailer Main on",    "Car Brake on",     "Trailer Brake on",
        "Car Reverse on", "Trailer Reverse on", "Car TurnRight on", "Trailer TurnRight on"};
    EXPECT_EQ(journal, expected);
    for (int i : {0, 1, 4, 6}) {
        EXPECT_TRUE(car.lamps[i]->LightIsOn()) << i;
        EXPECT_TRUE(trailer.lamps[i]->LightIsOn()) << i;
    }
    // Disconnecting: the trailer is switched off on its own and no longer follows.
    car.lighting->SetAdditionalLighting(nullptr);
    trailer.lighting->SwithOffAllLights();
    car.lighting->SetActiveBrake(false);
    // Switching off the trailer must not travel back up to the car: its main light stays on.
    EXPECT_TRUE(car.lamps[0]->LightIsOn());
    for (int i : {0, 1, 4, 5, 6})
        EXPECT_FALSE(trailer.lamps[i]->LightIsOn()) << i;
}

TEST_F(LightingFixture, SetLightsRoutesEveryRole) {
    LightingRig car(engine, "Car", journal);
    Step();
    car.lighting->SetLights(CarLightType::Main, true);
    car.lighting->SetLights(CarLightType::Reverse, true);
    car.lighting->SetLights(CarLightType::TurnLeft, true);
    EXPECT_EQ(car.Turns(), "LL..");
    // Only the left signal is running, yet switching off the right role ends it: a false for this
    // turn role stops the signal, whichever side is lit.
    car.lighting->SetLights(CarLightType::TurnRight, false);
    EXPECT_EQ(car.lighting->CurrentTurnsState(), TurnsStates::Off);
    EXPECT_TRUE(car.lamps[0]->LightIsOn());
    EXPECT_TRUE(car.lamps[6]->LightIsOn());
    car.lighting->SwithOffAllLights();
    EXPECT_FALSE(car.lamps[0]->LightIsOn());
    EXPECT_FALSE(car.lamps[6]->LightIsOn());
}

TEST_F(LightingFixture, BrokenHeadlampStaysDarkAndRelightsOnRepair) {
    LightingRig car(engine, "Car", journal);
    Step();
    car.lamps[0]->Kill();
    car.lighting->SwitchMainLights();
    EXPECT_FALSE(car.lamps[0]->LightIsOn()) << "whatever the switch says";
    car.lamps[0]->RestoreObject();
    EXPECT_FALSE(car.lamps[0]->LightIsOn()) << "repair does not switch on by itself";
    // The switch already counts as on, although the dead lamp could not show it. The first call
    // therefore switches off and the second switches on again, which lights the repaired lamp.
    car.lighting->SwitchMainLights();
    car.lighting->SwitchMainLights();
    EXPECT_TRUE(car.lamps[0]->LightIsOn());
}

// The sedan as authored: its lamps follow the car and the player's keys.
class PedalDriver : public Behaviour, public ICarControl {
    CRUMPLE_COMPONENT(PedalDriver)
public:
    float acceleration = 0.0f, brakeReverse = 0.0f;
    // Sets just the two pedals; the other controls keep the defaults of CarControls.
    CarControls Controls() const override {
        CarControls c;
        c.Acceleration = acceleration;
        c.BrakeReverse = brakeReverse;
        return c;
    }
};

// Finds a lamp by its exact object name. ADD_FAILURE is used because GoogleTest's fatal assertions
// need a function returning void; the test is marked as failed and the caller receives null.
LightObject* Lamp(CarController* car, const std::string& name) {
    for (LightObject* l : car->GetComponentsInChildren<LightObject>())
        if (l->name() == name) return l;
    ADD_FAILURE() << "the sedan has no lamp " << name;
    return nullptr;
}

// The brake lamps follow the car's brake: the brake pedal while rolling forwards, the accelerator while
// reversing (the automatic swaps the pedals in reverse); reverse lamps follow the gear.
TEST(SedanLighting, BrakeLampsFollowTheBrakeAndReverseLampsTheGear) {
    struct Case {
        const char* what;
        bool reverseGear;
        float acceleration, brakeReverse;
        bool brakeLit;
    };
    for (Case c : {Case{"rolling", false, 0, 0, false}, Case{"throttle", false, 1, 0, false},
                   Case{"brake pedal", false, 0, 0.5f, true}, Case{"reverse throttle", true, 0, 1, false},
                   Case{"accelerator while reversing", true, 1, 0, true}}) {
        // A new world for each case, so no speed, gear or pedal carries over from the one before.
        PlayerTestWorld world;
        CarController* car = world.SpawnSedan();
        auto* driver = world.scene().CreateGameObject("Driver")->AddComponent<PedalDriver>();
        car->SetCarControl(driver);
        world.StepSeconds(1.0f); // engine started
        (c.reverseGear ? driver->brakeReverse : driver->acceleration) = 1.0f;
        world.StepSeconds(2.0f);
        // A negative gear is reverse. The case means nothing in the wrong gear, so a mismatch ends
        // the test here.
        ASSERT_EQ(car->CurrentGear() < 0, c.reverseGear) << c.what;
        // Both pedals are overwritten, which also releases the one from the run-up. The wait that
        // follows is short so that the car is still rolling in the same gear when the lamps are
        // read.
        driver->acceleration = c.acceleration;
        driver->brakeReverse = c.brakeReverse;
        world.StepSeconds(0.1f);
        auto* lighting = car->GetComponent<CarLighting>();
        ASSERT_TRUE(lighting);
        EXPECT_EQ(lighting->InBrake(), c.brakeLit) << c.what;
        EXPECT_EQ(Lamp(car, "BrakeLampL")->LightIsOn(), c.brakeLit) << c.what;
        EXPECT_EQ(Lamp(car, "BrakeLampR")->LightIsOn(), c.brakeLit) << c.what;
        EXPECT_EQ(Lamp(car, "ReverseLampR")->LightIsOn(), c.reverseGear) << c.what;
    }
}

TEST(SedanLighting, LightAndSignalKeysDriveTheLamps) {
    PlayerTestWorld world;
    CarController* car = world.SpawnSedan();
    GameObject* o = world.scene().CreateGameObject("Input");
    auto* input = o->AddComponent<CarControllerInput>();
    input->UseBindingsFromInputManager = false;
    ASSERT_TRUE(input->Initialize(car));
    world.Step();
    LightObject* head = Lamp(car, "HeadLampL");
    ASSERT_TRUE(head->LightGO);
    EXPECT_FALSE(head->LightGO->enabled());
    world.Tap(KeyCode::L);
    world.StepSeconds(0.2f);
    EXPECT_TRUE(head->LightIsOn());
    EXPECT_TRUE(head->LightGO->enabled()) << "the headlamp's spot light is on once the lamp has faded in";
    auto* lighting = car->GetComponent<CarLighting>();
    // Q, E and X replace one another directly, with no "off" between them; only the second X,
    // repeating the running command, ends in Off.
    world.Tap(KeyCode::Q);
    EXPECT_EQ(lighting->CurrentTurnsState(), TurnsStates::Left);
    world.Tap(KeyCode::E);
    EXPECT_EQ(lighting->CurrentTurnsState(), TurnsStates::Right);
    world.Tap(KeyCode::X);
    EXPECT_EQ(lighting->CurrentTurnsState(), TurnsStates::Alarm);
    EXPECT_TRUE(Lamp(car, "TurnLampFL")->LightIsOn());
    EXPECT_TRUE(Lamp(car, "TurnLampRR")->LightIsOn());
    world.Tap(KeyCode::X);
    EXPECT_EQ(lighting->CurrentTurnsState(), TurnsStates::Off);
    world.Tap(KeyCode::L);
    world.StepSeconds(0.6f);
    EXPECT_FALSE(head->LightIsOn());
    EXPECT_FALSE(head->LightGO->enabled());
}

TEST(SedanLighting, ACloneOfALiveCarHasLampsOfItsOwn) {
    PlayerTestWorld world;
    CarController* car = world.SpawnSedan();
    // The original runs first, so the clone is taken from a car whose lamps are already set up,
    // not from a fresh template.
    world.StepSeconds(0.1f);
    CarController* clone =
        Instantiate(*car->gameObject(), {10, 0.6f, 0}, Quaternion::identity())->GetComponent<CarController>();
    world.StepSeconds(0.1f);
    clone->GetComponent<CarLighting>()->SwitchMainLights();
    world.StepSeconds(0.2f);
    // Two, as on one car: a clone that added its lamps to a copied list would have four, and one
    // that kept the copied list would drive the original's lamps.
    EXPECT_EQ(clone->GetComponent<CarLighting>()->MainLights.size(), 2u);
    EXPECT_TRUE(Lamp(clone, "HeadLampL")->LightGO->enabled());
    EXPECT_FALSE(Lamp(car, "HeadLampL")->LightIsOn());
    EXPECT_FALSE(Lamp(car, "HeadLampL")->LightGO->enabled());
    Lamp(clone, "HeadLampL")->Kill();
    // The original is off here and still carries OnLightMaterial in slot 0, so that material alone
    // does not tell whether a lamp is lit.
    EXPECT_EQ(Lamp(car, "HeadLampL")->Renderer()->sharedMaterials()[0],
              Lamp(car, "HeadLampL")->OnLightMaterial)
        << "breaking the clone's lamp leaves the original's glass alone";
}

TEST(SedanLighting, WindowsAndALampBreakWithShardsAndComeBack) {
    PlayerTestWorld world;
    CarController* car = world.SpawnSedan();
    world.Step();
    GlassDO* windows = nullptr;
    // LightObject derives from GlassDO, so this search also returns the lamps; the cast filters
    // them out and leaves the window glass.
    for (GlassDO* g : car->GetComponentsInChildren<GlassDO>())
        if (!dynamic_cast<LightObject*>(g)) windows = g;
    ASSERT_TRUE(windows);
    LightObject* head = Lamp(car, "HeadLampR");
    car->GetComponent<CarLighting>()->SwitchMainLights();
    world.StepSeconds(0.2f);
    ASSERT_TRUE(head->LightGO->enabled());
    int cues = 0;
    windows->GlassShardsAction.Add([&](GlassShardsType, Vector3) { ++cues; });
    head->GlassShardsAction.Add([&](GlassShardsType, Vector3) { ++cues; });
    // The window pane's glass slot (the sedan's panes are meshes of their own).
    const size_t slot = static_cast<size_t>(windows->GlassMaterialIndex);
    // Holds the intact material, so that the repair can be checked to bring back this very object
    // and not a lookalike.
    MaterialPtr clear = windows->Renderer()->sharedMaterials()[slot];
    windows->SetDamage(1000);
    head->SetDamage(1000);
    // One cue from the window and one from the lamp. No step has run since the damage, so the
    // glass breaks inside SetDamage.
    EXPECT_EQ(cues, 2);
    EXPECT_NE(windows->Renderer()->sharedMaterials()[slot], clear) << "broken glass in the glass slot";
    EXPECT_TRUE(windows->ShardsParticles->isPlaying());
    EXPECT_FALSE(head->LightGO->enabled()) << "a broken headlamp lights nothing";
    EXPECT_EQ(head->Renderer()->sharedMaterials()[0], head->BrokenGlassMaterial);
    world.StepSeconds(0.1f);
    windows->RestoreObject();
    head->RestoreObject();
    EXPECT_EQ(windows->Renderer()->sharedMaterials()[slot], clear);
    // This lamp was lit when it broke, unlike the one in
    // BrokenHeadlampStaysDarkAndRelightsOnRepair, which was killed while dark and needed a new
    // switch-on.
    EXPECT_TRUE(head->LightGO->enabled()) << "repair re-lights a lamp that was on";
    EXPECT_FALSE(windows->ShardsParticles->gameObject()->activeSelf());
}

} // namespace
} // namespace crumple::test
