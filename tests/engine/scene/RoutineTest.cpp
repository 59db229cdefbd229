// Routines (coroutines owned by a behaviour) and timed calls (Invoke, InvokeRepeating).
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Recorder.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Frame in which each step of a routine ran.
using Marks = std::vector<std::pair<std::string, long>>;

// Runs coroutines and timed calls on a Recorder inside a real Engine and checks the frame in which
// each step happens. Routines append a label and the current frame number to a Marks list through
// Mark, and the tests step the engine with Frames and compare those numbers or the list's size. A
// routine started between frames runs to its first wait inside StartRoutine, so the next Step
// counts as frame 1. The fixture gives each of its tests a new engine, an owner component and
// empty lists.
void Mark(Marks* marks, std::string what) {
    marks->push_back({std::move(what), Time::frameCount()});
}

struct RoutineFixture : testing::Test {
    Engine engine;
    std::shared_ptr<CallList> calls = std::make_shared<CallList>();
    Marks marks;
    Recorder* owner = nullptr;

    void SetUp() override {
        owner = engine.activeScene().CreateGameObject("Owner")->AddComponent<Recorder>();
        owner->calls = calls;
    }
    // The default frame is as long as a fixed step, so at time scale 1 one frame holds one fixed
    // step.
    void Frames(int n, float seconds = 0.02f) {
        for (int i = 0; i < n; ++i)
            engine.Step(seconds);
    }
    // Returns the first match, so marks must be cleared before a label is used again. Loops also
    // read -1 as "not yet".
    long FrameOf(const std::string& what) const {
        for (auto& [w, f] : marks)
            if (w == what) return f;
        return -1;
    }
};

// The awaiter is taken by value so that it lives in the coroutine frame; a reference could dangle
// while the routine is suspended.
Routine AwaitOnce(Marks* marks, detail::WaitAwaiter wait) {
    Mark(marks, "begin");
    co_await wait;
    Mark(marks, "end");
}

// Each awaitable: in which frame (counted from the start) does the routine resume?
TEST_F(RoutineFixture, EachAwaitableResumesWhenItsConditionIsMet) {
    struct Case {
        const char* name;
        detail::WaitAwaiter wait;
        float timeScale;
        // Game-time waits divide by the scaled frame: 0.1 s at half speed is 0.1 / 0.01 = 10
        // frames, while real time still needs 5. For a fixed step at half speed the accumulator
        // holds 0.01 after frame 1 and reaches 0.02 in frame 2; 0.01 left over from an earlier
        // case would make it frame 1.
        long resumeFrame; // frames of 0.02 s after starting
    };
    const Case cases[] = {
        {"next frame", WaitForNextFrame(), 1.0f, 1},
        {"0.1 s of game time", WaitForSeconds(0.1f), 1.0f, 5},
        {"0.1 s of game time at half speed", WaitForSeconds(0.1f), 0.5f, 10},
        {"0.1 s of real time at half speed", WaitForSecondsRealtime(0.1f), 0.5f, 5},
        {"0 s still waits for the next frame", WaitForSeconds(0.0f), 1.0f, 1},
        {"next fixed step", WaitForFixedUpdate(), 1.0f, 1},
        {"next fixed step at half speed", WaitForFixedUpdate(), 0.5f, 2},
        {"end of frame", WaitForEndOfFrame(), 1.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marks.clear();
        Time::SetTimeScale(c.timeScale);
        engine.time().fixedAccumulator = 0.0; // the first half-speed frame then holds no fixed step
        long start = Time::frameCount();
        owner->StartRoutine(AwaitOnce(&marks, c.wait));
        EXPECT_EQ(FrameOf("begin"), start) << "runs to its first wait at once";
        // The limit is twice the longest expected wait. A routine that never resumes then fails
        // the check below instead of hanging the test.
        for (int i = 0; i < 20 && FrameOf("end") < 0; ++i)
            Frames(1);
        EXPECT_EQ(FrameOf("end") - start, c.resumeFrame);
        EXPECT_EQ(engine.routineCount(), 0u) << "a finished routine is released";
    }
    Time::SetTimeScale(1.0f);
}

TEST_F(RoutineFixture, GameSecondsStandStillAtTimeScaleZeroButRealSecondsRunOn) {
    Time::SetTimeScale(0.0f);
    // Both routines use the labels "begin" and "end", so each needs its own list. Ten frames are
    // 0.2 s of real time but no game time, so one list stops at "begin" and the other gets both
    // marks.
    Marks game, real;
    owner->StartRoutine(AwaitOnce(&game, WaitForSeconds(0.05f)));
    owner->StartRoutine(AwaitOnce(&real, WaitForSecondsRealtime(0.05f)));
    Frames(10);
    EXPECT_EQ(game.size(), 1u);
    EXPECT_EQ(real.size(), 2u);
}

// Where in the frame each kind resumes, relative to the hooks.
TEST_F(RoutineFixture, ResumePointsWithinTheFrame) {
    // Everything the coroutine needs is passed as a parameter and copied into its frame. Captures
    // would stay in the lambda object and be lost if that went away before the routine resumed.
    auto note = [](Recorder* r, const char* what, detail::WaitAwaiter wait) -> Routine {
        co_await wait;
        r->Note(what);
    };
    owner->StartRoutine(note(owner, "fixed", WaitForFixedUpdate()));
    owner->StartRoutine(note(owner, "frame", WaitForNextFrame()));
    owner->StartRoutine(note(owner, "end", WaitForEndOfFrame()));
    // This first round lets the owner's Start happen and its routines finish. Take then discards
    // all of it, so the list below is that of an ordinary frame.
    Frames(2);
    Take(calls);
    owner->StartRoutine(note(owner, "fixed", WaitForFixedUpdate()));
    owner->StartRoutine(note(owner, "frame", WaitForNextFrame()));
    owner->StartRoutine(note(owner, "end", WaitForEndOfFrame()));
    Frames(1);
    EXPECT_EQ(Take(calls), (CallList{"Owner.FixedUpdate", "Owner.fixed", "Owner.Update", "Owner.frame",
                                     "Owner.LateUpdate", "Owner.end"}));
}

TEST_F(RoutineFixture, ARoutineStartedInUpdateWaitsARealFrame) {
    bool startNow = true;
    owner->onUpdate = [&](Recorder& r) {
        if (std::exchange(startNow, false)) r.StartRoutine(AwaitOnce(&marks, WaitForNextFrame()));
    };
    Frames(1);
    // Update runs before the pass that resumes frame waits, so the new routine is already waiting
    // when that pass comes and has to be left for the next frame.
    EXPECT_EQ(FrameOf("end"), -1) << "must not resume in the pass right after the Update that started it";
    Frames(1);
    EXPECT_EQ(FrameOf("end"), FrameOf("begin") + 1);
}

Routine WaitFrames(Marks* marks, std::string name, int frames) {
    // Started between frames, a count of 3 resumes in frames 1, 2 and 3 and leaves its mark in the
    // third. A count of 0 would mark at once, without waiting.
    for (int i = 0; i < frames; ++i)
        co_await WaitForNextFrame();
    Mark(marks, name);
}

Routine WaitForOther(Marks* marks, RoutineHandle other) {
    co_await WaitFor(other);
    Mark(marks, "waiter");
}

TEST_F(RoutineFixture, WaitingForAnotherRoutine) {
    RoutineHandle inner = owner->StartRoutine(WaitFrames(&marks, "inner", 3));
    owner->StartRoutine(WaitForOther(&marks, inner));
    Frames(2);
    EXPECT_TRUE(marks.empty());
    Frames(1);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].first, "inner");
    EXPECT_EQ(marks[1], (std::pair<std::string, long>{"waiter", marks[0].second}))
        << "same frame, right after";

    SCOPED_TRACE("waiting for a routine that already ended resumes at the next frame");
    marks.clear();
    // The handle now names a finished routine. Waiting on it must not hang, although nothing is
    // left to wake the waiter.
    owner->StartRoutine(WaitForOther(&marks, inner));
    Frames(1);
    EXPECT_EQ(marks.size(), 1u);
}

// Never ends by itself, so each test that starts it has to stop it or destroy its owner. The wait
// in each round hands control back to the engine.
Routine Forever(Marks* marks, std::string name) {
    for (;;) {
        co_await WaitForNextFrame();
        Mark(marks, name);
    }
}

TEST_F(RoutineFixture, StopOneStopAllAndStopItself) {
    RoutineHandle a = owner->StartRoutine(Forever(&marks, "a"));
    RoutineHandle b = owner->StartRoutine(Forever(&marks, "b"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(engine.IsRoutineRunning(a));
    Frames(1);
    owner->StopRoutine(a);
    EXPECT_FALSE(engine.IsRoutineRunning(a));
    marks.clear();
    Frames(2);
    // Two frames with only b running give two marks; with a still alive there would be four.
    EXPECT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].first, "b");
    owner->StopAllRoutines();
    marks.clear();
    Frames(2);
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(engine.routineCount(), 0u);
    owner->StopRoutine(a); // stopping a finished one is harmless

    SCOPED_TRACE("a routine stopping itself runs to its next wait and never resumes");
    // The routine gets the address of the handle, because StartRoutine returns the handle only
    // after the body has reached its first wait. Reading *self is valid only after that wait, once
    // the assignment below has been made.
    auto selfStopping = [](Behaviour* o, RoutineHandle* self, Marks* m) -> Routine {
        co_await WaitForNextFrame();
        o->StopRoutine(*self);
        Mark(m, "after stop");
        co_await WaitForNextFrame();
        Mark(m, "resumed");
    };
    RoutineHandle self;
    self = owner->StartRoutine(selfStopping(owner, &self, &marks));
    // Frame 1 stops the routine, which still runs on to its second wait; frames 2 and 3 would
    // resume it if the stop had been lost.
    Frames(3);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].first, "after stop");
    EXPECT_EQ(engine.routineCount(), 0u);

    SCOPED_TRACE("stopping itself before its first wait");
    marks.clear();
    auto stopAtOnce = [](Behaviour* o, Marks* m) -> Routine {
        // This runs inside StartRoutine, before any handle has been returned, so the routine can
        // only be reached by stopping all of them.
        o->StopAllRoutines();
        co_await WaitForNextFrame();
        Mark(m, "resumed");
    };
    owner->StartRoutine(stopAtOnce(owner, &marks));
    Frames(2);
    EXPECT_TRUE(marks.empty());
}

TEST(RoutineTeardown, AnEngineEndingRightAfterAStopLeaksNoFrame) {
    // Run under the sanitizers: a routine stopped during its first run is parked until the next pass.
    Engine engine;
    Recorder* r = engine.activeScene().CreateGameObject("R")->AddComponent<Recorder>();
    auto stopAtOnce = [](Behaviour* o) -> Routine {
        std::vector<int> payload(64); // a frame with something to leak
        // The coroutine is executing at this point, and a coroutine may be destroyed only while
        // suspended, so its frame has to outlive this call.
        o->StopAllRoutines();
        co_await WaitForNextFrame();
    };
    r->StartRoutine(stopAtOnce(r));
    // The stopped routine no longer counts, even with its frame still parked. No Step follows,
    // which leaves freeing that frame to the engine's destruction.
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(RoutineFixture, RoutinesStopWithTheirOwner) {
    struct Case {
        const char* name;
        std::function<void(Recorder*)> end;
    };
    const Case cases[] = {
        {"component destroyed", [](Recorder* r) { Destroy(r); }},
        {"object destroyed", [](Recorder* r) { Destroy(r->gameObject()); }},
        {"object destroyed at once", [](Recorder* r) { DestroyImmediate(r->gameObject()); }},
        {"object deactivated", [](Recorder* r) { r->gameObject()->SetActive(false); }},
        {"parent deactivated", [](Recorder* r) { r->transform()->parent()->gameObject()->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = engine.activeScene().CreateGameObject("Parent");
        Recorder* r =
            engine.activeScene().CreateGameObject("Child", parent->transform())->AddComponent<Recorder>();
        marks.clear();
        r->StartRoutine(Forever(&marks, "tick"));
        Frames(1);
        EXPECT_EQ(marks.size(), 1u);
        // After this r may dangle, so the rest of the loop uses only marks, the engine and parent.
        c.end(r);
        // Three frames give a surviving routine three chances to add a mark, and let a deferred
        // Destroy finish.
        Frames(3);
        EXPECT_EQ(marks.size(), 1u);
        EXPECT_EQ(engine.routineCount(), 0u);
        // Removes this case's objects, whichever way it ended, so that the next case starts with a
        // new pair.
        DestroyImmediate(parent);
    }
}

TEST_F(RoutineFixture, StartingOnAnInactiveObjectIsRefused) {
    LogCapture log;
    owner->gameObject()->SetActive(false);
    // AwaitOnce has already built its coroutine by the time StartRoutine refuses it. The empty
    // list therefore also shows that calling a routine function does not run its body.
    RoutineHandle h = owner->StartRoutine(AwaitOnce(&marks, WaitForNextFrame()));
    EXPECT_FALSE(h);
    EXPECT_TRUE(marks.empty()) << "the body never runs";
    EXPECT_TRUE(
        log.Contains("[Owner] Routine couldn't be started because the object is inactive", LogLevel::Error));
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(RoutineFixture, AnExceptionEndsTheRoutineWithAnError) {
    LogCapture log;
    auto failing = []() -> Routine {
        co_await WaitForNextFrame();
        throw std::runtime_error("boom");
    };
    owner->StartRoutine(failing());
    // The throw happens after the first wait, so it surfaces while Step is resuming the routine.
    // Step has to catch it and return normally for the checks below to be reached.
    Frames(2);
    EXPECT_TRUE(log.Contains("[Owner] routine failed: boom", LogLevel::Error));
    EXPECT_EQ(engine.routineCount(), 0u);
}

// ---- timed calls -----------------------------------------------------------------------------------

TEST_F(RoutineFixture, InvokeCallsOnceAfterTheDelay) {
    std::vector<long> at;
    owner->Invoke(
        "Fire", [&] { at.push_back(Time::frameCount()); }, 0.1f);
    EXPECT_TRUE(owner->IsInvoking("Fire"));
    EXPECT_TRUE(owner->IsInvoking());
    EXPECT_FALSE(owner->IsInvoking("Other"));
    // Ten frames are twice the delay, so a call that wrongly repeated would show as a second
    // entry.
    Frames(10);
    EXPECT_EQ(at, (std::vector<long>{5})) << "time reaches 0.1 s in frame 5";
    EXPECT_FALSE(owner->IsInvoking("Fire"));
}

TEST_F(RoutineFixture, InvokeRepeatingFirstAfterDelayThenEveryPeriod) {
    std::vector<long> at;
    owner->InvokeRepeating(
        "Blink", [&] { at.push_back(Time::frameCount()); }, 0.1f, 0.04f);
    Frames(14);
    // The first call comes at 0.1 / 0.02 = frame 5, and a period of 0.04 s adds two frames each
    // time. The next would be frame 15, just past the 14 that run.
    EXPECT_EQ(at, (std::vector<long>{5, 7, 9, 11, 13}));
    EXPECT_TRUE(owner->IsInvoking("Blink"));
}

TEST_F(RoutineFixture, CancelInvokeByNameOrAll) {
    int a = 0, b = 0;
    // With no delay the first call comes in the next frame and a period of 0.02 s repeats it in
    // each one, so the counters equal the frames run: a stops at 2 while b goes on to 4.
    owner->InvokeRepeating(
        "A", [&] { ++a; }, 0.0f, 0.02f);
    owner->InvokeRepeating(
        "B", [&] { ++b; }, 0.0f, 0.02f);
    Frames(2);
    owner->CancelInvoke("A");
    EXPECT_FALSE(owner->IsInvoking("A"));
    EXPECT_TRUE(owner->IsInvoking("B"));
    Frames(2);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 4);
    owner->CancelInvoke();
    EXPECT_FALSE(owner->IsInvoking());
    Frames(2);
    EXPECT_EQ(b, 4);

    SCOPED_TRACE("a call cancelling itself");
    int c = 0;
    owner->InvokeRepeating(
        "C",
        [&] {
            ++c;
            // Cancels the entry whose callback is still running, so the engine must cope with its
            // list of calls changing under it and must not schedule the next round.
            owner->CancelInvoke("C");
        },
        0.0f, 0.02f);
    Frames(3);
    EXPECT_EQ(c, 1);
}

TEST_F(RoutineFixture, TimedCallsStopWithTheirComponent) {
    // This counter hides the fixture's calls list inside the test.
    int calls = 0;
    owner->InvokeRepeating(
        "Tick", [&] { ++calls; }, 0.02f, 0.02f);
    Frames(2);
    EXPECT_EQ(calls, 2);
    owner->gameObject()->SetActive(false);
    Frames(1);
    EXPECT_EQ(calls, 3) << "unlike routines, timed calls go on while the object is inactive";
    owner->gameObject()->SetActive(true);
    Ref<Recorder> ref = owner;
    // Destroys only the component, between two frames. Its timed calls end at once, although the
    // removal itself is deferred, and owner must not be used afterwards; ref takes its place.
    Destroy(owner);
    Frames(3);
    EXPECT_EQ(calls, 3) << "not even in the frame it is destroyed in";
    EXPECT_FALSE(ref);
}

} // namespace
} // namespace crumple::test
