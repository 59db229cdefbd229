#pragma once
// Routines: C++20 coroutines owned by a behaviour, resumed by the player loop at the point they wait for.
//
//   Routine Blink() {
//       while (true) { Toggle(); co_await WaitForSeconds(0.5f); }
//   }
//   StartRoutine(Blink());
#include <coroutine>
#include <exception>
#include <memory>

namespace crumple {

// Frame-based waits (NextFrame, Seconds, RealSeconds) never resume in the frame they began, so a routine
// started during Update and waiting for the next frame really waits one frame.
enum class WaitKind {
    None,        // runnable now (used at start)
    NextFrame,   // after the next frame's Update pass
    Seconds,     // game seconds (scaled; stand still at time scale 0)
    RealSeconds, // unscaled seconds
    FixedStep,   // after the next physics step
    EndOfFrame,  // after rendering
    Routine,     // until another routine finishes (resumes in the same pass it finishes in)
};

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0.0;   // absolute time for Seconds / RealSeconds (set by the scheduler)
    double seconds = 0.0; // requested duration
    int routineId = 0;    // for WaitKind::Routine
    long frame = 0;       // frame in which the wait began (set by the scheduler)
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = o.handle_;
            o.handle_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = nullptr;
    }
    Handle handle_;
};

// Identifies a started routine for StopRoutine and for awaiting it from another routine. Id 0 = none.
struct RoutineHandle {
    int id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = wait; }
    void await_resume() const noexcept {}
};
} // namespace detail

inline detail::WaitAwaiter WaitForNextFrame() {
    return {{WaitKind::NextFrame}};
}
inline detail::WaitAwaiter WaitForSeconds(float seconds) {
    return {{WaitKind::Seconds, 0.0, seconds}};
}
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    return {{WaitKind::RealSeconds, 0.0, seconds}};
}
inline detail::WaitAwaiter WaitForFixedUpdate() {
    return {{WaitKind::FixedStep}};
}
inline detail::WaitAwaiter WaitForEndOfFrame() {
    return {{WaitKind::EndOfFrame}};
}
inline detail::WaitAwaiter WaitFor(RoutineHandle other) {
    return {{WaitKind::Routine, 0.0, 0.0, other.id}};
}

} // namespace crumple
