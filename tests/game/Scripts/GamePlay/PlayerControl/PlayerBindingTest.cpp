// Binding the player's set of components to vehicles: the base's activation rules, rebinding from one car
// to another, vehicles that are not cars, the process-wide instance and the platform's template, and
// entering and leaving cars.
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"
#include "tests/game/Scripts/GamePlay/PlayerControl/PlayerTestWorld.h"

namespace crumple::test {
namespace {

// A plain player-bound component, to watch the base's behaviour on its own.
class ProbePlayerPart : public InitializePlayer {
    CRUMPLE_COMPONENT(ProbePlayerPart)
};

// The first frame switches an unbound component's object off, and Initialize switches it on again.
// Callers therefore need not activate it themselves.
TEST(InitializePlayer, WithoutATargetItWaitsInactiveUntilBound) {
    PlayerTestWorld world;
    CarController* car = world.SpawnSedan();
    auto* part = world.scene().CreateGameObject("Part")->AddComponent<ProbePlayerPart>();
    world.Step();
    EXPECT_FALSE(part->gameObject()->activeSelf());
    EXPECT_FALSE(part->IsInitialized());

    EXPECT_TRUE(part->Initialize(car));
    EXPECT_TRUE(part->gameObject()->activeSelf());
    EXPECT_EQ(part->Vehicle(), car);
    // Vehicle() and Car() give the same object here because the vehicle is a car. For other
    // vehicles Car() is null.
    EXPECT_EQ(part->Car(), car);
}

TEST(InitializePlayer, BindsToItsTargetBeforeTheFirstFrame) {
    PlayerTestWorld world;
    CarController* car = world.SpawnSedan();
    GameObject* o = world.scene().CreateGameObject("Part");
    // Kept inactive while the component is added, so the target is in place before activation sets
    // the component going.
    o->SetActive(false);
    auto* part = o->AddComponent<ProbePlayerPart>();
    part->TargetVehicle = car;
    o->SetActive(true);
    // One frame is enough: the component binds itself to TargetVehicle without any call to
    // Initialize.
    world.Step();
    EXPECT_TRUE(part->IsInitialized());
    EXPECT_TRUE(o->activeSelf());
}

TEST(InitializePlayer, BindingToNoVehicleIsLoggedAndLeavesAPlainComponentActive) {
    PlayerTestWorld world;
    auto* part = world.scene().CreateGameObject("Part")->AddComponent<ProbePlayerPart>();
    // Has to exist before the call, since it can only hold what is logged during its lifetime.
    LogCapture log;
    EXPECT_FALSE(part->Initialize(nullptr));
    EXPECT_TRUE(log.Contains("Error initialize player: Car is null", LogLevel::Error));
    // No frame has run yet, so this shows what the failed call itself does: it leaves the object
    // as it was. The player controller reacts differently, as the next test shows.
    EXPECT_TRUE(part->gameObject()->activeSelf());
    EXPECT_FALSE(part->IsInitialized());
}

TEST(PlayerController, BindingToNoVehicleDestroysThePlayerController) {
    PlayerTestWorld world;
    PlayerController* player = world.SpawnPlayer();
    ASSERT_TRUE(player);
    // A Ref turns empty when its object is destroyed, whereas the raw pointer would be left
    // dangling and could not be tested.
    Ref<PlayerController> handle = player;
    LogCapture log;
    EXPECT_FALSE(player->Initialize(nullptr));
    EXPECT_TRUE(log.Contains("Error initialize player: Car is null", LogLevel::Error));
    // The destruction is deferred, so the handle is checked only after a frame has passed.
    world.Step();
    EXPECT_FALSE(handle);
}

TEST(PlayerController, RebindingUnbindsTheFirstCarCompletelyBeforeBindingTheSecond) {
    PlayerTestWorld world;
    CarController* first = world.SpawnSedan({0.0f, 0.6f, 0.0f}, 0.0f, "First");
    // Ten metres to the side, so the two cars never touch and each one's state comes from the
    // binding alone.
    CarController* second = world.SpawnSedan({10.0f, 0.6f, 0.0f}, 0.0f, "Second");
    PlayerController* player = world.SpawnPlayer();
    ASSERT_TRUE(player && first && second);
    ASSERT_TRUE(player->Initialize(first));
    // Gives the first car time to start its engine. Without a running engine, the check that
    // rebinding stops it would prove nothing.
    world.StepSeconds(1.5f);
    ASSERT_TRUE(first->EngineIsOn());
    EXPECT_TRUE(first->IsPlayerVehicle());
    CarControllerInput* input = PlayerTestWorld::InputOf(player);
    CameraController* camera = PlayerTestWorld::CameraOf(player);
    // The input is cast to the interface type before comparing, because that is the type
    // CarControl() hands out.
    EXPECT_EQ(first->CarControl(), static_cast<ICarControl*>(input));

    // No Uninitialize in between: binding to a new car has to release the old one by itself. The
    // checks on the first car follow without a frame, so its release must be complete when the
    // call returns.
    ASSERT_TRUE(player->Initialize(second));
    EXPECT_FALSE(first->EngineIsOn()) << "the car left behind has its engine stopped";
    EXPECT_FALSE(first->IsPlayerVehicle());
    EXPECT_EQ(first->CarControl(), nullptr) << "the input is no longer its control source";
    EXPECT_TRUE(second->IsPlayerVehicle());
    EXPECT_EQ(second->CarControl(), static_cast<ICarControl*>(input));
    // The input and the camera are not bound by the test. The player controller passes the new car
    // on to them, and both have to be active again afterwards.
    EXPECT_EQ(input->Car(), second);
    EXPECT_EQ(camera->Car(), second);
    EXPECT_TRUE(input->gameObject()->activeInHierarchy());
    EXPECT_TRUE(camera->gameObject()->activeInHierarchy());
    // The listener moves with the player: off the car left behind (at the end of the frame), onto the new
    // one.
    world.StepSeconds(0.05f);
    EXPECT_EQ(first->GetComponent<AudioListener>(), nullptr);
    auto* listener = second->GetComponent<AudioListener>();
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->isActiveAndEnabled());
    // Bound again to the same car: the listener it takes off is not the one it puts back.
    ASSERT_TRUE(player->Initialize(second));
    // The old listener is removed only at the end of the frame. Checking before that could find
    // the one about to vanish and miss a car left with none.
    world.StepSeconds(0.05f);
    listener = second->GetComponent<AudioListener>();
    ASSERT_NE(listener, nullptr) << "the car keeps a listener";
    EXPECT_TRUE(listener->isActiveAndEnabled());
}

TEST(PlayerController, AVehicleThatIsNotACarIsBoundWithoutACar) {
    PlayerTestWorld world;
    GameObject* o = world.scene().CreateGameObject("Cart");
    o->AddComponent<Rigidbody>();
    // The base vehicle class on a bare body, with no engine, gears or control source of a car.
    auto* vehicle = o->AddComponent<VehicleController>();
    PlayerController* player = world.SpawnPlayer();
    ASSERT_TRUE(player->Initialize(vehicle));
    EXPECT_EQ(player->Vehicle(), vehicle);
    // A null car is a valid state while bound, so code in the player's parts has to check Car()
    // before using it.
    EXPECT_EQ(player->Car(), nullptr);
    EXPECT_TRUE(vehicle->IsPlayerVehicle());
    EXPECT_EQ(PlayerTestWorld::InputOf(player)->Vehicle(), vehicle);
    EXPECT_EQ(PlayerTestWorld::CameraOf(player)->Vehicle(), vehicle);
    // Runs the input and the camera for a few frames, where following the null car would show up
    // as a crash.
    world.Step(3);

    player->Uninitialize();
    EXPECT_FALSE(vehicle->IsPlayerVehicle());
    // Unbinding switches the player's object off but does not destroy it, so it can be bound
    // again.
    EXPECT_FALSE(player->gameObject()->activeSelf());
}

TEST(PlayerController, GetOrCreateReusesTheLiveInstanceAndReplacesADestroyedOne) {
    PlayerTestWorld world;
    PlayerController* first = PlayerController::GetOrCreatePlayerController();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "PlayerController") << "the computer's template";
    EXPECT_EQ(PlayerController::GetOrCreatePlayerController(), first);
    // Saved as a number because the pointer is useless after the destruction, and a new object
    // could even be given the same address.
    int firstId = first->GetInstanceID();
    Destroy(first->gameObject());
    world.Step();
    // A destroyed player is reported as null and not as a stale pointer. This is what lets the
    // next call create a new one.
    EXPECT_EQ(PlayerController::Instance(), nullptr);
    PlayerController* second = PlayerController::GetOrCreatePlayerController();
    ASSERT_TRUE(second);
    EXPECT_NE(second->GetInstanceID(), firstId) << "a new one from the template";
    EXPECT_EQ(PlayerController::Instance(), second);
}

TEST(PlayerController, APhoneGetsTheMobileTemplate) {
    // The flag reaches InputOptions::mobile, the one setting in which this world differs from a
    // computer's.
    PlayerTestWorld world(true);
    PlayerController* player = PlayerController::GetOrCreatePlayerController();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->name(), "PlayerController_ForMobile");
}

TEST(PlayerController, EnteringAllowsLeavingAndLeavingReportsTheCar) {
    PlayerTestWorld world;
    CarController* car = world.SpawnSedan();
    car->EnterInCar();
    // The test spawns no player itself, so a non-null instance here was brought in by EnterInCar.
    PlayerController* player = PlayerController::Instance();
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->CanExitFromCar);
    EXPECT_EQ(player->Car(), car);
    CarController* left = nullptr;
    player->OnExitAction.Add([&](CarController* c) { left = c; });

    // Gives the freshly created player a frame to start up before the key arrives.
    world.Step();
    world.Tap(KeyCode::F); // the input's leave action
    // The event passes on the car that was left, although the player is already unbound when the
    // test looks at it.
    EXPECT_EQ(left, car);
    EXPECT_FALSE(player->IsInitialized());
    EXPECT_FALSE(player->gameObject()->activeSelf());
    EXPECT_FALSE(car->IsPlayerVehicle());
    EXPECT_TRUE(player->CanExitFromCar) << "only entering sets it";
    EXPECT_EQ(PlayerController::Instance(), player) << "the player controller stays alive";
}

TEST(PlayerController, LeavingIsRefusedUnlessEnteredAndTheCarSideNeedsAPlayer) {
    PlayerTestWorld world;
    CarController* car = world.SpawnSedan();
    car->ExitFromCar(); // no player controller yet: nothing happens
    PlayerController* player = world.SpawnPlayer();
    // Binding directly does not set CanExitFromCar, which only entering does. The refusal below
    // depends on this.
    ASSERT_TRUE(player->Initialize(car));
    int exits = 0;
    player->OnExitAction.Add([&](CarController*) { ++exits; });
    car->ExitFromCar();
    EXPECT_EQ(exits, 0);
    // A refused exit changes nothing: no event is raised and the player stays bound.
    EXPECT_TRUE(player->IsInitialized());
}

TEST(PlayerController, DestroyingThePlayerReleasesItsCar) {
    PlayerTestWorld world;
    CarController* car = world.SpawnSedan();
    PlayerController* player = world.SpawnPlayer();
    ASSERT_TRUE(player->Initialize(car));
    Destroy(player->gameObject());
    world.Step();
    EXPECT_FALSE(car->IsPlayerVehicle());
    // The car must let go of its control source too, since the input is destroyed along with the
    // player and a pointer kept to it would dangle.
    EXPECT_EQ(car->CarControl(), nullptr);
}

} // namespace
} // namespace crumple::test
