#include "engine/physics/WheelVehicle.h"
#include "engine/core/Assert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelSubsteps.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include <algorithm>
#include <cmath>
#include <span>

namespace crumple {
namespace {

constexpr float kRestTime = 1.0f;         // s below kWheelRestSpeed before the tyres hold the contact
constexpr float kThrottleEpsilon = 1e-3f; // N·m: smaller motor torques count as no throttle
constexpr float kMinSlipSpeedFree = 4.0f; // m/s: the least slip-ratio divisor on a wheel without torque
constexpr float kRpmToRadPerSecond = 2.0f * Mathf::PI / 60.0f;
constexpr float kUnlimitedSpin = 3.0e38f; // rad/s: a motor speed limit that never binds
constexpr float kMinSprungMass = 1e-3f;   // kg: keeps the contact's mass over h finite
constexpr float kMinInertia = 1e-6f;      // kg·m²

float CurvePeak(const WheelFrictionCurve& c) {
    return std::max(c.extremumValue, c.asymptoteValue);
}

} // namespace

WheelVehicle::WheelVehicle(PhysicsWorldImpl& world, Rigidbody& body)
    : world_(world), body_(&body), groundQuery_(std::make_unique<WorldGroundQuery>(world)) {}

void WheelVehicle::Step(float dt) {
    EnsureStates();
    if (sprungDirty_ || sprungMassOf_ != body_->mass() || !(sprungComOf_ == body_->centerOfMass()))
        ComputeSprungMasses();
    MountAndRay();
    if (body_->isKinematic()) return;
    Simulate(dt);
}

void WheelVehicle::EnsureStates() {
    for (WheelCollider* w : wheels_)
        w->MakeState();
    if (contacts_.size() != wheels_.size()) contacts_.assign(wheels_.size(), WheelContact());
}

void WheelVehicle::ComputeSprungMasses() {
    sprungDirty_ = false;
    size_t n = wheels_.size();
    float mass = body_->mass();
    sprungMassOf_ = mass;
    sprungComOf_ = body_->centerOfMass();
    if (n == 0) return;
    // Least-norm weights w with sum w = M and sum w·p = M·com over the wheel positions in the body's
    // ground plane, so the wheels carry the body level at rest: w_i = λ0 + λ1·x_i + λ2·z_i, with λ from the
    // normal equations (Σ rowᵀ·row)·λ = b, row = (1, x_i, z_i).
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
    // A touch of regularisation for wheels in a line (a bike, a trailer), where the system is singular.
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
    }
    // No wheel pulls the body down: negative weights are dropped and the rest scaled back to M.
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

// Stage 1, mount and ray: each wheel's frame on the body, then its ray down the suspension.
void WheelVehicle::MountAndRay() {
    btVector3 min(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), max = -min;
    Mount(min, max);
    groundQuery_->Prepare(min, max, body_->state()->body.get());
    for (size_t i = 0; i < wheels_.size(); ++i)
        Ray(i);
}

void WheelVehicle::Mount(btVector3& min, btVector3& max) {
    BodyState& bs = *body_->state();
    // The body object's pose from the Bullet body (no transform walks per wheel).
    const btTransform& com = bs.body->getWorldTransform();
    const btMatrix3x3& basis = com.getBasis();
    btVector3 bodyOrigin = com.getOrigin() - basis * ToBt(bs.appliedCom);
    Transform* bodyTransform = body_->transform();
    for (size_t i = 0; i < wheels_.size(); ++i) {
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
        WheelContact& c = contacts_[i];
        c.up = basis * s.mountUp;
        c.mount = bodyOrigin + basis * s.mountCenter;
        c.mountForward = basis * s.mountForward;
        // The ray runs from one radius above the mount to one radius below full extension.
        float r = w.radius(), d = w.suspensionDistance();
        btVector3 a = c.mount + c.up * r, b = c.mount - c.up * (d + r);
        min.setMin(a);
        min.setMin(b);
        max.setMax(a);
        max.setMax(b);
    }
}

void WheelVehicle::Ray(size_t i) {
    WheelCollider& w = *wheels_[i];
    WheelState& s = *w.state();
    WheelContact& c = contacts_[i];
    const btVector3 up = c.up, top = c.mount;
    float r = w.radius(), d = w.suspensionDistance();
    RawRayHit hit;
    int mask = world_.owner.GetLayerCollisionMask(w.layer());
    bool found = groundQuery_->Cast(top + up * r, -up, d + 2.0f * r, mask, hit);
    c.grounded = found;
    c.radius = r;
    c.maxCompression = d;
    // Target position: 0 = fully compressed, 1 = fully extended.
    c.restCompression = (1.0f - w.suspensionSpring().targetPosition) * d;
    btVector3 restBase = top - up * (d - c.restCompression + r);
    c.appPoint = restBase + up * w.forceAppPointDistance();
    c.contact = top;
    if (!found) {
        s.grounded = false;
        s.compression = 0.0f;
        s.hit = WheelHit();
        s.extension = d;
        c.compression = 0.0f;
        c.groundBody = nullptr;
        return;
    }
    // The ray starts r above the mount and the wheel's bottom hangs d + r below it at full extension.
    c.compression = d - (hit.distance - 2.0f * r);
    c.contact = hit.point;
    const btVector3& n3 = hit.normal;
    c.normal = n3;
    // Heading: the wheel's forward turned by the steer angle about its up axis, then laid on the ground.
    if (w.steerAngle() != s.steerCached) {
        s.steerCached = w.steerAngle();
        s.steerCos = std::cos(s.steerCached * Mathf::Deg2Rad);
        s.steerSin = std::sin(s.steerCached * Mathf::Deg2Rad);
    }
    const btVector3 forward = c.mountForward;
    btVector3 heading = forward * s.steerCos + up.cross(forward) * s.steerSin;
    btVector3 fwd = heading - n3 * n3.dot(heading);
    // A heading that points nearly into the ground (less than half of it along the ground) takes the
    // direction along the ground square to the axle instead.
    if (fwd.length2() < 0.25f) fwd = up.cross(forward).cross(n3);
    fwd.normalize();
    c.fwd = fwd;
    c.side = n3.cross(fwd);
    Rigidbody* ground = hit.body;
    c.groundBody = ground && !ground->isKinematic() ? ground : nullptr;
    c.hitVelocity = ground ? ToBt(ground->GetPointVelocity(FromBt(hit.point))) : btVector3(0, 0, 0);
    s.grounded = true;
    s.hit.point = FromBt(hit.point);
    s.hit.normal = FromBt(n3);
    s.hit.forwardDir = FromBt(fwd);
    s.hit.sidewaysDir = FromBt(c.side);
    if (s.hit.collider.get() != hit.collider) s.hit.collider = hit.collider;
    s.extension = Mathf::Clamp(d - c.compression, 0.0f, d);
}

// The rest regime: a car left still long enough holds its contacts; any throttle, or a brake let go,
// leaves it.
bool WheelVehicle::UpdateRest(float dt) {
    btRigidBody& b = *body_->state()->body;
    bool throttle = false, released = false;
    for (WheelCollider* w : wheels_) {
        WheelState& s = *w->state();
        bool braked = w->brakeTorque() > 0.0f;
        throttle = throttle || std::fabs(w->motorTorque()) > kThrottleEpsilon;
        released = released || (s.hadBrake && !braked);
        s.hadBrake = braked;
    }
    if (throttle || released || b.getLinearVelocity().length() >= kWheelRestSpeed) {
        restTimer_ = 0.0f;
        sticky_ = false;
    } else {
        restTimer_ += dt;
        sticky_ = restTimer_ >= kRestTime;
    }
    if (b.isActive()) return true;
    if (!throttle && !released) return false;
    b.activate(true);
    return true;
}

void WheelVehicle::Simulate(float dt) {
    if (wheels_.empty()) return;
    if (!UpdateRest(dt)) {
        lastSubsteps_ = 0;
        return;
    }
    btRigidBody& b = *body_->state()->body;
    const WheelCollider& first = *wheels_.front();
    float forwardSpeed = std::fabs(b.getLinearVelocity().dot(b.getWorldTransform().getBasis().getColumn(2)));
    int steps = forwardSpeed < first.substepSpeedThreshold() ? first.substepsBelowThreshold()
                                                             : first.substepsAboveThreshold();
    lastSubsteps_ = std::max(1, steps);
    const Chassis chassis = ReadChassis(dt / static_cast<float>(lastSubsteps_));
    // Stages 2 to 4: pack, respond, sub-steps.
    PackLanes(chassis);
    BuildResponse(chassis);
    MarkHoldingStops();
    WheelSubsteps::Run(lanes_, response_, laneState_, chassis.h, lastSubsteps_, sticky_);
    Apply(chassis, dt);
}

WheelVehicle::Chassis WheelVehicle::ReadChassis(float h) const {
    const btRigidBody& b = *body_->state()->body;
    Chassis c;
    c.v0 = b.getLinearVelocity();
    c.w0 = b.getAngularVelocity();
    c.com = b.getCenterOfMassPosition();
    c.invMass = b.getInvMass();
    c.invI = &b.getInvInertiaTensorWorld();
    c.linearFactor = b.getLinearFactor();
    c.angularFactor = b.getAngularFactor();
    c.extLinear = b.getGravity() + b.getTotalForce() * c.invMass;
    c.extAngular = *c.invI * b.getTotalTorque();
    c.gravityDir = b.getGravity().length2() > 0 ? b.getGravity().normalized() : btVector3(0, -1, 0);
    c.g = b.getGravity().length();
    c.h = h;
    return c;
}

// Stage 2, pack: every wheel's constants for the step into its lane, straight from its collider and
// contact.
void WheelVehicle::PackLanes(const Chassis& chassis) {
    const size_t n = wheels_.size(), blocks = (n + 3) / 4;
    if (lanes_.size() != blocks || laneCount_ != n) {
        // Padding lanes stay zero from here on: packing writes only the wheels' own lanes.
        lanes_.assign(blocks, WheelLanes());
        laneState_.assign(blocks, WheelLaneState());
        response_.assign(blocks * blocks, WheelResponse());
        probes_.assign(blocks, {});
        laneCount_ = n;
    }
    for (size_t kb = 0; kb < blocks; ++kb) {
        lanes_[kb].anyBraked = false;
        WheelLaneState& S = laneState_[kb];
        S.impN = S.impF = S.impS = lanes::Splat(0.0f);
    }
    for (size_t i = 0; i < n; ++i)
        PackWheel(i, chassis, lanes_[i / 4], laneState_[i / 4]);
}

void WheelVehicle::PackWheel(size_t i, const Chassis& chassis, WheelLanes& L, WheelLaneState& S) {
    const WheelCollider& w = *wheels_[i];
    const WheelContact& c = contacts_[i];
    const size_t j = i % 4;
    const float sprung = std::max(w.state()->sprungMass, kMinSprungMass);
    const float invInertia =
        1.0f / std::max(0.5f * w.mass() * w.radius() * w.radius() + w.driveInertia(), kMinInertia);
    PackContact(i, chassis, sprung, L);
    PackMasses(i, chassis.h, sprung, invInertia, L);
    PackSpinAndTyre(w, chassis.h, c.radius, invInertia, j, L);
    S.comp[j] = c.compression;
    S.om[j] = w.state()->omega;
}

// The contact's directions and arms, and the suspension.
void WheelVehicle::PackContact(size_t i, const Chassis& chassis, float sprung, WheelLanes& L) {
    WheelContact& c = contacts_[i];
    const size_t j = i % 4;
    auto put3 = [j](lanes::F4& x, lanes::F4& y, lanes::F4& z, const btVector3& v) {
        x[j] = v.x();
        y[j] = v.y();
        z[j] = v.z();
    };
    // A wheel in the air has no contact to measure or push: its directions stay zero.
    const bool grounded = c.grounded;
    const btVector3 zero3(0, 0, 0);
    put3(L.upX, L.upY, L.upZ, grounded ? c.up : zero3);
    put3(L.fwdX, L.fwdY, L.fwdZ, grounded ? c.fwd : zero3);
    put3(L.sideX, L.sideY, L.sideZ, grounded ? c.side : zero3);
    put3(L.nX, L.nY, L.nZ, grounded ? c.normal : zero3);
    put3(L.rcX, L.rcY, L.rcZ, c.contact - chassis.com);
    c.arm = c.appPoint - chassis.com;
    put3(L.raX, L.raY, L.raZ, c.arm);
    put3(L.vgX, L.vgY, L.vgZ, c.hitVelocity);
    L.ground[j] = grounded ? -1 : 0;
    const JointSpring spring = wheels_[i]->suspensionSpring();
    L.rest[j] = c.restCompression;
    L.maxC[j] = c.maxCompression;
    L.k[j] = spring.spring;
    L.d[j] = spring.damper;
    // The sprung mass's weight along the suspension, which the spring carries from its rest length.
    L.weight[j] = sprung * chassis.g * std::max(0.0f, -chassis.gravityDir.dot(c.up));
}

// The mass that stops a contact velocity in one sub-step (m/h); along the wheel the tyre also spins the
// wheel up, so its effective inverse mass is 1/m + r²/I. On a moving ground the ground's share joins.
void WheelVehicle::PackMasses(size_t i, float h, float sprung, float invInertia, WheelLanes& L) const {
    const WheelContact& c = contacts_[i];
    const size_t j = i % 4;
    const float r = c.radius;
    float mOverHN = sprung / h, mOverHF = mOverHN, mOverHS = mOverHN;
    float invLong = 1.0f / (h * (1.0f / sprung + r * r * invInertia));
    GroundShare share;
    if (c.grounded && c.groundBody) {
        share = ShareWithGround(i);
        const float invSprung = 1.0f / sprung;
        mOverHN = 1.0f / (h * (invSprung + share.n));
        mOverHF = 1.0f / (h * (invSprung + share.f));
        mOverHS = 1.0f / (h * (invSprung + share.s));
        invLong = 1.0f / (h * (invSprung + share.f + r * r * invInertia));
    }
    L.mOverH[j] = mOverHN;
    L.mOverHF[j] = mOverHF;
    L.mOverHS[j] = mOverHS;
    // The ground's own velocity change per newton, over one sub-step; its push on the compression speed
    // counts along the suspension only.
    L.gC[j] = -(share.n * std::max(0.0f, c.normal.dot(c.up))) * h;
    L.gF[j] = share.f * h;
    L.gS[j] = share.s * h;
    L.invLong[j] = invLong;
}

// The wheel's spin (motor, brake, bearing, rolling resistance) and its two friction curves.
void WheelVehicle::PackSpinAndTyre(const WheelCollider& w, float h, float r, float invInertia, size_t j,
                                   WheelLanes& L) {
    const float motor = w.motorTorque(), brake = w.brakeTorque(), rolling = w.rollingResistance();
    // Spin: Δω = h/I · torque per sub-step; bearing damping implicit, ω / (1 + c·h/I).
    const float spinGain = h * invInertia;
    L.spinBase[j] = spinGain * motor;
    L.spinGain[j] = spinGain * r;
    L.damp[j] = 1.0f / (1.0f + w.wheelDampingRate() * h * invInertia);
    L.brakeStep[j] = spinGain * brake;
    L.omLimit[j] = w.hasMotorSpeedLimit() ? w.motorSpeedLimit() * kRpmToRadPerSecond
                   : motor >= 0.0f        ? kUnlimitedSpin
                                          : -kUnlimitedSpin;
    L.rollGain[j] = spinGain * r * rolling;
    L.crr[j] = rolling;
    L.brake[j] = brake;
    L.r[j] = r;
    L.minDF[j] = std::fabs(motor) > kThrottleEpsilon ? 0.0f : kMinSlipSpeedFree;
    L.braked[j] = brake > 0.0f ? -1 : 0;
    L.anyBraked = L.anyBraked || brake > 0.0f;
    const WheelFrictionCurve fc = w.forwardFriction(), sc = w.sidewaysFriction();
    const float stiffF = std::max(0.0f, fc.stiffness), stiffS = std::max(0.0f, sc.stiffness);
    L.stiffF[j] = stiffF;
    L.stiffS[j] = stiffS;
    L.maxF[j] = CurvePeak(fc) * stiffF;
    L.maxS[j] = CurvePeak(sc) * stiffS;
    L.f.Set(j, fc);
    L.s.Set(j, sc);
}

// A wheel on a body that moves takes only its share of each contact velocity: the rest is the ground's, which
// also takes the opposite force. Counted as fixed ground, a light body (a torn-off panel) or one carrying the
// whole car (a car dropped onto another) would be pushed on past the wheel and, at the next step, pull the
// car after it: the energy grew from step to step until the cars flew.
WheelVehicle::GroundShare WheelVehicle::ShareWithGround(size_t i) const {
    const WheelContact& c = contacts_[i];
    const btRigidBody& g = *c.groundBody->state()->body;
    // This car's other wheels on the same body push it too.
    float sharing = 0.0f;
    for (const WheelContact& other : contacts_)
        sharing += other.grounded && other.groundBody == c.groundBody ? 1.0f : 0.0f;
    const btVector3 arm = c.contact - g.getCenterOfMassPosition();
    // The ground's inverse mass along d at the contact: 1/m + (arm × d)·I⁻¹·(arm × d).
    auto inverseMass = [&](const btVector3& d) {
        btVector3 turn = arm.cross(d);
        return sharing * (g.getInvMass() + turn.dot(g.getInvInertiaTensorWorld() * turn));
    };
    return {inverseMass(c.normal), inverseMass(c.fwd), inverseMass(c.side)};
}

// Stage 3, response: the contact velocities at the start, and their change over one sub-step per unit of
// each wheel's force and from the external accelerations.
void WheelVehicle::BuildResponse(const Chassis& chassis) {
    using lanes::F4;
    using lanes::Splat;
    const size_t blocks = lanes_.size();
    const float h = chassis.h;
    const btVector3 dvExt = chassis.extLinear * h * chassis.linearFactor,
                    dwExt = chassis.extAngular * h * chassis.angularFactor;
    for (size_t kb = 0; kb < blocks; ++kb) {
        WheelLanes& L = lanes_[kb];
        WheelLaneState& S = laneState_[kb];
        F4 zero = Splat(0.0f);
        F4 dirs[3][3] = {{zero - L.upX, zero - L.upY, zero - L.upZ},
                         {L.fwdX, L.fwdY, L.fwdZ},
                         {L.sideX, L.sideY, L.sideZ}};
        const btVector3& v0 = chassis.v0;
        const btVector3& w0 = chassis.w0;
        F4 vcX = Splat(v0.x()) - L.vgX, vcY = Splat(v0.y()) - L.vgY, vcZ = Splat(v0.z()) - L.vgZ;
        F4* state[3] = {&S.cS, &S.vf, &S.vs};
        F4* ext[3] = {&L.eC, &L.eF, &L.eS};
        for (int o = 0; o < 3; ++o) {
            ContactProbe& P = probes_[kb][o];
            P.dX = dirs[o][0];
            P.dY = dirs[o][1];
            P.dZ = dirs[o][2];
            P.aX = L.rcY * P.dZ - L.rcZ * P.dY;
            P.aY = L.rcZ * P.dX - L.rcX * P.dZ;
            P.aZ = L.rcX * P.dY - L.rcY * P.dX;
            *state[o] = ((vcX * P.dX + vcY * P.dY) + vcZ * P.dZ) +
                        ((Splat(w0.x()) * P.aX + Splat(w0.y()) * P.aY) + Splat(w0.z()) * P.aZ);
            *ext[o] = P.Dot(dvExt, dwExt);
        }
    }
    // A force f at arm ra changes the chassis by Δv = f·h/m, Δw = I⁻¹·(ra × f)·h; each probe reads that as
    // a contact velocity.
    const float hInvMass = h * chassis.invMass;
    for (size_t i = 0; i < wheels_.size(); ++i) {
        const WheelLanes& L = lanes_[i / 4];
        size_t j = i % 4;
        btVector3 ra(L.raX[j], L.raY[j], L.raZ[j]);
        btVector3 in[3] = {btVector3(L.nX[j], L.nY[j], L.nZ[j]), btVector3(L.fwdX[j], L.fwdY[j], L.fwdZ[j]),
                           btVector3(L.sideX[j], L.sideY[j], L.sideZ[j])};
        for (int t = 0; t < 3; ++t) {
            btVector3 dv = in[t] * hInvMass * chassis.linearFactor;
            btVector3 dw = (*chassis.invI * ra.cross(in[t])) * h * chassis.angularFactor;
            for (size_t kb = 0; kb < blocks; ++kb) {
                WheelResponse& R = response_[kb * blocks + i / 4];
                for (int o = 0; o < 3; ++o)
                    R.m[o][t][j] = probes_[kb][o].Dot(dv, dw);
            }
        }
    }
}

// The bump stop pushes along the ground normal as hard as stops the compression speed in one sub-step on
// ground that faces the wheel. On ground that meets the travel nearly side-on (a wheel run into the side of
// another car) that push turns the car so that the contact goes further in: sub-step after sub-step the stop
// fed itself and flung both cars off at hundreds of m/s. There the stop stays out, and the bodies' own
// contact holds them apart.
void WheelVehicle::MarkHoldingStops() {
    const size_t blocks = lanes_.size();
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelLanes& L = lanes_[i / 4];
        const size_t j = i % 4;
        const float self = response_[(i / 4) * blocks + i / 4].m[0][0][j][j];
        // The share of the compression speed one sub-step of the stop's push takes out (0.7 to 0.9 on the
        // ground cars drive on).
        const float taken = -(self + L.gC[j]) * L.mOverH[j];
        L.stopHolds[j] = taken > 0.0f ? -1 : 0;
    }
}

// Stage 5, apply: the wheels' summed impulse on the body, their results on their state, the opposite push
// on a body they stand on.
void WheelVehicle::Apply(const Chassis& chassis, float dt) {
    btRigidBody& b = *body_->state()->body;
    btVector3 impulse(0, 0, 0), angularImpulse(0, 0, 0);
    for (size_t i = 0; i < wheels_.size(); ++i) {
        const WheelLaneState& S = laneState_[i / 4];
        const size_t j = i % 4;
        const WheelContact& c = contacts_[i];
        WheelState& s = *wheels_[i]->state();
        s.omega = S.om[j];
        s.spinAngle += s.omega * dt * Mathf::Rad2Deg;
        if (std::fabs(s.spinAngle) > 3.6e6f) s.spinAngle = std::fmod(s.spinAngle, 360.0f);
        s.lastSubsteps = lastSubsteps_;
        if (!c.grounded) continue;
        s.hit.force = S.susp[j];
        s.hit.forwardSlip = S.sF[j];
        s.hit.sidewaysSlip = S.sS[j];
        s.compression = S.comp[j];
        btVector3 onWheel = c.normal * S.impN[j] + c.fwd * S.impF[j] + c.side * S.impS[j];
        impulse += onWheel;
        angularImpulse += c.arm.cross(onWheel);
        Rigidbody* ground = c.groundBody;
        if (!ground || !ground->state() || !ground->state()->body) continue;
        btRigidBody& gb = *ground->state()->body;
        gb.activate(true);
        gb.applyImpulse(-onWheel, c.contact - gb.getCenterOfMassPosition());
    }
    CRUMPLE_ASSERT(std::isfinite(impulse.length2()) && std::isfinite(angularImpulse.length2()),
                   "the wheels' impulse on their body is finite");
    // The net change of the whole step; Bullet adds the external accelerations itself in its step.
    b.setLinearVelocity(chassis.v0 + impulse * chassis.invMass * chassis.linearFactor);
    b.setAngularVelocity(chassis.w0 + (*chassis.invI * angularImpulse) * chassis.angularFactor);
}

} // namespace crumple
