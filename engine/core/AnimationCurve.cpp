#include "engine/core/AnimationCurve.h"
#include <algorithm>
#include <cmath>

namespace crumple {
namespace {

bool earlier(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

// A weight outside 0..1 would let the Bézier double back in time (no longer a function of time), so
// it is held to that range; a non-finite one counts as unweighted.
double usableWeight(bool weighted, float weight) {
    if (!weighted || !std::isfinite(weight)) return kDefaultTangentWeight;
    return std::clamp(static_cast<double>(weight), 0.0, 1.0);
}

double hermite(const Keyframe& a, const Keyframe& b, double s) {
    double dt = static_cast<double>(b.time) - a.time;
    double s2 = s * s, s3 = s2 * s;
    double h00 = 2.0 * s3 - 3.0 * s2 + 1.0;
    double h10 = s3 - 2.0 * s2 + s;
    double h01 = -2.0 * s3 + 3.0 * s2;
    double h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// Time of the segment's Bézier, normalised to 0..1; its handles sit at w0 and 1 − w1.
double bezierTime(double u, double w0, double w1) {
    double iu = 1.0 - u;
    return 3.0 * iu * iu * u * w0 + 3.0 * iu * u * u * (1.0 - w1) + u * u * u;
}

double bezierTimeSlope(double u, double w0, double w1) {
    double iu = 1.0 - u;
    return 3.0 * (iu * iu * w0 + 2.0 * iu * u * (1.0 - w1 - w0) + u * u * w1);
}

// With weights in 0..1 the normalised time rises monotonically from 0 to 1, so the parameter is
// bracketed; Newton steps converge fast and bisection takes over where the slope vanishes (weights of
// 0 or 1 give flat spots at the ends or an inflection in the middle).
double solveParameter(double s, double w0, double w1) {
    double lo = 0.0, hi = 1.0, u = s;
    for (int i = 0; i < 64; ++i) {
        double err = bezierTime(u, w0, w1) - s;
        if (std::fabs(err) < 1e-12) break;
        (err < 0.0 ? lo : hi) = u;
        if (hi - lo < 1e-15) break;
        double slope = bezierTimeSlope(u, w0, w1);
        double next = slope > 0.0 ? u - err / slope : lo;
        u = (next > lo && next < hi) ? next : 0.5 * (lo + hi);
    }
    return u;
}

double bezier(const Keyframe& a, const Keyframe& b, double s) {
    double dt = static_cast<double>(b.time) - a.time;
    double w0 = usableWeight(a.outWeighted(), a.outWeight);
    double w1 = usableWeight(b.inWeighted(), b.inWeight);
    double u = solveParameter(s, w0, w1);
    double y1 = a.value + w0 * dt * a.outTangent;
    double y2 = b.value - w1 * dt * b.inTangent;
    double iu = 1.0 - u;
    return iu * iu * iu * a.value + 3.0 * iu * iu * u * y1 + 3.0 * iu * u * u * y2 + u * u * u * b.value;
}

// Segment from a to b with a.time <= time < b.time.
float evaluateSegment(const Keyframe& a, const Keyframe& b, float time) {
    // An infinite tangent is a step: hold the left value until the next key.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    double s = (static_cast<double>(time) - a.time) / (static_cast<double>(b.time) - a.time);
    bool weighted = a.outWeighted() || b.inWeighted();
    return static_cast<float>(weighted ? bezier(a, b, s) : hermite(a, b, s));
}

} // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(), earlier);
    keys_ = std::move(keys);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    const Keyframe& first = keys_.front();
    const Keyframe& last = keys_.back();
    // A NaN time reads as before the first key (tested without an ordered comparison, which would trap).
    if (std::isnan(time) || time <= first.time) return first.value;
    if (time >= last.time) return last.value;
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    return evaluateSegment(*(next - 1), *next, time);
}

int AnimationCurve::AddKey(Keyframe key) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key, earlier);
    if (at != keys_.end() && at->time == key.time) return -1;
    auto inserted = keys_.insert(at, key); // may reallocate: take begin() only afterwards
    return static_cast<int>(inserted - keys_.begin());
}

int AnimationCurve::AddKey(float time, float value) {
    int index = AddKey(Keyframe(time, value));
    if (index <= 0 || index + 1 >= length()) return index;
    const Keyframe& prev = keys_[static_cast<size_t>(index - 1)];
    const Keyframe& next = keys_[static_cast<size_t>(index + 1)];
    float slope = (next.value - prev.value) / (next.time - prev.time);
    keys_[static_cast<size_t>(index)].inTangent = slope;
    keys_[static_cast<size_t>(index)].outTangent = slope;
    return index;
}

int AnimationCurve::MoveKey(int index, Keyframe key) {
    if (index < 0 || index >= length()) return -1;
    Keyframe old = keys_[static_cast<size_t>(index)];
    keys_.erase(keys_.begin() + index);
    int moved = AddKey(key);
    if (moved < 0) keys_.insert(keys_.begin() + index, old);
    return moved;
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return;
    keys_.erase(keys_.begin() + index);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    float slope = timeEnd != timeStart ? (valueEnd - valueStart) / (timeEnd - timeStart) : 0.0f;
    return AnimationCurve{Keyframe(timeStart, valueStart, 0.0f, slope),
                          Keyframe(timeEnd, valueEnd, slope, 0.0f)};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return AnimationCurve{Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)};
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve{Keyframe(timeStart, value), Keyframe(timeEnd, value)};
}

} // namespace crumple
