/*
 * Turns collisions into dents, part damage and loosened parts on a vehicle, and undoes them on
 * repair. Contacts pass a strength test and go into a queue; a fresh impact drains it at once,
 * lasting contacts wait for the next drain. A queued hit changes the CPU-side vertices in the mesh
 * records and leaves damage with the object entries, and one finalizing step per batch then
 * uploads the meshes and applies that damage. Set-up has to come first, since it gathers the
 * records and the centre that hits are measured against, so the entry points call it themselves.
 * Repair runs either at once or as a routine over several frames.
 */
#include "game/Scripts/GamePlay/Damage/VehicleDamageController.h"
#include "engine/core/Log.h"
#include "engine/core/PerlinNoise.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "game/Scripts/GamePlay/Damage/DetachableObject.h"
#include "game/Scripts/GamePlay/Damage/MoveableDO.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"
#include "game/Scripts/Utils/Exts/ActionExtentions.h"
#include <algorithm>
#include <cmath>

namespace crumple {
namespace {
// Vectors no longer than this count as having no direction, which keeps the divisions by length
// away from zero.
constexpr float MinLength = 0.00001f;
// A body lighter than this share of the vehicle hits with the square root of the share.
constexpr float LightBodyMassRatio = 0.1f;
// The direction factor: head-on (normal along the force) and towards the centre score highest.
constexpr float DirectionFactorScale = 0.3f;
// The deformation scale per unit of damage factor and direction factor.
constexpr float DeformScale = 0.01f;
// The gizmo index wraps at this count, so the 21st record overwrites the first.
constexpr int GizmoSlots = 20;

Vector3 Shortened(Vector3 v, float maxLength) {
    return Vector3::ClampMagnitude(v, maxLength);
}

// A zero result makes later dot products 0. For a hit right at the centre, the centre term in
// DoSetDamage then becomes 0 + 1, which is neutral.
Vector3 DirectionOrZero(Vector3 v) {
    float m = v.magnitude();
    return m > MinLength ? v / m : Vector3::zero();
}

// The curve goes from 0 at time 0 to 1 at time 1. SmoothRestoreCar uses its value as the share of
// the way back to the undented shape.
AnimationCurve DefaultSmoothRestoreCurve() {
    return AnimationCurve(
        {Keyframe(0.0f, 0.0f, -0.8f, -0.8f, 0.0f, 0.8f), Keyframe(1.0f, 1.0f, -1.4f, -1.4f, 0.7f, -0.1f)});
}
} // namespace

VehicleDamageController::VehicleDamageController() : SmoothRestoreCurve(DefaultSmoothRestoreCurve()) {}

// Looked up on first use and kept. The result can be null, so callers test it before touching the
// body.
Rigidbody* VehicleDamageController::RB() {
    if (!m_RB) m_RB = GetComponent<Rigidbody>();
    return m_RB.get();
}

crumple::VehicleController* VehicleDamageController::VehicleController() {
    if (!m_VehicleController) m_VehicleController = GetComponent<crumple::VehicleController>();
    return m_VehicleController.get();
}

// Transformed anew on each call, so the centre follows the car while the stored local point stays
// as SetUp left it.
Vector3 VehicleDamageController::CenterPoint() const {
    return transform()->TransformPoint(_LocalCenterPoint);
}

// ---- set-up ----------------------------------------------------------------------------------------

void VehicleDamageController::Start() {
    // SetUp may have run before this, from an early collision or repair; its own guard makes this
    // second call harmless.
    Behaviour::Start();
    SetUp();
}

// Runs its body once. The order matters: filters before colliders, because the second pass looks
// for colliders the first one took, and the centre after both, because it averages their vertices.
void VehicleDamageController::SetUp() {
    if (_IsInited) return;
    if (!VehicleController()) Log::Error("[{0}] VehicleDamageController without VehicleController", name());
    // Both kinds of repair put this mass back, so it has to be read before any damage is dealt.
    _InitialMass = RB() ? RB()->mass() : 0.0f;
    CollectMeshesFromFilters();
    CollectMeshesFromColliders();
    if (_DamageableMeshes.empty())
        Log::Error("DeformMeshes not found (Maybe the 'Read/Write Enabled' checkbox is disabled)");
    for (DetachableObject* part : GetComponentsInChildren<DetachableObject>())
        _DetachableObjects.emplace_back(part);
    for (MoveableDO* part : GetComponentsInChildren<MoveableDO>(true))
        _MoveObjects.emplace_back(part);
    // MoveableDO derives from DamageableObject, so one piece can stand in both lists: it is then
    // pushed by MoveParts and also takes damage through DamageObjects.
    for (DamageableObject* object : GetComponentsInChildren<DamageableObject>())
        _DamageableObjects.emplace_back(object);
    ComputeLocalCenterPoint();
    ReportAuthoringMistakes();
    _IsInited = true;
}

// A listed transform shields its descendants but not itself: the t != ignored test keeps the
// listed object's own mesh deformable. Empty list entries are passed over.
bool VehicleDamageController::IgnoredByAncestor(const Transform* t) const {
    for (const Ref<Transform>& ignored : IgnoreFindInChildsMeshesAndColliders)
        if (ignored && t != ignored.get() && t->IsChildOf(ignored.get())) return true;
    return false;
}

// Keeps a collider from getting a second record. With two records, each would upload its own
// vertices to the same collider and the later one would win.
bool VehicleDamageController::KnownCollider(const crumple::MeshCollider* collider) const {
    return std::any_of(_DamageableMeshes.begin(), _DamageableMeshes.end(),
                       [collider](const DamageMeshData& d) { return d.MeshCollider == collider; });
}

void VehicleDamageController::CollectMeshesFromFilters() {
    for (MeshFilter* filter : GetComponentsInChildren<MeshFilter>()) {
        if (std::find(IgnoreDeformMeshes.begin(), IgnoreDeformMeshes.end(), filter) !=
            IgnoreDeformMeshes.end())
            continue;
        if (IgnoredByAncestor(filter->transform())) continue;
        // A filter with no mesh is passed over silently, while a mesh with no vertices is logged
        // as an error.
        if (!filter->sharedMesh()) continue;
        if (filter->sharedMesh()->vertexCount() == 0) {
            Log::Error("[{0}] deformable mesh has no vertices", filter->name());
            continue;
        }
        DamageMeshData record;
        record.Transform = filter->transform();
        // An own copy, so cars sharing a model dent independently.
        record.Mesh = filter->mesh();
        const std::vector<uint32_t> triangles = record.Mesh->triangles();
        // The collider wants int indices, so they are converted once and shared. Dents move
        // vertices but leave the triangles alone, so later uploads reuse this array.
        record.ColliderTriangles =
            std::make_shared<const std::vector<int>>(triangles.begin(), triangles.end());
        auto* collider = filter->GetComponent<crumple::MeshCollider>();
        bool ignoredCollider =
            collider && std::find(IgnoreDeformColliders.begin(), IgnoreDeformColliders.end(), collider) !=
                            IgnoreDeformColliders.end();
        // With an ignored collider the visible mesh still dents, but the record holds no collider
        // and the collision shape stays as it was.
        if (collider && !ignoredCollider) {
            record.MeshCollider = collider;
            // The collider takes over the visible mesh's geometry, so that record.Verts and
            // ColliderTriangles fit it index for index in later uploads.
            collider->SetMesh(std::make_shared<const std::vector<Vector3>>(record.Mesh->vertices()),
                              record.ColliderTriangles);
        }
        // InitialVerts is the shape a repair returns to, and Verts is the working copy that hits
        // change. Both must keep the same length, as the repairs copy one over the other.
        record.InitialVerts = record.Mesh->vertices();
        record.Verts = record.Mesh->vertices();
        _DamageableMeshes.push_back(std::move(record));
    }
}

// Covers colliders that did not come in with a filter. Each gets a mesh built from its own
// vertices, so the same deforming and upload code serves visible and collision-only shapes.
void VehicleDamageController::CollectMeshesFromColliders() {
    for (crumple::MeshCollider* collider : GetComponentsInChildren<crumple::MeshCollider>()) {
        if (std::find(IgnoreDeformColliders.begin(), IgnoreDeformColliders.end(), collider) !=
            IgnoreDeformColliders.end())
            continue;
        if (IgnoredByAncestor(collider->transform())) continue;
        if (KnownCollider(collider)) continue;
        if (!collider->hasMesh()) continue;
        DamageMeshData record;
        record.Transform = collider->transform();
        record.MeshCollider = collider;
        record.Mesh = std::make_shared<Mesh>(collider->name() + " (collision)");
        record.Mesh->SetVertices(*collider->vertices());
        // A collider may have no triangle list; the record then carries the null pointer on to
        // later uploads.
        if (collider->triangles()) {
            std::vector<uint32_t> triangles(collider->triangles()->begin(), collider->triangles()->end());
            record.Mesh->SetTriangles(std::move(triangles));
        }
        // DeformMesh rejects far meshes by these bounds, so they must be right before the first
        // hit.
        record.Mesh->RecalculateBounds();
        record.ColliderTriangles = collider->triangles();
        record.InitialVerts = record.Mesh->vertices();
        record.Verts = *collider->vertices();
        _DamageableMeshes.push_back(std::move(record));
    }
}

// Averages over vertices, not over meshes, so a dense mesh pulls the centre towards itself: 100
// vertices around x = 0 and 300 around x = 2 give x = 1.5. It runs once, from SetUp, so later
// dents do not shift the centre.
void VehicleDamageController::ComputeLocalCenterPoint() {
    Vector3 sum;
    size_t count = 0;
    for (const DamageMeshData& record : _DamageableMeshes) {
        Vector3 offset = record.Transform->localPosition();
        for (const Vector3& v : record.Verts)
            sum += v + offset;
        count += record.Verts.size();
    }
    // No deformable geometry: the vehicle's own origin stands in for the centre.
    _LocalCenterPoint = count > 0 ? sum / static_cast<float>(count) : Vector3::zero();
}

// Only logs. With MaxContactPoints at 0 or less, OnCollision queues no contact and
// CheckDamageQueue takes none out.
void VehicleDamageController::ReportAuthoringMistakes() const {
    if (DamageDistanceCurve.length() == 0)
        Log::Error("[{0}] VehicleDamageController DamageDistanceCurve is empty: impacts will not dent",
                   name());
    if (MaxContactPoints <= 0)
        Log::Error("[{0}] VehicleDamageController MaxContactPoints is {1}: collisions make no damage", name(),
                   MaxContactPoints);
}

// ---- contacts to the queue -------------------------------------------------------------------------

void VehicleDamageController::OnCollisionEnter(const Collision& collision) {
    OnCollision(collision, false);
}

void VehicleDamageController::OnCollisionStay(const Collision& collision) {
    OnCollision(collision, true);
}

// Something without a rigidbody, or with a kinematic one, hits with full weight. Otherwise the
// mass ratio decides: 60 against 1500 is 0.04, at or below the 0.1 limit, so the factor is
// sqrt(0.04) = 0.2, while a ratio of 0.5 gives 1.
float VehicleDamageController::MassFactorOf(const Collision& col) {
    Rigidbody* other = col.rigidbody.get();
    if (!other || other->isKinematic() || !RB()) return 1.0f;
    float ratio = Mathf::Clamp(other->mass() / RB()->mass(), 0.0f, 1.0f);
    return ratio <= LightBodyMassRatio ? std::sqrt(ratio) : 1.0f;
}

void VehicleDamageController::OnCollision(const Collision& col, bool fromStayCollistion) {
    // The limit is tested once per collision, before its contacts are added, so the queue can end
    // up to one collision's contacts above it.
    if (static_cast<int>(_DamageQueue.size()) > MaxDamageQueueCount) return;
    if (!VehicleController() || !VehicleController()->IsLocalVehicle()) return;
    // A contact can arrive before Start, and the centre used below exists only after set-up.
    SetUp();
    const int n = std::min(MaxContactPoints, col.contactCount());
    const float impulseLength = col.impulse.magnitude();
    // The impulse is scaled and capped so that it can be compared with a speed.
    const float impulseStrength = Mathf::Clamp(impulseLength * ImpulseScale, 0.0f, MaxImpulseMagnitude);
    const float velocityStrength = col.relativeVelocity.magnitude();
    const float massFactor = MassFactorOf(col);
    const bool velocityLarger = velocityStrength >= impulseStrength;
    // A fresh impact is judged by speed alone. A lasting contact may have almost no relative speed
    // and still press hard, so the stronger of the two counts.
    const float strength =
        fromStayCollistion ? std::max(velocityStrength, impulseStrength) : velocityStrength;
    // Written as a negation so that a NaN strength is rejected too. With a DamageFactor of 0.5, a
    // speed of 2 gives exactly 1 and is dropped.
    if (!(strength * DamageFactor > 1.0f)) return;

    Vector3 stayForce, stayNormal;
    // When the impulse is the stronger measure, all contacts of this collision share one force,
    // and its own direction stands in for the surface normal.
    if (fromStayCollistion && !velocityLarger) {
        stayForce = Shortened(col.impulse * ImpulseScale, MaxImpulseMagnitude);
        stayNormal = impulseLength > MinLength ? col.impulse / impulseLength : Vector3::zero();
    }
    const Vector3 center = CenterPoint();
    for (int i = 0; i < n; ++i) {
        const ContactPoint& contact = col.GetContact(i);
        DamageData data;
        data.DamagePoint = contact.point;
        if (!fromStayCollistion) {
            data.DamageForce = col.relativeVelocity;
            data.SurfaceNormal = contact.normal;
        } else {
            // When speed is the stronger measure, the force is the same for each contact but the
            // normal is that contact's own, so both are set anew inside the loop.
            if (velocityLarger) {
                stayForce = col.relativeVelocity;
                stayNormal = contact.normal;
            }
            // A long contact pushes inwards, whichever way the impulse happens to point.
            bool outwards = Vector3::Dot(stayForce, contact.point - center) > 0.0f;
            // Force and normal are flipped together, so their dot product keeps its sign and only
            // the towards-the-centre part of the direction factor changes.
            data.DamageForce = outwards ? -stayForce : stayForce;
            data.SurfaceNormal = outwards ? -stayNormal : stayNormal;
        }
        data.MassFactor = massFactor;
        // Splits object damage among the contacts: with four of them each carries 0.25. Only
        // DamageObjects gets this share; denting, moving and loosening use the full strength.
        data.DamageMultiplier = 1.0f / static_cast<float>(n);
        _DamageQueue.push_back(data);
        if (EnableLogAndGizmo) {
            _CurrentGizmoIndex = (_CurrentGizmoIndex + 1) % GizmoSlots;
            _GizmosData[static_cast<size_t>(_CurrentGizmoIndex)] = {data.DamagePoint, data.SurfaceNormal,
                                                                    data.DamageForce};
        }
    }
    if (EnableLogAndGizmo) {
        if (velocityLarger || !fromStayCollistion)
            Log::Info("relativeVelocity {0}", velocityStrength);
        else
            Log::Info("impuls {0}", impulseStrength);
    }
    // A fresh impact dents in the step it happens.
    if (!fromStayCollistion) CheckDamageQueue();
}

// ---- the queue -------------------------------------------------------------------------------------

void VehicleDamageController::FixedUpdate() {
    // Handles the contacts queued by OnCollisionStay and whatever earlier batches left over.
    CheckDamageQueue();
}

// Takes at most MaxContactPoints records per call and leaves the rest for later steps, which
// bounds the work in one step. Meshes and colliders are uploaded once for the whole batch, not
// once per hit.
void VehicleDamageController::CheckDamageQueue() {
    SetUp();
    for (int taken = 0; !_DamageQueue.empty() && taken < MaxContactPoints; ++taken) {
        // Copied, because pop_front destroys the element that front refers to.
        DamageData data = _DamageQueue.front();
        _DamageQueue.pop_front();
        DoSetDamage(data);
    }
    // DoSetDamage sets this flag only for a hit that got past its checks, so a batch of dropped
    // records costs no upload.
    if (!NeedFinalizeInThisFrame) return;
    FinalizeDamage();
    NeedFinalizeInThisFrame = false;
}

// The curve is read by the squared share of the radius, not the plain one: a point halfway out is
// looked up at 0.25. Callers first check that sqrDistance is below sqrRadius, so the divisor is
// above zero.
float VehicleDamageController::Falloff(float sqrDistance, float sqrRadius) const {
    return DamageDistanceCurve.Evaluate(sqrDistance / sqrRadius);
}

// Samples the curve so that the per-vertex loop reads an array instead of evaluating keys. The
// kept copy of the curve shows when the setting has changed and the table must be rebuilt.
void VehicleDamageController::RefreshFalloffTable() {
    if (!falloffTable_.empty() && falloffTableCurve_ == DamageDistanceCurve) return;
    falloffTableCurve_ = DamageDistanceCurve;
    falloffTable_.resize(FalloffSamples + 2);
    for (int i = 0; i <= FalloffSamples; ++i)
        falloffTable_[static_cast<size_t>(i)] =
            DamageDistanceCurve.Evaluate(static_cast<float>(i) / static_cast<float>(FalloffSamples));
    // A repeated last entry, so that reading entry i + 1 stays inside the table when the share
    // comes out as exactly 1.
    falloffTable_[FalloffSamples + 1] = falloffTable_[FalloffSamples];
}

// Interpolates linearly between two neighbouring samples; a position of 25.5 gives the middle of
// entries 25 and 26. The share must lie between 0 and 1 and the table must be filled, which
// DeformMeshes sees to beforehand.
float VehicleDamageController::FalloffFromTable(float share) const {
    const float at = share * static_cast<float>(FalloffSamples);
    const int i = static_cast<int>(at);
    const float a = falloffTable_[static_cast<size_t>(i)], b = falloffTable_[static_cast<size_t>(i) + 1];
    return a + (b - a) * (at - static_cast<float>(i));
}

void VehicleDamageController::DoSetDamage(const DamageData& data) {
    // A record that is not finite would spread NaN through every mesh it reaches.
    if (!data.DamagePoint.IsFinite() || !data.DamageForce.IsFinite() || !data.SurfaceNormal.IsFinite())
        return;
    // After the cap, m is at most MaxCollisionMagnitude, which keeps the radius below in
    // proportion.
    const Vector3 f = Shortened(data.DamageForce, MaxCollisionMagnitude);
    const float m = f.magnitude();
    const Vector3 u = m > MinLength ? f / m : Vector3::zero();
    const Vector3 c = DirectionOrZero(CenterPoint() - data.DamagePoint);
    // Ranges from 0 to 0.6. A normal-to-force dot of 0.8 and a force-to-centre dot of 0.5 give 0.8
    // * 1.5 * 0.3 = 0.36. A force along the surface, or straight away from the centre, gives 0.
    const float k = Mathf::Clamp(Vector3::Dot(data.SurfaceNormal, u), 0.0f, 1.0f) *
                    (Vector3::Dot(u, c) + 1.0f) * DirectionFactorScale;
    // A glancing hit ends here: no dent, no damage, no event and no finalizing.
    if (k <= MinDirectionFactor) return;
    const float strength = m * DamageFactor * data.MassFactor;
    // Grows linearly with strength. At the force cap, with DamageFactor and MassFactor both 1, it
    // equals MaxDeformRadiusInMaxMag; at half that force it is half as wide.
    const float radius = MaxDeformRadiusInMaxMag * strength / MaxCollisionMagnitude;
    // MassFactor is left out here, so a light body narrows the reach of the dent without lowering
    // this scale.
    const float scale = DamageFactor * k * DeformScale;
    DeformMeshes(data.DamagePoint, f, radius, scale);
    DamageObjects(data.DamagePoint, strength, radius, k, data.DamageMultiplier);
    MoveParts(data.DamagePoint, f, radius, scale);
    LoosenParts(data.DamagePoint, strength, radius, k);
    // Listeners run before the batch is finalized, so the new vertices are not uploaded yet and
    // ApplyDamage has not been called for this hit.
    ActionExtentions::SafeInvoke(OnDamageAction, data);
    NeedFinalizeInThisFrame = true;
}

// ---- deformation -----------------------------------------------------------------------------------

size_t VehicleDamageController::DeformMeshes(Vector3 point, Vector3 f, float radius, float scale) {
    RefreshFalloffTable();
    size_t tested = 0;
    for (DamageMeshData& record : _DamageableMeshes)
        if (record.MeshAlive()) tested += DeformMesh(record, point, f, radius, scale);
    return tested;
}

size_t VehicleDamageController::DeformMesh(DamageMeshData& record, Vector3 point, Vector3 f, float radius,
                                           float scale) const {
    const Transform* t = record.Transform.get();
    // The hit is brought into the mesh's space once, which is cheaper than taking every vertex out
    // to the world.
    const Vector3 local = t->InverseTransformPoint(point);
    // The bounds widened by half the radius: a mesh further away is not looked at vertex by vertex.
    const Bounds& box = record.Mesh->bounds();
    const Vector3 lo = box.center - box.extents, hi = box.center + box.extents;
    const float half = radius * 0.5f;
    if (lo.x > local.x + half || lo.y > local.y + half || lo.z > local.z + half) return 0;
    if (hi.x < local.x - half || hi.y < local.y - half || hi.z < local.z - half) return 0;

    // The part of the displacement that is the same for the whole mesh; the loop multiplies it by
    // each vertex's fall-off and noise.
    const Vector3 move = t->InverseTransformDirection(f) * (scale * DeformMultiplier);
    const float sqrRadius = radius * radius;
    const float noiseSize = static_cast<float>(NoiseSize);
    bool damaged = false;
    for (size_t i = 0; i < record.Verts.size(); ++i) {
        Vector3& v = record.Verts[i];
        const float dx = v.x - local.x, dy = v.y - local.y, dz = v.z - local.z;
        const float sqrDistance = dx * dx + dy * dy + dz * dz;
        // Strictly below, so a radius of zero moves nothing, and the negated form also skips a NaN
        // distance.
        if (!(sqrDistance < sqrRadius)) continue;
        // Sampled from the vertex's position before it moves. Without noise the factor is 1 and
        // the dent follows the fall-off curve alone.
        const float noise = UseNoise ? PerlinNoise::NoiseFast(noiseSize * v.x, noiseSize * v.y) + 0.5f : 1.0f;
        // Must be read before v changes, because NoteMoved needs the old squared dent.
        const float before = record.DentSqr(i);
        v += move * (FalloffFromTable(sqrDistance / sqrRadius) * noise);
        record.NoteMoved(i, before);
        damaged = true;
    }
    // Only ever set here. Writing false for a miss would lose the dent of an earlier hit in the
    // same batch.
    if (damaged) record.Damaged = true;
    return record.Verts.size();
}

void VehicleDamageController::DamageObjects(Vector3 point, float strength, float radius, float k,
                                            float multiplier) {
    const float sqrRadius = radius * radius;
    for (DamageableObjectData& entry : _DamageableObjects) {
        DamageableObject* object = entry.DamageableObject.get();
        // Objects with no health left are skipped, so a broken one gets no further damage until it
        // is restored.
        if (!object || object->Health <= 0.0f) continue;
        const Vector3 centre = object->transform()->TransformPoint(object->LocalCenterPoint());
        const float sqrDistance = (point - centre).sqrMagnitude();
        if (!(sqrDistance < sqrRadius)) continue;
        // The damage is left with the entry; FinalizeDamage calls ApplyDamage on the entries after
        // the batch.
        entry.TrySetMaxDamage(strength * Falloff(sqrDistance, sqrRadius) * k * multiplier);
    }
}

// Shifts whole pieces by the formula used for vertices, without noise and with the distance
// measured to the piece's centre. The move takes effect at once and does not wait for finalizing.
void VehicleDamageController::MoveParts(Vector3 point, Vector3 f, float radius, float scale) {
    const float sqrRadius = radius * radius;
    for (const Ref<MoveableDO>& part : _MoveObjects) {
        if (!part || part->Health <= 0.0f) continue;
        const Vector3 centre = part->transform()->TransformPoint(part->LocalCenterPoint());
        const float sqrDistance = (point - centre).sqrMagnitude();
        if (!(sqrDistance < sqrRadius)) continue;
        // MoveObject adds the vector to the local position unchanged, so it has to be turned into
        // the part's axes first.
        const Vector3 lf = part->transform()->InverseTransformDirection(f);
        part->MoveObject(lf * scale * Falloff(sqrDistance, sqrRadius) * DeformMultiplier);
    }
}

// Compares distances in the part's own space. Each check point within reach sends its own force,
// so one hit can call SetDamageForce several times on the same part.
void VehicleDamageController::LoosenParts(Vector3 point, float strength, float radius, float k) {
    const float sqrRadius = radius * radius;
    for (const Ref<DetachableObject>& part : _DetachableObjects) {
        if (!part) continue;
        const Vector3 local = part->transform()->InverseTransformPoint(point);
        for (const Vector3& checkPoint : part->DamageCheckPoints) {
            const float sqrDistance = (checkPoint - local).sqrMagnitude();
            if (sqrDistance < sqrRadius) part->SetDamageForce(strength * k * Falloff(sqrDistance, sqrRadius));
        }
    }
}

// ---- after a batch ---------------------------------------------------------------------------------

void VehicleDamageController::FinalizeDamage() {
    UploadMeshes();
    for (DamageableObjectData& entry : _DamageableObjects)
        entry.ApplyDamage();
}

// The vertices go in first, because normals and bounds are worked out from them. The two flags let
// the smooth repair skip that work on its in-between steps.
void VehicleDamageController::UploadVertices(DamageMeshData& record, bool normals, bool bounds) {
    record.Mesh->SetVertices(record.Verts);
    if (normals) record.Mesh->RecalculateNormals();
    if (bounds) record.Mesh->RecalculateBounds();
}

void VehicleDamageController::UploadCollider(DamageMeshData& record, bool clearFirst) {
    if (!record.MeshCollider) return;
    if (clearFirst) record.MeshCollider->ClearMesh();
    // The collider gets a copy of its own, since Verts goes on changing with later hits and repair
    // steps.
    record.MeshCollider->SetMesh(std::make_shared<const std::vector<Vector3>>(record.Verts),
                                 record.ColliderTriangles);
}

void VehicleDamageController::UploadMeshes() {
    for (DamageMeshData& record : _DamageableMeshes) {
        // Untouched meshes are skipped, so the cost of a batch follows the number of dented
        // meshes.
        if (!record.Damaged) continue;
        if (record.MeshAlive()) UploadVertices(record, CalculateNormals, true);
        UploadCollider(record, true);
        record.Damaged = false;
    }
}

// Compares squared dents and takes a single root at the end: a largest square of 0.09 gives 0.3,
// in the mesh's local units.
float VehicleDamageController::MaxDentDistance() const {
    float largest = 0.0f;
    for (const DamageMeshData& record : _DamageableMeshes)
        largest = std::max(largest, record.DentSqrMax());
    return std::sqrt(largest);
}

// ---- repair ----------------------------------------------------------------------------------------

void VehicleDamageController::RestoreCar() {
    // Ends a smooth repair still under way, so that two do not write the same vertices. The flag
    // is cleared by hand because a stopped routine does not reach its last line.
    StopAllRoutines();
    restoring_ = false;
    if (SmoothMeshRestore)
        StartRoutine(SmoothRestoreCar());
    else
        ForceRestoreCar();
    // Raised right away in both modes; a smooth repair has only been started by then, not
    // finished.
    ActionExtentions::SafeInvoke(OnRestoreAction);
}

void VehicleDamageController::RestoreMeshesAtOnce(bool colliders) {
    for (DamageMeshData& record : _DamageableMeshes) {
        if (!record.MeshAlive()) continue;
        std::copy(record.InitialVerts.begin(), record.InitialVerts.end(), record.Verts.begin());
        // Every vertex is back at its start, so the largest dent is 0.
        record.NoteAllMoved(0.0f);
        UploadVertices(record, CalculateNormals, true);
        // The shape just uploaded is the final one, so a dent still waiting for its upload is
        // cancelled.
        record.Damaged = false;
    }
    if (!colliders) return;
    for (DamageMeshData& record : _DamageableMeshes)
        UploadCollider(record, true);
}

void VehicleDamageController::RestoreDamageableObjects() {
    for (DamageableObjectData& entry : _DamageableObjects)
        if (entry.DamageableObject) entry.DamageableObject->RestoreObject();
}

void VehicleDamageController::RestoreMoveObjects() {
    for (const Ref<MoveableDO>& part : _MoveObjects)
        if (part) part->RestoreObject();
}

void VehicleDamageController::ForceRestoreCar() {
    SetUp();
    Rigidbody* body = RB();
    if (MoveCarWhileRestoring && body) {
        // Keeps the heading and drops pitch and roll: a car on its side with a yaw of 90 is stood
        // upright, still facing 90. The lift gives it room to turn.
        const float yaw = transform()->eulerAngles().y;
        body->MovePosition(body->position() + Vector3::up() * RestoreLift);
        body->MoveRotation(Quaternion::AngleAxis(yaw, Vector3::up()));
    }
    RestoreMeshesAtOnce(true);
    for (const Ref<DetachableObject>& part : _DetachableObjects)
        if (part) part->RestoreObject();
    RestoreDamageableObjects();
    RestoreMoveObjects();
    // Set after the parts are back, so the car ends with its starting mass whatever happened while
    // they were restored.
    if (body) body->SetMass(_InitialMass);
}

Routine VehicleDamageController::SmoothRestoreCar() {
    SetUp();
    restoring_ = true;
    if (Rigidbody* body = RB()) {
        body->SetMass(_InitialMass);
        body->SetVelocity(Vector3::zero());
        body->SetAngularVelocity(Vector3::zero());
        if (MoveCarWhileRestoring) {
            // Physics must not pull at the body while the lift routine and the mesh steps are
            // running.
            body->SetIsKinematic(true);
            RoutineHandle lift = StartRoutine(ChangeRigidbody());
            co_await WaitFor(lift);
        }
    }
    // Parts still on the car come back at once; the ones lying about, one by one.
    for (const Ref<DetachableObject>& part : _DetachableObjects) {
        if (!part) continue;
        if (part->IsDetached()) co_await WaitForSeconds(RestorePartDelay);
        // Tested again, because the part may have been destroyed during the wait.
        if (part) part->RestoreObject();
    }
    RestoreMoveObjects();

    // The shapes to blend from, taken after the waits above. A mesh that is not alive leaves an
    // empty entry, which the size check in the loop then skips.
    std::vector<std::vector<Vector3>> start(_DamageableMeshes.size());
    for (size_t r = 0; r < _DamageableMeshes.size(); ++r)
        if (_DamageableMeshes[r].MeshAlive()) start[r] = _DamageableMeshes[r].Mesh->vertices();
    float t = 0.0f;
    while (true) {
        t += Time::deltaTime() * SmoothRestoreSpeed;
        const float c = SmoothRestoreCurve.Evaluate(t);
        for (size_t r = 0; r < _DamageableMeshes.size(); ++r) {
            DamageMeshData& record = _DamageableMeshes[r];
            if (!record.MeshAlive() || start[r].size() != record.Verts.size()) continue;
            float largest = 0.0f;
            for (size_t i = 0; i < record.Verts.size(); ++i) {
                // Blends from the fixed start shape, not from the last step, so errors do not add
                // up: from 1.2 to 1.0 with c = 0.25 gives 1.15.
                record.Verts[i] = start[r][i] + (record.InitialVerts[i] - start[r][i]) * c;
                largest = std::max(largest, record.DentSqr(i));
            }
            record.NoteAllMoved(largest);
            // Normals and bounds wait for the last step: the shape is still moving.
            UploadVertices(record, false, false);
            // The collider follows each step without being cleared first, so it does not stand
            // empty in between.
            UploadCollider(record, false);
        }
        co_await WaitForNextFrame();
        // Tested after the step, so the one that reaches 1 is still shown. At a speed of 1 and
        // 0.02 s frames this takes about 50 frames.
        if (t >= 1.0f) break;
    }
    for (DamageMeshData& record : _DamageableMeshes) {
        if (!record.MeshAlive()) continue;
        // Copies the exact shape, because the curve's last value need not be exactly 1, and
        // catches up on the normals and bounds left out of the loop.
        std::copy(record.InitialVerts.begin(), record.InitialVerts.end(), record.Verts.begin());
        record.NoteAllMoved(0.0f);
        UploadVertices(record, CalculateNormals, true);
    }
    RestoreDamageableObjects();
    if (Rigidbody* body = RB()) body->SetIsKinematic(false);
    restoring_ = false;
}

// Lifts the body and turns it upright in physics steps. The factor 2 makes it take half the time
// of the mesh blend: at a speed of 1 and 0.02 s steps, t grows by 0.04, about 25 steps.
Routine VehicleDamageController::ChangeRigidbody() {
    Rigidbody* body = RB();
    if (!body) co_return;
    // Start and target are fixed before the loop; reading them again on each step would make the
    // car climb further and further.
    const Vector3 startPos = body->position();
    const Vector3 targetPos = startPos + Vector3::up() * RestoreLift;
    const Quaternion startRot = transform()->rotation();
    const Quaternion targetRot = Quaternion::AngleAxis(transform()->eulerAngles().y, Vector3::up());
    float t = 0.0f;
    while (true) {
        t += Time::fixedDeltaTime() * SmoothRestoreSpeed * 2.0f;
        body->MovePosition(Vector3::Lerp(startPos, targetPos, t));
        body->MoveRotation(Quaternion::Lerp(startRot, targetRot, t));
        co_await WaitForFixedUpdate();
        if (t >= 1.0f) break;
    }
}

// ---- settings --------------------------------------------------------------------------------------

void VehicleDamageController::CopySettings(const VehicleDamageController& other) {
    // Copies the tuning only. Of the fields registered below, the ignore lists and
    // EnableLogAndGizmo are left alone, as the lists name objects belonging to one particular car.
    DamageFactor = other.DamageFactor;
    MaxCollisionMagnitude = other.MaxCollisionMagnitude;
    MaxImpulseMagnitude = other.MaxImpulseMagnitude;
    MaxDeformRadiusInMaxMag = other.MaxDeformRadiusInMaxMag;
    DeformMultiplier = other.DeformMultiplier;
    // The fall-off table needs no reset here: the next DeformMeshes sees that the curve differs
    // and rebuilds it.
    DamageDistanceCurve = other.DamageDistanceCurve;
    MaxContactPoints = other.MaxContactPoints;
    MaxDamageQueueCount = other.MaxDamageQueueCount;
    UseNoise = other.UseNoise;
    NoiseSize = other.NoiseSize;
    CalculateNormals = other.CalculateNormals;
    MoveCarWhileRestoring = other.MoveCarWhileRestoring;
    SmoothMeshRestore = other.SmoothMeshRestore;
    SmoothRestoreSpeed = other.SmoothRestoreSpeed;
    SmoothRestoreCurve = AnimationCurve(other.SmoothRestoreCurve.keys());
}

// Registers the authored fields by name. CopySettings keeps a separate list, so a new tuning value
// that should be copied between cars has to be added in both places.
void VehicleDamageController::Fields(FieldSet<VehicleDamageController>& f) {
    f.Add("DamageFactor", &VehicleDamageController::DamageFactor);
    f.Add("MaxCollisionMagnitude", &VehicleDamageController::MaxCollisionMagnitude);
    f.Add("MaxImpulseMagnitude", &VehicleDamageController::MaxImpulseMagnitude);
    f.Add("MaxDeformRadiusInMaxMag", &VehicleDamageController::MaxDeformRadiusInMaxMag);
    f.Add("DeformMultiplier", &VehicleDamageController::DeformMultiplier);
    f.Add("DamageDistanceCurve", &VehicleDamageController::DamageDistanceCurve);
    f.Add("MaxContactPoints", &VehicleDamageController::MaxContactPoints);
    f.Add("MaxDamageQueueCount", &VehicleDamageController::MaxDamageQueueCount);
    f.Add("UseNoise", &VehicleDamageController::UseNoise);
    f.Add("NoiseSize", &VehicleDamageController::NoiseSize);
    f.Add("CalculateNormals", &VehicleDamageController::CalculateNormals);
    f.Add("MoveCarWhileRestoring", &VehicleDamageController::MoveCarWhileRestoring);
    f.Add("SmoothMeshRestore", &VehicleDamageController::SmoothMeshRestore);
    f.Add("SmoothRestoreCurve", &VehicleDamageController::SmoothRestoreCurve);
    f.Add("SmoothRestoreSpeed", &VehicleDamageController::SmoothRestoreSpeed);
    f.Add("IgnoreDeformMeshes", &VehicleDamageController::IgnoreDeformMeshes);
    f.Add("IgnoreDeformColliders", &VehicleDamageController::IgnoreDeformColliders);
    f.Add("IgnoreFindInChildsMeshesAndColliders",
          &VehicleDamageController::IgnoreFindInChildsMeshesAndColliders);
    f.Add("EnableLogAndGizmo", &VehicleDamageController::EnableLogAndGizmo);
}

CRUMPLE_REGISTER_COMPONENT(VehicleDamageController)

} // namespace crumple
