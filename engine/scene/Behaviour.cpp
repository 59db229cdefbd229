/*
 * Passes routine and timed-call requests on to the engine current at the moment of the call, which
 * keeps them in its own lists.
 */
#include "engine/scene/Behaviour.h"
#include "engine/scene/Engine.h"

namespace crumple {

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return Engine::Current().StartRoutine(this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    // The handle alone decides, with no check that this behaviour owns the routine.
    Engine::Current().StopRoutine(handle);
}

void Behaviour::StopAllRoutines() {
    Engine::Current().StopAllRoutines(this);
}

void Behaviour::Invoke(const std::string& name, std::function<void()> call, float delay) {
    // A negative period marks a single call; RunTimedCalls repeats only periods above zero, so a
    // period of 0 also fires once.
    Engine::Current().Invoke(this, name, std::move(call), delay, -1.0f);
}

void Behaviour::InvokeRepeating(const std::string& name, std::function<void()> call, float delay,
                                float period) {
    Engine::Current().Invoke(this, name, std::move(call), delay, period);
}

void Behaviour::CancelInvoke() {
    Engine::Current().CancelInvoke(this, nullptr);
}

void Behaviour::CancelInvoke(const std::string& name) {
    Engine::Current().CancelInvoke(this, &name);
}

bool Behaviour::IsInvoking(const std::string& name) const {
    return Engine::Current().IsInvoking(this, &name);
}

bool Behaviour::IsInvoking() const {
    return Engine::Current().IsInvoking(this, nullptr);
}

} // namespace crumple
