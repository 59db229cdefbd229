// BM_BulletWorldStepCars/<n>: the reference for BM_WorldStepCars — Bullet's own raycast vehicles, n of them
// in one Bullet world with the same chassis (mass, shell, centre of mass), wheels, suspension, ground plane
// and 5 m × 8 m spacing, cruising at about 10 m/s, one 0.02 s step per iteration.
#include "tests/engine/physics/WheelChassis.h"
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <memory>
#include <vector>

using crumple::Vector3;
using crumple::test::WheelChassis;

namespace {

// The benchmark builds its field of cars once, outside the timed loop, and then times one
// drive-and-simulate step per iteration. The constructor lays the cars on a grid, lets them
// settle, and brings them to cruising speed through the same step function the timed loop calls.
// Each car is a rigid body paired with a vehicle action at the same index, and the world advances
// both.
constexpr float kDt = 0.02f;

// Member order matters: the world takes the addresses of the dispatcher, broadphase, solver and
// configuration, so these must be declared before it.
struct BulletCars {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape planeShape{btVector3(0, 1, 0), 0};
    // Zero mass makes the body static in Bullet.
    btRigidBody ground{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &planeShape)};
    // Bullet takes half extents, so the shell measures 1.8 × 0.5 × 4.2 m.
    btBoxShape box{btVector3(0.9f, 0.25f, 2.1f)};
    btCompoundShape compound;
    btDefaultVehicleRaycaster raycaster{&world};
    btRaycastVehicle::btVehicleTuning tuning;
    std::vector<std::unique_ptr<btRigidBody>> chassis;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;

    explicit BulletCars(int n) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.addRigidBody(&ground);
        // A body's origin is its centre of mass, so raising the box by 0.35 puts the mass 0.1 m
        // below the shell's underside.
        compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.35f, 0)), &box);
        btVector3 inertia;
        compound.calculateLocalInertia(WheelChassis::kMass, inertia);
        float sprung = WheelChassis::kMass / 4.0f;
        tuning.m_suspensionStiffness = 35000.0f / sprung; // Bullet scales by the chassis mass
        tuning.m_suspensionCompression = 4500.0f / sprung;
        tuning.m_suspensionDamping = 4500.0f / sprung;
        tuning.m_maxSuspensionTravelCm = WheelChassis::kTravel * 100.0f;
        tuning.m_frictionSlip = 1.0f;
        // Columns of a near-square grid: 1000 cars give 32, so car 999 stands in column 7, row 31,
        // at x = 35, z = 248.
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        for (int i = 0; i < n; ++i) {
            btVector3 at(static_cast<float>(i % side) * 5.0f, WheelChassis::kRideHeight + 0.1f,
                         static_cast<float>(i / side) * 8.0f);
            btRigidBody::btRigidBodyConstructionInfo info(WheelChassis::kMass, nullptr, &compound, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
            auto body = std::make_unique<btRigidBody>(info);
            // A sleeping car would drop out of the simulation and make the step look cheaper.
            body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body.get());
            auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), &raycaster);
            // Right is x, up is y and forward is z.
            vehicle->setCoordinateSystem(0, 1, 2);
            for (size_t w = 0; w < 4; ++w) {
                Vector3 m = WheelChassis::kMounts[w];
                vehicle->addWheel(btVector3(m.x, m.y - 0.1f, m.z), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                  WheelChassis::kTravel, WheelChassis::kRadius, tuning, w < 2);
            }
            // The world keeps a raw pointer and updates the vehicle in each step; the vectors
            // below own both objects.
            world.addAction(vehicle.get());
            chassis.push_back(std::move(body));
            vehicles.push_back(std::move(vehicle));
        }
        // One second to settle on the suspension. With zero substeps allowed, Bullet advances by
        // exactly the time given.
        for (int i = 0; i < 50; ++i)
            world.stepSimulation(kDt, 0, kDt);
        for (auto& body : chassis)
            body->setLinearVelocity(btVector3(0, 0, 10));
        for (int i = 0; i < 10; ++i)
            Step();
    }
    // Hold about 10 m/s, as the BM_WorldStepCars cars do.
    void Step() {
        for (size_t i = 0; i < vehicles.size(); ++i) {
            // Proportional control: at 9.5 m/s each rear wheel gets 100 / radius, and above 10 m/s
            // the force turns negative.
            float force = (10.0f - chassis[i]->getLinearVelocity().z()) * 200.0f / WheelChassis::kRadius;
            vehicles[i]->applyEngineForce(force, 2);
            vehicles[i]->applyEngineForce(force, 3);
        }
        world.stepSimulation(kDt, 0, kDt);
    }
};

void BM_BulletWorldStepCars(benchmark::State& state) {
    BulletCars cars(static_cast<int>(state.range(0)));
    for (auto _ : state)
        cars.Step();
    state.counters["cars"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_BulletWorldStepCars)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
