#include "engine/core/Random.h"

namespace crumple {

void Random::SetSeed(std::uint32_t seed) {
    // Each word from the previous by the Mersenne Twister's initialisation step; the words can never all
    // be zero (the one state xorshift cannot leave).
    state_[0] = seed;
    for (int i = 1; i < 4; ++i)
        state_[i] = 1812433253u * state_[i - 1] + 1u;
}

void Random::SetState(const State& state) {
    if (state[0] == 0 && state[1] == 0 && state[2] == 0 && state[3] == 0) {
        SetSeed(0);
        return;
    }
    state_ = state;
}

std::uint32_t Random::NextUInt() {
    std::uint32_t t = state_[0] ^ (state_[0] << 11);
    state_[0] = state_[1];
    state_[1] = state_[2];
    state_[2] = state_[3];
    state_[3] = state_[3] ^ (state_[3] >> 19) ^ t ^ (t >> 8);
    return state_[3];
}

float Random::value() {
    // 23 random bits over 2^23 − 1, so 0 and 1 are both reachable.
    constexpr std::uint32_t kMask = (1u << 23) - 1u;
    return static_cast<float>(NextUInt() & kMask) / static_cast<float>(kMask);
}

float Random::Range(float min, float max) {
    float t = value();
    float r = min + (max - min) * t;
    // Rounding of the product may step just past an end.
    float lo = min < max ? min : max, hi = min < max ? max : min;
    return r < lo ? lo : (r > hi ? hi : r);
}

int Random::Range(int min, int max) {
    if (min == max) return min;
    std::int64_t span = static_cast<std::int64_t>(max) - min; // up to 2^32 − 1 in magnitude
    std::uint64_t n = static_cast<std::uint64_t>(span < 0 ? -span : span);
    // Multiply-shift with rejection of the few low products that would bias the result.
    std::uint64_t threshold = (std::uint64_t{1} << 32) % n;
    std::uint64_t product = 0;
    do {
        product = std::uint64_t{NextUInt()} * n;
    } while ((product & 0xFFFFFFFFu) < threshold);
    auto offset = static_cast<std::int64_t>(product >> 32);
    return static_cast<int>(span > 0 ? min + offset : min - offset);
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 p = insideUnitSphere();
        float sqr = p.sqrMagnitude();
        // Points near the centre would normalise badly (and zero not at all).
        if (sqr > 1e-4f) return p / std::sqrt(sqr);
    }
}

Random& Random::Shared() {
    static Random shared;
    return shared;
}

} // namespace crumple
