#include "engine/physics/WheelVehicle.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include <algorithm>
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

// atan to about 1e-5 rad without the library call; Estrin's scheme keeps the dependency chain short
// (the sub-step loop is latency bound).
inline float FastAtan(float x) {
    float a = std::fabs(x);
    bool big = a > 1.0f;
    float t = big ? 1.0f / a : a;
    float t2 = t * t;
    float t4 = t2 * t2;
    float t8 = t4 * t4;
    float p01 = 0.99997726f + t2 * -0.33262347f;
    float p23 = 0.19354346f + t2 * -0.11643287f;
    float p45 = 0.05265332f + t2 * -0.01172120f;
    float p = t * ((p01 + t4 * p23) + t8 * p45);
    float r = big ? 1.5707963f - p : p;
    return std::copysign(r, x);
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
    btQuaternion bodyRotation = com.getRotation();
    btVector3 bodyOrigin = com.getOrigin() - quatRotate(bodyRotation, ToBt(bs.appliedCom));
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
            s.mountRotation = ToBt(Quaternion::Inverse(bodyTransform->rotation()) * t->rotation());
        }
        btQuaternion q = bodyRotation * s.mountRotation;
        btVector3 up = quatRotate(q, btVector3(0, 1, 0));
        btVector3 top = bodyOrigin + quatRotate(bodyRotation, s.mountCenter);
        float r = w.radius(), d = w.suspensionDistance();
        btVector3 a = top + up * r, b = top - up * (d + r);
        mn.setMin(a);
        mn.setMin(b);
        mx.setMax(a);
        mx.setMax(b);
        a_.up[i] = up;
        a_.contact[i] = top; // the mount, until the ray says where the ground is
        a_.fwd[i] = quatRotate(q, btVector3(0, 0, 1));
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
        float steer = w.steerAngle() * Mathf::Deg2Rad;
        btVector3 heading = forward * std::cos(steer) + up.cross(forward) * std::sin(steer);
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
    btVector3 forward = ToBt(body_->transform()->forward());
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

    // Each stage runs over all wheels before the next, so the wheels' independent arithmetic sits side by
    // side in the instruction stream and overlaps (one wheel after another would serialise the chain).
    scratch_.assign(16 * n, 0.0f);
    float* __restrict cSpeed = scratch_.data();
    float* __restrict vfA = cSpeed + n;
    float* __restrict vsA = vfA + n;
    float* __restrict susp = vsA + n;
    float* __restrict slipFA = susp + n;
    float* __restrict slipArg = slipFA + n;
    float* __restrict slipSA = slipArg + n;
    float* __restrict fxA = slipSA + n;
    float* __restrict fyA = fxA + n;
    float* __restrict comp = fyA + n;
    float* __restrict om = comp + n;
    float* __restrict onGround = om + n;
    for (size_t i = 0; i < n; ++i) {
        comp[i] = a_.compression[i];
        om[i] = a_.omega[i];
        onGround[i] = a_.grounded[i] ? 1.0f : 0.0f;
    }

    btVector3 v = v0, w = w0;
    for (int step = 0; step < steps; ++step) {
        for (size_t i = 0; i < n; ++i) {
            btVector3 vc = v + w.cross(a_.contactOffset[i]) - a_.hitVelocity[i];
            cSpeed[i] = -vc.dot(a_.up[i]);
            vfA[i] = vc.dot(a_.fwd[i]);
            vsA[i] = vc.dot(a_.side[i]);
        }
        for (size_t i = 0; i < n; ++i) {
            const PerWheel& p = fast_[i];
            float c = comp[i] + cSpeed[i] * h;
            comp[i] = c;
            float s =
                a_.weightAlong[i] + a_.spring[i] * (c - a_.restCompression[i]) + a_.damper[i] * cSpeed[i];
            // Hard stop: the bump stop takes what the spring cannot, within this sub-step.
            if (c > a_.maxCompression[i] && cSpeed[i] > 0.0f)
                s = std::max(s, a_.weightAlong[i] + p.massOverH * cSpeed[i]);
            s = c < 0.0f ? 0.0f : std::max(0.0f, s); // c < 0: off the ground within the step
            susp[i] = s * onGround[i];
        }
        if (sticky_) {
            // At rest the contact is held: no slip sideways, and none along the wheel when braked.
            for (size_t i = 0; i < n; ++i) {
                const PerWheel& p = fast_[i];
                float limitFy = std::fabs(vsA[i]) * p.massOverH;
                fyA[i] = -Sign(vsA[i]) * std::min(limitFy, p.maxS * susp[i]);
                fxA[i] = a_.braked[i]
                             ? -Sign(vfA[i]) * std::min(std::fabs(vfA[i]) * p.massOverH, p.maxF * susp[i])
                             : 0.0f;
                slipFA[i] = slipSA[i] = 0.0f;
            }
        } else {
            for (size_t i = 0; i < n; ++i) {
                const PerWheel& p = fast_[i];
                float vf = vfA[i];
                float rim = om[i] * a_.radius[i];
                float groundSpeed = std::max(std::fabs(vf), std::fabs(rim)) + kSlipSpeedWithTorque;
                float dF = p.torqued ? groundSpeed : std::max(groundSpeed, kMinSlipSpeedFree);
                float dS = std::fabs(vf) + 1.0f;
                float inv = 1.0f / (dF * dS); // one division for both slips
                slipFA[i] = (vf - rim) * dS * inv;
                slipArg[i] = vsA[i] * dF * inv;
            }
            for (size_t i = 0; i < n; ++i)
                slipSA[i] = FastAtan(slipArg[i]);
            for (size_t i = 0; i < n; ++i) {
                const PerWheel& p = fast_[i];
                float slipF = slipFA[i], slipS = slipSA[i];
                float cf = p.fCurve(slipF), cs = p.sCurve(slipS);
                // Friction ellipse of the two maxima (the load cancels out of the ratios).
                float ef = cf * p.fCurve.invPeak, es = cs * p.sCurve.invPeak;
                float e = ef * ef + es * es;
                float scale = e > 1.0f ? 1.0f / std::sqrt(e) : 1.0f;
                float load = susp[i] * scale;
                float fx = -Sign(slipF) * cf * a_.stiffF[i] * load;
                float fy = -Sign(slipS) * cs * a_.stiffS[i] * load;
                // Never push the slip past zero within one sub-step (keeps large sub-steps stable).
                float rim = om[i] * a_.radius[i];
                float limitFx = std::fabs(vfA[i] - rim) * p.invLongitudinal;
                float limitFy = std::fabs(vsA[i]) * p.massOverH;
                fx = Mathf::Clamp(fx, -limitFx, limitFx);
                fy = Mathf::Clamp(fy, -limitFy, limitFy);
                // A wheel held still by its brake grips statically at crawling speed: no creep.
                if (a_.braked[i] && om[i] == 0.0f && std::fabs(vfA[i]) < kRestSpeed) {
                    float hold = std::min(std::fabs(vfA[i]) * p.massOverH, p.maxF * susp[i]);
                    if (hold * a_.radius[i] <= a_.brake[i]) {
                        fx = -Sign(vfA[i]) * hold;
                        slipFA[i] = 0.0f;
                    }
                }
                fxA[i] = fx;
                fyA[i] = fy;
            }
        }
        for (size_t i = 0; i < n; ++i) {
            // Wheel spin; in the air the tyre force is zero and this is motor, brake and bearing damping.
            const PerWheel& p = fast_[i];
            if (sticky_ && a_.braked[i] && onGround[i] > 0.0f) {
                om[i] = 0.0f;
                continue;
            }
            float o = om[i] + p.spinGain * (a_.motor[i] - fxA[i] * a_.radius[i]);
            o = std::fabs(o) <= p.brakeStep ? 0.0f : o - Sign(o) * p.brakeStep;
            om[i] = o * p.spinDamping;
        }
        btVector3 force(0, 0, 0), torque(0, 0, 0);
        for (size_t i = 0; i < n; ++i) {
            btVector3 f = a_.normal[i] * susp[i] + a_.fwd[i] * fxA[i] + a_.side[i] * fyA[i];
            force += f;
            torque += a_.appOffset[i].cross(f);
        }
        v += (force * invMass + extLinear) * h * linearFactor;
        w += (invI * torque + extAngular) * h * angularFactor;
        for (size_t i = 0; i < n; ++i)
            if (a_.groundBody[i])
                a_.groundImpulse[i] -=
                    (a_.normal[i] * susp[i] + a_.fwd[i] * fxA[i] + a_.side[i] * fyA[i]) * h;
    }
    for (size_t i = 0; i < n; ++i) {
        a_.compression[i] = comp[i];
        a_.omega[i] = om[i];
        a_.load[i] = susp[i];
        a_.slipF[i] = slipFA[i];
        a_.slipS[i] = slipSA[i];
        a_.forceF[i] = fxA[i];
        a_.forceS[i] = fyA[i];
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
