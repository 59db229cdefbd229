#pragma once
// Small signal blocks for the clip generator: a seeded noise source, biquad filters, envelopes and the
// loop seam. Everything is plain float arithmetic in a fixed order, so a seed always gives the same clip.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace crumple::clipgen {

constexpr float kPi = 3.14159265358979f;
constexpr int kRate = 22050; // Hz: tyres, engines and glass all sit well below 11 kHz

using Signal = std::vector<float>;

inline int Frames(float seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}

// xorshift32: the same numbers on every machine (the standard distributions are not portable).
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    float Uniform() { return static_cast<float>(Next() >> 8) / 16777216.0f; } // [0, 1)
    float White() { return Uniform() * 2.0f - 1.0f; }                         // [-1, 1)

private:
    std::uint32_t state_;
};

// RBJ biquad.
class Biquad {
public:
    static Biquad LowPass(float hz, float q = 0.707f) { return Make(hz, q, 0); }
    static Biquad HighPass(float hz, float q = 0.707f) { return Make(hz, q, 1); }
    static Biquad BandPass(float hz, float q) { return Make(hz, q, 2); }

    float operator()(float x) {
        float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
        return y;
    }

private:
    static Biquad Make(float hz, float q, int kind) {
        float w = 2.0f * kPi * std::clamp(hz, 10.0f, kRate * 0.45f) / kRate;
        float alpha = std::sin(w) / (2.0f * q), c = std::cos(w);
        float b0, b1, b2;
        if (kind == 0)
            b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
        else if (kind == 1)
            b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
        else
            b0 = alpha, b1 = 0, b2 = -alpha;
        float a0 = 1 + alpha;
        Biquad f;
        f.b0_ = b0 / a0, f.b1_ = b1 / a0, f.b2_ = b2 / a0, f.a1_ = -2 * c / a0, f.a2_ = (1 - alpha) / a0;
        return f;
    }
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// White noise through a chain of filters.
template <typename... Filters> Signal FilteredNoise(Noise& noise, int frames, Filters... filters) {
    Signal out(frames);
    for (float& s : out) {
        float x = noise.White();
        ((x = filters(x)), ...);
        s = x;
    }
    return out;
}

// A loop of `frames` whose end runs on into its start: the signal is made `fade` frames longer and its
// tail is faded into its head, so the step across the seam is an ordinary step of the signal.
inline Signal Seamless(const Signal& longer, int frames, int fade) {
    Signal out(longer.begin(), longer.begin() + frames);
    for (int i = 0; i < fade && frames + i < static_cast<int>(longer.size()); ++i) {
        float t = static_cast<float>(i) / fade;
        out[i] = longer[i] * t + longer[frames + i] * (1.0f - t);
    }
    return out;
}

// Exponential decay with a short attack (no click at the start).
inline float Decay(float t, float seconds, float attack = 0.002f) {
    float a = attack > 0.0f ? std::min(1.0f, t / attack) : 1.0f;
    return a * std::exp(-t / seconds);
}

inline void Scale(Signal& s, float peak) {
    float m = 0.0f;
    for (float v : s)
        m = std::max(m, std::fabs(v));
    if (m > 0.0f)
        for (float& v : s)
            v *= peak / m;
}

inline void Mix(Signal& into, const Signal& add, float gain, int at = 0) {
    for (size_t i = 0; i < add.size() && at + i < into.size(); ++i)
        into[at + i] += add[i] * gain;
}

} // namespace crumple::clipgen
