#pragma once
// The wheels packed four to a vector for the sub-step loop: what stays fixed for the step (WheelLanes),
// what the sub-steps carry (WheelLaneState), and how each contact velocity answers each wheel's force
// (WheelResponse). Padding lanes and wheels in the air carry no load and produce no force.
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelLaneMath.h"
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cstddef>

namespace crumple {

// m/s: a car slower than this for a while rests on its tyres' static grip, and a braked wheel slower than
// this grips statically.
inline constexpr float kWheelRestSpeed = 0.2f;

// Four friction curves side by side, with their divisions done once per step.
struct CurveLanes {
    typedef lanes::F4 F4;
    typedef lanes::I4 I4;
    F4 ext{}, a1{}, a2{}, invSpan{}, as{}, extV{}, d3{}, d2{}, asV{}, invPeak{};
    I4 flat{};

    void Set(size_t j, const WheelFrictionCurve& c) {
        const float peak = std::max(c.extremumValue, c.asymptoteValue);
        const float invExtremum = c.extremumSlip > 0 ? 1.0f / c.extremumSlip : 0.0f;
        const float span =
            c.asymptoteSlip > c.extremumSlip ? 1.0f / (c.asymptoteSlip - c.extremumSlip) : 0.0f;
        // Rising part E·(2t − t²), t = s / extremum, as s·(a1 + a2·s); the step to the asymptote as
        // E + u²·(3D − 2D·u) with D the drop and u = (s − extremum) / span; flat when there is no step.
        const bool rising = c.extremumSlip > 0.0f;
        ext[j] = c.extremumSlip;
        a1[j] = rising ? 2.0f * c.extremumValue * invExtremum : 0.0f;
        a2[j] = rising ? -c.extremumValue * invExtremum * invExtremum : 0.0f;
        invSpan[j] = rising ? span : 0.0f;
        as[j] = c.asymptoteSlip;
        extV[j] = c.extremumValue;
        const float drop = c.asymptoteValue - c.extremumValue;
        d3[j] = 3.0f * drop;
        d2[j] = 2.0f * drop;
        asV[j] = c.asymptoteValue;
        invPeak[j] = peak > 0 ? 1.0f / peak : 0.0f;
        flat[j] = invSpan[j] == 0.0f ? -1 : 0;
    }
    F4 Rising(F4 s) const { return s * (a1 + a2 * s); }
    // The curve's three pieces, chosen per lane, at slips s ≥ 0; no force at zero slip (a curve without an
    // extremum slip would otherwise give its asymptote there).
    [[gnu::always_inline]] F4 operator()(F4 s) const {
        using namespace lanes;
        F4 u = (s - ext) * invSpan;
        F4 falling = extV + u * u * (d3 - d2 * u);
        F4 beyond = Select((s >= as) | flat, asV, falling);
        F4 value = Select(s < ext, Rising(s), beyond);
        return Floats(Bits(value) & (s > Splat(0.0f)));
    }
};

// One block of four wheels' constants for the step. The loop carries each contact's velocity (compression
// speed, along and across the wheel) instead of the chassis velocity: those are linear in the tyre and
// suspension forces, through a response fixed for the whole step.
struct WheelLanes {
    typedef lanes::F4 F4;
    typedef lanes::I4 I4;
    F4 upX{}, upY{}, upZ{}, fwdX{}, fwdY{}, fwdZ{}, sideX{}, sideY{}, sideZ{}, nX{}, nY{}, nZ{};
    F4 rcX{}, rcY{}, rcZ{}, raX{}, raY{}, raZ{}, vgX{}, vgY{}, vgZ{};
    F4 rest{}, maxC{}, k{}, d{}, weight{}, mOverH{}, invLong{}, spinBase{}, spinGain{}, damp{1, 1, 1, 1};
    F4 mOverHF{}, mOverHS{}; // mOverH (compression) along and across the wheel
    F4 gC{}, gF{}, gS{};     // a moving ground's share of each contact velocity's response (0 on static)
    F4 brakeStep{}, brake{}, r{}, stiffF{}, stiffS{}, maxF{}, maxS{}, minDF{};
    F4 omLimit{}, rollGain{}, crr{}; // motor speed limit (rad/s); rolling-resistance spin loss per newton
                                     // of load; rolling-resistance coefficient
    I4 braked{}, ground{};
    I4 stopHolds{}; // the bump stop's push along the ground normal takes compression speed out
    bool anyBraked = false;
    CurveLanes f, s;
    F4 eC{}, eF{}, eS{}; // change of the contact velocities per sub-step from gravity and applied forces
};

// What the sub-steps carry, per block of four wheels.
struct WheelLaneState {
    typedef lanes::F4 F4;
    F4 comp{}, om{}, cS{}, vf{}, vs{};
    F4 susp{}, fx{}, fy{}, sF{}, sS{}, impN{}, impF{}, impS{};
};

// Change of block kb's contact velocities per unit force of block ib's wheels, for one sub-step:
// [output: compression speed, forward, sideways][input: suspension, forward, sideways force][input lane].
struct WheelResponse {
    lanes::F4 m[3][3][4];
};

// A contact velocity is dir·v + (rc × dir)·w over the contact's directions (down the spring, forward,
// sideways).
struct ContactProbe {
    typedef lanes::F4 F4;
    F4 dX, dY, dZ, aX, aY, aZ;
    F4 Dot(const btVector3& v, const btVector3& w) const {
        using lanes::Splat;
        return ((dX * Splat(v.x()) + dY * Splat(v.y())) + dZ * Splat(v.z())) +
               ((aX * Splat(w.x()) + aY * Splat(w.y())) + aZ * Splat(w.z()));
    }
};

} // namespace crumple
