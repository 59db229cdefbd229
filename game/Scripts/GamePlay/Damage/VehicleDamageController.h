#pragma once
// Turns a vehicle's contacts into damage. At start it collects what below the vehicle can be damaged:
// deformable meshes, detachable parts, damageable objects and moveable parts. Each collision becomes up to
// MaxContactPoints records in a first-in-first-out queue; every physics step a bounded number of them is
// applied: nearby vertices bend, moveable parts are pushed, health damage is gathered and panels are
// loosened. After each batch the bent meshes are uploaded (with their colliders) and the health damage is
// applied. RestoreCar repairs everything, at once or as a short animation.
#include "engine/core/Action.h"
#include "engine/core/AnimationCurve.h"
#include "engine/scene/Behaviour.h"
#include "game/Scripts/GamePlay/Damage/DamageData.h"
#include "game/Scripts/GamePlay/Damage/DamageMeshData.h"
#include "game/Scripts/GamePlay/Damage/DamageableObjectData.h"
#include <array>
#include <deque>
#include <vector>

namespace crumple {

class Collision;
class DetachableObject;
class MeshCollider;
class MeshFilter;
class MoveableDO;
class Rigidbody;
class VehicleController;
template <typename T> class FieldSet;

class VehicleDamageController : public Behaviour {
    CRUMPLE_COMPONENT(VehicleDamageController)
public:
    VehicleDamageController();
    VehicleDamageController(const VehicleDamageController& other) = default;

    // Authored.
    float DamageFactor = 1.0f;           // 0..5, global damage scale
    float MaxCollisionMagnitude = 50.0f; // longest damage vector; the strength with the full radius
    float MaxImpulseMagnitude = 35.0f;   // of the impulse × 0.001
    float MaxDeformRadiusInMaxMag = 3.0f;
    float DeformMultiplier = 0.3f;
    // Falloff weight by the squared-distance ratio 0..1; every vehicle authors it.
    AnimationCurve DamageDistanceCurve;
    int MaxContactPoints = 3;
    int MaxDamageQueueCount = 200;
    bool UseNoise = true;
    int NoiseSize = 10;
    bool CalculateNormals = true;
    bool MoveCarWhileRestoring = true;
    bool SmoothMeshRestore = true;
    AnimationCurve SmoothRestoreCurve;
    float SmoothRestoreSpeed = 2.0f;
    std::vector<Ref<crumple::MeshFilter>> IgnoreDeformMeshes;
    std::vector<Ref<crumple::MeshCollider>> IgnoreDeformColliders;
    std::vector<Ref<Transform>> IgnoreFindInChildsMeshesAndColliders;
    bool EnableLogAndGizmo = false;

    struct GizmoData {
        Vector3 ContactPoint, Normal, Force;
    };

    Action<const DamageData&> OnDamageAction;
    Action<> OnRestoreAction;

    Rigidbody* RB();
    crumple::VehicleController* VehicleController();
    Transform* TR() const { return transform(); }
    bool IsInited() const { return _IsInited; }
    Vector3 LocalCenterPoint() const { return _LocalCenterPoint; }
    Vector3 CenterPoint() const;
    float InitialMass() const { return _InitialMass; }
    const std::vector<DamageMeshData>& DamageableMeshes() const { return _DamageableMeshes; }
    const std::vector<Ref<DetachableObject>>& DetachableObjects() const { return _DetachableObjects; }
    const std::vector<DamageableObjectData>& DamageableObjects() const { return _DamageableObjects; }
    const std::vector<Ref<MoveableDO>>& MoveObjects() const { return _MoveObjects; }
    const std::deque<DamageData>& DamageQueue() const { return _DamageQueue; }
    const std::array<GizmoData, 20>& GizmosData() const { return _GizmosData; }
    int CurrentGizmoIndex() const { return _CurrentGizmoIndex; }
    // A smooth repair is running.
    bool IsRestoring() const { return restoring_; }

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;

    // Contacts of the vehicle (and of its loose panels, as collision begins) to the queue.
    void OnCollision(const Collision& col, bool fromStayCollistion);
    void CheckDamageQueue();
    void DoSetDamage(const DamageData& data);
    void FinalizeDamage();

    // Step of one record: bends every deformable mesh near `point` (world) by the shortened force `f`
    // within radius `radius`, with deformation scale `scale`. Returns the vertices it tested (the meshes the
    // bounds test let through). Public for the benchmarks.
    size_t DeformMeshes(Vector3 point, Vector3 f, float radius, float scale);

    void RestoreCar();
    void ForceRestoreCar();
    Routine SmoothRestoreCar();
    Routine ChangeRigidbody();

    void CopySettings(const VehicleDamageController& otherController);

    // The largest distance of any vertex from its undamaged place, in metres of the mesh's own space.
    float MaxDentDistance() const;

    // Below this a direction factor drops the record: the hit glanced off.
    static constexpr float MinDirectionFactor = 0.02f;
    static constexpr float ImpulseScale = 0.001f;
    static constexpr float RestorePartDelay = 0.1f; // s between two detached parts coming back
    static constexpr float RestoreLift = 1.0f;      // m
    // Samples of the falloff table over the squared-distance share 0..1; linear between them (the curve's
    // smooth keys differ from it by well under 0.1 %).
    static constexpr int FalloffSamples = 1024;

    static void Fields(FieldSet<VehicleDamageController>& f);

private:
    void SetUp();
    void CollectMeshesFromFilters();
    void CollectMeshesFromColliders();
    void ComputeLocalCenterPoint();
    void ReportAuthoringMistakes() const;
    bool IgnoredByAncestor(const Transform* t) const;
    bool KnownCollider(const crumple::MeshCollider* collider) const;
    float MassFactorOf(const Collision& col);
    float Falloff(float sqrDistance, float sqrRadius) const;
    // The falloff curve sampled finely (rebuilt when the curve changes): vertex loops read it instead of
    // evaluating the curve for every vertex.
    void RefreshFalloffTable();
    float FalloffFromTable(float share) const;
    // Vertices tested, 0 when the bounds test rejects the mesh.
    size_t DeformMesh(DamageMeshData& record, Vector3 point, Vector3 f, float radius, float scale) const;
    void DamageObjects(Vector3 point, float strength, float radius, float k, float multiplier);
    void MoveParts(Vector3 point, Vector3 f, float radius, float scale);
    void LoosenParts(Vector3 point, float strength, float radius, float k);
    void UploadMeshes();
    static void UploadVertices(DamageMeshData& record, bool normals, bool bounds);
    static void UploadCollider(DamageMeshData& record, bool clearFirst);
    void RestoreMeshesAtOnce(bool colliders);
    void RestoreDamageableObjects();
    void RestoreMoveObjects();

    Ref<Rigidbody> m_RB;
    Ref<crumple::VehicleController> m_VehicleController;
    std::vector<DamageMeshData> _DamageableMeshes;
    std::vector<Ref<DetachableObject>> _DetachableObjects;
    std::vector<DamageableObjectData> _DamageableObjects;
    std::vector<Ref<MoveableDO>> _MoveObjects;
    Vector3 _LocalCenterPoint;
    bool _IsInited = false;
    std::deque<DamageData> _DamageQueue;
    float _InitialMass = 0.0f;
    bool NeedFinalizeInThisFrame = false;
    int _CurrentGizmoIndex = 0;
    std::array<GizmoData, 20> _GizmosData{};
    bool restoring_ = false;
    std::vector<float> falloffTable_;
    AnimationCurve falloffTableCurve_;
};

} // namespace crumple
