#pragma once
// The vehicle's sub-step loop over its packed wheels: suspension and tyre forces from the carried contact
// velocities, then those velocities' answer to the forces. No ray and no Bullet call inside.
#include "engine/physics/WheelLanes.h"
#include <array>
#include <span>

namespace crumple {

class WheelSubsteps {
public:
    typedef lanes::F4 F4;

    // `steps` sub-steps of length h over every block of four wheels; `response[kb * blocks + ib]` is block
    // ib's effect on block kb. `sticky`: the car has rested long enough for the tyres to hold it.
    static void Run(std::span<const WheelLanes> lanes, std::span<const WheelResponse> response,
                    std::span<WheelLaneState> state, float h, int steps, bool sticky);

    // Which build of the loop runs: the AVX2 one where the processor has it (Auto), or the plain one
    // always (tests compare the two).
    enum class VectorPath { Auto, Default };
    static void SetVectorPath(VectorPath path);
    static bool Avx2Available();
    // The loop's four-lane friction curve at four slips (≥ 0), for holding it against the scalar
    // reference, WheelFrictionCurve::Evaluate.
    static std::array<float, 4> LaneCurve(const WheelFrictionCurve& curve, std::array<float, 4> slips);

private:
    template <bool Sticky>
    [[gnu::always_inline]] static void Forces(const WheelLanes& L, F4 h, WheelLaneState& S);
    [[gnu::always_inline]] static void Respond(const WheelResponse& R, const WheelLaneState& in, F4& cS,
                                               F4& vf, F4& vs);
    [[gnu::always_inline]] static void RespondGround(const WheelLanes& L, const WheelLaneState& in, F4& cS,
                                                     F4& vf, F4& vs);
    template <bool Sticky>
    [[gnu::always_inline]] static void RunSteps(const WheelLanes& L, const WheelResponse& R,
                                                WheelLaneState& state, float h, int steps);
    template <bool Sticky>
    static void RunBlocks(std::span<const WheelLanes> lanes, std::span<const WheelResponse> response,
                          std::span<WheelLaneState> state, float h, int steps);
    static void RunOneBlockDefault(const WheelLanes& L, const WheelResponse& R, WheelLaneState& state,
                                   float h, int steps, bool sticky);
    static void RunOneBlockAvx2(const WheelLanes& L, const WheelResponse& R, WheelLaneState& state, float h,
                                int steps, bool sticky);
};

} // namespace crumple
