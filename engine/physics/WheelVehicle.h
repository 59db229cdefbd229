#pragma once
// Internal: the wheel colliders of one rigid body simulated together. Each fixed step casts one ray per
// wheel, then runs the vehicle's sub-steps over a private copy of the chassis velocity (no ray and no
// Bullet call inside the loop), and hands the net velocity change to the Bullet body.
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelLaneMath.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace crumple {

struct WheelState {
    WheelCollider* owner = nullptr;
    float omega = 0.0f;     // rad/s
    float spinAngle = 0.0f; // degrees
    bool grounded = false;
    WheelHit hit;
    float compression = 0.0f; // metres above full extension
    float sprungMass = 0.0f;
    int lastSubsteps = 0;
    // How far the wheel centre hangs below its mount (m): the pose is read against the wheel's transform
    // as it is drawn, so it stays on the body between physics steps.
    float extension = 0.0f;
    Quaternion poseRotation;
    bool hadBrake = false;
    // The wheel's frame relative to its body's object, refreshed when a transform between them changes.
    unsigned mountSignature = ~0u;
    btVector3 mountCenter{0, 0, 0};                    // `center` in the body object's frame
    btVector3 mountUp{0, 1, 0}, mountForward{0, 0, 1}; // the wheel's axes in the body object's frame
    float steerCached = 0.0f, steerCos = 1.0f, steerSin = 0.0f;
};

class WheelVehicle {
public:
    typedef lanes::F4 F4;
    typedef lanes::I4 I4;

    WheelVehicle(PhysicsWorldImpl& world, Rigidbody& body);

    Rigidbody* body() const { return body_; }
    std::vector<WheelCollider*>& wheels() { return wheels_; }
    // Whole fixed step: rays, sub-steps, result on the body.
    void Step(float dt);
    void CastRays();
    void Simulate(float dt);
    void InvalidateSprungMasses() { sprungDirty_ = true; }
    int lastSubsteps() const { return lastSubsteps_; }

    // Which build of the sub-step loop runs: the AVX2 one where the processor has it (Auto), or the plain
    // one always (tests compare the two).
    enum class VectorPath { Auto, Default };
    static void SetVectorPath(VectorPath path);
    static bool Avx2Available();
    // The sub-step loop's four-lane friction curve at four slips (≥ 0), for holding it against the scalar
    // reference, WheelFrictionCurve::Evaluate.
    static std::array<float, 4> LaneCurve(const WheelFrictionCurve& curve, std::array<float, 4> slips);

private:
    void ComputeSprungMasses();
    void Gather(float dt);
    void Scatter(float dt);

    PhysicsWorldImpl& world_;
    Rigidbody* body_;
    std::vector<WheelCollider*> wheels_;
    bool sprungDirty_ = true;
    float sprungMassOf_ = -1.0f;
    Vector3 sprungComOf_;
    int lastSubsteps_ = 0;
    std::vector<const btCollisionObject*> candidates_;
    // A friction curve with its divisions done once per fixed step.
    struct FastCurve {
        float extremumSlip = 0, invExtremumSlip = 0, extremumValue = 0, asymptoteSlip = 0, invSpan = 0,
              asymptoteValue = 0, invPeak = 0;
        FastCurve() = default;
        explicit FastCurve(const WheelFrictionCurve& c)
            : extremumSlip(c.extremumSlip),
              invExtremumSlip(c.extremumSlip > 0 ? 1.0f / c.extremumSlip : 0.0f),
              extremumValue(c.extremumValue), asymptoteSlip(c.asymptoteSlip),
              invSpan(c.asymptoteSlip > c.extremumSlip ? 1.0f / (c.asymptoteSlip - c.extremumSlip) : 0.0f),
              asymptoteValue(c.asymptoteValue), invPeak(Peak(c) > 0 ? 1.0f / Peak(c) : 0.0f) {}
        static float Peak(const WheelFrictionCurve& c) { return std::max(c.extremumValue, c.asymptoteValue); }
    };

    // Per-wheel constants of one fixed step.
    struct PerWheel {
        FastCurve fCurve, sCurve;
        float massOverH = 0, invLongitudinal = 0, spinGain = 0, spinDamping = 1, brakeStep = 0, maxF = 0,
              maxS = 0;
        // On a body that moves (another car, a panel): the mass that stops each contact velocity in one
        // sub-step, shared with the ground's own, and the ground's velocity change per newton of each force.
        float massOverHN = 0, massOverHF = 0, massOverHS = 0, groundN = 0, groundF = 0, groundS = 0;
        bool torqued = false;
    };

    void ShareWithGround(size_t wheel, float h, PerWheel& p) const;
    std::vector<PerWheel> fast_;
    // Four wheels' sub-step constants and state side by side (see Simulate). The loop carries each
    // contact's velocity (compression speed, along and across the wheel) instead of the chassis velocity:
    // those are linear in the tyre and suspension forces, through a response fixed for the whole step.
    struct CurveLanes {
        F4 ext{}, a1{}, a2{}, invSpan{}, as{}, extV{}, d3{}, d2{}, asV{}, invPeak{};
        I4 flat{};
        void Set(size_t j, const FastCurve& c);
        F4 Rising(F4 s) const { return s * (a1 + a2 * s); }
        [[gnu::always_inline]] F4 operator()(F4 s) const; // s ≥ 0
    };
    struct Lanes {
        F4 upX{}, upY{}, upZ{}, fwdX{}, fwdY{}, fwdZ{}, sideX{}, sideY{}, sideZ{}, nX{}, nY{}, nZ{};
        F4 rcX{}, rcY{}, rcZ{}, raX{}, raY{}, raZ{}, vgX{}, vgY{}, vgZ{};
        F4 rest{}, maxC{}, k{}, d{}, weight{}, mOverH{}, invLong{}, spinBase{}, spinGain{}, damp{1, 1, 1, 1};
        F4 mOverHF{}, mOverHS{}; // mOverH (compression) along and across the wheel
        F4 gC{}, gF{}, gS{};     // a moving ground's share of each contact velocity's response (0 on static)
        F4 brakeStep{}, brake{}, r{}, stiffF{}, stiffS{}, maxF{}, maxS{}, minDF{};
        F4 omLimit{}, rollGain{}, crr{}; // motor speed limit (rad/s); rolling-resistance spin loss per newton
                                         // of load; rolling-resistance coefficient
        I4 braked{}, ground{};
        bool anyBraked = false;
        CurveLanes f, s;
        F4 eC{}, eF{}, eS{}; // change of the contact velocities per sub-step from gravity and applied forces
    };
    // What the sub-steps carry, per block of four wheels.
    struct LaneState {
        F4 comp{}, om{}, cS{}, vf{}, vs{};
        F4 susp{}, fx{}, fy{}, sF{}, sS{}, impN{}, impF{}, impS{};
    };
    // Change of block kb's contact velocities per unit force of block ib's wheels, for one sub-step:
    // [output: compression speed, forward, sideways][input: suspension, forward, sideways force][input lane].
    struct Response {
        F4 m[3][3][4];
    };
    template <bool Sticky> [[gnu::always_inline]] static void Forces(const Lanes& L, F4 h, LaneState& S);
    [[gnu::always_inline]] static void Respond(const Response& R, const LaneState& in, F4& cS, F4& vf,
                                               F4& vs);
    [[gnu::always_inline]] static void RespondGround(const Lanes& L, const LaneState& in, F4& cS, F4& vf,
                                                     F4& vs);
    // A contact velocity is dir·v + (rc × dir)·w over the contact's directions (down the spring, forward,
    // sideways).
    struct Probe {
        F4 dX, dY, dZ, aX, aY, aZ;
        F4 Dot(const btVector3& v, const btVector3& w) const {
            using lanes::Splat;
            return ((dX * Splat(v.x()) + dY * Splat(v.y())) + dZ * Splat(v.z())) +
                   ((aX * Splat(w.x()) + aY * Splat(w.y())) + aZ * Splat(w.z()));
        }
    };
    std::vector<std::array<Probe, 3>> probes_;
    size_t laneCount_ = 0;
    template <bool Sticky>
    [[gnu::always_inline]] static void RunSteps(const Lanes& L, const Response& R, LaneState& state, float h,
                                                int steps);
    static void RunOneBlockDefault(const Lanes& L, const Response& R, LaneState& state, float h, int steps,
                                   bool sticky);
    static void RunOneBlockAvx2(const Lanes& L, const Response& R, LaneState& state, float h, int steps,
                                bool sticky);
    static void RunOneBlock(const Lanes& L, const Response& R, LaneState& state, float h, int steps,
                            bool sticky);
    std::vector<LaneState> laneState_;
    std::vector<Response> response_;
    std::vector<Lanes> lanes_;
    float restTimer_ = 0.0f;
    bool sticky_ = false;

    // Structure of arrays over the wheels, filled per fixed step.
    struct Arrays {
        std::vector<btVector3> contact, normal, fwd, side, up, appOffset,
            contactOffset;                  // offsets from the COM
        std::vector<btVector3> hitVelocity; // ground body velocity at contact
        std::vector<float> compression, maxCompression, restCompression, spring, damper, weightAlong;
        std::vector<float> radius, invInertia, damping, motor, brake, sprung, motorLimit, rollingResistance;
        std::vector<float> omega, load, slipF, slipS, stiffF, stiffS;
        std::vector<unsigned char> grounded, braked;
        std::vector<WheelFrictionCurve> fCurve, sCurve;
        std::vector<btVector3> groundImpulse; // accumulated impulse on the ground (for dynamic ground)
        std::vector<Rigidbody*> groundBody;
        void Resize(size_t n);
    } a_;
};

} // namespace crumple
