// Pictures of the lamps and effects on the proving ground, each with a pixel measure that fails without
// the feature: skid marks seen from above, headlamps lighting the road at night, brake lamps, and sparks
// right after a wall hit. The pictures are written to effects-shots/ in the working directory.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/GlBackend.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/RunHarness/Autopilot.h"
#include "game/RunHarness/DirectCarControl.h"
#include "game/RunHarness/ScriptedDriveSetup.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Light/CarLighting.h"
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <vector>

namespace crumple::test {
namespace {

// Takes the car back in Start from the player's input the scene bound first.
class ShotControl : public DirectCarControl {
    CRUMPLE_COMPONENT(ShotControl)
public:
    // Open binds the same control as soon as it is added; binding it again here takes the car back
    // from whatever was bound in between. Without a CarController on the object nothing happens.
    void Start() override {
        if (auto* car = GetComponent<CarController>()) car->SetCarControl(this);
    }
};

// Pixels are three bytes each, rows top to bottom without padding. An image that was never filled
// keeps width 0, so tests check ok() before they measure.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool ok() const { return width > 0; }
    // x, y in screen pixels from the bottom-left (as the camera reports them).
    const unsigned char* At(int x, int y) const {
        // Rows are stored from the top, so y is flipped: in a 360-row picture y = 0 reads row 359.
        // There is no range check here; Mean clips its box before it calls this.
        return &rgb[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
    }
    // Rec. 709 weights applied to the stored bytes as they are. They add up to 1, so the result
    // runs from 0 to 255.
    static float Luma(const unsigned char* p) { return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]; }
    // Mean of `value` over the box centred on (x, y).
    float Mean(int cx, int cy, int half, float (*value)(const unsigned char*)) const {
        double sum = 0;
        int n = 0;
        // The box is clipped to the picture and only the pixels inside are counted: half = 12
        // covers 25 x 25 = 625 pixels, fewer at an edge. A box wholly outside leaves n at 0 and
        // gives 0 instead of a division by zero.
        for (int y = std::max(0, cy - half); y <= std::min(height - 1, cy + half); ++y)
            for (int x = std::max(0, cx - half); x <= std::min(width - 1, cx + half); ++x, ++n)
                sum += value(At(x, y));
        return n ? static_cast<float>(sum / n) : 0.0f;
    }
    float MeanLuma(int cx, int cy, int half) const { return Mean(cx, cy, half, Luma); }
    float MeanRed(int cx, int cy, int half) const {
        return Mean(cx, cy, half, [](const unsigned char* p) { return static_cast<float>(p[0]); });
    }
    int Count(const std::function<bool(const unsigned char*)>& pick) const {
        int n = 0;
        for (size_t i = 0; i < rgb.size(); i += 3)
            n += pick(&rgb[i]) ? 1 : 0;
        return n;
    }
};

// GoogleTest builds a new fixture for each test, so no car, scene or camera is carried over. Open
// has to run first: the pointers below stay null until then.
class EffectsShots : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.02f;
    static constexpr int kWidth = 640, kHeight = 360;

    // False means only that there is no GL context. A scene without a car records a failure and
    // still returns true, so the test fails instead of being skipped.
    bool Open(const std::string& scene) {
        WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.hidden = true;
        options.vsync = false;
        auto gl = GlBackend::Create(options);
        if (!gl) return false;
        // Taken before the move below, which hands ownership to the render system and leaves gl
        // empty.
        backend = gl.get();
        backend->SetDrawOnlyCaptured(true);
        engine.AddSystem(std::make_unique<PhysicsWorld>());
        engine.AddSystem(std::make_unique<RenderSystem>(std::move(gl)));
        EXPECT_TRUE(SceneManager::Get().OpenNow(scene)) << scene;
        car = Autopilot::PlayerCar();
        if (!car) {
            ADD_FAILURE() << scene << " has no car";
            return true;
        }
        control = car->gameObject()->AddComponent<ShotControl>();
        car->SetCarControl(control);
        GameObject* o = engine.activeScene().CreateGameObject("ShotCamera");
        camera = o->AddComponent<Camera>();
        camera->depth = 100; // over the player's camera
        camera->fieldOfView = 50;
        return true;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(kFrame);
    }
    void Seconds(float s, const std::function<void()>& each = {}) {
        // Adding 0.5 rounds to the nearest step, so a quotient that lands just under a whole
        // number does not lose one: 1.6 s gives 80 steps. `each` runs before every step, and an
        // empty one is skipped.
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5f); ++i) {
            if (each) each();
            Step();
        }
    }
    void Look(Vector3 from, Vector3 at) {
        camera->transform()->SetPosition(from);
        camera->transform()->SetRotation(Quaternion::LookRotation(at - from, Vector3::up()));
    }
    // Renders one frame and reads it back from the PNG it writes.
    Image Shot(const std::string& name) {
        // Capture is on for this one step only. The step also moves the simulation on by 0.02 s
        // under the current control values, so the picture shows the state just after the call.
        backend->SetCaptureFrames(true);
        Step();
        backend->SetCaptureFrames(false);
        // In the working directory (build/tests under ctest): each build tree keeps its own pictures.
        std::filesystem::path dir = std::filesystem::current_path() / "effects-shots";
        std::filesystem::create_directories(dir);
        std::string path = (dir / (name + ".png")).string();
        Image img;
        if (!backend->SaveScreenshot(path)) return img;
        int channels = 0;
        // The last argument asks for three channels whatever the file holds, which the three-byte
        // stride in Image relies on.
        unsigned char* data = stbi_load(path.c_str(), &img.width, &img.height, &channels, 3);
        if (!data) return img;
        img.rgb.assign(data, data + static_cast<size_t>(img.width) * img.height * 3);
        stbi_image_free(data);
        return img;
    }
    // Sets the pose and clears both velocities after the reset, then waits 50 steps without input
    // so the car can settle. It may end slightly off `at`, so tests that need the exact spot read
    // the transform afterwards.
    void Place(Vector3 at, float heading) {
        car->ResetVehicle();
        car->RB()->SetPosition(at);
        car->RB()->SetRotation(Quaternion::Euler(0, heading, 0));
        car->RB()->SetVelocity(Vector3::zero());
        car->RB()->SetAngularVelocity(Vector3::zero());
        control->values = {};
        Seconds(1.0f);
    }
    void DriveTo(float speed) {
        control->values = {};
        control->values.Acceleration = 1.0f;
        // Gives up after 1500 steps (30 s) without reporting it, so the car may be slower than
        // asked when this returns. The throttle is released either way and the car rolls on.
        for (int i = 0; i < 1500 && car->CurrentSpeed() < speed; ++i)
            Step();
        control->values.Acceleration = 0.0f;
    }

    // Declared before the engine, so it is built first and destroyed after it.
    AssetDatabase assets{CRUMPLE_SOURCE_DIR "/assets"};
    Engine engine;
    // Not owned here: the render system added in Open holds the back-end.
    GlBackend* backend = nullptr;
    CarController* car = nullptr;
    ShotControl* control = nullptr;
    Camera* camera = nullptr;
};

// A macro because the skip and the return must leave the test body itself; inside a helper they
// would leave only the helper. The caller's semicolon completes the last return.
#define OPEN_OR_SKIP(scene)                                                                                  \
    if (!Open(scene)) GTEST_SKIP() << "no GL context on this machine";                                       \
    if (!car) return

TEST_F(EffectsShots, HandBrakeTurnLeavesDarkSkidMarksSeenFromAbove) {
    OPEN_OR_SKIP("proving_ground");
    const Vector3 start{0, 0.05f, 300};
    Place(start, 0);
    DriveTo(50 / 3.6f);
    // Remembered where the slide begins, because the car is moved away before the pictures are
    // taken.
    Vector3 turn = car->transform()->position();
    control->values.HandBrake = true;
    control->values.Horizontal = -1.0f;
    control->values.Acceleration = 0.3f;
    Seconds(1.6f);
    control->values = {};
    Place(start + Vector3(0, 0, 300), 0); // the car leaves; its marks stay while they fade
    // The 1 cm offset keeps the view from being exactly parallel to the up vector, which would
    // leave the camera's roll undefined. It also puts +Z at the top of the picture.
    auto above = [&](Vector3 spot) { Look(spot + Vector3(0, 20, 0), spot + Vector3(0, 0, 0.01f)); };
    above(turn + Vector3(-1.5f, 0, 9));
    Image after = Shot("skid_after");
    above(turn + Vector3(0, 0, 90)); // the same straight, untouched
    Image before = Shot("skid_untouched");
    ASSERT_TRUE(before.ok() && after.ok());

    // The threshold is relative to the road's own brightness in the untouched picture: with a road
    // luma of 100, pixels below 55 count as dark. Both pictures are counted against this same
    // value.
    float road = before.MeanLuma(kWidth / 2, kHeight / 2, 40);
    auto dark = [road](const unsigned char* p) { return Image::Luma(p) < road * 0.55f; };
    int marks = after.Count(dark), plain = before.Count(dark);
    // 640 x 360 / 200 = 1152 pixels, half a percent of the picture.
    EXPECT_GT(marks, kWidth * kHeight / 200) << "dark pixels after the turn (road luma " << road << ")";
    // The smoke does not stand in for the marks: it is paler than the road.
    EXPECT_GT(marks, plain * 10 + 100) << "before: " << plain;
}

TEST_F(EffectsShots, HeadlampsLightTheRoadAheadAtNight) {
    OPEN_OR_SKIP("proving_ground_night");
    Place({0, 0.05f, 300}, 0);
    Vector3 p = car->transform()->position();
    Look(p + Vector3(0, 3.2f, -7), p + Vector3(0, 0, 14));
    // Projected after Look, since the result depends on the camera's pose. Neither the camera nor
    // the parked car is moved between the shots, so one point serves both.
    Vector3 ahead = camera->WorldToScreenPoint(p + Vector3(0, 0, 10));
    Image off = Shot("headlamps_off");
    car->GetComponent<CarLighting>()->SwitchMainLights();
    Seconds(0.3f);
    Image on = Shot("headlamps_on");
    ASSERT_TRUE(off.ok() && on.ok());
    float dark = off.MeanLuma(static_cast<int>(ahead.x), static_cast<int>(ahead.y), 12);
    float lit = on.MeanLuma(static_cast<int>(ahead.x), static_cast<int>(ahead.y), 12);
    EXPECT_GE(lit, 2.0f * dark) << "road 10 m ahead: off " << dark << ", on " << lit;
    // The ratio alone would pass on a black picture, as 0 is at least twice 0; this floor rules
    // that out.
    EXPECT_GT(lit, 25.0f) << "a lit road is more than a shade above black";
}

TEST_F(EffectsShots, BrakeLampsShineBrighterWhileBraking) {
    OPEN_OR_SKIP("proving_ground");
    Place({0, 0.05f, 300}, 0);
    DriveTo(12);
    // Called again before each shot because the car keeps rolling: it re-aims the camera from
    // behind, so the framing matches, and returns the lamp's pixel for that pose. The points are
    // car-local, with negative x to the left and negative z to the rear.
    auto lampOnScreen = [&] {
        Transform* t = car->transform();
        Look(t->TransformPoint({0, 1.6f, -7.5f}), t->TransformPoint({0, 0.7f, 0}));
        return camera->WorldToScreenPoint(t->TransformPoint({-0.6f, 0.76f, -2.32f}));
    };
    Seconds(0.2f);
    Vector3 a = lampOnScreen();
    Image coasting = Shot("brake_off");
    control->values.BrakeReverse = 0.6f;
    Seconds(0.2f);
    Vector3 b = lampOnScreen();
    Image braking = Shot("brake_on");
    ASSERT_TRUE(coasting.ok() && braking.ok());
    float off = coasting.MeanRed(static_cast<int>(a.x), static_cast<int>(a.y), 2);
    float on = braking.MeanRed(static_cast<int>(b.x), static_cast<int>(b.y), 2);
    // Red stops at 255, so this can only pass while the coasting lamp reads below 170.
    EXPECT_GT(on, off * 1.5f) << "left brake lamp: coasting " << off << ", braking " << on;
}

TEST_F(EffectsShots, WallHitAt50ShowsSparksRightAfterTheHit) {
    OPEN_OR_SKIP("proving_ground");
    // A concrete wall across the straight.
    GameObject* wall = engine.activeScene().CreateGameObject("Wall");
    // Centred 1 m up and 2 m tall, the wall stands on y = 0; being 1 m thick, its near face is at
    // z = 419.5. The collider and the mesh need the same size, or the car would stop short of or
    // inside what is drawn.
    wall->transform()->SetPosition({0, 1.0f, 420});
    wall->AddComponent<BoxCollider>()->SetSize({12, 2, 1});
    wall->AddComponent<MeshFilter>(MeshFactory::Box({12, 2, 1}));
    wall->AddComponent<MeshRenderer>()->SetSharedMaterials(
        {std::make_shared<Material>("Wall", Color(0.5f, 0.5f, 0.52f))});
    Place({0, 0.05f, 330}, 0);
    bool hit = false;
    // Contacts with anything other than the wall are ignored, so they cannot end the run-up early.
    car->CollisionAction.Add([&](VehicleController*, const Collision& c) {
        if (c.gameObject() == wall) hit = true;
    });
    // Aimed 10 cm in front of the wall's face and left there for both pictures, so the same
    // background is counted before and after.
    Look({4.5f, 1.4f, 415.5f}, {0, 0.8f, 419.4f});
    Image before = Shot("sparks_before");
    control->values.Acceleration = 1.0f;
    for (int i = 0; i < 1500 && car->CurrentSpeed() < 50 / 3.6f; ++i)
        Step();
    // Hold 50 km/h until the wall.
    for (int i = 0; i < 1000 && !hit; ++i) {
        // Full throttle below 50 km/h, none above. If the wall is not reached within 1000 steps
        // (20 s) the loop ends and the assertion below fails.
        control->values.Acceleration = car->CurrentSpeed() < 50 / 3.6f ? 1.0f : 0.0f;
        Step();
    }
    ASSERT_TRUE(hit) << "the car never reached the wall";
    // Taken straight after the loop, one step past the contact, with no settling time in which the
    // sparks could fade.
    Image after = Shot("sparks_after");
    ASSERT_TRUE(before.ok() && after.ok());
    auto spark = [](const unsigned char* p) {
        // Bright and warm: (255, 180, 80) counts, while white fails on blue and pure red fails on
        // green.
        return p[0] > 200 && p[1] > 130 && p[2] < 170 && p[1] > p[2] + 40;
    };
    int sparks = after.Count(spark), plain = before.Count(spark);
    EXPECT_GT(sparks, 30) << "spark-coloured pixels in the frame after the hit";
    // Scales with what already looked like sparks: 10 such pixels before the hit demand more than
    // 70 after it.
    EXPECT_GT(sparks, plain * 5 + 20) << "before: " << plain;
}

} // namespace
} // namespace crumple::test
