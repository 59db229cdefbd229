// Damage costs on the real sedan (48.5k vertices in its deformable meshes), headless, one core:
//  - BM_DeformImpact/0: one 50 km/h frontal record against every deformable mesh: the bounds test, the
//    vertex loop and the noise (what one record costs in step D5). /1: a hit at the car's centre with the
//    full 3 m radius, so every mesh passes the bounds test and most vertices are bent.
//  - BM_DeformImpactReference/0 and /1: a plain loop that reads and writes each of the same vertices once,
//    in the same arrays: how near memory speed the vertex loop runs.
//  - BM_DamageQueueStep/20: twenty sedans hitting a wall at once, one collision begin each (three records)
//    per physics step, with the mesh upload, the normals and the collision-hull rebuild of the world step.
//    BM_DamageQueueStepWorldOnly/20 is the same world step without the hits: the difference is the damage.
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/Damage/VehicleDamageController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace crumple;

namespace {

constexpr float kDt = 0.02f;
constexpr float k50Kph = 50.0f / 3.6f;

struct Lab {
    AssetDatabase assets{CRUMPLE_SOURCE_DIR "/assets"};
    Engine engine;
    PhysicsWorld* world = nullptr;
    std::vector<VehicleDamageController*> cars;

    explicit Lab(int count) {
        world = engine.AddSystem(std::make_unique<PhysicsWorld>());
        if (!SceneManager::Get().OpenNow("crash_lab")) return;
        GameObject* prefab = assets.LoadTemplate("templates/vehicles/sedan.json");
        for (int i = 0; i < count; ++i) {
            GameObject* car =
                Instantiate(*prefab, {-60.0f - 6.0f * i, 0.02f, -40.0f}, Quaternion::identity());
            cars.push_back(car->GetComponent<VehicleDamageController>());
        }
        for (int i = 0; i < 50; ++i)
            engine.Step(kDt);
    }
    bool ok() const { return !cars.empty() && cars.front(); }
};

// The shortened force, radius and deformation scale a head-on record of `speed` gets (steps D1-D4).
struct Hit {
    Vector3 point, force;
    float radius, scale;
};

Hit HeadOn(const VehicleDamageController& d, Vector3 point, float speed) {
    const float k = 0.6f; // head-on, towards the centre
    const float strength = speed * d.DamageFactor;
    return {point, Vector3(0, 0, -speed), d.MaxDeformRadiusInMaxMag * strength / d.MaxCollisionMagnitude,
            d.DamageFactor * k * 0.01f};
}

Hit ForCase(const VehicleDamageController& d, int which) {
    Transform* t = d.transform();
    if (which == 0) return HeadOn(d, t->TransformPoint({0.0f, 0.6f, 2.39f}), k50Kph);
    Hit h = HeadOn(d, t->TransformPoint({0.0f, 0.9f, 0.0f}), d.MaxCollisionMagnitude);
    h.radius = d.MaxDeformRadiusInMaxMag;
    return h;
}

void BM_DeformImpact(benchmark::State& state) {
    Lab lab(1);
    if (!lab.ok()) return state.SkipWithError("the crash lab does not load");
    VehicleDamageController& d = *lab.cars.front();
    Hit hit = ForCase(d, static_cast<int>(state.range(0)));
    size_t tested = 0;
    float sign = 1.0f;
    for (auto _ : state) {
        // Back and forth, so the shape stays where it was over millions of hits.
        tested = d.DeformMeshes(hit.point, hit.force * sign, hit.radius, hit.scale);
        sign = -sign;
    }
    size_t total = 0;
    for (const DamageMeshData& m : d.DamageableMeshes())
        total += m.Verts.size();
    state.counters["vertices"] = static_cast<double>(total);
    state.counters["tested"] = static_cast<double>(tested);
    state.counters["tests/s"] =
        benchmark::Counter(static_cast<double>(tested), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DeformImpact)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DeformImpactReference(benchmark::State& state) {
    Lab lab(1);
    if (!lab.ok()) return state.SkipWithError("the crash lab does not load");
    VehicleDamageController& d = *lab.cars.front();
    Hit hit = ForCase(d, static_cast<int>(state.range(0)));
    // The same vertex arrays the impact tests, copied so the reference may write them.
    size_t tested = d.DeformMeshes(hit.point, Vector3::zero(), hit.radius, 0.0f);
    std::vector<std::vector<Vector3>> arrays;
    size_t taken = 0;
    for (const DamageMeshData& m : d.DamageableMeshes()) {
        if (taken >= tested) break;
        arrays.push_back(m.Verts);
        taken += m.Verts.size();
    }
    float delta = 1e-6f;
    for (auto _ : state) {
        for (std::vector<Vector3>& verts : arrays)
            for (Vector3& v : verts)
                v.z += delta;
        benchmark::ClobberMemory();
        delta = -delta;
    }
    state.counters["tested"] = static_cast<double>(taken);
    state.counters["tests/s"] =
        benchmark::Counter(static_cast<double>(taken), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DeformImpactReference)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Three contacts across the front bumper, as the wall reports them, with the car's closing speed.
Collision WallBegin(const VehicleDamageController& d) {
    Collision col;
    Transform* t = d.transform();
    for (float x : {-0.84f, 0.0f, 0.84f}) {
        ContactPoint c;
        c.point = t->TransformPoint({x, 0.55f, 2.39f});
        c.normal = t->TransformDirection(Vector3::back());
        col.contacts.push_back(c);
    }
    col.relativeVelocity = t->TransformDirection(Vector3::back()) * k50Kph;
    return col;
}

void QueueStep(benchmark::State& state, bool hits) {
    Lab lab(static_cast<int>(state.range(0)));
    if (!lab.ok()) return state.SkipWithError("the crash lab does not load");
    std::vector<Collision> begins;
    for (VehicleDamageController* d : lab.cars) {
        d->SmoothMeshRestore = false;
        d->MoveCarWhileRestoring = false;
        begins.push_back(WallBegin(*d));
    }
    int step = 0;
    for (auto _ : state) {
        if (hits)
            for (size_t i = 0; i < lab.cars.size(); ++i)
                lab.cars[i]->OnCollision(begins[i], false);
        lab.world->FixedStep(kDt);
        if (++step % 25 != 0) continue;
        // A repaired car every half second of hits, so the dents stay the size a crash makes.
        state.PauseTiming();
        for (VehicleDamageController* d : lab.cars)
            d->ForceRestoreCar();
        lab.world->FixedStep(kDt);
        state.ResumeTiming();
    }
}

void BM_DamageQueueStep(benchmark::State& state) {
    QueueStep(state, true);
}
BENCHMARK(BM_DamageQueueStep)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_DamageQueueStepWorldOnly(benchmark::State& state) {
    QueueStep(state, false);
}
BENCHMARK(BM_DamageQueueStepWorldOnly)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
