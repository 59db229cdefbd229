// The chase camera on the real sedan: yaw targets when reversing and sliding, the manual-rotation hold,
// the obstacle check (static walls block, bodies never do), the g-force offset, the speed shake, the
// persisted preset and finding or creating the rendering camera.
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Time.h"
#include "game/Scripts/GamePlay/VehicleComponents/Trailer/ITrailerHitch.h"
#include "tests/game/Scripts/GamePlay/PlayerControl/PlayerTestWorld.h"
#include <algorithm>
#include <cmath>

namespace crumple::test {
namespace {

// Indexes into the camera's preset list, in the order the C key steps through it. Index 1, the far
// chase, is written as a plain number in the tests. Reordering the presets means changing these
// values too.
constexpr int CloseChase = 0;
constexpr int FirstPerson = 2;
constexpr int HighView = 3;

// Builds a world with a sedan and a bound player. The constructor returns early if either fails to
// spawn and leaves the later pointers null, so a test has to assert ok() before it uses them.
struct CameraRig {
    explicit CameraRig(int storedPreset = -1,
                       std::function<void(CarController&, PlayerController&)> before = {}) {
        // The stored index has to be in place before Initialize, which picks the starting preset.
        // The default of -1 writes nothing.
        if (storedPreset >= 0) KeyValueStore::Shared().SetInt("CameraIndex0", storedPreset);
        car = world.SpawnSedan();
        player = world.SpawnPlayer();
        if (!car || !player) return;
        input = PlayerTestWorld::InputOf(player);
        camera = PlayerTestWorld::CameraOf(player);
        // Runs when car and player exist but are not yet bound, so a moved seat, a removed camera
        // or an added hitch is already there when Initialize looks for it.
        if (before) before(*car, *player);
        EXPECT_TRUE(player->Initialize(car));
        world.StepSeconds(1.0f); // the car settles on its wheels and starts its engine
    }
    bool ok() const { return car && player && camera; }
    Transform* mount() const { return camera->CameraParentTransform.get(); }

    PlayerTestWorld world;
    CarController* car = nullptr;
    PlayerController* player = nullptr;
    CarControllerInput* input = nullptr;
    CameraController* camera = nullptr;
};

TEST(CameraController, SlidingTurnsTheYawHalfWayBlendingToTheFullAngleBackward) {
    struct Case {
        float velocityAngle, yaw;
    };
    // Up to 90 degrees the yaw is the angle times 0.5, so 45 gives 22.5. Beyond that the factor
    // climbs from 0.5 at 90 to 1 at 180: 135 is half way, the factor is 0.75 and 135 * 0.75 =
    // 101.25.
    const Case cases[] = {{0.0f, 0.0f},      {45.0f, 22.5f},   {-45.0f, -22.5f},  {90.0f, 45.0f},
                          {135.0f, 101.25f}, {180.0f, 180.0f}, {-180.0f, -180.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(CameraController::SlideYaw(c.velocityAngle, 0.5f), c.yaw, 1e-4f) << c.velocityAngle;
}

TEST(CameraController, ReversingOnTheGroundSwingsTheViewBackward) {
    CameraRig rig;
    ASSERT_TRUE(rig.ok());
    rig.world.Press(KeyCode::S);
    rig.world.StepSeconds(3.0f);
    ASSERT_LT(rig.car->CurrentGear(), 0) << "holding brake at a stop engages reverse";
    // CurrentSpeed is positive in reverse as well; the direction shows in the negative gear.
    ASSERT_GT(rig.car->CurrentSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(rig.camera->TargetHorizontalRotation(), 180.0f);
    // The yaw pivot has swung most of the way round.
    float yaw = Quaternion::Angle(rig.camera->HorizontalRotation->localRotation(), Quaternion::identity());
    // Quaternion::Angle has no sign, so this accepts a swing to either side. The margin of 30
    // degrees allows for a pivot that is still easing toward its target of 180.
    EXPECT_GT(yaw, 150.0f);
}

TEST(CameraController, InTheSeatOnTheRightTheHeadTurnsTheOtherWayWithinItsLimit) {
    CameraRig rig(FirstPerson, [](CarController& car, PlayerController&) {
        // Taking the absolute value of x puts the seat on the right whichever side the sedan has
        // it on, and leaves height and depth alone.
        Vector3 seat = car.FirstPersonCameraPos->localPosition();
        car.FirstPersonCameraPos->SetLocalPosition({std::fabs(seat.x), seat.y, seat.z});
    });
    ASSERT_TRUE(rig.ok());
    ASSERT_EQ(rig.camera->ActivePresetIndex(), FirstPerson);
    rig.world.Press(KeyCode::S);
    rig.world.StepSeconds(4.0f);
    ASSERT_LT(rig.car->CurrentGear(), 0);
    // The target is the full half turn with its sign reversed for this seat. The limited value
    // stops 10 degrees short of it, and the pivot also shifts 0.15 m to the left.
    EXPECT_FLOAT_EQ(rig.camera->TargetHorizontalRotation(), -180.0f);
    EXPECT_NEAR(rig.camera->LimitedHorizontalRotation(), -170.0f, 1.0f);
    EXPECT_NEAR(rig.camera->HorizontalRotation->localPosition().x, -0.15f, 0.002f);
}

TEST(CameraController, AResetSnapsTheViewBehindTheCar) {
    CameraRig rig;
    ASSERT_TRUE(rig.ok());
    rig.world.Press(KeyCode::S);
    rig.world.StepSeconds(3.0f);
    rig.world.Release(KeyCode::S);
    // The view has to be well turned before the reset, or the check for less than one degree would
    // pass without any snap. Easing back from over 90 degrees could not get there within one tap.
    ASSERT_GT(Quaternion::Angle(rig.camera->HorizontalRotation->localRotation(), Quaternion::identity()),
              90.0f);
    rig.world.Tap(KeyCode::R);
    EXPECT_FLOAT_EQ(rig.camera->TargetHorizontalRotation(), 0.0f);
    EXPECT_LT(Quaternion::Angle(rig.camera->HorizontalRotation->localRotation(), Quaternion::identity()),
              1.0f);
}

TEST(CameraController, InTheAirAtSpeedTheRigLooksAlongTheVelocity) {
    CameraRig rig;
    ASSERT_TRUE(rig.ok());
    Rigidbody* body = rig.car->RB();
    // From 60 m up the car is still falling after a second. With ordinary gravity it then drops at
    // about 10 m/s while moving at 20 m/s, some 26 degrees below level, which leaves room for both
    // angle checks.
    body->SetPosition({0.0f, 60.0f, 0.0f});
    body->SetVelocity({0.0f, 0.0f, 20.0f});
    // Without spin the car stays close to level as it falls, so its forward axis and its velocity
    // point apart and the test can tell which one the camera follows.
    body->SetAngularVelocity(Vector3::zero());
    rig.world.StepSeconds(1.0f);
    ASSERT_FALSE(rig.car->VehicleIsGrounded());
    Vector3 velocity = body->velocity();
    ASSERT_LT(velocity.y, -5.0f) << "falling";
    Vector3 look = rig.camera->transform()->forward();
    EXPECT_LT(Vector3::Angle(look, velocity), 8.0f) << "pitched down along the fall, not level with the car";
    EXPECT_GT(Vector3::Angle(look, rig.car->transform()->forward()), 15.0f);
}

TEST(CameraController, AManualTurnHoldsForFiveSecondsOfDrivingOnly) {
    CameraRig rig;
    ASSERT_TRUE(rig.ok());
    // On a computer the mouse turns the view while its left button is held.
    rig.world.input->devices().SetMouseButton(0, true);
    // Two units per frame over four frames add up to the 8 degrees expected below. The axis
    // returns to 0 before the button is let go, so no further turn is added.
    rig.world.SetAxis("Mouse X", 2.0f);
    rig.world.Step(4);
    rig.world.SetAxis("Mouse X", 0.0f);
    rig.world.input->devices().SetMouseButton(0, false);
    rig.world.Step(2);
    ASSERT_TRUE(rig.camera->СameraWasRotatedManually());
    EXPECT_NEAR(rig.camera->TargetHorizontalRotation(), 8.0f, 1e-4f) << "one degree per unit, four frames";

    // Eight seconds is longer than the five-second hold, so a countdown that ran while standing
    // would have ended by now.
    rig.world.StepSeconds(8.0f);
    EXPECT_TRUE(rig.camera->СameraWasRotatedManually()) << "standing still freezes the countdown";
    EXPECT_NEAR(rig.camera->TargetHorizontalRotation(), 8.0f, 1e-4f);

    rig.world.Press(KeyCode::W);
    float driven = 0.0f;
    // Only frames above 1 m/s are added to driven, so the time spent pulling away is left out. The
    // cap of 1000 frames ends the loop if the hold never does, and the check on driven then fails.
    for (int frame = 0; frame < 1000 && rig.camera->СameraWasRotatedManually(); ++frame) {
        rig.world.Step();
        if (rig.car->CurrentSpeed() > 1.0f) driven += PlayerTestWorld::kFrame;
    }
    EXPECT_NEAR(driven, 5.0f, 0.1f) << "seconds above 1 m/s before automatic yaw resumes";
}

TEST(CameraController, AStaticWallBlocksTheViewButABodyNeverDoes) {
    // Each pass gets a fresh rig, and the Rigidbody is the only difference between the two walls.
    // It is kinematic so that the wall stays in place instead of falling.
    for (bool body : {false, true}) {
        CameraRig rig;
        ASSERT_TRUE(rig.ok());
        ASSERT_EQ(rig.camera->ActivePresetIndex(), CloseChase);
        float freeZ = rig.mount()->position().z;
        GameObject* wall = rig.world.scene().CreateGameObject("Wall");
        wall->transform()->SetPosition({0.0f, 1.5f, -3.5f});
        if (body) wall->AddComponent<Rigidbody>()->SetIsKinematic(true);
        wall->AddComponent<BoxCollider>()->SetSize({10.0f, 6.0f, 0.5f});
        rig.world.Step(3);
        float z = rig.mount()->position().z;
        if (body) {
            EXPECT_NEAR(z, freeZ, 0.05f) << "another car between them never blocks";
        } else {
            // 0.1 m in front of the wall's face (at z = -3.25), toward the car.
            EXPECT_GT(z, -3.25f);
            // A gap of 0.1 m from the face puts the mount at about z = -3.15, inside the range
            // from -3.25 to -3.0.
            EXPECT_LT(z, -3.0f);
        }
    }
}

// A crate or a police car between the camera and the car is drawn see-through while it is in the way (the
// camera never jumps in for it), gets its own look back once clear, and the car's own parts never fade.
TEST(CameraController, ABodyInTheWayIsSeeThroughUntilItIsClear) {
    CameraRig rig;
    ASSERT_TRUE(rig.ok());
    GameObject* crate = rig.world.scene().CreateGameObject("Crate");
    crate->transform()->SetPosition({0.0f, 1.5f, -3.5f});
    crate->AddComponent<Rigidbody>()->SetIsKinematic(true);
    crate->AddComponent<BoxCollider>()->SetSize({3.0f, 3.0f, 0.5f});
    auto* renderer = crate->AddComponent<MeshRenderer>();
    auto paint = std::make_shared<Material>("Crate", Color(0.6f, 0.4f, 0.2f));
    renderer->SetSharedMaterials({paint});
    rig.world.Step(3);
    ASSERT_EQ(renderer->sharedMaterials().size(), 1u);
    const MaterialPtr faded = renderer->sharedMaterial();
    // The renderer is given another material instead of having its own changed. Other objects may
    // share paint, as the post further down does, and would turn transparent along with the crate.
    EXPECT_NE(faded, paint);
    EXPECT_TRUE(faded->isTransparent());
    EXPECT_FLOAT_EQ(faded->color.a, CameraOccluderFade::kFadedOpacity);
    EXPECT_EQ(paint->color.a, 1.0f) << "the shared material itself is left alone";
    for (Renderer* own : rig.car->gameObject()->GetComponentsInChildren<Renderer>())
        EXPECT_FALSE(rig.camera->occluderFade().IsFaded(*own)) << own->name();

    crate->transform()->SetPosition({30.0f, 1.5f, -3.5f});
    rig.world.Step(2);
    // This compares pointers: the renderer has to get the very same material back, not a copy that
    // looks like it.
    EXPECT_EQ(renderer->sharedMaterial(), paint) << "clear of the view, it looks as before";
    EXPECT_EQ(rig.camera->occluderFade().fadedCount(), 0u);

    // A narrow post off the middle of the view still hides a side of the car: half way along the sight
    // line to the car's right side, clear of the line to its middle.
    Vector3 eye = rig.camera->MainCamera->transform()->position();
    // The sight line ends beside the target point, at the car's half width times FadeSightSpread
    // along its right axis. The post at the middle of that line is only 0.2 m wide, so a single
    // line to the car's centre would miss it.
    Vector3 right =
        rig.camera->TargetPoint() +
        rig.car->transform()->right() * (rig.car->Bounds().extents.x * CameraController::FadeSightSpread);
    GameObject* post = rig.world.scene().CreateGameObject("Post");
    post->transform()->SetPosition((eye + right) * 0.5f);
    post->AddComponent<Rigidbody>()->SetIsKinematic(true);
    post->AddComponent<BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
    auto* postRenderer = post->AddComponent<MeshRenderer>();
    postRenderer->SetSharedMaterials({paint});
    rig.world.Step(2);
    EXPECT_TRUE(rig.camera->occluderFade().IsFaded(*postRenderer));
    post->transform()->SetPosition({30.0f, 1.0f, 30.0f});
    rig.world.Step(2);

    // The seat view has nothing between the eye and the car.
    crate->transform()->SetPosition({0.0f, 1.5f, -3.5f});
    rig.world.Step(2);
    rig.world.Tap(KeyCode::C);
    rig.world.Tap(KeyCode::C);
    ASSERT_EQ(rig.camera->ActivePresetIndex(), FirstPerson);
    rig.world.Step();
    EXPECT_EQ(renderer->sharedMaterial(), paint);
}

// Into and out of the seat the view cuts: a glide from behind the car to the driver's eyes would pass
// through the body. Between outside views it still glides.
TEST(CameraController, ViewChangesIntoAndOutOfTheSeatCutAndNeverPassThroughTheBody) {
    // Starting at preset 1 makes the three taps lead to the seat, to the high view and round to
    // the close chase, which covers a cut in, a cut out and a glide.
    CameraRig rig(1); // far chase
    ASSERT_TRUE(rig.ok());
    Camera* camera = rig.camera->MainCamera.get();
    ASSERT_NE(camera, nullptr);
    // The camera position is taken into the car's space to match its Bounds. The seat itself lies
    // within the body, so a camera within 0.2 m of it is not counted as passing through.
    auto insideBody = [&] {
        Vector3 local = rig.car->transform()->InverseTransformPoint(camera->transform()->position());
        Bounds box = rig.car->Bounds();
        Vector3 seat = rig.car->FirstPersonCameraPos->position();
        bool atSeat = (camera->transform()->position() - seat).magnitude() < 0.2f;
        return box.Contains(local) && !atSeat;
    };
    for (int preset : {FirstPerson, HighView}) {
        rig.world.Tap(KeyCode::C);
        ASSERT_EQ(rig.camera->ActivePresetIndex(), preset);
        EXPECT_FALSE(rig.camera->IsSoftMoving()) << preset << ": a cut";
        // A glide could enter the body many frames after the key press, so 50 frames are checked
        // one by one instead of just the first.
        for (int i = 0; i < 50; ++i) {
            rig.world.Step();
            ASSERT_FALSE(insideBody()) << preset << ", frame " << i;
        }
        if (preset == FirstPerson)
            EXPECT_LT(
                (camera->transform()->position() - rig.car->FirstPersonCameraPos->position()).magnitude(),
                0.2f);
    }
    rig.world.Tap(KeyCode::C);
    EXPECT_TRUE(rig.camera->IsSoftMoving()) << "high view to close chase glides";
}

TEST(CameraController, AcceleratingPullsTheCameraBackByTheFilteredSpeedChange) {
    CameraRig rig;
    ASSERT_TRUE(rig.ok());
    const CameraPreset* preset = rig.camera->ActivePreset();
    ASSERT_TRUE(preset && preset->EnableGForceOffset);
    float restZ = preset->GetLocalPosition(rig.camera->TargetSize()).z;
    rig.world.Press(KeyCode::W);
    rig.world.StepSeconds(1.5f);
    // Read after the last step, so it is the same filtered value that placed the mount in that
    // frame. A further step before the position check would change both.
    float delta = rig.camera->CarSpeedDelta();
    ASSERT_GT(delta, 0.0f);
    ASSERT_LT(rig.car->CurrentSpeed(), preset->MinSpeedForStartShake) << "no shake mixed in";
    EXPECT_NEAR(rig.mount()->localPosition().z, restZ - delta * preset->AccelerationGForceMultiplier, 1e-4f);
}

TEST(CameraController, ShakeStartsAt15MetresPerSecondAndGrowsWithSpeed) {
    CameraRig rig;
    ASSERT_TRUE(rig.ok());
    const CameraPreset* preset = rig.camera->ActivePreset();
    auto driveAt = [&](float speed) {
        // The velocity is set directly and the step may alter it a little, so the lambda returns
        // the measured speed and k is worked out from that.
        rig.car->RB()->SetVelocity(rig.car->transform()->forward() * speed);
        rig.world.Step();
        return rig.car->CurrentSpeed();
    };

    driveAt(10.0f);
    // UpdateShake is called without stepping the world, so the speed stays fixed however many
    // targets are drawn.
    for (int i = 0; i < 50; ++i)
        rig.camera->UpdateShake();
    EXPECT_EQ(rig.camera->TargetShakeCameraPos(), Vector3::zero());
    EXPECT_EQ(rig.camera->CurrentShakeCameraPos(), Vector3::zero());

    float speed = driveAt(37.5f);
    // The share of the way from the starting speed to the speed of full shake. Limits of 15 and
    // 60, for instance, would give (37.5 - 15) / (60 - 15) = 0.5.
    float k = (speed - preset->MinSpeedForStartShake) /
              (preset->MaxSpeedForMaxShake - preset->MinSpeedForStartShake);
    ASSERT_NEAR(k, 0.5f, 0.05f);
    float largest = 0.0f;
    for (int i = 0; i < 400; ++i) {
        rig.camera->UpdateShake();
        Vector3 target = rig.camera->TargetShakeCameraPos();
        EXPECT_LE(std::fabs(target.x), k * preset->ShakeCameraRadius.x + 1e-6f);
        EXPECT_LE(std::fabs(target.y), k * preset->ShakeCameraRadius.y + 1e-6f);
        EXPECT_EQ(target.z, 0.0f);
        largest = std::max(largest, std::fabs(target.x));
    }
    // The bounds above would also hold for a shake that hardly moves. This asks that at least one
    // of the 400 targets goes beyond 70 % of the range allowed at this speed.
    EXPECT_GT(largest, 0.7f * k * preset->ShakeCameraRadius.x) << "targets spread over the half radius";
}

TEST(CameraController, ChangingViewStoresThePresetAndTheNextBindingStartsWithIt) {
    {
        CameraRig rig;
        ASSERT_TRUE(rig.ok());
        EXPECT_EQ(rig.camera->ActivePresetIndex(), 0);
        Vector3 before = rig.mount()->localPosition();
        rig.world.Tap(KeyCode::C);
        EXPECT_EQ(rig.camera->ActivePresetIndex(), 1);
        EXPECT_EQ(KeyValueStore::Shared().GetInt("CameraIndex0", -1), 1);
        EXPECT_TRUE(rig.camera->IsSoftMoving());
        Vector3 target = rig.camera->ActivePreset()->GetLocalPosition(rig.camera->TargetSize());
        rig.world.Step();
        // The part of the way still to go: 1 is the old place and 0 the new one. Above 0.7 after
        // the tap and one more frame means that the mount has only begun to move.
        float remaining = (target - rig.mount()->localPosition()).magnitude() / (target - before).magnitude();
        EXPECT_GT(remaining, 0.7f) << "a glide, not a jump";
        rig.world.StepSeconds(5.0f);
        EXPECT_FALSE(rig.camera->IsSoftMoving());
        EXPECT_LT((rig.mount()->localPosition() - target).magnitude(), 0.05f);

        // The last preset wraps to the first.
        for (int i = 0; i < 3; ++i)
            rig.world.Tap(KeyCode::C);
        EXPECT_EQ(rig.camera->ActivePresetIndex(), 0);
        rig.world.Tap(KeyCode::C);
        EXPECT_EQ(KeyValueStore::Shared().GetInt("CameraIndex0", -1), 1);

        // A new player controller (the next run, the next level) starts with the stored preset.
        Destroy(rig.player->gameObject());
        rig.world.Step();
        PlayerController* next = rig.world.SpawnPlayer();
        ASSERT_TRUE(next->Initialize(rig.car));
        EXPECT_EQ(PlayerTestWorld::CameraOf(next)->ActivePresetIndex(), 1);
    }
}

TEST(CameraController, StoredPresetsOutsideTheListOrNeedingAMissingSeatAreSkipped) {
    {
        // Index 7 is past the end of the list and falls back to 0. A valid index whose seat is
        // missing moves on to the next preset instead, from 2 to 3.
        CameraRig rig(7);
        ASSERT_TRUE(rig.ok());
        EXPECT_EQ(rig.camera->ActivePresetIndex(), 0);
    }
    CameraRig rig(FirstPerson,
                  [](CarController& car, PlayerController&) { car.FirstPersonCameraPos = nullptr; });
    ASSERT_TRUE(rig.ok());
    EXPECT_EQ(rig.camera->ActivePresetIndex(), HighView);
}

TEST(CameraController, FindsTheScenesMainCameraOrCreatesOneOnTheMount) {
    // The camera is destroyed at once and the pointer cleared, so that neither is left when
    // Initialize looks for a camera.
    auto dropTemplateCamera = [](CarController&, PlayerController& player) {
        CameraController* camera = PlayerTestWorld::CameraOf(&player);
        DestroyImmediate(camera->MainCamera->gameObject());
        camera->MainCamera = nullptr;
    };
    {
        CameraRig rig(-1, [&](CarController& car, PlayerController& player) {
            dropTemplateCamera(car, player);
            GameObject* sceneCamera = car.gameObject()->scene()->CreateGameObject("Scene Camera");
            sceneCamera->tag = "MainCamera";
            sceneCamera->AddComponent<Camera>()->fieldOfView = 50.0f;
        });
        ASSERT_TRUE(rig.ok());
        ASSERT_TRUE(rig.camera->MainCamera);
        EXPECT_EQ(rig.camera->MainCamera->name(), "Scene Camera");
        EXPECT_FLOAT_EQ(rig.camera->PreInitializedFOV(), 50.0f);
        // Unbinding has to give the scene's camera back its own field of view of 50, whatever the
        // preset had set in the meantime.
        rig.player->Uninitialize();
        EXPECT_FLOAT_EQ(rig.camera->MainCamera->fieldOfView, 50.0f) << "restored on unbinding";
    }
    // Now no camera is left in the scene, so the controller has to make one. It hangs on the mount
    // with no offset and carries the MainCamera tag by which the scene's own camera was marked
    // above.
    CameraRig rig(-1, dropTemplateCamera);
    ASSERT_TRUE(rig.ok());
    ASSERT_TRUE(rig.camera->MainCamera);
    GameObject* created = rig.camera->MainCamera->gameObject();
    EXPECT_EQ(created->tag, "MainCamera");
    EXPECT_EQ(created->transform()->parent(), rig.mount());
    EXPECT_EQ(created->transform()->localPosition(), Vector3::zero());
}

} // namespace
} // namespace crumple::test

namespace crumple::test {
namespace {

// Stands in for the trailer component: counts coupling requests and reports a trailer of a set length.
class TestHitch : public Behaviour, public ITrailerHitch {
    CRUMPLE_COMPONENT(TestHitch)
public:
    void TryConnectDisconnectTrailer() override {
        // The state changes before the event is raised, so a listener that asks for
        // ConnectedTrailerSize during the call already gets the new length. Raised first, it would
        // report the length from before the coupling.
        ++requests;
        coupled = !coupled;
        OnConnectTrailer.Invoke();
    }
    float ConnectedTrailerSize() const override { return coupled ? 6.0f : 0.0f; }
    int requests = 0;
    bool coupled = false;
};

// The player's trailer key couples through the car's hitch; the camera frames car and trailer together and
// eases to the new framing when the trailer couples; a car without a hitch has nothing to couple.
TEST(CameraController, TheTrailerKeyAndTheCameraWorkThroughTheCarsHitch) {
    TestHitch* hitch = nullptr;
    CameraRig rig(-1, [&](CarController& car, PlayerController&) {
        // Added in the callback, before the player binds, because the camera subscribes to the
        // hitch while binding; the listener count below shows it.
        hitch = car.gameObject()->AddComponent<TestHitch>();
    });
    ASSERT_TRUE(rig.ok());
    float alone = rig.camera->TargetSize();
    EXPECT_EQ(hitch->OnConnectTrailer.Count(), 1u) << "the camera listens for coupling";
    rig.input->ConnectTrailer();
    EXPECT_EQ(hitch->requests, 1);
    // Coupling adds the hitch's 6 m to the size the camera frames. The size without a trailer was
    // read beforehand, and the second rig at the end has to match it as well.
    EXPECT_NEAR(rig.camera->TargetSize(), alone + 6.0f, 1e-4f);
    EXPECT_TRUE(rig.camera->IsSoftMoving()) << "the view eases out to take in the trailer";
    rig.player->Uninitialize();
    EXPECT_EQ(hitch->OnConnectTrailer.Count(), 0u) << "and stops listening when it leaves the car";

    CameraRig plain;
    ASSERT_TRUE(plain.ok());
    plain.input->ConnectTrailer(); // nothing to couple, nothing happens
    EXPECT_NEAR(plain.camera->TargetSize(), alone, 1e-4f);
}

} // namespace
} // namespace crumple::test
