#pragma once
// A behaviour that writes "<object>.<hook>" into a shared call list, for tests of hook order.
#include "engine/scene/Behaviour.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace crumple::test {

using CallList = std::vector<std::string>;

class Recorder : public Behaviour {
    CRUMPLE_COMPONENT(Recorder)
public:
    std::shared_ptr<CallList> calls;
    // Optional actions run inside a hook (after it is recorded).
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onFixedUpdate;
    std::function<void(Recorder&)> onStart;
    std::function<void(Recorder&)> onAwake;

    void Awake() override { Run("Awake", onAwake); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Run("Start", onStart); }
    void FixedUpdate() override { Run("FixedUpdate", onFixedUpdate); }
    void Update() override { Run("Update", onUpdate); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Note(const std::string& what) {
        if (calls) calls->push_back(name() + "." + what);
    }

private:
    void Run(const char* hook, const std::function<void(Recorder&)>& action) {
        Note(hook);
        if (action) action(*this);
    }
};

// Returns the calls so far and clears the list.
inline CallList Take(const std::shared_ptr<CallList>& calls) {
    CallList out = std::move(*calls);
    calls->clear();
    return out;
}

} // namespace crumple::test
