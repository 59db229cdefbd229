#include "engine/physics/WheelVehicle.h"
#include "engine/core/Assert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <type_traits>

namespace crumple {
namespace {

constexpr float kRestSpeed = 0.2f;        // m/s: below this for kRestTime the tyres hold the contact
constexpr float kRestTime = 1.0f;         // s
constexpr float kThrottleEpsilon = 1e-3f; // N·m: smaller motor torques count as no throttle
constexpr float kMinSlipSpeedFree = 4.0f;
constexpr float kSlipSpeedWithTorque = 0.1f;
constexpr float kRpmToRadPerSecond = 2.0f * Mathf::PI / 60.0f;
constexpr float kUnlimitedSpin = 3.0e38f; // rad/s: a motor speed limit that never binds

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
    for (auto* v : {&compression, &maxCompression, &restCompression, &spring,     &damper,
                    &weightAlong, &radius,         &invInertia,      &damping,    &motor,
                    &brake,       &sprung,         &omega,           &load,       &slipF,
                    &slipS,       &stiffF,         &stiffS,          &motorLimit, &rollingResistance})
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
            s.extension = d;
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
        s.extension = extension;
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
        float inertia = 0.5f * w.mass() * w.radius() * w.radius() + w.driveInertia();
        a_.invInertia[i] = 1.0f / std::max(inertia, 1e-6f);
        a_.damping[i] = w.wheelDampingRate();
        a_.motor[i] = w.motorTorque();
        a_.motorLimit[i] = w.hasMotorSpeedLimit()    ? w.motorSpeedLimit() * kRpmToRadPerSecond
                           : w.motorTorque() >= 0.0f ? kUnlimitedSpin
                                                     : -kUnlimitedSpin;
        a_.rollingResistance[i] = w.rollingResistance();
        a_.brake[i] = w.brakeTorque();
        a_.braked[i] = w.brakeTorque() > 0.0f;
        a_.omega[i] = s.omega;
        a_.fCurve[i] = w.forwardFriction();
        a_.sCurve[i] = w.sidewaysFriction();
        a_.groundImpulse[i] = btVector3(0, 0, 0);
        a_.load[i] = 0.0f;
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
        p.massOverHN = p.massOverHF = p.massOverHS = p.massOverH;
        if (a_.grounded[i] && a_.groundBody[i]) ShareWithGround(i, h, p);
        p.spinGain = h * a_.invInertia[i];
        p.spinDamping = 1.0f / (1.0f + a_.damping[i] * h * a_.invInertia[i]);
        p.brakeStep = p.spinGain * a_.brake[i];
        p.torqued = std::fabs(a_.motor[i]) > kThrottleEpsilon;
        p.maxF = CurvePeak(a_.fCurve[i]) * a_.stiffF[i];
        p.maxS = CurvePeak(a_.sCurve[i]) * a_.stiffS[i];
        fast_.push_back(p);
    }

    // The wheels run four to a vector, so one sub-step costs about one wheel's arithmetic. Padding lanes
    // and wheels in the air carry no load and produce no force.
    const size_t blocks = (n + 3) / 4;
    if (lanes_.size() != blocks || laneCount_ != n) {
        // Padding lanes stay zero from here on: the loop below writes only the wheels' own lanes.
        lanes_.assign(blocks, Lanes());
        laneState_.assign(blocks, LaneState());
        response_.assign(blocks * blocks, Response());
        probes_.assign(blocks, {});
        laneCount_ = n;
    }
    for (size_t kb = 0; kb < blocks; ++kb) {
        lanes_[kb].anyBraked = false;
        LaneState& S = laneState_[kb];
        S.impN = S.impF = S.impS = lanes::Splat(0.0f);
    }
    for (size_t i = 0; i < n; ++i) {
        Lanes& L = lanes_[i / 4];
        LaneState& S = laneState_[i / 4];
        size_t j = i % 4;
        const PerWheel& p = fast_[i];
        bool grounded = a_.grounded[i];
        auto put3 = [j](F4& x, F4& y, F4& z, const btVector3& v) {
            x[j] = v.x();
            y[j] = v.y();
            z[j] = v.z();
        };
        // A wheel in the air has no contact to measure or push: its directions stay zero.
        btVector3 zero3(0, 0, 0);
        put3(L.upX, L.upY, L.upZ, grounded ? a_.up[i] : zero3);
        put3(L.fwdX, L.fwdY, L.fwdZ, grounded ? a_.fwd[i] : zero3);
        put3(L.sideX, L.sideY, L.sideZ, grounded ? a_.side[i] : zero3);
        put3(L.nX, L.nY, L.nZ, grounded ? a_.normal[i] : zero3);
        put3(L.rcX, L.rcY, L.rcZ, a_.contactOffset[i]);
        put3(L.raX, L.raY, L.raZ, a_.appOffset[i]);
        put3(L.vgX, L.vgY, L.vgZ, a_.hitVelocity[i]);
        L.ground[j] = grounded ? -1 : 0;
        L.rest[j] = a_.restCompression[i];
        L.maxC[j] = a_.maxCompression[i];
        L.k[j] = a_.spring[i];
        L.d[j] = a_.damper[i];
        L.weight[j] = a_.weightAlong[i];
        L.mOverH[j] = p.massOverHN;
        L.mOverHF[j] = p.massOverHF;
        L.mOverHS[j] = p.massOverHS;
        L.gC[j] = -p.groundN * h;
        L.gF[j] = p.groundF * h;
        L.gS[j] = p.groundS * h;
        L.invLong[j] = p.invLongitudinal;
        L.spinBase[j] = p.spinGain * a_.motor[i];
        L.spinGain[j] = p.spinGain * a_.radius[i];
        L.damp[j] = p.spinDamping;
        L.brakeStep[j] = p.brakeStep;
        L.omLimit[j] = a_.motorLimit[i];
        L.rollGain[j] = p.spinGain * a_.radius[i] * a_.rollingResistance[i];
        L.crr[j] = a_.rollingResistance[i];
        L.brake[j] = a_.brake[i];
        L.r[j] = a_.radius[i];
        L.stiffF[j] = a_.stiffF[i];
        L.stiffS[j] = a_.stiffS[i];
        L.maxF[j] = p.maxF;
        L.maxS[j] = p.maxS;
        L.minDF[j] = p.torqued ? 0.0f : kMinSlipSpeedFree;
        L.braked[j] = a_.braked[i] ? -1 : 0;
        L.anyBraked = L.anyBraked || a_.braked[i];
        L.f.Set(j, p.fCurve);
        L.s.Set(j, p.sCurve);
        S.comp[j] = a_.compression[i];
        S.om[j] = a_.omega[i];
    }

    // Contact velocities at the start, and their response to the wheels' forces and to the external
    // accelerations over one sub-step.
    auto& probes = probes_;
    btVector3 dvExt = extLinear * h * linearFactor, dwExt = extAngular * h * angularFactor;
    for (size_t kb = 0; kb < blocks; ++kb) {
        Lanes& L = lanes_[kb];
        LaneState& S = laneState_[kb];
        F4 zero = lanes::Splat(0.0f);
        F4 dirs[3][3] = {{zero - L.upX, zero - L.upY, zero - L.upZ},
                         {L.fwdX, L.fwdY, L.fwdZ},
                         {L.sideX, L.sideY, L.sideZ}};
        F4 vcX = lanes::Splat(v0.x()) - L.vgX, vcY = lanes::Splat(v0.y()) - L.vgY,
           vcZ = lanes::Splat(v0.z()) - L.vgZ;
        F4* state[3] = {&S.cS, &S.vf, &S.vs};
        F4* ext[3] = {&L.eC, &L.eF, &L.eS};
        for (int o = 0; o < 3; ++o) {
            Probe& P = probes[kb][o];
            P.dX = dirs[o][0];
            P.dY = dirs[o][1];
            P.dZ = dirs[o][2];
            P.aX = L.rcY * P.dZ - L.rcZ * P.dY;
            P.aY = L.rcZ * P.dX - L.rcX * P.dZ;
            P.aZ = L.rcX * P.dY - L.rcY * P.dX;
            *state[o] =
                ((vcX * P.dX + vcY * P.dY) + vcZ * P.dZ) +
                ((lanes::Splat(w0.x()) * P.aX + lanes::Splat(w0.y()) * P.aY) + lanes::Splat(w0.z()) * P.aZ);
            *ext[o] = P.Dot(dvExt, dwExt);
        }
    }
    float hInvMass = h * invMass;
    for (size_t i = 0; i < n; ++i) {
        const Lanes& L = lanes_[i / 4];
        size_t j = i % 4;
        btVector3 ra(L.raX[j], L.raY[j], L.raZ[j]);
        btVector3 in[3] = {btVector3(L.nX[j], L.nY[j], L.nZ[j]), btVector3(L.fwdX[j], L.fwdY[j], L.fwdZ[j]),
                           btVector3(L.sideX[j], L.sideY[j], L.sideZ[j])};
        for (int t = 0; t < 3; ++t) {
            btVector3 dv = in[t] * hInvMass * linearFactor;
            btVector3 dw = (invI * ra.cross(in[t])) * h * angularFactor;
            for (size_t kb = 0; kb < blocks; ++kb) {
                Response& R = response_[kb * blocks + i / 4];
                for (int o = 0; o < 3; ++o)
                    R.m[o][t][j] = probes[kb][o].Dot(dv, dw);
            }
        }
    }
    const F4 hh = lanes::Splat(h);
    auto run = [&](auto sticky) {
        constexpr bool kSticky = decltype(sticky)::value;
        if (blocks == 1) {
            RunOneBlock(lanes_[0], response_[0], laneState_[0], h, steps, kSticky);
            return;
        }
        for (int step = 0; step < steps; ++step) {
            for (size_t kb = 0; kb < blocks; ++kb)
                Forces<kSticky>(lanes_[kb], hh, laneState_[kb]);
            for (size_t kb = 0; kb < blocks; ++kb) {
                LaneState& S = laneState_[kb];
                F4 cS = S.cS + lanes_[kb].eC, vf = S.vf + lanes_[kb].eF, vs = S.vs + lanes_[kb].eS;
                for (size_t ib = 0; ib < blocks; ++ib)
                    Respond(response_[kb * blocks + ib], laneState_[ib], cS, vf, vs);
                RespondGround(lanes_[kb], S, cS, vf, vs);
                S.cS = cS;
                S.vf = vf;
                S.vs = vs;
            }
        }
    };
    if (sticky_)
        run(std::true_type());
    else
        run(std::false_type());

    btVector3 impulse(0, 0, 0), angularImpulse(0, 0, 0);
    for (size_t i = 0; i < n; ++i) {
        const LaneState& S = laneState_[i / 4];
        size_t j = i % 4;
        a_.compression[i] = S.comp[j];
        a_.omega[i] = S.om[j];
        a_.load[i] = S.susp[j];
        a_.slipF[i] = S.sF[j];
        a_.slipS[i] = S.sS[j];
        if (!a_.grounded[i]) continue;
        btVector3 onWheel = a_.normal[i] * S.impN[j] + a_.fwd[i] * S.impF[j] + a_.side[i] * S.impS[j];
        impulse += onWheel;
        angularImpulse += a_.appOffset[i].cross(onWheel);
        if (a_.groundBody[i]) a_.groundImpulse[i] = -onWheel;
    }

    CRUMPLE_ASSERT(std::isfinite(impulse.length2()) && std::isfinite(angularImpulse.length2()),
                   "the wheels' impulse on their body is finite");
    // The net change of the whole step; Bullet adds the external accelerations itself in its step.
    b.setLinearVelocity(v0 + impulse * invMass * linearFactor);
    b.setAngularVelocity(w0 + (invI * angularImpulse) * angularFactor);
    Scatter(dt);
}

// A wheel on a body that moves takes only its share of each contact velocity: the rest is the ground's, which
// also takes the opposite force. Counted as fixed ground, a light body (a torn-off panel) or one carrying the
// whole car (a car dropped onto another) would be pushed on past the wheel and, at the next step, pull the
// car after it: the energy grew from step to step until the cars flew.
void WheelVehicle::ShareWithGround(size_t i, float h, PerWheel& p) const {
    const btRigidBody& g = *a_.groundBody[i]->state()->body;
    // This car's other wheels on the same body push it too.
    float sharing = 0.0f;
    for (size_t k = 0; k < wheels_.size(); ++k)
        sharing += a_.grounded[k] && a_.groundBody[k] == a_.groundBody[i] ? 1.0f : 0.0f;
    const btVector3 arm = a_.contact[i] - g.getCenterOfMassPosition();
    auto inverseMass = [&](const btVector3& d) {
        btVector3 turn = arm.cross(d);
        return sharing * (g.getInvMass() + turn.dot(g.getInvInertiaTensorWorld() * turn));
    };
    const float invN = inverseMass(a_.normal[i]), invF = inverseMass(a_.fwd[i]),
                invS = inverseMass(a_.side[i]);
    const float invSprung = 1.0f / a_.sprung[i], r = a_.radius[i];
    p.groundN = invN * std::max(0.0f, a_.normal[i].dot(a_.up[i]));
    p.groundF = invF;
    p.groundS = invS;
    p.massOverHN = 1.0f / (h * (invSprung + invN));
    p.massOverHF = 1.0f / (h * (invSprung + invF));
    p.massOverHS = 1.0f / (h * (invSprung + invS));
    p.invLongitudinal = 1.0f / (h * (invSprung + invF + r * r * a_.invInertia[i]));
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
using namespace lanes;
} // namespace

void WheelVehicle::CurveLanes::Set(size_t j, const FastCurve& c) {
    // Rising part E·(2t − t²), t = s / extremum, as s·(a1 + a2·s); the step to the asymptote as
    // E + u²·(3D − 2D·u) with D the drop; flat when there is no step.
    bool rising = c.extremumSlip > 0.0f;
    ext[j] = c.extremumSlip;
    a1[j] = rising ? 2.0f * c.extremumValue * c.invExtremumSlip : 0.0f;
    a2[j] = rising ? -c.extremumValue * c.invExtremumSlip * c.invExtremumSlip : 0.0f;
    invSpan[j] = rising ? c.invSpan : 0.0f;
    as[j] = c.asymptoteSlip;
    extV[j] = c.extremumValue;
    float drop = c.asymptoteValue - c.extremumValue;
    d3[j] = 3.0f * drop;
    d2[j] = 2.0f * drop;
    asV[j] = c.asymptoteValue;
    invPeak[j] = c.invPeak;
    flat[j] = invSpan[j] == 0.0f ? -1 : 0;
}

[[gnu::always_inline]] inline F4 WheelVehicle::CurveLanes::operator()(F4 s) const {
    // FastCurve's three pieces, chosen per lane; no force at zero slip (a curve without an extremum slip
    // would otherwise give its asymptote there).
    F4 u = (s - ext) * invSpan;
    F4 falling = extV + u * u * (d3 - d2 * u);
    F4 beyond = Select((s >= as) | flat, asV, falling);
    F4 value = Select(s < ext, Rising(s), beyond);
    return Floats(Bits(value) & (s > Splat(0.0f)));
}

// The common case (up to four wheels), kept in registers. Also built for AVX2, picked at run time where
// the processor has it: the same operations in the same order, so the same results in fewer instructions
// (a test runs both).
namespace {
std::atomic<WheelVehicle::VectorPath> gVectorPath{WheelVehicle::VectorPath::Auto};

bool UseAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    WheelVehicle::VectorPath path = gVectorPath.load(std::memory_order_relaxed);
    if (path == WheelVehicle::VectorPath::Default) return false;
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    return hasAvx2;
#else
    return false;
#endif
}
} // namespace

std::array<float, 4> WheelVehicle::LaneCurve(const WheelFrictionCurve& curve, std::array<float, 4> slips) {
    CurveLanes lanes;
    FastCurve fast(curve);
    for (size_t j = 0; j < 4; ++j)
        lanes.Set(j, fast);
    F4 v = lanes(F4{slips[0], slips[1], slips[2], slips[3]});
    return {v[0], v[1], v[2], v[3]};
}

void WheelVehicle::SetVectorPath(VectorPath path) {
    gVectorPath.store(path, std::memory_order_relaxed);
}

bool WheelVehicle::Avx2Available() {
#if defined(__x86_64__) && defined(__GNUC__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

void WheelVehicle::RunOneBlockDefault(const Lanes& L, const Response& R, LaneState& state, float h, int steps,
                                      bool sticky) {
    if (sticky)
        RunSteps<true>(L, R, state, h, steps);
    else
        RunSteps<false>(L, R, state, h, steps);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2")))
#endif
void WheelVehicle::RunOneBlockAvx2(const Lanes& L, const Response& R, LaneState& state, float h, int steps,
                                   bool sticky) {
    if (sticky)
        RunSteps<true>(L, R, state, h, steps);
    else
        RunSteps<false>(L, R, state, h, steps);
}

void WheelVehicle::RunOneBlock(const Lanes& L, const Response& R, LaneState& state, float h, int steps,
                               bool sticky) {
    if (UseAvx2())
        RunOneBlockAvx2(L, R, state, h, steps, sticky);
    else
        RunOneBlockDefault(L, R, state, h, steps, sticky);
}

template <bool Sticky>
[[gnu::always_inline]] inline void WheelVehicle::RunSteps(const Lanes& L, const Response& R, LaneState& state,
                                                          float h, int steps) {
    LaneState S = state;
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
[[gnu::always_inline]] inline void WheelVehicle::Forces(const Lanes& L, F4 h, LaneState& S) {
    const F4 zero = Splat(0.0f), one = Splat(1.0f);
    const F4 cS = S.cS, vf = S.vf, vs = S.vs, om = S.om;

    F4 c = S.comp + cS * h;
    S.comp = c;
    F4 susp = L.weight + L.k * (c - L.rest) + L.d * cS;
    // Hard stop: the bump stop takes what the spring cannot, within this sub-step.
    I4 stop = (c > L.maxC) & (cS > zero);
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
            // General case: the whole curves and the friction ellipse of the two maxima.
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
            I4 held = L.braked & (om == zero) & (avf < Splat(kRestSpeed)) & (hold * L.r <= L.brake);
            forceX = Select(held, -SignOf(vf) * hold, forceX);
            sF = Select(held, zero, sF);
        }
    }
    // Wheel spin; in the air the tyre force is zero and this is motor, brake and bearing damping. The
    // brake takes up to brakeStep of speed and locks the wheel rather than reverse it.
    // The motor drives the wheel towards its speed limit and never past it, so no torque can make the
    // spin run away within a sub-step.
    F4 rolled = om - L.spinGain * forceX;
    F4 driven = rolled + L.spinBase;
    F4 o =
        Select(L.spinBase > zero, Min(driven, Max(rolled, L.omLimit)), Max(driven, Min(rolled, L.omLimit)));
    // Brake and rolling resistance take speed out and stop at zero rather than reverse the wheel.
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

[[gnu::always_inline]] inline void WheelVehicle::Respond(const Response& R, const LaneState& in, F4& cS,
                                                         F4& vf, F4& vs) {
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

[[gnu::always_inline]] inline void WheelVehicle::RespondGround(const Lanes& L, const LaneState& in, F4& cS,
                                                               F4& vf, F4& vs) {
    // The ground body takes the opposite of each force; on static ground the terms are zero.
    cS = cS + L.gC * in.susp;
    vf = vf + L.gF * in.fx;
    vs = vs + L.gS * in.fy;
}

} // namespace crumple
