// The wheel's four-lane sub-step code against its references: the lane friction curve against the scalar
// WheelFrictionCurve::Evaluate over a table of curves (degenerate ones included), and the AVX2 build of
// the sub-step loop against the plain one on a whole drive (bit for bit).
#include "PhysicsFixture.h"
#include "WheelChassis.h"
#include "engine/physics/WheelSubsteps.h"
#include <cmath>
#include <cstring>

namespace crumple::test {
namespace {

TEST(WheelLanes, LaneFrictionCurveMatchesTheScalarReference) {
    const WheelFrictionCurve curves[] = {
        {0.4f, 1.0f, 0.8f, 0.5f, 1.0f},     // the defaults: a peak, then a fall
        {0.14f, 1.0f, 0.45f, 0.8f, 1.0f},   // the sedan's sideways tyre
        {0.2f, 0.6f, 0.9f, 1.1f, 1.0f},     // rising to the asymptote
        {0.3f, 1.0f, 0.30001f, 0.2f, 1.0f}, // a near-vertical step
        {0.5f, 0.0f, 1.0f, 0.0f, 1.0f},     // no grip at all
        {1e-4f, 1.0f, 2.0f, 0.7f, 1.0f},    // a tiny extremum
        {0.4f, 1.0f, 0.4f, 0.5f, 1.0f},     // degenerate: no step (flat after the extremum)
        {0.0f, 1.0f, 0.8f, 0.5f, 1.0f},     // degenerate: no rising part
    };
    const float slips[] = {0.0f, 1e-6f, 0.01f, 0.1f, 0.14f, 0.2f, 0.2999f, 0.3f, 0.35f,
                           0.4f, 0.45f, 0.6f,  0.8f, 0.9f,  1.0f, 1.5f,    3.0f, 100.0f};
    for (const WheelFrictionCurve& c : curves)
        for (size_t i = 0; i < std::size(slips); i += 4) {
            std::array<float, 4> s{};
            for (size_t j = 0; j < 4; ++j)
                s[j] = slips[std::min(i + j, std::size(slips) - 1)];
            std::array<float, 4> lanes = WheelSubsteps::LaneCurve(c, s);
            for (size_t j = 0; j < 4; ++j) {
                float reference = s[j] > 0.0f ? c.Evaluate(s[j]) : 0.0f; // no force without slip
                EXPECT_NEAR(lanes[j], reference, 1e-5f + 1e-5f * std::fabs(reference))
                    << "curve (" << c.extremumSlip << ", " << c.extremumValue << ") -> (" << c.asymptoteSlip
                    << ", " << c.asymptoteValue << ") at slip " << s[j];
            }
        }
}

// A launch, a turn and a stop in a world of its own; the chassis' state after each step.
std::vector<float> Drive() {
    Engine engine;
    engine.AddSystem(std::make_unique<PhysicsWorld>());
    engine.activeScene().CreateGameObject("Ground")->AddComponent<PlaneCollider>();
    WheelChassis c = WheelChassis::Build(engine.activeScene(), Vector3::zero());
    c.wheels[0]->ConfigureVehicleSubsteps(5.0f, 40, 10);
    std::vector<float> out;
    for (int i = 0; i < 200; ++i) {
        c.SetMotor(i < 120 ? 500.0f : 0.0f, false, true);
        for (int w : {0, 1})
            c.wheels[w]->SetSteerAngle(i > 60 && i < 110 ? 20.0f : 0.0f);
        for (WheelCollider* w : c.wheels)
            w->SetBrakeTorque(i >= 150 ? 1500.0f : 0.0f);
        engine.Step(0.02f);
        Vector3 p = c.body->position(), v = c.body->velocity();
        out.insert(out.end(), {p.x, p.y, p.z, v.x, v.y, v.z, c.wheels[2]->rpm(), c.wheels[0]->rpm()});
    }
    return out;
}

TEST(WheelLanes, TheAvx2BuildGivesTheSameDriveAsThePlainOne) {
    if (!WheelSubsteps::Avx2Available()) GTEST_SKIP() << "this processor has no AVX2";
    WheelSubsteps::SetVectorPath(WheelSubsteps::VectorPath::Auto);
    std::vector<float> avx2 = Drive();
    WheelSubsteps::SetVectorPath(WheelSubsteps::VectorPath::Default);
    std::vector<float> plain = Drive();
    WheelSubsteps::SetVectorPath(WheelSubsteps::VectorPath::Auto);
    ASSERT_EQ(avx2.size(), plain.size());
    size_t differing = 0;
    for (size_t i = 0; i < avx2.size(); ++i)
        differing += std::memcmp(&avx2[i], &plain[i], sizeof(float)) != 0;
    EXPECT_EQ(differing, 0u) << "of " << avx2.size() << " values";
    EXPECT_GT(std::fabs(avx2[avx2.size() - 6]), 0.5f) << "the drive went somewhere";
}

} // namespace
} // namespace crumple::test
