/*
 * Turns wheel slip, ground surface and body contacts into particles and skid trails for one
 * vehicle. SetUp subscribes to the vehicle's actions and fills a pool of trail copies; OnDestroy
 * undoes both. Each Update returns faded trails to the pool, then handles every wheel's surface
 * particles and trail. A trail moves from the free list to a wheel, from there to the fading list,
 * and back once its marks are gone. Tyre particles pass through a budget that thins them at lower
 * quality, while impact particles are limited by a minimum time between collisions.
 */
#include "game/Scripts/GamePlay/VehicleComponents/VehicleVFX.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/GroundDetection/GroundConfig.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include "game/Scripts/Utils/Exts/MaskExtentions.h"
#include <algorithm>
#include <cmath>

namespace crumple {
namespace {
// One holder per scene for every vehicle's effects object; it dies with its scene.
Ref<Transform> SharedEffectsHolder;

constexpr float SpeedForFullEmission = 30.0f;    // m/s: speed-dependent surfaces emit fully from here
constexpr float StayMinVehicleSpeed = 1.0f;      // m/s: slower scraping shows nothing
// This is 5 m/s squared, compared with a squared length to avoid a square root.
constexpr float StayMinRelativeSpeedSqr = 25.0f; // (m/s)²: a body moving along with the car shows nothing
// Upper limit on trail copies, whatever TrailPoolSize asks for.
constexpr int MostPooledTrails = 64;
// A trail point this far from the last one in a single frame is a teleport or reset, not a slide: the old
// trail is left to fade and a new one starts, so no straight streak joins the two places.
constexpr float MaxTrailJump = 3.0f;
} // namespace

CRUMPLE_REGISTER_COMPONENT(VehicleVFX)

void VehicleVFX::Fields(FieldSet<VehicleVFX>& f) {
    f.Add("MinTimeBetweenCollisions", &VehicleVFX::MinTimeBetweenCollisions);
    f.Add("DefaultCollisionParticles", &VehicleVFX::DefaultCollisionParticles);
    f.Add("CollisionParticlesList", &VehicleVFX::CollisionParticlesList);
    f.Add("TrailRef", &VehicleVFX::TrailRef);
    f.Add("TrailPoolSize", &VehicleVFX::TrailPoolSize);
}

Transform* VehicleVFX::EffectsHolder() {
    return SharedEffectsHolder.get();
}

void VehicleVFX::Awake() {
    Behaviour::Awake();
    SetUp();
}

bool VehicleVFX::SetUp() {
    // Later calls only report whether a vehicle was found. The flag is set before the work, so a
    // failed set-up is not tried again and the actions are not subscribed twice.
    if (_SetUpDone) return static_cast<bool>(_Vehicle);
    _SetUpDone = true;
    // The template is only copied from and stays hidden itself.
    if (TrailRef) TrailRef->gameObject()->SetActive(false);
    _Vehicle = GetComponentInParent<VehicleController>(true);
    if (!_Vehicle) {
        Log::Error("[{0}] VehicleVFX without VehicleController in parent", name());
        SetEnabled(false);
        return false;
    }
    _Vehicle->BeforeResetVehicleAction.Add(this, &VehicleVFX::ResetAllTrails);
    _Vehicle->CollisionAction.Add(this, &VehicleVFX::PlayCollisionParticles);
    _Vehicle->CollisionStayAction.Add(this, &VehicleVFX::CollisionStay);
    // The first vehicle to get here creates the shared holder and later ones reuse it. This
    // vehicle's own object below it collects its trails, so OnDestroy can remove them together.
    Scene* scene = gameObject()->scene();
    if (!SharedEffectsHolder && scene)
        SharedEffectsHolder = scene->CreateGameObject("Effects Holder")->transform();
    if (scene)
        _ParentForEffects =
            scene->CreateGameObject("Effects for " + _Vehicle->name(), SharedEffectsHolder.get())
                ->transform();
    // The reserved capacity doubles as the limit on reports: ReportSurfaceWithoutParticles stops
    // when the list is full, so without this call there would be no room for a first report.
    ReportedSurfaces.reserve(16);
    _ActiveTrails.clear();
    for (const Ref<Wheel>& wheel : _Vehicle->Wheels)
        _ActiveTrails.push_back({wheel, nullptr});
    // Comes after the effects object is made, because the copies are created under it.
    MakeTrailPool();
    return true;
}

void VehicleVFX::MakeTrailPool() {
    if (!TrailRef) return;
    if (TrailPoolSize <= 0) {
        Log::Error("[{0}] VehicleVFX TrailPoolSize is {1}: no skid trails", name(), TrailPoolSize);
        return;
    }
    // An authored size of 100 gives 64 copies, a size of 20 gives 20.
    int size = std::min(TrailPoolSize, MostPooledTrails);
    _FreeTrails.reserve(static_cast<size_t>(size));
    _FadingTrails.reserve(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        TrailRenderer* copy = Instantiate(*TrailRef, _ParentForEffects.get());
        copy->gameObject()->SetActive(false);
        _FreeTrails.push_back(copy);
    }
}

void VehicleVFX::OnDestroy() {
    // The vehicle may already be gone, in which case there is nothing to unsubscribe from.
    if (VehicleController* v = _Vehicle.get()) {
        v->BeforeResetVehicleAction.Remove(this, &VehicleVFX::ResetAllTrails);
        v->CollisionAction.Remove(this, &VehicleVFX::PlayCollisionParticles);
        v->CollisionStayAction.Remove(this, &VehicleVFX::CollisionStay);
    }
    // The vehicle's trails and marks go with it (a car swapped for another leaves no pool behind).
    if (Transform* effects = _ParentForEffects.get()) Destroy(effects->gameObject());
    Behaviour::OnDestroy();
}

void VehicleVFX::Update() {
    UpdateWheelEffects();
}

void VehicleVFX::UpdateWheelEffects() {
    VehicleController* vehicle = _Vehicle.get();
    if (!vehicle) return;
    // Done before the wheels are handled, so a trail that has just finished fading can be used
    // again in the same frame.
    UpdateFadingTrails();
    // One draw is shared by all wheels, so their particles vary together from frame to frame.
    const float r = _EffectsRandom.value();
    const bool visible = vehicle->VehicleIsVisible();
    for (WheelTrail& entry : _ActiveTrails) {
        Wheel* wheel = entry.wheel.get();
        if (!wheel) continue;
        bool slip = wheel->HasForwardSlip() || wheel->HasSideSlip();
        if (!wheel->IsDead() && visible && wheel->CurrentGroundConfig())
            EmitSurfaceParticles(*wheel, r, slip);
        // Trails go on while the car is out of sight, so a mark is there when it comes back into view.
        UpdateTrail(*wheel, slip && !wheel->IsDead() && !wheel->StopEmitFX && wheel->IsGrounded());
    }
}

// The caller has checked that the wheel has a ground config and that the vehicle exists; both are
// dereferenced here without a test.
void VehicleVFX::EmitSurfaceParticles(Wheel& wheel, float r, bool slip) {
    const GroundConfig& g = *wheel.CurrentGroundConfig();
    if (!g.IdleParticles && !g.SlipParticles) return ReportSurfaceWithoutParticles(g);
    ParticleSystem* effect = (slip ? g.SlipParticles : g.IdleParticles).get();
    // A surface with only one of the two effects is accepted: the other state shows nothing and is
    // not reported.
    if (!effect) return;
    VehicleController& vehicle = *_Vehicle;
    float temperature = g.TemperatureDependent ? wheel.WheelTemperature() : 1.0f;
    float speed = 1.0f;
    if (g.SpeedDependent) {
        WheelCollider* collider = wheel.WheelCollider();
        // Rim speed in m/s from revolutions per minute, 2 * pi * radius * rpm / 60. A 0.35 m wheel
        // at 600 rpm gives about 22 m/s, or 0.73 of full emission even when the car stands still.
        float rim = collider ? collider->radius() * Mathf::PI * collider->rpm() / 30.0f : 0.0f;
        speed = Mathf::Clamp01(std::max(vehicle.CurrentSpeed(), rim) / SpeedForFullEmission);
    }
    float k = r * temperature * speed;
    WheelHit hit = wheel.GetHit();
    Vector3 at = wheel.transform()->position();
    Rigidbody* rb = vehicle.RB();
    ParticleSystem::EmitParams p;
    // Height comes from the contact point and the other two coordinates from the wheel, so
    // particles start at ground level under its centre.
    p.position = Vector3(at.x, hit.point.y, at.z);
    p.velocity = hit.sidewaysDir * hit.sidewaysSlip - hit.forwardDir * hit.forwardSlip +
                 (rb ? rb->velocity() : Vector3::zero());
    // Size has a floor of 1 but lifetime has none: with k at 0.2, a start size of 3 becomes 1
    // instead of 0.6, while a 2 s lifetime becomes 0.4 s.
    p.startSize = std::max(k * effect->main.startSize, 1.0f);
    p.startLifetime = k * effect->main.startLifetime;
    p.startColor = effect->main.startColor;
    // Asked last, so a wheel without an effect to show takes nothing from the budget.
    if (TakeEmission()) effect->Emit(p, 1);
}

void VehicleVFX::ReportSurfaceWithoutParticles(const GroundConfig& g) {
    // Configs are told apart by address, so each one is reported at most once by this component.
    if (std::find(ReportedSurfaces.begin(), ReportedSurfaces.end(), &g) != ReportedSurfaces.end()) return;
    if (ReportedSurfaces.size() == ReportedSurfaces.capacity()) return; // reported enough
    ReportedSurfaces.push_back(&g);
    Log::Error("[{0}] Surface {1} has no tyre particles", name(), g.Caption);
}

// Each request adds the density as credit and an emission costs 1. At density 0.25 an empty budget
// reaches 1 on the fourth request, so one in four emits. The cap of 2 keeps unused credit from
// building into a burst.
bool VehicleVFX::TakeEmission() {
    // Lower quality levels emit a share of the particles: every wheel and exhaust draws on one budget.
    EmissionBudget = std::min(EmissionBudget + QualitySettings::current().effectsDensity, 2.0f);
    if (EmissionBudget < 1.0f) return false;
    EmissionBudget -= 1.0f;
    return true;
}

void VehicleVFX::EmitOne(ParticleSystem& effect) {
    // A refused particle is dropped, not postponed.
    if (TakeEmission()) effect.Emit(1);
}

void VehicleVFX::UpdateTrail(Wheel& wheel, bool hasSlip) {
    auto entry = std::find_if(_ActiveTrails.begin(), _ActiveTrails.end(),
                              [&wheel](const WheelTrail& e) { return e.wheel.get() == &wheel; });
    if (entry == _ActiveTrails.end()) return;
    WheelCollider* collider = wheel.WheelCollider();
    float radius = collider ? collider->radius() : 0.0f;
    Transform* view = wheel.WheelView ? wheel.WheelView.get() : wheel.transform();
    // The tyre's lowest point, raised by the offset: with a radius of 0.35 and an offset of 0.05
    // the trail runs 0.30 below the wheel's centre, along the wheel's own up axis.
    Vector3 point = view->position() + wheel.transform()->up() * (OffsetHitHeightForTrail - radius);
    if (hasSlip) {
        TrailRenderer* current = entry->trail.get();
        if (current && (current->transform()->position() - point).magnitude() > MaxTrailJump) {
            // The old trail joins the fading list before a new one is requested, so with an
            // exhausted pool it may come straight back; GetTrail clears it then.
            WaitVisibleTrail(*current);
            current = nullptr;
        }
        if (current) {
            current->transform()->SetPosition(point);
            return;
        }
        TrailRenderer* trail = GetTrail(point);
        if (!trail) return;
        // Attached only after GetTrail has placed and cleared it, keeping its world position.
        trail->transform()->SetParent(wheel.transform(), true);
        entry->trail = trail;
        return;
    }
    if (TrailRenderer* trail = entry->trail.get()) WaitVisibleTrail(*trail);
    entry->trail = nullptr;
}

// Gives null when both lists are empty, which means no pool was made or every trail is under a
// wheel; the wheel then asks again on its next slipping frame.
TrailRenderer* VehicleVFX::GetTrail(Vector3 startPos) {
    TrailRenderer* trail = nullptr;
    if (!_FreeTrails.empty()) {
        trail = _FreeTrails.front().get();
        _FreeTrails.erase(_FreeTrails.begin());
    } else if (!_FadingTrails.empty()) {
        // Pool used up: the trail that has faded longest is taken back before its time.
        trail = _FadingTrails.front().trail.get();
        _FadingTrails.erase(_FadingTrails.begin());
    }
    if (!trail) return nullptr;
    trail->transform()->SetPosition(startPos);
    trail->gameObject()->SetActive(true);
    trail->emitting = true;
    // Cleared after the move, since points left from its last use would otherwise be joined to the
    // new start by a streak.
    trail->Clear();
    return trail;
}

void VehicleVFX::WaitVisibleTrail(TrailRenderer& trail) {
    // Taken off the wheel so that the mark stays on the ground while the car drives on.
    trail.transform()->SetParent(_ParentForEffects.get(), true);
    trail.emitting = false;
    // Points live for `trail.time` seconds, so a trail released at 12 s with a time of 5 is free
    // at 17 s.
    _FadingTrails.push_back({&trail, Time::time() + trail.time});
}

void VehicleVFX::UpdateFadingTrails() {
    double now = Time::time();
    // Looking at the front is enough: trails are appended in order of release and are copies of
    // one template with the same time, so the front expires first.
    while (!_FadingTrails.empty() && _FadingTrails.front().freeAt <= now) {
        if (TrailRenderer* trail = _FadingTrails.front().trail.get()) {
            trail->Clear();
            trail->emitting = true;
            trail->gameObject()->SetActive(false);
            _FreeTrails.push_back(trail);
        }
        // Removed even when the trail object no longer exists; the pool is then one smaller.
        _FadingTrails.erase(_FadingTrails.begin());
    }
}

// Runs on BeforeResetVehicleAction, while the wheels are still at the old place, so the marks stay
// there and the next slip starts a fresh trail.
void VehicleVFX::ResetAllTrails() {
    for (WheelTrail& entry : _ActiveTrails) {
        if (TrailRenderer* trail = entry.trail.get()) WaitVisibleTrail(*trail);
        entry.trail = nullptr;
    }
}

void VehicleVFX::CollisionStay(VehicleController* vehicle, const Collision& collision) {
    VehicleController* own = _Vehicle.get();
    if (!own || own->CurrentSpeed() < StayMinVehicleSpeed) return;
    Rigidbody* other = collision.rigidbody.get();
    Rigidbody* body = own->RB();
    Vector3 ownVelocity = body ? body->velocity() : Vector3::zero();
    // Anything without a rigidbody counts as fixed and always qualifies. For another body the
    // difference decides: 20 against 17 m/s squares to 9 and shows nothing, 20 against 12 squares
    // to 64 and does.
    if (!other || (other->velocity() - ownVelocity).sqrMagnitude() > StayMinRelativeSpeedSqr)
        PlayCollisionParticles(vehicle, collision);
}

void VehicleVFX::PlayCollisionParticles(VehicleController* vehicle, const Collision& collision) {
    VehicleController* own = _Vehicle.get();
    if (!own || !own->VehicleIsVisible()) return;
    float now = Time::time();
    // Impacts and scraping share this timer. Visibility is tested first, so contacts out of sight
    // do not use up the interval.
    if (now - LastCollisionTime < MinTimeBetweenCollisions) return;
    LastCollisionTime = now;
    if (collision.contactCount() == 0) return;
    Vector3 v = collision.relativeVelocity;
    // Only the speed along the contact normal counts: 20 m/s at 30 degrees to a wall gives 10, so
    // a glancing scrape ranks below a head-on hit.
    float strength = v.magnitude() * std::fabs(Vector3::Dot(v.normalized(), collision.GetContact(0).normal));
    GameObject* hit = collision.gameObject();
    ParticleSystem* effect = GetParticlesForCollision(hit ? hit->layer() : 0, strength);
    if (!effect) return;
    // One effect object serves all contacts, moved to each point in turn and played there.
    for (const ContactPoint& contact : collision.contacts) {
        effect->transform()->SetPosition(contact.point);
        effect->Play(true);
    }
}

ParticleSystem* VehicleVFX::GetParticlesForCollision(int layer, float collisionMagnitude) const {
    // The first matching entry wins, so list order matters. The range includes its minimum but not
    // its maximum: with ranges 0 to 5 and 5 to 10, a strength of 5 takes the second. A match
    // without particles returns null, not the default.
    for (const CollissionParticles& entry : CollisionParticlesList) {
        if (MaskExtentions::LayerInMask(entry.CollisionLayer, layer) &&
            entry.MinMagnitudeCollision <= collisionMagnitude &&
            entry.MaxMagnitudeCollision > collisionMagnitude)
            return entry.Particles.get();
    }
    return DefaultCollisionParticles.get();
}

} // namespace crumple
