// One four-wheel 1 500 kg chassis on a flat ground plane, driving at 10 m/s:
//  - BM_WheelVehicleStep/<substeps>: our wheel colliders' work for one fixed step of the vehicle (4 rays,
//    the sub-steps, the result on the body);
//  - BM_BulletRaycastVehicleStep: Bullet's btRaycastVehicle::updateVehicle on the same chassis and ground;
//  - the *WorldStep rows: the whole physics step of each (rigid-body integration included).
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/WheelVehicle.h"
#include "tests/engine/physics/WheelChassis.h"
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>

using namespace crumple;
using crumple::test::WheelChassis;

namespace {

// Both cars use this 0.02 s step, which is what makes their rows comparable.
constexpr float kDt = 0.02f;
const Vector3 kCruise(0, 0, 10);

// The constructor does all the untimed work: it builds the car, lets it settle, then gets it
// rolling, so the timed loops start from a car already at speed. `world` and `vehicle` are plain
// pointers to objects held through `engine`, so they are valid only as long as this struct is.
struct OurCar {
    Engine engine;
    PhysicsWorld* world;
    WheelChassis chassis;
    WheelVehicle* vehicle;

    explicit OurCar(int substeps) {
        world = engine.AddSystem(std::make_unique<PhysicsWorld>());
        engine.activeScene().CreateGameObject("Ground")->AddComponent<PlaneCollider>();
        chassis = WheelChassis::Build(engine.activeScene(), Vector3::zero());
        // The same count is given twice, so the 40 has nothing to choose between and each
        // benchmark row keeps to its own sub-step count.
        chassis.wheels[0]->ConfigureVehicleSubsteps(40.0f, substeps, substeps);
        // 100 steps of 0.02 s give the suspension 2 s to come to rest before the car is set
        // moving.
        for (int i = 0; i < 100; ++i)
            engine.Step(kDt);
        chassis.body->SetVelocity(kCruise);
        chassis.SetMotor(300.0f, false, true);
        // Another 0.2 s with the motor on, so timing does not start on the jump from standstill to
        // 10 m/s.
        for (int i = 0; i < 10; ++i)
            engine.Step(kDt);
        // The scene holds a single chassis, so the first vehicle is the one built above; `front()`
        // needs the list to be filled by now.
        vehicle = world->impl().vehicles.front().get();
    }
};

void BM_WheelVehicleStep(benchmark::State& state) {
    OurCar car(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Put back on each pass so that every iteration starts from the same speed instead of
        // drifting with the forces of the last one. The call is inside the loop, so its small cost
        // is part of the result.
        car.chassis.body->SetVelocity(kCruise);
        car.vehicle->Step(kDt);
    }
    // Read back from the vehicle rather than from the argument, so the report shows the count that
    // the last step really used.
    state.counters["substeps"] = static_cast<double>(car.vehicle->lastSubsteps());
}
// With a 0.02 s step these arguments mean sub-steps of 20 ms, 1 ms and 0.2 ms.
BENCHMARK(BM_WheelVehicleStep)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

// Steps the physics world directly instead of going through `engine.Step`, which keeps the
// engine's other per-frame work out of the figure.
void BM_WheelCarWorldStep(benchmark::State& state) {
    OurCar car(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        car.chassis.body->SetVelocity(kCruise);
        car.world->FixedStep(kDt);
    }
}
BENCHMARK(BM_WheelCarWorldStep)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

// Bullet's own vehicle with the same mass, geometry, suspension and ground.
struct BulletCar {
    // Members are constructed in the order they are declared, and `world` takes the addresses of
    // the four above it, so keep them ahead of it. `ground` needs `planeShape` in the same way.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape planeShape{btVector3(0, 1, 0), 0};
    // A mass of 0 is how Bullet marks a body as static.
    btRigidBody ground{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &planeShape)};
    btBoxShape box{btVector3(0.9f, 0.25f, 2.1f)};
    btCompoundShape compound;
    std::unique_ptr<btRigidBody> chassis;
    btDefaultVehicleRaycaster raycaster{&world};
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btRaycastVehicle> vehicle;

    BulletCar() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.addRigidBody(&ground);
        // Object origin at ride height, centre of mass 0.1 m above it, shell 0.45 m above it.
        compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.35f, 0)), &box);
        btVector3 inertia;
        compound.calculateLocalInertia(WheelChassis::kMass, inertia);
        // Bullet puts a body's origin at its centre of mass, so the start height is the ride
        // height plus 0.1 m. The box above is offset by 0.35 m for the same reason: 0.45 - 0.1.
        btTransform start(btQuaternion::getIdentity(), btVector3(0, WheelChassis::kRideHeight + 0.1f, 0));
        btRigidBody::btRigidBodyConstructionInfo info(WheelChassis::kMass, nullptr, &compound, inertia);
        // With no motion state given, Bullet takes the initial pose from this field.
        info.m_startWorldTransform = start;
        chassis = std::make_unique<btRigidBody>(info);
        // A body that Bullet put to sleep would be skipped by the solver and make the world step
        // look cheaper than it is.
        chassis->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(chassis.get());
        float sprung = WheelChassis::kMass / 4.0f;
        tuning.m_suspensionStiffness = 35000.0f / sprung; // Bullet scales by the chassis mass
        tuning.m_suspensionCompression = 4500.0f / sprung;
        tuning.m_suspensionDamping = 4500.0f / sprung;
        tuning.m_maxSuspensionTravelCm = WheelChassis::kTravel * 100.0f;
        tuning.m_frictionSlip = 1.0f;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.get(), &raycaster);
        // Axis indices for right, up and forward: X, Y and Z, which matches the cruise velocity
        // along +Z.
        vehicle->setCoordinateSystem(0, 1, 2);
        for (size_t i = 0; i < 4; ++i) {
            Vector3 m = WheelChassis::kMounts[i];
            // The mounts are measured from the object origin, but Bullet wants them relative to
            // the centre of mass, hence 0.1 m less in height. The last argument marks the first
            // two wheels as front wheels.
            vehicle->addWheel(btVector3(m.x, m.y - 0.1f, m.z), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                              WheelChassis::kTravel, WheelChassis::kRadius, tuning, i < 2);
        }
        // As a registered action, the vehicle is updated inside every `stepSimulation`, both while
        // settling here and in the world step row.
        world.addAction(vehicle.get());
        // With a sub-step limit of 0, Bullet advances by exactly the time passed in, without
        // accumulating or interpolating, so one call is one step.
        for (int i = 0; i < 100; ++i)
            world.stepSimulation(kDt, 0, kDt);
        chassis->setLinearVelocity(btVector3(0, 0, 10));
        // Wheels 2 and 3 are the ones added above without the front flag.
        vehicle->applyEngineForce(850.0f, 2);
        vehicle->applyEngineForce(850.0f, 3);
        for (int i = 0; i < 10; ++i)
            world.stepSimulation(kDt, 0, kDt);
    }
};

// Calls the vehicle update alone. Nothing integrates the chassis between passes, so it stays in
// the pose the constructor left it in, and only its velocity has to be put back.
void BM_BulletRaycastVehicleStep(benchmark::State& state) {
    BulletCar car;
    for (auto _ : state) {
        car.chassis->setLinearVelocity(btVector3(0, 0, 10));
        car.vehicle->updateVehicle(kDt);
    }
}
BENCHMARK(BM_BulletRaycastVehicleStep)->Unit(benchmark::kMicrosecond);

void BM_BulletRaycastCarWorldStep(benchmark::State& state) {
    BulletCar car;
    for (auto _ : state) {
        car.chassis->setLinearVelocity(btVector3(0, 0, 10));
        car.world.stepSimulation(kDt, 0, kDt);
    }
}
BENCHMARK(BM_BulletRaycastCarWorldStep)->Unit(benchmark::kMicrosecond);

} // namespace
