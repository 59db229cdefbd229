// The order in which the player loop calls components, followed through one level's life.
#include "engine/scene/Engine.h"
#include "engine/scene/Recorder.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Drives an Engine by hand, one Step per frame, and compares what Recorder components wrote into a
// shared CallList with the hook order expected. Take empties that list, so an expectation built on
// it covers just the calls since the previous Take, and leaving one out would spill entries into
// the next check. Actions that must happen in the middle of a pass, such as spawning, disabling or
// destroying, are assigned to a Recorder's onUpdate and run right after that hook is noted. Game
// time is read both from the engine and through the static Time functions after each step. The
// later tests use the same scheme for hook lists and pausing.
Routine Ticks(Recorder* r) {
    for (;;) {
        co_await WaitForNextFrame();
        r->Note("tick");
    }
}

// Matches whole entries, so counting "A.Update" does not pick up "A.FixedUpdate". The cast gives
// an int to compare with int literals, since std::count returns a signed difference type.
int CountOf(const CallList& calls, const std::string& entry) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), entry));
}

TEST(PlayerLoop, CallbackOrderThroughALevel) {
    Engine engine;
    auto calls = std::make_shared<CallList>();
    Scene templates("Templates"); // not live: holds objects to clone from
    GameObject* spawnTemplate = templates.CreateGameObject("Spawn");
    // The clone is expected to log its own Awake, so this pointer has to reach it through
    // Instantiate before Awake runs; Note drops entries while calls is null.
    spawnTemplate->AddComponent<Recorder>()->calls = calls;

    auto level = std::make_unique<Scene>("Level", 6);
    Recorder* a = level->CreateGameObject("A")->AddComponent<Recorder>();
    Recorder* b = level->CreateGameObject("B")->AddComponent<Recorder>();
    // Set before the scene goes live, otherwise the first Awake and OnEnable would be dropped by
    // Note.
    a->calls = b->calls = calls;
    EXPECT_TRUE(calls->empty()) << "nothing runs on a scene that is not live";

    // Two frames before the load bring game time to 0.04 s, so the checks below can tell
    // Time::time() from timeSinceLevelLoad(), which starts at zero.
    engine.Step(0.02f);
    engine.Step(0.02f);

    SCOPED_TRACE("scene load: Awake/OnEnable for all at once, Start before the first fixed step");
    // Only ownership of the scene moves, the objects stay where they are, so a and b remain valid
    // pointers.
    engine.ReplaceActiveScene(std::move(level));
    // Awake and OnEnable come in pairs per object: A is already enabled before B wakes, so
    // A.OnEnable cannot count on B.Awake having run.
    EXPECT_EQ(Take(calls), (CallList{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
    EXPECT_FLOAT_EQ(Time::timeSinceLevelLoad(), 0.0f);
    EXPECT_NEAR(Time::time(), 0.04f, 1e-6f) << "game time runs on across loads";
    engine.Step(0.02f);
    EXPECT_EQ(Take(calls), (CallList{"A.Start", "B.Start", "A.FixedUpdate", "B.FixedUpdate", "A.Update",
                                     "B.Update", "A.LateUpdate", "B.LateUpdate"}));
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.02f, 1e-6f);

    SCOPED_TRACE(
        "instantiated during Update: woken at once, not updated in the same pass, started next frame");
    GameObject* spawned = nullptr;
    bool spawnNow = true;
    a->onUpdate = [&](Recorder&) {
        // A one-shot: the first call gets true and leaves false behind, so later frames return
        // here and only one object is spawned.
        if (!std::exchange(spawnNow, false)) return;
        spawned = Instantiate(*spawnTemplate);
    };
    engine.Step(0.02f);
    // Instantiate wakes the clone before it returns, so its two entries sit between A.Update and
    // B.Update. The Update and LateUpdate passes of this frame leave it out because it has not
    // started.
    EXPECT_EQ(Take(calls), (CallList{"A.FixedUpdate", "B.FixedUpdate", "A.Update", "Spawn.Awake",
                                     "Spawn.OnEnable", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
    engine.Step(0.02f);
    // Start comes ahead of the fixed step, and the newcomer takes the last place in each pass.
    EXPECT_EQ(Take(calls),
              (CallList{"Spawn.Start", "A.FixedUpdate", "B.FixedUpdate", "Spawn.FixedUpdate", "A.Update",
                        "B.Update", "Spawn.Update", "A.LateUpdate", "B.LateUpdate", "Spawn.LateUpdate"}));

    SCOPED_TRACE(
        "deactivating stops hooks and routines; reactivating enables again without a second Awake/Start");
    b->StartRoutine(Ticks(b));
    engine.Step(0.02f);
    // Reads the list without emptying it, so the Take below still gets the whole frame. It also
    // guards the order checks: a missing tick would make find return end(), which counts as later
    // than anything found.
    EXPECT_EQ(CountOf(*calls, "B.tick"), 1);
    auto frame = Take(calls);
    EXPECT_LT(std::find(frame.begin(), frame.end(), "Spawn.Update"),
              std::find(frame.begin(), frame.end(), "B.tick"))
        << "routines waiting for a frame resume after Update";
    EXPECT_LT(std::find(frame.begin(), frame.end(), "B.tick"),
              std::find(frame.begin(), frame.end(), "A.LateUpdate"));
    b->gameObject()->SetActive(false);
    EXPECT_EQ(Take(calls), (CallList{"B.OnDisable"}));
    engine.Step(0.02f);
    frame = Take(calls);
    // rfind with position 0 can match only at the start, which makes this a test for the prefix
    // "B.".
    EXPECT_TRUE(std::none_of(frame.begin(), frame.end(), [](auto& c) { return c.rfind("B.", 0) == 0; }));
    b->gameObject()->SetActive(true);
    // No Step lies between SetActive and this check, so OnEnable must run inside the SetActive
    // call itself.
    EXPECT_EQ(Take(calls), (CallList{"B.OnEnable"}));
    engine.Step(0.02f);
    frame = Take(calls);
    EXPECT_EQ(CountOf(frame, "B.Update"), 1);
    EXPECT_EQ(CountOf(frame, "B.tick"), 0) << "the routine stopped with the deactivation";
    EXPECT_EQ(CountOf(frame, "B.Start") + CountOf(frame, "B.Awake"), 0);

    SCOPED_TRACE(
        "destroyed during Update: no more hooks, gone at the end of the frame, references read none");
    // Taken before the destruction, because a Ref reads as none once its target is gone while the
    // raw pointer spawned must not be used after that frame.
    Ref<Recorder> spawnedRecorder = spawned->GetComponent<Recorder>();
    Ref<GameObject> spawnedObject = spawned;
    bool destroyNow = true;
    bool aliveInFrame = false;
    a->onUpdate = [&](Recorder&) {
        if (!std::exchange(destroyNow, false)) return;
        Destroy(spawned);
        aliveInFrame = static_cast<bool>(spawnedObject);
    };
    engine.Step(0.02f);
    EXPECT_TRUE(aliveInFrame) << "destruction is deferred";
    // Spawn.FixedUpdate is still there because the fixed pass ended before A's Update called
    // Destroy. Its Update and LateUpdate are skipped, and OnDisable and OnDestroy follow the last
    // LateUpdate.
    EXPECT_EQ(Take(calls),
              (CallList{"A.FixedUpdate", "B.FixedUpdate", "Spawn.FixedUpdate", "A.Update", "B.Update",
                        "A.LateUpdate", "B.LateUpdate", "Spawn.OnDisable", "Spawn.OnDestroy"}));
    EXPECT_FALSE(spawnedRecorder);
    EXPECT_FALSE(spawnedObject);
    EXPECT_EQ(engine.activeScene().objects().size(), 2u);

    SCOPED_TRACE(
        "fixed steps per frame follow the time scale; deltaTime reads the fixed step inside FixedUpdate");
    // No delta is negative, so -1 shows that a hook has not written its value yet, which 0 could
    // not do at time scale 0.
    float fixedDelta = -1.0f, frameDelta = -1.0f;
    a->onFixedUpdate = [&](Recorder&) { fixedDelta = Time::deltaTime(); };
    a->onUpdate = [&](Recorder&) { frameDelta = Time::deltaTime(); };
    struct Case {
        float timeScale;
        int fixedStepsIn4Frames;
        float deltaTime;
    };
    // Four frames of 0.02 s at scale 0.5 make 0.04 s of game time, which is 2 fixed steps; at
    // scale 2 they make 0.16 s, which is 8. The fixed step itself stays at 0.02 s whatever the
    // scale.
    for (Case c : {Case{0.0f, 0, 0.0f}, Case{0.5f, 2, 0.01f}, Case{1.0f, 4, 0.02f}, Case{2.0f, 8, 0.04f}}) {
        SCOPED_TRACE(testing::Message() << "timeScale " << c.timeScale);
        Time::SetTimeScale(c.timeScale);
        // Reset for each scale, so a value left by the previous case cannot satisfy the check
        // below.
        fixedDelta = -1.0f;
        double before = engine.time().time;
        for (int i = 0; i < 4; ++i)
            engine.Step(0.02f);
        auto frames = Take(calls);
        EXPECT_EQ(CountOf(frames, "A.FixedUpdate"), c.fixedStepsIn4Frames);
        EXPECT_EQ(CountOf(frames, "A.Update"), 4);
        EXPECT_FLOAT_EQ(frameDelta, c.deltaTime);
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.02f);
        EXPECT_NEAR(engine.time().time - before, 4 * c.deltaTime, 1e-6);
        if (c.fixedStepsIn4Frames > 0) {
            EXPECT_FLOAT_EQ(fixedDelta, 0.02f);
        }
    }

    SCOPED_TRACE("a long frame is clamped to maximumDeltaTime for game time");
    Time::SetTimeScale(1.0f);
    double before = engine.time().time;
    // 1/3 s divided by 0.02 s is 16.67, so 16 steps use up 0.32 s and about 0.013 s is left over.
    engine.Step(1.0f);
    auto longFrame = Take(calls);
    EXPECT_EQ(CountOf(longFrame, "A.FixedUpdate"), 16) << "1/3 s of game time holds 16 steps of 0.02 s";
    EXPECT_FLOAT_EQ(frameDelta, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f);
    EXPECT_NEAR(engine.time().time - before, 1.0 / 3.0, 1e-6);
    engine.Step(0.02f);
    EXPECT_EQ(CountOf(Take(calls), "A.FixedUpdate"), 1) << "the remainder carries over";

    SCOPED_TRACE("replacing the scene destroys its objects and restarts timeSinceLevelLoad");
    // The steps since the load add up to about 0.77 s of game time: 0.14 before the scale cases,
    // 0.28 within them, then 0.33 and 0.02. The restart at zero below is therefore a visible
    // change.
    EXPECT_GT(Time::timeSinceLevelLoad(), 0.5f);
    engine.ReplaceActiveScene(std::make_unique<Scene>("Next", 7));
    auto unload = Take(calls);
    // Checks that each hook ran exactly once, without fixing the order between the two objects.
    for (const char* entry : {"A.OnDisable", "A.OnDestroy", "B.OnDisable", "B.OnDestroy"})
        EXPECT_EQ(CountOf(unload, entry), 1) << entry;
    EXPECT_FLOAT_EQ(Time::timeSinceLevelLoad(), 0.0f);
    engine.Step(0.02f);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.02f, 1e-6f);
    EXPECT_TRUE(calls->empty());
}

// Components that override some hooks, none, or inherit an override.
class UpdateOnly : public Behaviour {
    CRUMPLE_COMPONENT(UpdateOnly)
public:
    // The body does not matter; the test asks whether an override exists.
    void Update() override {}
};
// Overrides nothing itself, so its Update hook can only be found by looking at the base class too.
class InheritsUpdate final : public UpdateOnly {
    CRUMPLE_COMPONENT(InheritsUpdate)
};
class NoHooks final : public Behaviour {
    CRUMPLE_COMPONENT(NoHooks)
};

TEST(PlayerLoop, EachHookListHoldsOnlyWhatOverridesIt) {
    // These components belong to no object, so Hooks() has to depend on the type alone.
    EXPECT_EQ(Recorder().Hooks(), unsigned(kAllHooks));
    EXPECT_EQ(UpdateOnly().Hooks(), unsigned(kUpdateHook));
    EXPECT_EQ(InheritsUpdate().Hooks(), unsigned(kUpdateHook)) << "an override up the chain counts";
    EXPECT_EQ(NoHooks().Hooks(), 0u);

    Engine engine;
    Scene& scene = engine.activeScene();
    // Fifty components without hooks make a wrong list obvious: one that held everything would
    // have 52 entries instead of 2 for Update.
    for (int i = 0; i < 50; ++i)
        scene.CreateGameObject("Inert")->AddComponent<NoHooks>();
    scene.CreateGameObject("U")->AddComponent<InheritsUpdate>();
    scene.CreateGameObject("R")->AddComponent<Recorder>();
    // Checked without any Step, so the lists must be filled as components are added to a live
    // scene.
    EXPECT_EQ(scene.hookList(kFixedUpdateHook).size(), 1u);
    EXPECT_EQ(scene.hookList(kUpdateHook).size(), 2u);
    EXPECT_EQ(scene.hookList(kLateUpdateHook).size(), 1u);
}

// B's hooks in the frame where A (updated first) acts on it, and in the frame after; then how many
// components the update list holds once the frame has been compacted (disabled ones wait in it, skipped).
TEST(PlayerLoop, HookListsFollowEnableDisableDestroyAndAddDuringAFrame) {
    struct Case {
        const char* name;
        std::function<void(Recorder& b)> act; // run inside A's Update
        CallList thisFrame;
        CallList nextFrame;
        size_t updateListSize;
    };
    const CallList all{"B.FixedUpdate", "B.Update", "B.LateUpdate"};
    // The fixed pass is over when A's Update acts, so each thisFrame opens with B.FixedUpdate.
    // After that, disabling removes B's remaining hooks at once, while disabling and enabling
    // again in one go loses none of them.
    const Case cases[] = {
        {"disabled", [](Recorder& b) { b.SetEnabled(false); }, {"B.FixedUpdate", "B.OnDisable"}, {}, 2},
        {"object deactivated",
         [](Recorder& b) { b.gameObject()->SetActive(false); },
         {"B.FixedUpdate", "B.OnDisable"},
         {},
         2},
        {"disabled and enabled again",
         [](Recorder& b) { b.SetEnabled(false), b.SetEnabled(true); },
         {"B.FixedUpdate", "B.OnDisable", "B.OnEnable", "B.Update", "B.LateUpdate"},
         all,
         2},
        {"destroyed",
         [](Recorder& b) { Destroy(&b); },
         {"B.FixedUpdate", "B.OnDisable", "B.OnDestroy"},
         {},
         1},
        {"destroyed with its object",
         [](Recorder& b) { Destroy(b.gameObject()); },
         {"B.FixedUpdate", "B.OnDisable", "B.OnDestroy"},
         {},
         1},
        {"another added: no hooks before its Start",
         [](Recorder& b) {
             // The lambda captures nothing and is built before the engine of its case, so it finds
             // the scene through Engine::Current(). C gets its list only after AddComponent, which
             // is why no Awake or OnEnable of C is expected.
             Engine::Current().activeScene().CreateGameObject("C")->AddComponent<Recorder>()->calls = b.calls;
         },
         all,
         {"C.Start", "B.FixedUpdate", "C.FixedUpdate", "B.Update", "C.Update", "B.LateUpdate",
          "C.LateUpdate"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        auto calls = std::make_shared<CallList>();
        Recorder* a = engine.activeScene().CreateGameObject("A")->AddComponent<Recorder>();
        Recorder* b = engine.activeScene().CreateGameObject("B")->AddComponent<Recorder>();
        // A gets no list, so its entries are dropped and the expectations need to name only B and,
        // in the last case, C.
        b->calls = calls;
        // Gets Awake, OnEnable and Start out of the way, so the frame under test holds just
        // regular hooks and the effects of act.
        engine.Step(0.02f);
        Take(calls);
        bool once = true;
        a->onUpdate = [&](Recorder&) {
            if (std::exchange(once, false)) c.act(*b);
        };
        engine.Step(0.02f);
        EXPECT_EQ(Take(calls), c.thisFrame);
        engine.Step(0.02f);
        EXPECT_EQ(Take(calls), c.nextFrame);
        EXPECT_EQ(engine.activeScene().hookList(kUpdateHook).size(), c.updateListSize);
    }
}

// Keeps each notification in order, so a repeated one would show up as an extra element.
struct PauseListener : EngineSystem {
    std::vector<bool> changes;
    void OnPauseChanged(bool paused) override { changes.push_back(paused); }
};

// A pause (an advert, the pause menu) stops game time and physics but not frames, and gives back the scale
// that was in force, including one set while paused. Two pauses at once: the game resumes when both end.
TEST(PlayerLoop, PauseHoldsGameTimeAndRestoresTheScale) {
    Engine engine;
    // The engine takes ownership; the returned pointer is good for as long as the engine lives.
    auto* listener = engine.AddSystem(std::make_unique<PauseListener>());
    Recorder* r = engine.activeScene().CreateGameObject("R")->AddComponent<Recorder>();
    r->calls = std::make_shared<CallList>();
    Time::SetTimeScale(0.5f);
    // 0.04 s at scale 0.5 is 0.02 s, exactly one fixed step. The paused frame below has the same
    // length, so a missing FixedUpdate there is due to the pause and not to a short frame.
    engine.Step(0.04f);
    Take(r->calls);

    engine.SetPaused(true);
    engine.SetPaused(true); // the pause menu over an advert
    double before = Time::time();
    engine.Step(0.04f);
    // Exact equality is intended: paused time must not move at all, not even by a rounding error.
    EXPECT_EQ(Time::time(), before);
    EXPECT_EQ(Take(r->calls), (CallList{"R.Update", "R.LateUpdate"})) << "no fixed step while paused";
    Time::SetTimeScale(2.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "a new scale waits for the resume";

    engine.SetPaused(false);
    EXPECT_TRUE(engine.paused()) << "the other pause still holds";
    engine.SetPaused(false);
    // The pauses held go 2, 1, 0 and stay at 0 here, so the SetPaused(true) at the end brings them
    // to 1.
    engine.SetPaused(false); // nothing left to release
    EXPECT_FALSE(engine.paused());
    EXPECT_EQ(Time::timeScale(), 2.0f);
    // Five SetPaused calls give two notifications: listeners hear only of the change from running
    // to paused and back, not of nested calls.
    EXPECT_EQ(listener->changes, (std::vector<bool>{true, false}));
    engine.SetPaused(true);
    EXPECT_TRUE(engine.paused()) << "a stray release earlier does not swallow the next pause";
}

} // namespace
} // namespace crumple::test
