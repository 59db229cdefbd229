#pragma once
// A component with game logic: enabled flag, routines and timed calls. Routines and timed calls are owned
// by the behaviour: routines stop when its object is deactivated, both stop when it is destroyed (from the
// moment Destroy is called). Timed calls keep running while the behaviour is disabled or its object inactive.
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include <functional>
#include <string>

namespace crumple {

class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other) {}

    // Runs the routine at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Calls `call` after `delay` game seconds; the name identifies it for CancelInvoke and IsInvoking.
    void Invoke(const std::string& name, std::function<void()> call, float delay);
    // First call after `delay`, then every `period` seconds.
    void InvokeRepeating(const std::string& name, std::function<void()> call, float delay, float period);
    void CancelInvoke();
    void CancelInvoke(const std::string& name);
    bool IsInvoking(const std::string& name) const;
    bool IsInvoking() const;
};

} // namespace crumple
