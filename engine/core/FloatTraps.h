#pragma once
// Floating-point traps (the tests turn on invalid-operation, division-by-zero and overflow traps so a NaN or
// an infinity stops where it is made). Code of other libraries that computes with them on purpose — the GL
// driver's shader compiler and rasteriser, a number parser meeting "1e400" — runs with the traps paused.
#include <cfenv>

namespace crumple {

class FloatTrapsPaused {
public:
    FloatTrapsPaused() : saved_(fegetexcept()) {
        if (saved_) fedisableexcept(saved_);
    }
    ~FloatTrapsPaused() {
        if (!saved_) return;
        feclearexcept(FE_ALL_EXCEPT); // what the paused code raised stays with it
        feenableexcept(saved_);
    }
    FloatTrapsPaused(const FloatTrapsPaused&) = delete;
    FloatTrapsPaused& operator=(const FloatTrapsPaused&) = delete;

private:
    int saved_;
};

} // namespace crumple
