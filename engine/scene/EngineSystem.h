#pragma once
// A subsystem plugged into the player loop (physics, rendering, audio, input ...). Each phase is optional.
namespace crumple {

class Scene;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeginFrame() {}        // before any fixed step (input sampling)
    virtual void BeforeFixedStep() {}   // before any component's FixedUpdate (physics poses back)
    virtual void FixedStep(float dt) {} // after every component's FixedUpdate
    virtual void AfterFixedStep() {}    // after the fixed step's messages
    virtual void BeforeUpdate() {}      // after the frame's fixed steps, before Update (render poses)
    virtual void AfterUpdate() {}       // after Update, before timed calls
    virtual void AfterLateUpdate() {}   // culling and rendering
    virtual void EndFrame() {}          // after end-of-frame routines and destruction
    virtual void OnSceneUnloading(Scene& scene) {}
    virtual void OnSceneLoaded(Scene& scene) {}
    virtual void OnPauseChanged(bool paused) {} // Engine::SetPaused (sound stops and resumes here)
};

} // namespace crumple
