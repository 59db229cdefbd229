/*
 * Drives the game frame by frame: Step advances the clocks, runs due fixed steps, then Update,
 * waiting routines, timed calls and LateUpdate, and ends with deferred destruction and a scene
 * switch. Two scenes are walked in each pass, the active one and the one kept across loads.
 * Routines, timed calls and delayed destroys sit in lists that game code can change while they are
 * being run, so loops work by id or index and entries are marked or parked rather than freed at
 * once. The free functions at the end act on the engine that gCurrent points to.
 */
#include "engine/scene/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Transform.h"
#include <algorithm>

namespace crumple {
namespace {
// The running engine. Engines nest (a test may build one inside another's lifetime); the newest is current.
Engine* gCurrent = nullptr;
constexpr double kFixedStepSlack = 1e-6; // accumulated float noise must not drop a due step
// Clocks sum float frame times, so "0.1 s later" can land a few ulps short of the target: without this
// slack a wait or timed call would fire one frame late. 10 us is far below any frame length.
constexpr double kTimeSlack = 1e-5;
// With a target of 10.0, a clock at 9.999995 counts as there, while 9.9999 does not.
bool reached(double now, double at) {
    return now + kTimeSlack >= at;
}
} // namespace

// previous_ takes the old gCurrent before the body overwrites it, so the destructor can put it
// back. gCurrent is set before the scenes activate, so whatever activation runs finds this engine
// through Current().
Engine::Engine()
    : persistent_(std::make_unique<Scene>("DontDestroyOnLoad")),
      active_(std::make_unique<Scene>("Untitled", -1)), previous_(gCurrent) {
    gCurrent = this;
    persistent_->Activate();
    active_->Activate();
}

// Objects go first, while routines, timed calls and systems still exist for their hooks to use;
// the scenes themselves are freed last. Restoring previous_ relies on nested engines being
// destroyed in reverse order of creation.
Engine::~Engine() {
    gCurrent = this;
    UnloadActiveScene();
    persistent_->DestroyAll();
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    for (auto h : zombies_)
        h.destroy();
    zombies_.clear();
    invokes_.clear();
    systems_.clear();
    active_.reset();
    persistent_.reset();
    gCurrent = previous_;
}

// Requires a living engine; code that may run without one uses TryCurrent and tests for null.
Engine& Engine::Current() {
    return *gCurrent;
}
Engine* Engine::TryCurrent() {
    return gCurrent;
}

// ---- scenes ----------------------------------------------------------------------------------------

void Engine::UnloadActiveScene() {
    if (!active_) return;
    // Systems are told before the objects go, so they can still look at them and let go of them.
    // The emptied Scene stays in active_ until it is replaced or reset.
    for (auto& s : systems_)
        s.system->OnSceneUnloading(*active_);
    active_->DestroyAll();
}

Scene& Engine::ReplaceActiveScene(std::unique_ptr<Scene> scene) {
    if (inStep_) {
        // Tearing the scene down now would free the component list the loop is walking.
        auto holder = std::make_shared<std::unique_ptr<Scene>>(std::move(scene));
        // The reference stays good after the switch because only ownership moves, not the Scene
        // object. Until then pendingLoad_ is the owner, so a later load request in the same frame
        // replaces it and frees this scene. The shared holder is needed because std::function must
        // be copyable and a unique_ptr is not.
        Scene& next = **holder;
        pendingLoad_ = [holder] { return std::move(*holder); };
        return next;
    }
    UnloadActiveScene();
    active_ = std::move(scene);
    // Set before Activate, so code run by activation already reads the new load time.
    time_.levelLoadTime = time_.time;
    active_->Activate();
    for (auto& s : systems_)
        s.system->OnSceneLoaded(*active_);
    return *active_;
}

void Engine::SetPaused(bool paused) {
    if (!paused && pauseHolds_ == 0) return;
    // With two overlapping holds the count goes 0, 1, 2, 1, 0: the first step stops time, the two
    // middle ones return below, and the last restores the scale.
    pauseHolds_ += paused ? 1 : -1;
    if (pauseHolds_ != (paused ? 1 : 0)) return; // only the first hold and the last release change anything
    if (paused) {
        scaleBeforePause_ = time_.timeScale;
        time_.timeScale = 0.0f;
    } else {
        time_.timeScale = scaleBeforePause_;
    }
    for (auto& s : systems_)
        s.system->OnPauseChanged(paused);
}

void Engine::SetTimeScale(float scale) {
    (paused() ? scaleBeforePause_ : time_.timeScale) = scale;
}

void Engine::RequestSceneLoad(std::function<std::unique_ptr<Scene>()> load) {
    // There is one slot, so the latest request wins. A request made between frames waits for the
    // end of the next Step.
    pendingLoad_ = std::move(load);
}

void Engine::ApplyPendingSceneLoad() {
    if (!pendingLoad_) return;
    // The slot is emptied before load runs, so a request made by the loader or by the new scene's
    // activation survives and is served at the end of the next frame.
    auto load = std::move(pendingLoad_);
    pendingLoad_ = nullptr;
    std::unique_ptr<Scene> scene = load();
    if (scene) ReplaceActiveScene(std::move(scene));
}

// ---- the player loop -------------------------------------------------------------------------------

void Engine::Step(float frameSeconds) {
    gCurrent = this;
    inStep_ = true;
    frameSeconds = std::max(0.0f, frameSeconds);
    time_.unscaledDeltaTime = frameSeconds;
    time_.unscaledTime += frameSeconds;
    time_.realtimeSinceStartup += frameSeconds;
    time_.frameCount++;
    // The clamp comes before the scale: a 0.5 s frame with a maximum of 0.1 and a scale of 2 gives
    // 0.2 s of game time, while the unscaled clocks advance by the full 0.5.
    time_.deltaTime = std::min(frameSeconds, time_.maximumDeltaTime) * time_.timeScale;

    for (auto& s : systems_)
        s.system->BeginFrame();
    RunPendingStarts();

    time_.fixedAccumulator += time_.deltaTime;
    // With 0.02 s steps, an accumulator of 0.05 runs two steps and carries 0.01 into the next
    // frame. The test for a positive step length keeps a zero length from looping forever.
    while (time_.fixedDeltaTime > 0.0f && time_.fixedAccumulator + kFixedStepSlack >= time_.fixedDeltaTime) {
        time_.fixedAccumulator -= time_.fixedDeltaTime;
        RunFixedStep();
    }
    // A step taken on the slack leaves a tiny negative rest: 0.0199995 passes for 0.02 and leaves
    // -0.0000005.
    time_.fixedAccumulator = std::max(0.0, time_.fixedAccumulator);
    // Game time moves on after the fixed steps, so FixedUpdate still reads the previous frame's
    // time, and a timed call set there counts from that.
    time_.time += time_.deltaTime;
    for (auto& s : systems_)
        s.system->BeforeUpdate();

    // Second round of starts, for components that appeared during the fixed steps or BeforeUpdate;
    // without it they would miss this frame's Update.
    RunPendingStarts();
    ForEachLiveComponent(kUpdateHook, &Component::Update);
    ResumeRoutines([](const RoutineWait& w, const Engine& e) {
        // A wait armed in this frame holds until the next one, even for zero seconds. Waiting for
        // another routine has no such limit, so the waiter can go on in the same pass in which the
        // other ends.
        const bool laterFrame = e.time_.frameCount > w.frame;
        switch (w.kind) {
        case WaitKind::NextFrame:
            return laterFrame;
        case WaitKind::Seconds:
            return laterFrame && reached(e.time_.time, w.until);
        case WaitKind::RealSeconds:
            return laterFrame && reached(e.time_.realtimeSinceStartup, w.until);
        case WaitKind::Routine:
            return routineFinished(w.routineId, e);
        default:
            return false;
        }
    });
    for (auto& s : systems_)
        s.system->AfterUpdate();
    RunTimedCalls();
    ForEachLiveComponent(kLateUpdateHook, &Component::LateUpdate);
    for (auto& s : systems_)
        s.system->AfterLateUpdate();
    ResumeRoutines([](const RoutineWait& w, const Engine&) { return w.kind == WaitKind::EndOfFrame; });
    // Delays run on game time, so they stand still during a pause. An entry whose object is
    // already gone is dropped. This comes before the flushes so that objects due now are included
    // in them.
    std::erase_if(delayedDestroys_, [this](DelayedDestroy& d) {
        if (!d.object) return true;
        if (!reached(time_.time, d.at)) return false;
        crumple::Destroy(d.object.get());
        return true;
    });
    active_->FlushDestroyed();
    persistent_->FlushDestroyed();
    // Must be cleared before the pending load is applied, or ReplaceActiveScene would queue the
    // scene again instead of switching.
    inStep_ = false;
    ApplyPendingSceneLoad();
    for (auto& s : systems_)
        s.system->EndFrame();
}

void Engine::RunFixedStep() {
    time_.inFixedStep = true;
    time_.fixedTime += time_.fixedDeltaTime;
    for (auto& s : systems_)
        s.system->BeforeFixedStep();
    RunPendingStarts();
    // FixedUpdate runs before the systems' FixedStep, so what components set here counts in the
    // same step. Routines waiting for a fixed step resume after it, once per step: twice in a
    // frame with two steps, not at all in a frame with none.
    ForEachLiveComponent(kFixedUpdateHook, &Component::FixedUpdate);
    for (auto& s : systems_)
        s.system->FixedStep(time_.fixedDeltaTime);
    for (auto& s : systems_)
        s.system->AfterFixedStep();
    ResumeRoutines([](const RoutineWait& w, const Engine&) { return w.kind == WaitKind::FixedStep; });
    time_.inFixedStep = false;
}

void Engine::RunPendingStarts() {
    for (Scene* scene : {active_.get(), persistent_.get()}) {
        auto& pending = scene->pendingStarts();
        if (pending.empty()) continue;
        // Start may create objects (appending to the list): walk by index, then drop what started.
        for (size_t i = 0; i < pending.size(); ++i) {
            Component* c = pending[i];
            // Inactive or disabled components stay in the list and get their Start in a later
            // pass, once they are active and enabled.
            if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->Start();
        }
        std::erase_if(pending, [](Component* c) { return !c || c->started_; });
    }
}

void Engine::ForEachLiveComponent(ComponentHook which, void (Component::*hook)()) {
    // Both lengths are taken up front: components added during the pass (new ones, or ones just moved to
    // the kept scene, which already ran in the active scene) wait for the next pass.
    Scene* scenes[] = {active_.get(), persistent_.get()};
    const size_t counts[] = {scenes[0]->hookList(which).size(), scenes[1]->hookList(which).size()};
    for (int s = 0; s < 2; ++s) {
        auto& list = scenes[s]->hookList(which);
        // The second test covers a list that shrank during the pass.
        for (size_t i = 0; i < counts[s] && i < list.size(); ++i) {
            Component* c = list[i];
            // Skips empty slots, components still waiting for Start, those without a current
            // OnEnable, and those destroyed earlier in this same pass.
            if (!c || !c->started_ || !c->enableNotified_ || c->pendingDestroy_) continue;
            (c->*hook)();
        }
    }
}

// ---- routines --------------------------------------------------------------------------------------

bool routineFinished(int id, const Engine& engine) {
    // An id that is not in the list counts as finished, so a routine waiting for one that was
    // stopped goes on too.
    return std::none_of(engine.routines_.begin(), engine.routines_.end(),
                        [id](const Engine::RoutineEntry& r) { return r.id == id; });
}

// Turns a relative wait into an absolute one: 0.5 s asked for at game time 12.25 becomes 12.75.
// Seconds follow the scaled clock, RealSeconds the unscaled one, which keeps running during a
// pause.
void Engine::ArmWait(RoutineWait& wait) const {
    wait.frame = time_.frameCount;
    if (wait.kind == WaitKind::Seconds) wait.until = time_.time + wait.seconds;
    if (wait.kind == WaitKind::RealSeconds) wait.until = time_.realtimeSinceStartup + wait.seconds;
}

// Returns true if the routine suspended again, false if it ended or threw; the caller then
// destroys the frame. Resetting the wait marks the routine as running, which StopRoutine and
// ForgetOwner read to avoid destroying a frame in use. An exception is logged and goes no further,
// so the rest of the frame still runs.
bool Engine::ResumeOne(RoutineEntry& entry) {
    auto handle = entry.handle;
    handle.promise().wait = {};
    handle.resume();
    if (handle.promise().error) {
        try {
            std::rethrow_exception(handle.promise().error);
        } catch (const std::exception& ex) {
            Log::Error("[{0}] routine failed: {1}", entry.ownerLife->alive ? entry.owner->name() : "?",
                       ex.what());
        } catch (...) {
            Log::Error("[{0}] routine failed", entry.ownerLife->alive ? entry.owner->name() : "?");
        }
        return false;
    }
    if (handle.done()) return false;
    ArmWait(handle.promise().wait);
    return true;
}

RoutineHandle Engine::StartRoutine(Behaviour* owner, Routine routine) {
    if (!owner || !routine.valid()) return {};
    if (!owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Log::Error("[{0}] Routine couldn't be started because the object is inactive", owner->name());
        return {};
    }
    int id = nextRoutineId_++;
    routines_.push_back({id, owner, owner->life(), routine.Release()});
    // Run to the first wait now; the entry may move while the body starts other routines.
    auto it = std::find_if(routines_.begin(), routines_.end(), [id](auto& r) { return r.id == id; });
    // Works on a copy, since the body may grow or shrink routines_ and leave any iterator or
    // reference into it dangling. The entry is looked up again by id afterwards.
    RoutineEntry entry = *it;
    bool alive = ResumeOne(entry);
    it = std::find_if(routines_.begin(), routines_.end(), [id](auto& r) { return r.id == id; });
    if (it == routines_.end()) return {id}; // stopped from inside itself; its frame is already gone
    if (!alive) {
        it->handle.destroy();
        routines_.erase(it);
    }
    return {id};
}

void Engine::StopRoutine(RoutineHandle handle) {
    auto it = std::find_if(routines_.begin(), routines_.end(), [&](auto& r) { return r.id == handle.id; });
    if (it == routines_.end()) return;
    auto h = it->handle;
    // Removed before its frame is destroyed, because that runs the destructors of the routine's
    // locals, which may reach back into this list.
    routines_.erase(it);
    // A routine stopping itself is still on the stack: leave its frame to be destroyed when it suspends.
    if (!h.done() && h.promise().wait.kind == WaitKind::None) {
        zombies_.push_back(h);
        return;
    }
    h.destroy();
}

void Engine::StopAllRoutines(const Behaviour* owner) {
    ForgetOwner(owner, true);
}

bool Engine::IsRoutineRunning(RoutineHandle handle) const {
    return !routineFinished(handle.id, *this);
}

void Engine::ResumeRoutines(bool (*ready)(const RoutineWait&, const Engine&)) {
    // The first round takes what was due when the pass began; later rounds only routines waiting for a
    // routine that finished during this pass. Each routine resumes at most once per pass.
    std::vector<int> resumed;
    for (bool first = true;; first = false) {
        // Ids are collected first because resuming changes routines_. If A waits for B and B ends
        // in the first round, the second round finds A ready. Only the pass after Update accepts
        // routine waits, so if B ends in a fixed step, A goes on in the next such pass.
        std::vector<int> due;
        for (auto& r : routines_) {
            const RoutineWait& w = r.handle.promise().wait;
            if (!first && (w.kind != WaitKind::Routine ||
                           std::find(resumed.begin(), resumed.end(), r.id) != resumed.end()))
                continue;
            if (ready(w, *this)) due.push_back(r.id);
        }
        if (due.empty()) break;
        for (int id : due) {
            resumed.push_back(id);
            ResumeById(id);
        }
    }
    // No routine is on the stack at this point, so the parked frames are suspended or done and can
    // be destroyed.
    for (auto h : zombies_)
        h.destroy();
    zombies_.clear();
}

void Engine::ResumeById(int id) {
    auto it = std::find_if(routines_.begin(), routines_.end(), [id](auto& r) { return r.id == id; });
    // An earlier routine in the same round may have stopped this one.
    if (it == routines_.end()) return;
    // A routine whose owner is being destroyed ends with it, like the owner's other hooks.
    if (!it->ownerLife->alive || it->owner->pendingDestroy()) {
        it->handle.destroy();
        routines_.erase(it);
        return;
    }
    RoutineEntry entry = *it;
    bool alive = ResumeOne(entry);
    it = std::find_if(routines_.begin(), routines_.end(), [id](auto& r) { return r.id == id; });
    // If the entry is gone, the routine was stopped while running and its frame is in zombies_;
    // destroying it here too would free it twice.
    if (it != routines_.end() && !alive) {
        it->handle.destroy();
        routines_.erase(it);
    }
}

void Engine::ForgetOwner(const Behaviour* owner, bool routinesOnly) {
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->owner != owner) {
            ++it;
            continue;
        }
        auto h = it->handle;
        it = routines_.erase(it);
        if (!h.done() && h.promise().wait.kind == WaitKind::None)
            zombies_.push_back(h);
        else
            h.destroy();
    }
    if (routinesOnly) return;
    // Timed calls are marked, not erased, because RunTimedCalls may be walking the vector by index
    // right now.
    for (auto& inv : invokes_)
        if (inv.owner == owner) inv.cancelled = true;
}

// ---- timed calls -----------------------------------------------------------------------------------

void Engine::Invoke(Behaviour* owner, const std::string& name, std::function<void()> call, float delay,
                    float period) {
    if (!owner || !call) return;
    // A negative delay counts as zero, making the call due at the next pass of timed calls. A
    // period of zero or less means a single call.
    invokes_.push_back(
        {owner, owner->life(), name, std::move(call), time_.time + std::max(0.0f, delay), period});
}

// A null name matches all of the owner's calls.
void Engine::CancelInvoke(const Behaviour* owner, const std::string* name) {
    for (auto& inv : invokes_)
        if (inv.owner == owner && (!name || inv.name == *name)) inv.cancelled = true;
}

bool Engine::IsInvoking(const Behaviour* owner, const std::string* name) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& inv) {
        return !inv.cancelled && inv.owner == owner && (!name || inv.name == *name);
    });
}

void Engine::RunTimedCalls() {
    // Calls added while running wait for the next frame.
    const size_t count = invokes_.size();
    for (size_t i = 0; i < count; ++i) {
        if (invokes_[i].cancelled || !invokes_[i].ownerLife->alive || invokes_[i].owner->pendingDestroy()) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (!reached(time_.time, invokes_[i].next)) continue;
        // The next time is counted from the due time, not from now, so lateness does not add up:
        // due at 1.0 with a period of 0.5 and run at 1.02, it is next due at 1.5. Updating the
        // entry before the call lets a CancelInvoke made inside it hold.
        if (invokes_[i].period > 0.0f)
            invokes_[i].next += invokes_[i].period;
        else
            invokes_[i].cancelled = true;
        auto call = invokes_[i].call; // the vector may grow inside the call
        call();
    }
    std::erase_if(invokes_, [](const InvokeEntry& inv) { return inv.cancelled; });
}

// ---- scene-wide helpers ----------------------------------------------------------------------------

namespace {
// A clone joins its parent's scene, so one placed under a kept object is kept as well.
Scene& sceneFor(Transform* parent) {
    if (parent && parent->gameObject() && parent->gameObject()->scene())
        return *parent->gameObject()->scene();
    return Engine::Current().activeScene();
}
} // namespace

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    Scene& scene = sceneFor(parent);
    CloneMap map;
    GameObject* clone = scene.CloneTree(original, parent, map);
    // References are remapped after the whole tree is cloned, since a component may point at an
    // object cloned after it. Activation comes last, so hooks it runs see the clone's own objects
    // and not the original's.
    for (auto& [from, to] : map)
        if (auto* c = dynamic_cast<Component*>(to)) c->RemapReferences(map);
    if (scene.isLive()) clone->RefreshActivation();
    return clone;
}

GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    Scene& scene = sceneFor(parent);
    CloneMap map;
    GameObject* clone = scene.CloneTree(original, parent, map);
    // Placed before activation, so hooks run by it already see the given position and rotation.
    clone->transform()->SetPositionAndRotation(position, rotation);
    for (auto& [from, to] : map)
        if (auto* c = dynamic_cast<Component*>(to)) c->RemapReferences(map);
    if (scene.isLive()) clone->RefreshActivation();
    return clone;
}

void Destroy(GameObject* object) {
    if (object && object->scene()) object->scene()->Destroy(object);
}

void Destroy(Component* component) {
    if (component && component->gameObject() && component->gameObject()->scene())
        component->gameObject()->scene()->Destroy(component);
}

void Destroy(GameObject* object, float delaySeconds) {
    if (delaySeconds <= 0.0f) return Destroy(object);
    Engine::Current().DestroyAfter(object, delaySeconds);
}

void Engine::DestroyAfter(GameObject* object, float delaySeconds) {
    // Due time is absolute game time: a delay of 2 at time 10 is due at 12.
    if (object) delayedDestroys_.push_back({Ref<GameObject>(object), time_.time + delaySeconds});
}

void DestroyImmediate(GameObject* object) {
    if (object && object->scene()) object->scene()->DestroyImmediate(object);
}

void DestroyImmediate(Component* component) {
    if (component && component->gameObject() && component->gameObject()->scene())
        component->gameObject()->scene()->DestroyImmediate(component);
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // The whole tree moves, even when a child is passed. An object already in the kept scene is
    // left where it is, so repeated calls do not change its place in the search order.
    GameObject* root = object->transform()->root()->gameObject();
    Engine& e = Engine::Current();
    if (root->scene() != &e.persistentScene()) root->scene()->MoveRootTo(root, e.persistentScene());
}

GameObject* FindWithTag(const std::string& tag) {
    Engine& e = Engine::Current();
    if (GameObject* o = e.activeScene().FindWithTag(tag)) return o;
    return e.persistentScene().FindWithTag(tag);
}

std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) {
    Engine& e = Engine::Current();
    std::vector<GameObject*> out;
    e.activeScene().FindGameObjectsWithTag(tag, out);
    e.persistentScene().FindGameObjectsWithTag(tag, out);
    return out;
}

GameObject* FindGameObject(const std::string& name) {
    Engine& e = Engine::Current();
    // An active-scene match hides a kept object of the same name.
    if (GameObject* o = e.activeScene().Find(name)) return o;
    return e.persistentScene().Find(name);
}

} // namespace crumple
