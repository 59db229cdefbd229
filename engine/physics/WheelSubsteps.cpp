#include "engine/physics/WheelSubsteps.h"
#include <atomic>

namespace crumple {
namespace {

using namespace lanes;

constexpr float kSlipSpeedWithTorque = 0.1f; // m/s: keeps the slip ratio's divisor off zero

std::atomic<WheelSubsteps::VectorPath> gVectorPath{WheelSubsteps::VectorPath::Auto};

bool UseAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    WheelSubsteps::VectorPath path = gVectorPath.load(std::memory_order_relaxed);
    if (path == WheelSubsteps::VectorPath::Default) return false;
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    return hasAvx2;
#else
    return false;
#endif
}

} // namespace

std::array<float, 4> WheelSubsteps::LaneCurve(const WheelFrictionCurve& curve, std::array<float, 4> slips) {
    CurveLanes lanes;
    for (size_t j = 0; j < 4; ++j)
        lanes.Set(j, curve);
    F4 v = lanes(F4{slips[0], slips[1], slips[2], slips[3]});
    return {v[0], v[1], v[2], v[3]};
}

void WheelSubsteps::SetVectorPath(VectorPath path) {
    gVectorPath.store(path, std::memory_order_relaxed);
}

bool WheelSubsteps::Avx2Available() {
#if defined(__x86_64__) && defined(__GNUC__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

void WheelSubsteps::Run(std::span<const WheelLanes> lanes, std::span<const WheelResponse> response,
                        std::span<WheelLaneState> state, float h, int steps, bool sticky) {
    // The common case (up to four wheels) stays in registers. It is also built for AVX2, picked at run time
    // where the processor has it: the same operations in the same order, so the same results in fewer
    // instructions (a test runs both).
    if (lanes.size() == 1) {
        if (UseAvx2())
            RunOneBlockAvx2(lanes[0], response[0], state[0], h, steps, sticky);
        else
            RunOneBlockDefault(lanes[0], response[0], state[0], h, steps, sticky);
        return;
    }
    if (sticky)
        RunBlocks<true>(lanes, response, state, h, steps);
    else
        RunBlocks<false>(lanes, response, state, h, steps);
}

template <bool Sticky>
void WheelSubsteps::RunBlocks(std::span<const WheelLanes> lanes, std::span<const WheelResponse> response,
                              std::span<WheelLaneState> state, float h, int steps) {
    const size_t blocks = lanes.size();
    const F4 hh = Splat(h);
    for (int step = 0; step < steps; ++step) {
        // Every block's forces first: each block's velocities answer all of them.
        for (size_t kb = 0; kb < blocks; ++kb)
            Forces<Sticky>(lanes[kb], hh, state[kb]);
        for (size_t kb = 0; kb < blocks; ++kb) {
            WheelLaneState& S = state[kb];
            F4 cS = S.cS + lanes[kb].eC, vf = S.vf + lanes[kb].eF, vs = S.vs + lanes[kb].eS;
            for (size_t ib = 0; ib < blocks; ++ib)
                Respond(response[kb * blocks + ib], state[ib], cS, vf, vs);
            RespondGround(lanes[kb], S, cS, vf, vs);
            S.cS = cS;
            S.vf = vf;
            S.vs = vs;
        }
    }
}

void WheelSubsteps::RunOneBlockDefault(const WheelLanes& L, const WheelResponse& R, WheelLaneState& state,
                                       float h, int steps, bool sticky) {
    if (sticky)
        RunSteps<true>(L, R, state, h, steps);
    else
        RunSteps<false>(L, R, state, h, steps);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2")))
#endif
void WheelSubsteps::RunOneBlockAvx2(const WheelLanes& L, const WheelResponse& R, WheelLaneState& state,
                                    float h, int steps, bool sticky) {
    if (sticky)
        RunSteps<true>(L, R, state, h, steps);
    else
        RunSteps<false>(L, R, state, h, steps);
}

template <bool Sticky>
[[gnu::always_inline]] inline void WheelSubsteps::RunSteps(const WheelLanes& L, const WheelResponse& R,
                                                           WheelLaneState& state, float h, int steps) {
    WheelLaneState S = state;
    const F4 hh = Splat(h);
    for (int step = 0; step < steps; ++step) {
        F4 cS = S.cS + L.eC, vf = S.vf + L.eF, vs = S.vs + L.eS;
        Forces<Sticky>(L, hh, S);
        Respond(R, S, cS, vf, vs);
        RespondGround(L, S, cS, vf, vs);
        S.cS = cS;
        S.vf = vf;
        S.vs = vs;
    }
    state = S;
}

template <bool Sticky>
[[gnu::always_inline]] inline void WheelSubsteps::Forces(const WheelLanes& L, F4 h, WheelLaneState& S) {
    const F4 zero = Splat(0.0f), one = Splat(1.0f);
    const F4 cS = S.cS, vf = S.vf, vs = S.vs, om = S.om;

    // Semi-implicit Euler: the compression moves with the speed the last sub-step's forces left.
    F4 c = S.comp + cS * h;
    S.comp = c;
    F4 susp = L.weight + L.k * (c - L.rest) + L.d * cS;
    // Hard stop: the bump stop takes what the spring cannot, within this sub-step, where its push can.
    I4 stop = (c > L.maxC) & (cS > zero) & L.stopHolds;
    susp = Select(stop, Max(susp, L.weight + L.mOverH * cS), susp);
    // c < 0: off the ground within the step.
    susp = Floats(Bits(Max(zero, susp)) & (c >= zero) & L.ground);

    F4 rim = om * L.r;
    F4 avf = Abs(vf), avs = Abs(vs);
    F4 limitFy = avs * L.mOverHS;
    F4 forceX, forceY, sF, sS;
    if constexpr (Sticky) {
        // At rest the contact is held: no slip sideways, and none along the wheel when braked; a free wheel
        // still rolls against its rolling resistance, which brings a car left alone to a full stop.
        forceY = -SignOf(vs) * Min(limitFy, L.maxS * susp);
        F4 holdX = Select(L.braked, L.maxF * susp, L.crr * susp);
        forceX = -SignOf(vf) * Min(avf * L.mOverHF, holdX);
        sF = sS = zero;
    } else {
        // Slip ratio (v − ωr) / max(|v|, |ωr|), its divisor kept off zero, and at least minDF on a wheel
        // without motor torque.
        F4 dF = Max(Max(avf, Abs(rim)) + Splat(kSlipSpeedWithTorque), L.minDF);
        F4 dS = avf + one;
        F4 slipRim = vf - rim;
        sF = slipRim / dF;
        // Slip angle atan(vs / dS); below 45° (every real case) without the reciprocal branch. Lanes beyond
        // 45° take the general path below; their ratio is capped so the polynomial cannot overflow.
        F4 t = Min(avs / dS, one);
        F4 angle = AtanUnit(t);
        F4 asF = Abs(sF);
        F4 cf = L.f.Rising(asF), cs = L.s.Rising(angle);
        F4 ef = cf * L.f.invPeak, es = cs * L.s.invPeak;
        F4 e = ef * ef + es * es;
        I4 simple = ((avs <= dS) & (asF < L.f.ext) & (angle < L.s.ext) & (e <= one)) | ~L.ground;
        F4 magX = cf * (L.stiffF * susp), magY = cs * (L.stiffS * susp);
        if (!All(simple)) [[unlikely]] {
            // General case: the whole curves and the friction ellipse of the two maxima, (fx/Fx)² + (fy/Fy)²
            // ≤ 1, scaled back onto it by q when outside.
            angle = AtanRatio(vs, dS);
            angle = Abs(angle);
            cf = L.f(asF);
            cs = L.s(angle);
            ef = cf * L.f.invPeak;
            es = cs * L.s.invPeak;
            F4 q = Sqrt(Max(ef * ef + es * es, one));
            magX = cf * (L.stiffF * susp) / q;
            magY = cs * (L.stiffS * susp) / q;
        }
        sS = WithSign(angle, SignBits(vs));
        // Opposing the slip, and never pushing it past zero within one sub-step (keeps large sub-steps
        // stable).
        F4 limitFx = Abs(slipRim) * L.invLong;
        forceX = WithSign(Min(magX, limitFx), SignBits(-sF));
        forceY = WithSign(Min(magY, limitFy), SignBits(-sS));
        if (L.anyBraked) {
            // A wheel held still by its brake grips statically at crawling speed: no creep.
            F4 hold = Min(avf * L.mOverHF, L.maxF * susp);
            I4 held = L.braked & (om == zero) & (avf < Splat(kWheelRestSpeed)) & (hold * L.r <= L.brake);
            forceX = Select(held, -SignOf(vf) * hold, forceX);
            sF = Select(held, zero, sF);
        }
    }
    // Wheel spin; in the air the tyre force is zero and this is motor, brake and bearing damping. The
    // motor drives the wheel towards its speed limit and never past it, so no torque can make the spin run
    // away within a sub-step.
    F4 rolled = om - L.spinGain * forceX;
    F4 driven = rolled + L.spinBase;
    F4 o =
        Select(L.spinBase > zero, Min(driven, Max(rolled, L.omLimit)), Max(driven, Min(rolled, L.omLimit)));
    // Brake and rolling resistance take speed out and stop at zero rather than reverse the wheel; the
    // bearing damping is implicit, ω / (1 + c·h/I).
    F4 loss = L.brakeStep + L.rollGain * susp;
    o = WithSign(Max(Abs(o) - loss, zero), SignBits(o)) * L.damp;
    if constexpr (Sticky) o = Floats(Bits(o) & ~(L.braked & L.ground));
    S.om = o;

    S.susp = susp;
    S.sF = sF;
    S.sS = sS;
    S.fx = forceX;
    S.fy = forceY;
    S.impN += susp * h;
    S.impF += forceX * h;
    S.impS += forceY * h;
}

[[gnu::always_inline]] inline void WheelSubsteps::Respond(const WheelResponse& R, const WheelLaneState& in,
                                                          F4& cS, F4& vf, F4& vs) {
    // Each output lane sums every input lane's force times its response; the sideways forces come last in
    // the sub-step, so their terms join last.
    auto sum4 = [](const F4(&m)[4], F4 f) {
        return (m[0] * Broadcast<0>(f) + m[1] * Broadcast<1>(f)) +
               (m[2] * Broadcast<2>(f) + m[3] * Broadcast<3>(f));
    };
    cS = (cS + (sum4(R.m[0][0], in.susp) + sum4(R.m[0][1], in.fx))) + sum4(R.m[0][2], in.fy);
    vf = (vf + (sum4(R.m[1][0], in.susp) + sum4(R.m[1][1], in.fx))) + sum4(R.m[1][2], in.fy);
    vs = (vs + (sum4(R.m[2][0], in.susp) + sum4(R.m[2][1], in.fx))) + sum4(R.m[2][2], in.fy);
}

[[gnu::always_inline]] inline void WheelSubsteps::RespondGround(const WheelLanes& L, const WheelLaneState& in,
                                                                F4& cS, F4& vf, F4& vs) {
    // The ground body takes the opposite of each force; on static ground the terms are zero.
    cS = cS + L.gC * in.susp;
    vf = vf + L.gF * in.fx;
    vs = vs + L.gS * in.fy;
}

} // namespace crumple
