#include "engine/physics/WheelVehicle.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace crumple {
namespace {

constexpr float kRestSpeed = 0.2f;        // m/s: below this for kRestTime the tyres hold the contact
constexpr float kRestTime = 1.0f;         // s
constexpr float kThrottleEpsilon = 1e-3f; // N·m: smaller motor torques count as no throttle
constexpr float kMinSlipSpeedFree = 4.0f;
constexpr float kSlipSpeedWithTorque = 0.1f;

// ±1 without a branch (slips hover around zero at cruise, so a branch would mispredict); callers only use
// it where the magnitude it multiplies is zero at zero.
inline float Sign(float x) {
    return std::copysign(1.0f, x);
}

float CurvePeak(const WheelFrictionCurve& c) {
    return std::max(c.extremumValue, c.asymptoteValue);
}

} // namespace

namespace {} // namespace

void WheelVehicle::Arrays::Resize(size_t n) {
    for (auto* v :
         {&contact, &normal, &fwd, &side, &appOffset, &hitVelocity, &groundImpulse, &contactOffset, &up})
        v->assign(n, btVector3(0, 0, 0));
    for (auto* v : {&compression, &maxCompression, &restCompression, &spring, &damper, &weightAlong, &radius,
                    &invInertia,  &damping,        &motor,           &brake,  &sprung, &omega,       &load,
                    &slipF,       &slipS,          &forceF,          &forceS, &stiffF, &stiffS})
        v->assign(n, 0.0f);
    grounded.assign(n, 0);
    braked.assign(n, 0);
    fCurve.assign(n, WheelFrictionCurve());
    sCurve.assign(n, WheelFrictionCurve());
    groundBody.assign(n, nullptr);
}

WheelVehicle::WheelVehicle(PhysicsWorldImpl& world, Rigidbody& body) : world_(world), body_(&body) {}

void WheelVehicle::ComputeSprungMasses() {
    sprungDirty_ = false;
    size_t n = wheels_.size();
    float mass = body_->mass();
    sprungMassOf_ = mass;
    sprungComOf_ = body_->centerOfMass();
    if (n == 0) return;
    // Least-norm weights w with sum w = M and sum w·p = M·com over the wheel positions in the body's
    // ground plane, so the wheels carry the body level at rest.
    Transform* bt = body_->transform();
    std::vector<float> xs(n), zs(n);
    for (size_t i = 0; i < n; ++i) {
        WheelCollider& w = *wheels_[i];
        Vector3 local = bt->InverseTransformPoint(w.transform()->TransformPoint(w.center()));
        xs[i] = local.x;
        zs[i] = local.z;
    }
    double m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (size_t i = 0; i < n; ++i) {
        double row[3] = {1.0, xs[i], zs[i]};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] += row[r] * row[c];
    }
    double trace = m[0][0] + m[1][1] + m[2][2];
    for (int r = 0; r < 3; ++r)
        m[r][r] += 1e-6 * trace + 1e-9;
    double b[3] = {mass, mass * sprungComOf_.x, mass * sprungComOf_.z};
    // Solve m·λ = b by Cramer's rule (3 × 3).
    auto det3 = [](double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    double d = det3(m);
    double lambda[3] = {mass / static_cast<double>(n), 0, 0};
    if (std::fabs(d) > 1e-12) {
        for (int k = 0; k < 3; ++k) {
            double t[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    t[r][c] = c == k ? b[r] : m[r][c];
            lambda[k] = det3(t) / d;
        }
    } else {
        lambda[0] = mass / static_cast<double>(n);
    }
    std::vector<double> w(n);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        w[i] = std::max(0.0, lambda[0] + lambda[1] * xs[i] + lambda[2] * zs[i]);
        sum += w[i];
    }
    for (size_t i = 0; i < n; ++i) {
        float share = sum > 0 ? static_cast<float>(w[i] / sum * mass) : mass / static_cast<float>(n);
        wheels_[i]->state()->sprungMass = share;
    }
}

void WheelVehicle::Step(float dt) {
    for (WheelCollider* w : wheels_)
        if (!w->state()) {
            auto s = std::make_unique<WheelState>();
            s->owner = w;
            w->state_.reset(std::move(s));
        }
    if (sprungDirty_ || sprungMassOf_ != body_->mass() || !(sprungComOf_ == body_->centerOfMass()))
        ComputeSprungMasses();
    CastRays();
    if (body_->isKinematic()) return;
    Simulate(dt);
}

void WheelVehicle::CastRays() {
    size_t n = wheels_.size();
    if (a_.grounded.size() != n) a_.Resize(n);
    BodyState& bs = *body_->state();
    const btCollisionObject* self = bs.body.get();
    // The body object's pose from the Bullet body (no transform walks per wheel).
    const btTransform& com = bs.body->getWorldTransform();
    const btMatrix3x3& basis = com.getBasis();
    btVector3 bodyOrigin = com.getOrigin() - basis * ToBt(bs.appliedCom);
    Transform* bodyTransform = body_->transform();
    btVector3 mn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), mx = -mn;
    for (size_t i = 0; i < n; ++i) {
        WheelCollider& w = *wheels_[i];
        WheelState& s = *w.state();
        Transform* t = w.transform();
        unsigned signature = PoseSignature(t, bodyTransform);
        if (signature != s.mountSignature) {
            s.mountSignature = signature;
            s.mountCenter = ToBt(bodyTransform->InverseTransformPoint(t->TransformPoint(w.center())));
            Quaternion relative = Quaternion::Inverse(bodyTransform->rotation()) * t->rotation();
            s.mountUp = ToBt(relative * Vector3::up());
            s.mountForward = ToBt(relative * Vector3::forward());
        }
        btVector3 up = basis * s.mountUp;
        btVector3 top = bodyOrigin + basis * s.mountCenter;
        float r = w.radius(), d = w.suspensionDistance();
        btVector3 a = top + up * r, b = top - up * (d + r);
        mn.setMin(a);
        mn.setMin(b);
        mx.setMax(a);
        mx.setMax(b);
        a_.up[i] = up;
        a_.contact[i] = top; // the mount, until the ray says where the ground is
        a_.fwd[i] = basis * s.mountForward;
    }
    world_.CollectRayCandidates(mn, mx, self, candidates_);
    for (size_t i = 0; i < n; ++i) {
        WheelCollider& w = *wheels_[i];
        WheelState& s = *w.state();
        btVector3 up = a_.up[i];
        btVector3 top = a_.contact[i];
        btVector3 forward = a_.fwd[i];
        float r = w.radius(), d = w.suspensionDistance();
        RawRayHit hit;
        int mask = world_.owner.GetLayerCollisionMask(w.layer());
        bool found = world_.RayAgainst(candidates_, top + up * r, -up, d + 2.0f * r, mask, hit);
        a_.grounded[i] = found;
        a_.radius[i] = r;
        a_.maxCompression[i] = d;
        // Target position: 0 = fully compressed, 1 = fully extended.
        a_.restCompression[i] = (1.0f - w.suspensionSpring().targetPosition) * d;
        btVector3 restBase = top - up * (d - a_.restCompression[i] + r);
        a_.appOffset[i] = restBase + up * w.forceAppPointDistance();
        if (!found) {
            s.grounded = false;
            s.compression = 0.0f;
            s.hit = WheelHit();
            s.pose = FromBt(top - up * d);
            a_.compression[i] = 0.0f;
            a_.groundBody[i] = nullptr;
            continue;
        }
        a_.compression[i] = d - (hit.distance - 2.0f * r);
        a_.contact[i] = hit.point;
        const btVector3& n3 = hit.normal;
        a_.normal[i] = n3;
        // Heading: the wheel's forward turned by the steer angle about its up axis.
        if (w.steerAngle() != s.steerCached) {
            s.steerCached = w.steerAngle();
            s.steerCos = std::cos(s.steerCached * Mathf::Deg2Rad);
            s.steerSin = std::sin(s.steerCached * Mathf::Deg2Rad);
        }
        btVector3 heading = forward * s.steerCos + up.cross(forward) * s.steerSin;
        btVector3 fwd = heading - n3 * n3.dot(heading);
        if (fwd.length2() < 0.25f) fwd = up.cross(forward).cross(n3);
        fwd.normalize();
        a_.fwd[i] = fwd;
        a_.side[i] = n3.cross(fwd);
        Rigidbody* ground = hit.body;
        a_.groundBody[i] = ground && !ground->isKinematic() ? ground : nullptr;
        a_.hitVelocity[i] = ground ? ToBt(ground->GetPointVelocity(FromBt(hit.point))) : btVector3(0, 0, 0);
        s.grounded = true;
        s.hit.point = FromBt(hit.point);
        s.hit.normal = FromBt(n3);
        s.hit.forwardDir = FromBt(fwd);
        s.hit.sidewaysDir = FromBt(a_.side[i]);
        if (s.hit.collider.get() != hit.collider) s.hit.collider = hit.collider;
        float extension = Mathf::Clamp(d - a_.compression[i], 0.0f, d);
        s.pose = FromBt(top - up * extension);
    }
}

void WheelVehicle::Gather(float dt) {
    size_t n = wheels_.size();
    for (size_t i = 0; i < n; ++i) {
        WheelCollider& w = *wheels_[i];
        WheelState& s = *w.state();
        JointSpring sp = w.suspensionSpring();
        a_.spring[i] = sp.spring;
        a_.damper[i] = sp.damper;
        a_.sprung[i] = std::max(s.sprungMass, 1e-3f);
        float inertia = 0.5f * w.mass() * w.radius() * w.radius();
        a_.invInertia[i] = 1.0f / std::max(inertia, 1e-6f);
        a_.damping[i] = w.wheelDampingRate();
        a_.motor[i] = w.motorTorque();
        a_.brake[i] = w.brakeTorque();
        a_.braked[i] = w.brakeTorque() > 0.0f;
        a_.omega[i] = s.omega;
        a_.fCurve[i] = w.forwardFriction();
        a_.sCurve[i] = w.sidewaysFriction();
        a_.groundImpulse[i] = btVector3(0, 0, 0);
        a_.forceF[i] = a_.forceS[i] = a_.load[i] = 0.0f;
    }
    (void)dt;
}

void WheelVehicle::Simulate(float dt) {
    size_t n = wheels_.size();
    if (n == 0) return;
    BodyState& bs = *body_->state();
    btRigidBody& b = *bs.body;
    Gather(dt);

    btVector3 v0 = b.getLinearVelocity();
    btVector3 w0 = b.getAngularVelocity();
    btVector3 com = b.getCenterOfMassPosition();
    btVector3 forward = b.getWorldTransform().getBasis().getColumn(2);
    float forwardSpeed = std::fabs(v0.dot(forward));

    // Leaving the rest regime: any throttle, or a brake let go.
    bool throttle = false, released = false;
    for (size_t i = 0; i < n; ++i) {
        WheelState& s = *wheels_[i]->state();
        throttle = throttle || std::fabs(a_.motor[i]) > kThrottleEpsilon;
        released = released || (s.hadBrake && !a_.braked[i]);
        s.hadBrake = a_.braked[i];
    }
    if (throttle || released || v0.length() >= kRestSpeed) {
        restTimer_ = 0.0f;
        sticky_ = false;
    } else {
        restTimer_ += dt;
        sticky_ = restTimer_ >= kRestTime;
    }
    if (!b.isActive()) {
        if (!throttle && !released) {
            lastSubsteps_ = 0;
            return;
        }
        b.activate(true);
    }

    WheelCollider& first = *wheels_.front();
    int steps = forwardSpeed < first.substepSpeedThreshold() ? first.substepsBelowThreshold()
                                                             : first.substepsAboveThreshold();
    steps = std::max(1, steps);
    lastSubsteps_ = steps;
    float h = dt / static_cast<float>(steps);

    float invMass = b.getInvMass();
    const btMatrix3x3& invI = b.getInvInertiaTensorWorld();
    btVector3 linearFactor = b.getLinearFactor();
    btVector3 angularFactor = b.getAngularFactor();
    // External accelerations Bullet applies itself this step; the copy integrates them too.
    btVector3 extLinear = b.getGravity() + b.getTotalForce() * invMass;
    btVector3 extAngular = invI * b.getTotalTorque();
    btVector3 gravityDir = b.getGravity().length2() > 0 ? b.getGravity().normalized() : btVector3(0, -1, 0);
    float g = b.getGravity().length();

    fast_.clear();
    for (size_t i = 0; i < n; ++i) {
        a_.contactOffset[i] = a_.contact[i] - com;
        a_.appOffset[i] = a_.appOffset[i] - com;
        a_.weightAlong[i] = a_.sprung[i] * g * std::max(0.0f, -gravityDir.dot(a_.up[i]));
        a_.stiffF[i] = std::max(0.0f, a_.fCurve[i].stiffness);
        a_.stiffS[i] = std::max(0.0f, a_.sCurve[i].stiffness);
        float r = a_.radius[i];
        PerWheel p;
        p.fCurve = FastCurve(a_.fCurve[i]);
        p.sCurve = FastCurve(a_.sCurve[i]);
        p.massOverH = a_.sprung[i] / h;
        p.invLongitudinal = 1.0f / (h * (1.0f / a_.sprung[i] + r * r * a_.invInertia[i]));
        p.spinGain = h * a_.invInertia[i];
        p.spinDamping = 1.0f / (1.0f + a_.damping[i] * h * a_.invInertia[i]);
        p.brakeStep = p.spinGain * a_.brake[i];
        p.torqued = std::fabs(a_.motor[i]) > kThrottleEpsilon;
        p.maxF = CurvePeak(a_.fCurve[i]) * a_.stiffF[i];
        p.maxS = CurvePeak(a_.sCurve[i]) * a_.stiffS[i];
        fast_.push_back(p);
    }

    // The wheels run four to a vector (GCC/Clang vector extensions: SSE on x86, NEON on ARM), so one
    // sub-step costs about one wheel's arithmetic. Padding lanes carry no load and produce no force.
    const size_t blocks = (n + 3) / 4;
    lanes_.assign(blocks, Lanes());
    for (size_t i = 0; i < n; ++i) {
        Lanes& L = lanes_[i / 4];
        size_t j = i % 4;
        const PerWheel& p = fast_[i];
        auto put3 = [j](F4& x, F4& y, F4& z, const btVector3& v) {
            x[j] = v.x();
            y[j] = v.y();
            z[j] = v.z();
        };
        put3(L.upX, L.upY, L.upZ, a_.up[i]);
        put3(L.fwdX, L.fwdY, L.fwdZ, a_.fwd[i]);
        put3(L.sideX, L.sideY, L.sideZ, a_.side[i]);
        put3(L.nX, L.nY, L.nZ, a_.normal[i]);
        put3(L.rcX, L.rcY, L.rcZ, a_.contactOffset[i]);
        put3(L.raX, L.raY, L.raZ, a_.appOffset[i]);
        put3(L.vgX, L.vgY, L.vgZ, a_.hitVelocity[i]);
        L.comp[j] = a_.compression[i];
        L.om[j] = a_.omega[i];
        L.ground[j] = a_.grounded[i] ? 1.0f : 0.0f;
        L.rest[j] = a_.restCompression[i];
        L.maxC[j] = a_.maxCompression[i];
        L.k[j] = a_.spring[i];
        L.d[j] = a_.damper[i];
        L.weight[j] = a_.weightAlong[i];
        L.mOverH[j] = p.massOverH;
        L.invLong[j] = p.invLongitudinal;
        L.gain[j] = p.spinGain;
        L.damp[j] = p.spinDamping;
        L.brakeStep[j] = p.brakeStep;
        L.motor[j] = a_.motor[i];
        L.brake[j] = a_.brake[i];
        L.r[j] = a_.radius[i];
        L.stiffF[j] = a_.stiffF[i];
        L.stiffS[j] = a_.stiffS[i];
        L.maxF[j] = p.maxF;
        L.maxS[j] = p.maxS;
        L.braked[j] = a_.braked[i] ? -1 : 0;
        L.torqued[j] = p.torqued ? -1 : 0;
        L.f.Set(j, p.fCurve);
        L.s.Set(j, p.sCurve);
    }

    btVector3 v = v0, w = w0;
    for (int step = 0; step < steps; ++step) {
        btVector3 force(0, 0, 0), torque(0, 0, 0);
        for (Lanes& L : lanes_) {
            btVector3 blockForce, blockTorque;
            L.Step(v, w, h, sticky_, blockForce, blockTorque);
            force += blockForce;
            torque += blockTorque;
        }
        v += (force * invMass + extLinear) * h * linearFactor;
        w += (invI * torque + extAngular) * h * angularFactor;
    }
    for (size_t i = 0; i < n; ++i) {
        const Lanes& L = lanes_[i / 4];
        size_t j = i % 4;
        a_.compression[i] = L.comp[j];
        a_.omega[i] = L.om[j];
        a_.load[i] = L.load[j];
        a_.slipF[i] = L.slipF[j];
        a_.slipS[i] = L.slipS[j];
        a_.forceF[i] = L.fx[j];
        a_.forceS[i] = L.fy[j];
        if (a_.groundBody[i])
            a_.groundImpulse[i] =
                -(a_.normal[i] * L.impN[j] + a_.fwd[i] * L.impF[j] + a_.side[i] * L.impS[j]);
    }

    // Bullet adds the external accelerations itself in its step.
    b.setLinearVelocity(v - extLinear * dt * linearFactor);
    b.setAngularVelocity(w - extAngular * dt * angularFactor);
    Scatter(dt);
}

void WheelVehicle::Scatter(float dt) {
    size_t n = wheels_.size();
    for (size_t i = 0; i < n; ++i) {
        WheelState& s = *wheels_[i]->state();
        s.omega = a_.omega[i];
        s.spinAngle += s.omega * dt * Mathf::Rad2Deg;
        if (std::fabs(s.spinAngle) > 3.6e6f) s.spinAngle = std::fmod(s.spinAngle, 360.0f);
        s.lastSubsteps = lastSubsteps_;
        if (!a_.grounded[i]) continue;
        s.hit.force = a_.load[i];
        s.hit.forwardSlip = a_.slipF[i];
        s.hit.sidewaysSlip = a_.slipS[i];
        s.compression = a_.compression[i];
        if (Rigidbody* ground = a_.groundBody[i]) {
            if (ground->state() && ground->state()->body) {
                btRigidBody& gb = *ground->state()->body;
                gb.activate(true);
                gb.applyImpulse(a_.groundImpulse[i], a_.contact[i] - gb.getCenterOfMassPosition());
            }
        }
    }
}

} // namespace crumple

namespace crumple {
namespace {

using F4 = WheelVehicle::F4;
using I4 = WheelVehicle::I4;

inline F4 Splat(float x) {
    return F4{x, x, x, x};
}
// Vector casts reinterpret the bits in registers (std::bit_cast would go through memory).
inline I4 Bits(F4 x) {
    return (I4)x;
}
inline F4 Floats(I4 x) {
    return (F4)x;
}
inline F4 Select(I4 mask, F4 a, F4 b) {
    return mask ? a : b;
}
inline F4 Abs(F4 x) {
    return Floats(Bits(x) & I4{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff});
}
inline I4 SignBits(F4 x) {
    return Bits(x) & I4{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
}
// ±1 with the sign of x (see Sign above).
inline F4 SignOf(F4 x) {
    return Floats(Bits(Splat(1.0f)) | SignBits(x));
}
inline F4 Max(F4 a, F4 b) {
    return Select(a > b, a, b);
}
inline F4 Min(F4 a, F4 b) {
    return Select(a < b, a, b);
}
inline float Sum(F4 x) {
    return (x[0] + x[1]) + (x[2] + x[3]);
}

// atan to about 1e-5 rad without the library call; Estrin's scheme keeps the dependency chain short
// (the sub-step loop is latency bound).
inline F4 Atan4(F4 x) {
    F4 a = Abs(x);
    I4 big = a > Splat(1.0f);
    F4 t = Select(big, Splat(1.0f) / Max(a, Splat(1e-30f)), a);
    F4 t2 = t * t, t4 = t2 * t2, t8 = t4 * t4;
    F4 p01 = Splat(0.99997726f) + t2 * Splat(-0.33262347f);
    F4 p23 = Splat(0.19354346f) + t2 * Splat(-0.11643287f);
    F4 p45 = Splat(0.05265332f) + t2 * Splat(-0.01172120f);
    F4 p = t * ((p01 + t4 * p23) + t8 * p45);
    F4 r = Select(big, Splat(1.5707963f) - p, p);
    return Floats(Bits(r) | SignBits(x));
}

} // namespace

void WheelVehicle::CurveLanes::Set(size_t j, const FastCurve& c) {
    ext[j] = c.extremumSlip;
    invExt[j] = c.invExtremumSlip;
    extV[j] = c.extremumValue;
    as[j] = c.asymptoteSlip;
    invSpan[j] = c.invSpan;
    asV[j] = c.asymptoteValue;
    invPeak[j] = c.invPeak;
}

[[gnu::always_inline]] inline F4 WheelVehicle::CurveLanes::operator()(F4 slip) const {
    // FastCurve's three pieces, chosen per lane.
    F4 s = Abs(slip);
    F4 t = s * invExt;
    F4 rising = extV * (Splat(2.0f) * t - t * t);
    F4 u = (s - ext) * invSpan;
    F4 falling = extV + (asV - extV) * (u * u * (Splat(3.0f) - Splat(2.0f) * u));
    I4 flat = (s >= as) | (invSpan == Splat(0.0f));
    F4 beyond = Select(flat, asV, falling);
    F4 value = Select(s < ext, rising, beyond);
    // A curve with no extremum slip: no force at zero slip, the asymptote beyond.
    I4 degenerate = (ext <= Splat(0.0f)) & (s == Splat(0.0f));
    return Select(degenerate, Splat(0.0f), value);
}

void WheelVehicle::Lanes::Step(const btVector3& v, const btVector3& w, float h, bool sticky, btVector3& force,
                               btVector3& torque) {
    const F4 hh = Splat(h), zero = Splat(0.0f);
    // Contact velocity relative to the ground: v + w × rc − vg.
    F4 vcX = Splat(v.x()) + (Splat(w.y()) * rcZ - Splat(w.z()) * rcY) - vgX;
    F4 vcY = Splat(v.y()) + (Splat(w.z()) * rcX - Splat(w.x()) * rcZ) - vgY;
    F4 vcZ = Splat(v.z()) + (Splat(w.x()) * rcY - Splat(w.y()) * rcX) - vgZ;
    F4 cSpeed = -(vcX * upX + vcY * upY + vcZ * upZ);
    F4 vf = vcX * fwdX + vcY * fwdY + vcZ * fwdZ;
    F4 vs = vcX * sideX + vcY * sideY + vcZ * sideZ;

    F4 c = comp + cSpeed * hh;
    comp = c;
    F4 susp = weight + k * (c - rest) + d * cSpeed;
    // Hard stop: the bump stop takes what the spring cannot, within this sub-step.
    I4 stop = (c > maxC) & (cSpeed > zero);
    susp = Select(stop, Max(susp, weight + mOverH * cSpeed), susp);
    susp = Select(c < zero, zero, Max(zero, susp)) * ground; // c < 0: off the ground within the step

    F4 rim = om * r;
    F4 limitFy = Abs(vs) * mOverH;
    F4 forceX, forceY, sF, sS;
    if (sticky) {
        // At rest the contact is held: no slip sideways, and none along the wheel when braked.
        forceY = -SignOf(vs) * Min(limitFy, maxS * susp);
        forceX = Select(braked, -SignOf(vf) * Min(Abs(vf) * mOverH, maxF * susp), zero);
        sF = sS = zero;
    } else {
        F4 groundSpeed = Max(Abs(vf), Abs(rim)) + Splat(kSlipSpeedWithTorque);
        F4 dF = Select(torqued, groundSpeed, Max(groundSpeed, Splat(kMinSlipSpeedFree)));
        F4 dS = Abs(vf) + Splat(1.0f);
        F4 inv = Splat(1.0f) / (dF * dS); // one division for both slips
        sF = (vf - rim) * dS * inv;
        sS = Atan4(vs * dF * inv);
        F4 cf = f(sF), cs = s(sS);
        // Friction ellipse of the two maxima (the load cancels out of the ratios).
        F4 ef = cf * f.invPeak, es = cs * s.invPeak;
        F4 e = ef * ef + es * es;
        F4 scale = Splat(1.0f);
        for (int j = 0; j < 4; ++j)
            if (e[j] > 1.0f) scale[j] = 1.0f / std::sqrt(e[j]);
        F4 load = susp * scale;
        forceX = -SignOf(sF) * cf * stiffF * load;
        forceY = -SignOf(sS) * cs * stiffS * load;
        // Never push the slip past zero within one sub-step (keeps large sub-steps stable).
        F4 limitFx = Abs(vf - rim) * invLong;
        forceX = Min(Max(forceX, -limitFx), limitFx);
        forceY = Min(Max(forceY, -limitFy), limitFy);
        // A wheel held still by its brake grips statically at crawling speed: no creep.
        F4 hold = Min(Abs(vf) * mOverH, maxF * susp);
        I4 held = braked & (om == zero) & (Abs(vf) < Splat(kRestSpeed)) & (hold * r <= brake);
        forceX = Select(held, -SignOf(vf) * hold, forceX);
        sF = Select(held, zero, sF);
    }
    // Wheel spin; in the air the tyre force is zero and this is motor, brake and bearing damping.
    F4 o = om + gain * (motor - forceX * r);
    o = Select(Abs(o) <= brakeStep, zero, o - SignOf(o) * brakeStep) * damp;
    if (sticky) o = Select(braked & (ground > zero), zero, o);
    om = o;

    load = susp;
    slipF = sF;
    slipS = sS;
    fx = forceX;
    fy = forceY;
    impN += susp * hh;
    impF += forceX * hh;
    impS += forceY * hh;
    F4 fX = nX * susp + fwdX * forceX + sideX * forceY;
    F4 fY = nY * susp + fwdY * forceX + sideY * forceY;
    F4 fZ = nZ * susp + fwdZ * forceX + sideZ * forceY;
    force = btVector3(Sum(fX), Sum(fY), Sum(fZ));
    torque = btVector3(Sum(raY * fZ - raZ * fY), Sum(raZ * fX - raX * fZ), Sum(raX * fY - raY * fX));
}

} // namespace crumple
