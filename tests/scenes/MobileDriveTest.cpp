// The mobile player on the proving ground, through the real touch path: fingers on the on-screen pedal and
// steering wheel (hit-tested by the UI, turned into the input's values), and a tilt run steered by the
// accelerometer.
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/Scripts/GamePlay/Controls/CarControllerInput.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/UI/Mobile/MobileControls/AccelerometerControls.h"
#include "game/Scripts/UI/Mobile/MobileControls/SteerWheelControls.h"
#include "game/Scripts/UI/Mobile/MobileUI.h"
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace crumple::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Each test gets a fresh fixture and must call Open with its control scheme first; until then the
// system and car pointers are null.
class MobileDrive : public ::testing::Test {
protected:
    void SetUp() override {
        prefs_ = std::filesystem::temp_directory_path() / ("crumple-mobile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(prefs_);
        // The store has to be open before Open writes the chosen scheme into it.
        KeyValueStore::OpenShared(prefs_ / KeyValueStore::kFileName);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(prefs_, ignored);
    }
    // Opens the proving ground as a phone player with the given control scheme chosen.
    void Open(int scheme) {
        // Written before the scene opens, so the choice is already there when the mobile UI
        // starts. The tests expect 1 to give the steering wheel and 2 the tilt controls.
        KeyValueStore::Shared().SetInt(MobileUI::kSchemeKey, scheme);
        engine_.AddSystem(std::make_unique<PhysicsWorld>());
        InputOptions options;
        options.mobile = true;
        options.bindingsPath = CRUMPLE_SOURCE_DIR "/assets/input/bindings.json";
        input_ = engine_.AddSystem(std::make_unique<InputSystem>(options));
        ui_ = engine_.AddSystem(std::make_unique<UISystem>());
        ui_->SetScreenSize({2340, 1080}); // a 19.5:9 phone
        ASSERT_TRUE(SceneManager::Get().OpenNow("proving_ground"));
        engine_.Step(kFrame);
        engine_.Step(kFrame);
        car_ = GameController::Instance() ? GameController::Instance()->PlayerCar1.get() : nullptr;
        ASSERT_TRUE(car_);
    }
    Vector2 CentreOf(Component* c) { return c->GetComponent<RectTransform>()->screenPivot(); }
    // The same number names the same finger in FingerDown, FingerMove and FingerUp, so pedal and
    // wheel need different ones.
    static TouchTracker::Source Finger(int n) { return {InputDevices::kScriptTouchDevice, n}; }
    // Steps until the engine's clock has advanced by `seconds`. `each` is optional and runs before
    // every step; it receives the engine's absolute time, not the time since this call, so a
    // second Run in a test does not start again from zero.
    void Run(float seconds, const std::function<void(float)>& each = {}) {
        double end = engine_.time().time + seconds;
        while (engine_.time().time < end) {
            if (each) each(static_cast<float>(engine_.time().time));
            engine_.Step(kFrame);
        }
    }

    std::filesystem::path prefs_;
    AssetDatabase assets_{CRUMPLE_SOURCE_DIR "/assets"};
    Engine engine_;
    InputSystem* input_ = nullptr;
    UISystem* ui_ = nullptr;
    CarController* car_ = nullptr;
};

// One finger holds the pedal for the whole run while a second turns the wheel from 6 s and lets go
// after 9 s. The checks cover distance, the steering value that reaches the car's input, and the
// change of heading.
TEST_F(MobileDrive, PedalAndSteeringWheelTouchesDriveTheSedanPastAHundredMetres) {
    Open(1);
    auto* scheme = FindObjectOfType<SteerWheelControls>();
    ASSERT_TRUE(scheme) << "the steering-wheel scheme is the chosen one";
    Vector2 gas = CentreOf(scheme->AccelerationBtn.get());
    Vector2 wheel = CentreOf(scheme->SteerWheel.get());
    auto* carInput = dynamic_cast<CarControllerInput*>(car_->CarControl());
    ASSERT_TRUE(carInput);
    Vector3 start = car_->transform()->position();
    float startHeading = car_->transform()->eulerAngles().y;
    auto& dev = input_->devices();
    dev.FingerDown(Finger(0), gas);
    // A second finger grabs the wheel at its top and turns it a little clockwise (a right turn) after 6 s.
    Vector2 grip = wheel + Vector2(0, 150);
    dev.FingerDown(Finger(1), grip);
    float steerSeen = 0.0f;
    Run(12.0f, [&](float t) {
        if (t > 6.0f && t < 9.0f) {
            // The angle falls from 90 to 55 degrees within one second and then holds: at t = 6.5
            // it is 90 - 17.5 = 72.5. With y pointing up, a falling angle is a clockwise turn. The
            // last factor converts degrees to radians.
            float a = (90.0f - 35.0f * std::min(1.0f, (t - 6.0f))) * 0.0174533f;
            dev.FingerMove(Finger(1), wheel + Vector2(std::cos(a), std::sin(a)) * 150.0f);
        }
        if (t > 9.0f) dev.FingerUp(Finger(1), false);
        // The peak is kept because the wheel is let go at 9 s while the run lasts until 12 s.
        steerSeen = std::max(steerSeen, carInput->Horizontal());
    });
    dev.FingerUp(Finger(0), false);
    float distance = (car_->transform()->position() - start).magnitude();
    // DeltaAngle takes the short way round, so a heading going from 350 to 10 counts as 20
    // degrees, not 340. Only the size matters here.
    float turned = std::fabs(Mathf::DeltaAngle(startHeading, car_->transform()->eulerAngles().y));
    std::printf("[ measured ] touch drive: %.1f m, steering peak %.2f, heading change %.1f deg\n", distance,
                steerSeen, turned);
    EXPECT_GT(distance, 100.0f);
    // 35 / 180 is about 0.194, so peaks from roughly 0.144 to 0.244 pass.
    EXPECT_NEAR(steerSeen, 35.0f / 180.0f, 0.05f) << "35 degrees of a 180-degree wheel";
    EXPECT_GT(turned, 3.0f);
}

TEST_F(MobileDrive, TiltSteersFromAccelerometerEvents) {
    Open(2);
    auto* scheme = FindObjectOfType<AccelerometerControls>();
    ASSERT_TRUE(scheme) << "the tilt scheme is the chosen one";
    auto* carInput = dynamic_cast<CarControllerInput*>(car_->CarControl());
    ASSERT_TRUE(carInput);
    auto& dev = input_->devices();
    dev.FingerDown(Finger(0), CentreOf(scheme->AccelerationBtn.get()));
    // Four seconds of throttle without tilt get the car rolling first; the heading read next is
    // the baseline for the turn.
    Run(4.0f);
    float straightHeading = car_->transform()->eulerAngles().y;
    dev.SetScriptedAcceleration({0.3f, 0.0f, -1.0f}); // tilted to the right: 27 degrees
    float steer = 0.0f;
    // The scripted tilt is set once and not changed during these three seconds; the strongest
    // steering seen is kept.
    Run(3.0f, [&](float) { steer = std::max(steer, carInput->Horizontal()); });
    // The sign is kept, unlike in the wheel test, so a turn the wrong way comes out negative and
    // fails the check below.
    float turned = Mathf::DeltaAngle(straightHeading, car_->transform()->eulerAngles().y);
    std::printf("[ measured ] tilt run: steering %.2f, heading change %.1f deg\n", steer, turned);
    EXPECT_GT(steer, 0.4f);
    EXPECT_GT(turned, 10.0f) << "tilting right turns the car right";
    dev.FingerUp(Finger(0), false);
}

} // namespace
} // namespace crumple::test
