// The game's flow scripts: which scene every button opens, when the menus and levels run their advert
// breaks and panels, who may set off a trigger, and what the results record. The advertising service is a
// recording stand-in that always has an advert; the build is 25 empty rooms, so a load shows as the active
// build index.
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AdvertisingService.h"
#include "engine/platform/LoadingScreen.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/RunHarness/LevelResults.h"
#include "game/SCRIPT/AdButtons.h"
#include "game/SCRIPT/AdSecond.h"
#include "game/SCRIPT/Canvass.h"
#include "game/SCRIPT/LavaWaterTrigger.h"
#include "game/SCRIPT/LevelSelection.h"
#include "game/SCRIPT/PanelTrigger.h"
#include "game/SCRIPT/ReklamStart.h"
#include "game/SCRIPT/Reklamoyunici.h"
#include "game/SCRIPT/RespawnTrigger.h"
#include "game/SCRIPT/SceneSelection.h"
#include "game/SCRIPT/TriggerAds.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace crumple::test {
namespace {

// Runs the menu, level and trigger scripts in a real Engine, in steps of 0.05 s, and checks the
// scenes, panels, adverts and results that follow. RecordingAds is added to the engine as its
// advertising service and writes down the calls it gets, with the game time of each interstitial.
// Most tests use the fixture's Open to make a fresh scene around one script, then press a button
// or hand a collider to a trigger, step the engine and read the outcome. A scene load asked for by
// a button happens in the next step, so both sides of that step are checked.
class RecordingAds final : public AdvertisingService {
public:
    // Changes only the answer of IsInterstitialAvailable; ShowInterstitial records and succeeds
    // whatever its value, so a script that skips the question shows up in the record.
    bool ready = true;
    std::vector<std::string> calls;
    std::vector<double> shownAt; // game time of each interstitial
    // Kept so that a test can answer the popup when it likes, even after the scene that asked has
    // been replaced.
    Callback consentClosed;

    void Initialize() override { calls.push_back("Initialize"); }
    bool IsInterstitialAvailable() const override { return ready; }
    // The callback is dropped, so nothing that waits for the end of an interstitial runs in these
    // tests.
    bool ShowInterstitial(Callback) override {
        shownAt.push_back(Time::time());
        // The wording keeps the order of events: a button that asks for its load first and shows
        // the advert second leaves "Show after a load request", the reverse leaves plain "Show".
        calls.push_back(Engine::Current().hasPendingSceneLoad() ? "Show after a load request" : "Show");
        return true;
    }
    void ShowConsentPopup(Callback closed) override {
        calls.push_back("ShowConsentPopup");
        consentClosed = std::move(closed);
    }
    std::string SelectedAdvertiser() const override {
        // The interface makes this method const, but the title test checks the order of this call
        // too, so it is recorded through a cast. The object itself is created non-const, which
        // keeps the write defined.
        const_cast<RecordingAds*>(this)->calls.push_back("SelectedAdvertiser");
        return "test";
    }
    void Log(const std::string& line) override { calls.push_back("Log " + line); }
};

class SceneFlow : public ::testing::Test {
protected:
    // Also the tolerance of the timing checks: a timer can fire only on a frame, so up to one
    // frame late.
    static constexpr float kFrame = 0.05f;

    // Declared ahead of engine so that it is built first and destroyed last.
    AssetDatabase db{CRUMPLE_SOURCE_DIR "/tests/fixtures/flow"};
    Engine engine;
    // The engine owns the service; this pointer is only for looking at it. It must follow engine,
    // which its initialiser uses.
    RecordingAds* ads = engine.AddSystem(std::make_unique<RecordingAds>());

    // Opens a fresh level at `buildIndex` holding one object with a T (set up before it wakes).
    template <typename T> T* Open(int buildIndex, std::function<void(T&, Scene&)> setup = {}) {
        auto scene = std::make_unique<Scene>("Room", buildIndex);
        GameObject* o = scene->CreateGameObject(T().TypeName());
        T* component = o->AddComponent<T>();
        // Runs while the scene is not yet active, so panels and other fields are in place when the
        // component wakes.
        if (setup) setup(*component, *scene);
        engine.ReplaceActiveScene(std::move(scene));
        return component;
    }
    // Starts hidden, so a panel found active later was raised by the script under test.
    GameObject* Panel(Scene& scene, const std::string& name) {
        GameObject* panel = scene.CreateGameObject(name);
        panel->SetActive(false);
        return panel;
    }
    // Counts from the opening of the current level, not from the start of the engine. The 1e-4
    // margin absorbs rounding in the summed steps: forty steps of 0.05 may add up to just under
    // 2.0, and without it a forty-first would run.
    void RunUntil(double levelTime) {
        while (Time::timeSinceLevelLoad() < levelTime - 1e-4)
            engine.Step(kFrame);
    }
    int ActiveIndex() { return SceneManager::GetActiveScene().buildIndex(); }
    // Makes a new object in the active scene on each call, so the scene must be open first. The
    // object's name shows up in the results, as "Visitor Player" for the player.
    Collider& ColliderTagged(const std::string& tag) {
        GameObject* o = engine.activeScene().CreateGameObject("Visitor " + tag);
        o->tag = tag;
        return *o->AddComponent<BoxCollider>();
    }
};

// ---- buttons ---------------------------------------------------------------------------------------

struct ButtonCase {
    std::string name;
    int from;                    // active build index when pressed
    std::function<void()> press; // builds the scene's script and presses the button
    int opens;
    bool advert = false; // an interstitial break in the same call, after the load request
};

TEST_F(SceneFlow, EveryButtonOpensItsScene) {
    // Turns a member function into a press: T is deduced from the pointer, and each call of the
    // result opens a new scene at `from` and then calls the button on its script.
    auto on = [this]<typename T>(int from, void (T::*button)()) {
        return [this, from, button] { (Open<T>(from)->*button)(); };
    };
    std::vector<ButtonCase> cases = {
        {"Canvass.Startbutonu", 0, on(0, &Canvass::Startbutonu), 1},
        {"SceneSelection.CrashButton", 1, on(1, &SceneSelection::CrashButton), 2},
        {"SceneSelection.PursuitButton", 1, on(1, &SceneSelection::PursuitButton), 3},
        {"SceneSelection.RaceButton", 1, on(1, &SceneSelection::RaceButton), 4},
        {"SceneSelection.RampButton", 1, on(1, &SceneSelection::RampButton), 5},
        {"SceneSelection.MainScene", 1, on(1, &SceneSelection::MainScene), 0},
        {"LevelSelection.MainScene", 3, on(3, &LevelSelection::MainScene), 0},
        {"LevelSelection.MapButton", 3, on(3, &LevelSelection::MapButton), 1},
    };
    // The order is the build order, as position i is expected to open index 6 + i: Crash1 opens 6,
    // Pursuit1 (i = 4) opens 10, Race1 (i = 6) 12, Ramp1 (i = 9) 15 and Ramp10 (i = 18) 24. A
    // level put in the wrong place here fails.
    void (LevelSelection::*levels[])() = {
        &LevelSelection::Crash1, &LevelSelection::Crash2,   &LevelSelection::Crash3,
        &LevelSelection::Crash4, &LevelSelection::Pursuit1, &LevelSelection::Pursuit2,
        &LevelSelection::Race1,  &LevelSelection::Race2,    &LevelSelection::Race3,
        &LevelSelection::Ramp1,  &LevelSelection::Ramp2,    &LevelSelection::Ramp3,
        &LevelSelection::Ramp4,  &LevelSelection::Ramp5,    &LevelSelection::Ramp6,
        &LevelSelection::Ramp7,  &LevelSelection::Ramp8,    &LevelSelection::Ramp9,
        &LevelSelection::Ramp10};
    for (int i = 0; i < 19; ++i)
        cases.push_back({"LevelSelection level " + std::to_string(i + 1), 2, on(2, levels[i]), 6 + i});
    // Every panel of every level: restart reloads that level, next opens the one after it (the last
    // level's list after the last), levels opens the list of the level's own mode, map the map.
    for (int level = 6; level <= 24; ++level) {
        // Levels 6 to 9 belong to list 2, 10 and 11 to list 3, 12 to 14 to list 4, and 15 to 24 to
        // list 5.
        const int list = level <= 9 ? 2 : level <= 11 ? 3 : level <= 14 ? 4 : 5;
        // Next runs straight across modes: from 11, the last pursuit level, it opens 12, the first
        // race. Only 24 has no successor and falls back to list 5.
        const int next = level < 24 ? level + 1 : 5;
        const std::string at = " in level " + std::to_string(level);
        std::vector<ButtonCase> panels = {
            {"AdButtons.RestartButton", level, on(level, &AdButtons::RestartButton), level},
            {"AdButtons.NextButton", level, on(level, &AdButtons::NextButton), next},
            {"AdButtons.LevelButton", level, on(level, &AdButtons::LevelButton), list},
            {"AdButtons.MapButton", level, on(level, &AdButtons::MapButton), 1},
            {"PanelTrigger.RestartButton reloads without an advert", level,
             on(level, &PanelTrigger::RestartButton), level},
            {"PanelTrigger.NextButton", level, on(level, &PanelTrigger::NextButton), next},
            {"PanelTrigger.LevelButton", level, on(level, &PanelTrigger::LevelButton), list},
            {"PanelTrigger.MapButton", level, on(level, &PanelTrigger::MapButton), 1},
            {"LavaWaterTrigger.Restart reloads without an advert", level,
             on(level, &LavaWaterTrigger::Restart), level},
            {"LavaWaterTrigger.LevelButton", level, on(level, &LavaWaterTrigger::LevelButton), list},
            {"LavaWaterTrigger.MapButton", level, on(level, &LavaWaterTrigger::MapButton), 1},
            {"AdSecond.MapButton", level, on(level, &AdSecond::MapButton), 1},
            {"AdSecond.RestartButton reloads, then an advert", level, on(level, &AdSecond::RestartButton),
             level, true},
        };
        for (ButtonCase& c : panels) {
            c.name += at;
            cases.push_back(std::move(c));
        }
    }
    // Index 1 is not a level and has no mode, so the button is expected to open the map again.
    cases.push_back({"PanelTrigger.LevelButton on the map", 1, on(1, &PanelTrigger::LevelButton), 1});

    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.press();
        // Drops what the first press recorded, so the adverts counted below belong to one press.
        ads->calls.clear();
        c.press(); // from a scene that has been running: the load waits for the end of the frame
        // The button has only asked for the load; the scene must not change inside its call.
        EXPECT_EQ(ActiveIndex(), c.from);
        std::vector<std::string> adverts;
        for (const std::string& call : ads->calls)
            if (call.starts_with("Show")) adverts.push_back(call);
        // Comparing the whole list checks three things at once: no advert where none is due, one
        // and not two where it is, and the load requested before it.
        EXPECT_EQ(adverts, c.advert ? std::vector<std::string>{"Show after a load request"}
                                    : std::vector<std::string>{});
        engine.Step(kFrame);
        EXPECT_EQ(ActiveIndex(), c.opens);
    }
}

TEST(SceneFlowBuild, AnUnknownBuildIndexIsRefusedAndTheGameStaysWhereItIs) {
    AssetDatabase db{CRUMPLE_SOURCE_DIR "/tests/fixtures/project"}; // five scenes: no level 6
    Engine engine;
    engine.AddSystem(std::make_unique<RecordingAds>());
    // Opens at once, without a step, so the test starts in a scene that is really in this build.
    ASSERT_TRUE(SceneManager::Get().OpenNow(1));
    // Doubles as the witness: it must still be active after the refused load.
    GameObject* o = engine.activeScene().CreateGameObject("Goal");
    o->AddComponent<LevelSelection>();
    LogCapture log;
    o->GetComponent<LevelSelection>()->Crash1();
    // The step in which an accepted load would have been carried out.
    engine.Step(0.02f);
    EXPECT_TRUE(
        log.Contains("Scene with build index 6 is not in the build settings (5 scenes)", LogLevel::Error));
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    EXPECT_TRUE(o->activeInHierarchy()) << "the scene was not torn down";
    EXPECT_FALSE(LoadingScreen::Current()) << "no loading card for a load that was refused";
}

// The loading card is up in the frame that asks for a level, covers the level's first frame and goes after
// it.
TEST_F(SceneFlow, LevelsOpenBehindTheLoadingScreenMenusDoNot) {
    // The map is a menu, so this load gives the counterpart to the level load below.
    Open<LevelSelection>(2)->MapButton();
    engine.Step(kFrame);
    EXPECT_FALSE(LoadingScreen::Current()) << "a menu opens without it";

    Open<LevelSelection>(2)->Crash1();
    LoadingScreen* screen = LoadingScreen::Current();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->shown());
    // Already up at 0.15 before any step, so the button's own call raised it.
    EXPECT_FLOAT_EQ(screen->progress(), 0.15f);
    // This step swaps the scenes, and the next one is the level's first frame, still covered at
    // 0.85. The third finds the screen taken down.
    engine.Step(kFrame);
    EXPECT_EQ(ActiveIndex(), 6);
    engine.Step(kFrame);
    EXPECT_TRUE(screen->shown());
    EXPECT_FLOAT_EQ(screen->progress(), 0.85f);
    engine.Step(kFrame);
    EXPECT_FALSE(screen->shown());
}

// ---- timers ----------------------------------------------------------------------------------------

TEST_F(SceneFlow, MenusRunOneAdvertBreakOneSecondAfterOpeningAndAgainWhenReopened) {
    struct Case {
        std::string name;
        std::function<void()> open;
    };
    std::vector<Case> cases = {{"map", [this] { Open<SceneSelection>(1); }}};
    for (int list = 2; list <= 5; ++list)
        cases.push_back({"level list " + std::to_string(list), [this, list] { Open<LevelSelection>(list); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second visit opens a new scene in the same engine, so the break must be scheduled
        // per opening and not once per session.
        for (int visit = 0; visit < 2; ++visit) {
            ads->shownAt.clear();
            ads->calls.clear();
            c.open();
            double opened = Time::time();
            // Stops just short of the one-second mark, where the service has been started but
            // nothing shown. Going on to 10 s then proves that the break does not repeat.
            RunUntil(0.95);
            EXPECT_TRUE(ads->shownAt.empty());
            EXPECT_EQ(ads->calls, std::vector<std::string>{"Initialize"});
            RunUntil(10.0);
            ASSERT_EQ(ads->shownAt.size(), 1u) << "visit " << visit;
            // Measured in game time from the opening, since on the second visit the clock already
            // stands well past zero.
            EXPECT_NEAR(ads->shownAt[0] - opened, 1.0, kFrame + 1e-3);
        }
    }
}

TEST_F(SceneFlow, WithoutAnAdvertReadyTheBreakShowsNothingAndIsNotRetried) {
    ads->ready = false;
    Open<SceneSelection>(1);
    RunUntil(1.5);
    // An advert is available from here on, so a late retry within the remaining 8.5 s would be
    // recorded and fail the test.
    ads->ready = true;
    RunUntil(10.0);
    EXPECT_TRUE(ads->shownAt.empty());
}

// Fuel-out every 55 s and break time every 150 s, each with an advert 1 s later, whether the panel was
// closed in between or left up; closing it does not stop the timer.
TEST_F(SceneFlow, LevelPanelsComeOnTheirTimersEachFollowedByABreak) {
    struct Case {
        std::string name;
        float period;
        bool closeInBetween;
    };
    for (Case c : {Case{"fuel out, closed", 55.0f, true}, Case{"fuel out, left up", 55.0f, false},
                   Case{"break time, closed", 150.0f, true}, Case{"break time, left up", 150.0f, false}}) {
        SCOPED_TRACE(c.name);
        ads->shownAt.clear();
        GameObject* panel = nullptr;
        std::function<void()> close;
        // The exact float comparison holds because the period was copied from the same literal.
        if (c.period == 55.0f) {
            // The assignment inside the setup gives the one panel to both the script and the test.
            auto* fuel = Open<Reklamoyunici>(
                7, [&](Reklamoyunici& r, Scene& s) { r.benzinbitti = panel = Panel(s, "Fuel out"); });
            close = [fuel] { fuel->benzindoldur(); };
        } else {
            auto* breaks = Open<AdSecond>(
                7, [&](AdSecond& a, Scene& s) { a.BreakTimePanel = panel = Panel(s, "Break time"); });
            close = [breaks] { breaks->Continue(); };
        }
        double start = Time::time();
        std::vector<double> panelShown;
        bool wasUp = false;
        // Long enough for three rounds and too short for a fourth: with 55 s it ends at 167, after
        // the third advert at 166 and before the next panel at 220.
        while (Time::timeSinceLevelLoad() < 3 * c.period + 2.0f) {
            engine.Step(kFrame);
            // Counts only the change from hidden to shown, so a panel that stays up for many
            // frames is one showing.
            if (panel->activeSelf() && !wasUp) panelShown.push_back(Time::timeSinceLevelLoad());
            wasUp = panel->activeSelf();
            // The player closes the panel half a second after it appears.
            if (c.closeInBetween && wasUp && Time::timeSinceLevelLoad() > panelShown.back() + 0.5) {
                close();
                // wasUp was read before the panel closed; the reset keeps it in line with the
                // panel, so the next showing counts as a new one.
                wasUp = false;
            }
        }
        // An assertion and not an expectation, since the loop below indexes three entries.
        ASSERT_EQ(ads->shownAt.size(), 3u);
        // Break n is due one second after its panel: at 56, 111 and 166 s with a 55 s period.
        for (int n = 0; n < 3; ++n)
            EXPECT_NEAR(ads->shownAt[n] - start, (n + 1) * c.period + 1.0, kFrame + 1e-3) << "break " << n;
        if (c.closeInBetween) {
            ASSERT_EQ(panelShown.size(), 3u);
            for (int n = 0; n < 3; ++n)
                EXPECT_NEAR(panelShown[n], (n + 1) * c.period, kFrame + 1e-3) << "panel " << n;
        } else {
            // A panel left up never goes from hidden to shown again, so it counts once, at the
            // first period, although all three adverts came.
            ASSERT_EQ(panelShown.size(), 1u);
            EXPECT_NEAR(panelShown[0], c.period, kFrame + 1e-3);
            EXPECT_TRUE(panel->activeSelf());
        }
    }
}

TEST_F(SceneFlow, ScheduledCallsThatShowNothing) {
    SCOPED_TRACE("ReklamStart: its call is scheduled 1 s after the start; no service, no advert");
    auto* start = Open<ReklamStart>(20);
    // The call is looked for only after a step, which gives the script its start.
    engine.Step(kFrame);
    EXPECT_TRUE(start->IsInvoking("Reklam"));
    RunUntil(1.1);
    EXPECT_FALSE(start->IsInvoking("Reklam"));
    // Checks every recorded call and not just shownAt, because here even "Initialize" would be
    // wrong.
    EXPECT_TRUE(ads->calls.empty()) << "it does not even start the service";

    SCOPED_TRACE("TriggerAds: 2 s after the player enters; nothing shown");
    auto* trigger = Open<TriggerAds>(20);
    engine.Step(kFrame);
    trigger->OnTriggerEnter(ColliderTagged("Player"));
    EXPECT_TRUE(trigger->IsInvoking("Reklam"));
    // Counted from now, as the level has already run a frame before the trigger was entered.
    RunUntil(Time::timeSinceLevelLoad() + 2.1);
    EXPECT_FALSE(trigger->IsInvoking("Reklam"));
    EXPECT_TRUE(ads->shownAt.empty());
}

TEST_F(SceneFlow, TheTitleStartsTheServiceAsksForConsentAndLogsTheClose) {
    Open<Canvass>(0);
    // No step has run yet, so both calls were made while Open put the scene in place.
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"Initialize", "SelectedAdvertiser"})) << "at creation";
    engine.Step(kFrame);
    EXPECT_EQ(ads->calls.back(), "ShowConsentPopup") << "before the first frame";
    // Without a stored callback there is nothing to answer, so the test stops here.
    ASSERT_TRUE(ads->consentClosed);
    ads->consentClosed();
    EXPECT_EQ(ads->calls.back(), "Log Consent Popup Closed");

    SCOPED_TRACE("a popup answered after the title has gone only reaches the service");
    Open<Canvass>(0);
    engine.Step(kFrame);
    Open<SceneSelection>(1);
    // Clears the calls made by opening the map, so that anything recorded next comes from the late
    // answer.
    ads->calls.clear();
    // The title that asked is no longer the active scene; its callback must cope with that and log
    // nothing.
    ads->consentClosed();
    EXPECT_TRUE(ads->calls.empty());
}

// ---- triggers --------------------------------------------------------------------------------------

TEST_F(SceneFlow, TriggersCompareThePlayerTagExactly) {
    struct Case {
        std::string tag;
        bool goalAndDeath; // AdButtons and LavaWaterTrigger react
    };
    // Besides case, the list tries a trailing space, which a trimming or prefix comparison would
    // let through. "Respawn" is another tag that must not count.
    for (Case c : {Case{"Player", true}, Case{"player", false}, Case{"PLAYER", false}, Case{"Player ", false},
                   Case{"Untagged", false}, Case{"Respawn", false}}) {
        SCOPED_TRACE("tag \"" + c.tag + "\"");
        GameObject *racing = nullptr, *dead = nullptr, *finish = nullptr;
        auto* goal =
            Open<AdButtons>(12, [&](AdButtons& a, Scene& s) { a.RacingPanel = racing = Panel(s, "Racing"); });
        auto* lava = engine.activeScene().CreateGameObject("Lava")->AddComponent<LavaWaterTrigger>();
        lava->deadPanel = dead = Panel(engine.activeScene(), "Dead");
        auto* line = engine.activeScene().CreateGameObject("Finish")->AddComponent<PanelTrigger>();
        line->Panel = finish = Panel(engine.activeScene(), "Finish panel");
        auto* ads2 = engine.activeScene().CreateGameObject("Ads")->AddComponent<TriggerAds>();
        // Lets all four scripts start before the visitor arrives. They share one scene, so the
        // same collider is judged by each.
        engine.Step(kFrame);
        Collider& visitor = ColliderTagged(c.tag);
        for (Component* trigger : std::initializer_list<Component*>{goal, lava, line, ads2})
            trigger->OnTriggerEnter(visitor);
        EXPECT_EQ(racing->activeSelf(), c.goalAndDeath);
        EXPECT_EQ(dead->activeSelf(), c.goalAndDeath);
        EXPECT_EQ(finish->activeSelf(), c.goalAndDeath) << "the finish line counts only the player";
        // TriggerAds has no panel; its reaction is the call it leaves pending.
        EXPECT_EQ(ads2->IsInvoking("Reklam"), c.goalAndDeath);
    }
}

// The player's car's colliders are not tagged everywhere: the car it belongs to decides.
TEST_F(SceneFlow, AFinishLineCountsThePlayersCarNotARivals) {
    GameObject* finish = nullptr;
    auto* line =
        Open<PanelTrigger>(6, [&](PanelTrigger& p, Scene& s) { p.Panel = finish = Panel(s, "Finish"); });
    engine.Step(kFrame);
    // Builds a car whose collider sits on an untagged child, while the Rigidbody and
    // VehicleController are on the root. The trigger gets only the child's collider and has to
    // find its way up to the car.
    auto car = [this](const char* name, bool player) -> Collider& {
        GameObject* root = engine.activeScene().CreateGameObject(name);
        root->AddComponent<Rigidbody>();
        root->AddComponent<VehicleController>()->SetIsPlayerVehicle(player);
        GameObject* body = engine.activeScene().CreateGameObject("Body");
        body->transform()->SetParent(root->transform());
        return *body->AddComponent<BoxCollider>();
    };
    // The rival goes first: once the player has raised the panel, a wrongly counted rival could no
    // longer be seen.
    line->OnTriggerEnter(car("Rival", false));
    EXPECT_FALSE(finish->activeSelf());
    line->OnTriggerEnter(car("Sedan", true));
    EXPECT_TRUE(finish->activeSelf());
}

TEST_F(SceneFlow, LavaAndRespawnVolumesTagThemselvesPlayerBeforeTheFirstFrame) {
    auto* lava =
        Open<LavaWaterTrigger>(16, [&](LavaWaterTrigger& l, Scene& s) { l.deadPanel = Panel(s, "Dead"); });
    auto* respawn = engine.activeScene().CreateGameObject("Respawn volume")->AddComponent<RespawnTrigger>();
    // Still untagged after Open, so the change to "Player" happens within the first step.
    EXPECT_EQ(lava->tag(), "Untagged");
    engine.Step(kFrame);
    EXPECT_EQ(lava->tag(), "Player");
    EXPECT_EQ(respawn->tag(), "Player");
    RunUntil(1.1);
    EXPECT_EQ(ads->shownAt.size(), 1u) << "the lava level's own break, 1 s in";
}

TEST_F(SceneFlow, AMissingPanelIsReportedAndTheGameGoesOn) {
    // No setup is passed, so Panel stays unset.
    auto* line = Open<PanelTrigger>(12);
    engine.Step(kFrame);
    LogCapture log;
    line->OnTriggerEnter(ColliderTagged("Player"));
    EXPECT_TRUE(log.Contains("[PanelTrigger] PanelTrigger has no Panel", LogLevel::Error));
}

// ---- results ---------------------------------------------------------------------------------------

TEST_F(SceneFlow, ResultsTakeTheFirstOutcomeForThePlayerAndListEveryPanel) {
    // Added before the first scene opens, so that this scene gets its own entry.
    auto* results = engine.AddSystem(std::make_unique<LevelResults>());
    GameObject *finish = nullptr, *dead = nullptr;
    auto* line = Open<PanelTrigger>(
        12, [&](PanelTrigger& p, Scene& s) { p.Panel = finish = Panel(s, "FinishPanel"); });
    auto* lava = engine.activeScene().CreateGameObject("Lava")->AddComponent<LavaWaterTrigger>();
    lava->deadPanel = dead = Panel(engine.activeScene(), "DeadPanel");
    RunUntil(2.0);
    // Must leave the outcome at "running", or the player's crossing below would no longer be the
    // first.
    line->OnTriggerEnter(ColliderTagged("Untagged")); // another car over the line
    EXPECT_EQ(results->scenes().back().outcome, "running");
    EXPECT_FALSE(finish->activeSelf()) << "a rival crossing ends nothing";
    line->OnTriggerEnter(ColliderTagged("Player"));
    // Comes second, so it adds "death" to the list of panels but does not replace the outcome
    // "finished".
    lava->OnTriggerEnter(ColliderTagged("Player"));
    nlohmann::json doc = results->ToJson();
    EXPECT_EQ(doc["scene"], "Room");
    EXPECT_EQ(doc["buildIndex"], 12);
    EXPECT_EQ(doc["outcome"], "finished");
    EXPECT_EQ(doc["trigger"], "Visitor Player");
    EXPECT_EQ(doc["panel"], "FinishPanel");
    // The entry holds game times, so the run's length is the difference between them: about the
    // 2.0 s played before the crossing.
    EXPECT_NEAR(doc["time"].get<double>() - doc["loadedAt"].get<double>(), 2.0, kFrame);
    EXPECT_EQ(doc["panels"], nlohmann::json({"finish", "death"}));
    // No place has been reported for this scene; null keeps that apart from a real place.
    EXPECT_TRUE(doc["place"].is_null());

    SCOPED_TRACE("a death first is the outcome; each scene has its own entry");
    // The trigger is entered straight after opening, without a step, so the death is this scene's
    // first outcome.
    Open<LavaWaterTrigger>(16, [&](LavaWaterTrigger& l, Scene& s) {
        l.deadPanel = dead = Panel(s, "DeadPanel");
    })->OnTriggerEnter(ColliderTagged("Player"));
    // Goes to the scene now open, where place reads 2.
    LevelResults::ReportPlace(2);
    doc = results->ToJson();
    EXPECT_EQ(doc["outcome"], "dead");
    EXPECT_EQ(doc["place"], 2);
    // The scene still open is counted too. Only the first has been left, which is why its leftAt
    // is set.
    ASSERT_EQ(doc["visited"].size(), 2u);
    EXPECT_EQ(doc["visited"][0]["outcome"], "finished");
    EXPECT_FALSE(doc["visited"][0]["leftAt"].is_null());
}

} // namespace
} // namespace crumple::test
