// The dashboard: the authored HUD template bound to the real sedan, and its rules fed with readings —
// rev bands at the cut-off, gear letters, rounding and refresh of the speed, units, health colours, icon
// fades, the colour blend, and the damage diagram across re-binding.
#include "game/Scripts/UI/CarStateUI.h"
#include "../GamePlay/PlayerControl/PlayerTestWorld.h"
#include "game/Scripts/Balance/GameSettings.h"
#include "game/Scripts/GamePlay/Damage/DamageableObject.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Feeds hand-made readings to an unbound dashboard and checks what it writes to its texts, icons
// and needles. MakeHud supplies the awake panel, Car a set of readings to alter, and each Show
// call stands for one frame of the given length. The colour blend also needs the world to step,
// and the last test binds through PlayerController::Initialize instead, so that real wheels drive
// the diagram. GoogleTest builds a new fixture, and so a new world, for each test.
class Dashboard : public ::testing::Test {
protected:
    // The authored dashboard, unbound but awake, so the rules can be fed readings by hand.
    CarStateUI* MakeHud() {
        GameObject* prefab = world.assets.LoadTemplate("templates/ui/Dashboard.json");
        // ASSERT_TRUE needs a function returning void, so a missing template is recorded here and
        // the null result is stopped by the caller's own ASSERT_TRUE(hud).
        EXPECT_TRUE(prefab);
        if (!prefab) return nullptr;
        auto* hud = Instantiate(*prefab)->GetComponentInChildren<CarStateUI>(true);
        world.Step(); // its Start: unbound, so it goes inactive
        // Must come after that step: a Start still pending would switch the panel off later, in
        // the middle of a test that steps the world.
        hud->gameObject()->SetActive(true);
        return hud;
    }
    CarStateUI::Readings Car(float rpm = 1000, int gear = 1) {
        CarStateUI::Readings r;
        r.isCar = true;
        r.engineRpm = rpm;
        r.maxRpm = 7000;
        r.cutOffRpm = 6800;
        r.gear = gear;
        return r;
    }

    PlayerTestWorld world;
};

TEST_F(Dashboard, RevBandsAreStrictAtTheirEdges) {
    struct Case {
        float rpm;
        RpmState state;
    } cases[] = {{6500, RpmState::Medium}, {6501, RpmState::High}, {5300, RpmState::Low},
                 {5301, RpmState::Medium}, {0, RpmState::Low},     {9000, RpmState::High}};
    // For a cut-off of 6800 the edges lie 300 and 1500 below it, and the edge itself belongs to
    // the lower band: 6500 is still Medium and 6501 High, 5300 still Low and 5301 Medium.
    for (const Case& c : cases)
        EXPECT_EQ(CarStateUI::StateFor(c.rpm, 6800), c.state) << c.rpm;
}

TEST_F(Dashboard, GearShowsReverseNeutralAndNumbersAndNeutralOnceDuringAChange) {
    CarStateUI* hud = MakeHud();
    ASSERT_TRUE(hud);
    Text* gear = hud->CurrentGearText.get();
    struct Step {
        int gear;
        bool changing;
        const char* shown;
    } steps[] = {{-1, false, "R"}, {0, false, "N"}, {3, false, "3"},
                 {3, true, "N"},   {4, true, "N"},  {4, false, "4"}};
    for (const Step& s : steps) {
        auto r = Car(1000, s.gear);
        r.inChangeGear = s.changing;
        gear->text = "?"; // the text is written only when the shown value changes
        // Has to be read before Show, which updates CurrentGear. A change of gear counts as 0, so
        // going from 3 to "3 changing" writes N, while "4 changing" right after it is still 0 and
        // leaves the "?" in place.
        bool changes = hud->CurrentGear() != (s.changing ? 0 : s.gear);
        hud->Show(r, 0.02f);
        EXPECT_EQ(gear->text, changes ? s.shown : "?") << s.gear << (s.changing ? " changing" : "");
        EXPECT_EQ(hud->CurrentGear(), s.changing ? 0 : s.gear);
    }
}

TEST_F(Dashboard, SpeedRoundsHalvesToEvenAndRefreshesOnItsTimer) {
    CarStateUI* hud = MakeHud();
    ASSERT_TRUE(hud);
    struct Case {
        float speed;
        const char* shown;
    } rounding[] = {{42.5f, "42"}, {43.5f, "44"}, {0.4f, "0"}, {99.6f, "100"}};
    // Each value is checked after a single Show, so this loop relies on the interval the panel
    // starts with not holding back a refresh.
    for (const Case& c : rounding) {
        auto r = Car();
        r.speedInHour = c.speed;
        hud->Show(r, 0.02f);
        EXPECT_EQ(hud->CurrentSpeedText->text, c.shown);
    }
    // Every 0.5 s at 8 frames a second: shown on frames 0, 5 and 10 (the timer runs down, then refreshes).
    hud->UpdateSpeedTime = 0.5f;
    std::vector<int> refreshed;
    for (int frame = 0; frame <= 10; ++frame) {
        auto r = Car();
        r.speedInHour = 100.0f + frame;
        // 0.125 is exact in binary, so frames 1 to 4 use up the 0.5 s to exactly zero and frame 5
        // refreshes. A step that rounds could move the refresh by a frame.
        hud->Show(r, 0.125f);
        // The speed differs on every frame, so the text can match this frame's number only if it
        // was rewritten in this frame.
        if (hud->CurrentSpeedText->text == std::to_string(100 + frame)) refreshed.push_back(frame);
    }
    EXPECT_EQ(refreshed, (std::vector<int>{0, 5, 10}));
}

TEST_F(Dashboard, UnitsFollowTheChosenMeasurementSystem) {
    CarStateUI* hud = MakeHud();
    ASSERT_TRUE(hud);
    GameSettings::SetMeasurementSystem(MeasurementSystem::KM);
    hud->Show(Car(), 0.02f);
    EXPECT_EQ(hud->MeasurementUnits->text, "km/h");
    GameSettings::SetMeasurementSystem(MeasurementSystem::Mile);
    hud->Show(Car(), 0.02f);
    EXPECT_EQ(hud->MeasurementUnits->text, "mph");
    CarController* car = world.SpawnSedan();
    world.Step();
    // Miles are still selected here, so the factor is mph per m/s: 10 m/s reads about 22.37.
    EXPECT_FLOAT_EQ(car->SpeedInHour(), car->CurrentSpeed() * 2.236936f);
}

TEST_F(Dashboard, PartColoursFollowHealthWithTheBlendBetweenTheEnds) {
    CarStateUI hud;
    hud.FullHPPartColor = Color::white();
    hud.HightHPPartColor = Color::green();
    hud.LowHPPartColor = Color::red();
    hud.DeadPartColor = Color::black();
    // The full and dead colours apply only at the ends, with no blend into them: 0.999 is almost
    // pure green, not nearly white. Between the ends the colour runs from red to green, so 0.5
    // gives half of each.
    struct Case {
        float health;
        Color colour;
    } cases[] = {{1.0f, Color::white()},          {1.5f, Color::white()},
                 {0.0f, Color::black()},          {-0.2f, Color::black()},
                 {0.5f, Color(0.5f, 0.5f, 0, 1)}, {0.999f, Color(0.001f, 0.999f, 0, 1)}};
    for (const Case& c : cases) {
        Color got = hud.HealthColor(c.health);
        EXPECT_NEAR(got.r, c.colour.r, 1e-4f) << c.health;
        EXPECT_NEAR(got.g, c.colour.g, 1e-4f) << c.health;
        EXPECT_NEAR(got.a, c.colour.a, 1e-4f) << c.health;
    }
}

TEST_F(Dashboard, ReleasedHandBrakeIconFadesOutInATenthOfASecond) {
    CarStateUI* hud = MakeHud();
    ASSERT_TRUE(hud);
    auto r = Car();
    r.handBrake = true;
    // The icon lights without a fade-in: one 0.02 s frame already gives full alpha.
    hud->Show(r, 0.02f);
    EXPECT_EQ(hud->HandbrakeIcon->color.a, 1.0f);
    r.handBrake = false;
    // Half of the 0.1 s fade: 1 - 0.05 / 0.1 leaves an alpha of 0.5, and the next equal frame
    // takes it to zero.
    hud->Show(r, 0.05f);
    EXPECT_NEAR(hud->HandbrakeIcon->color.a, 0.5f, 1e-5f);
    hud->Show(r, 0.05f);
    EXPECT_NEAR(hud->HandbrakeIcon->color.a, 0.0f, 1e-5f);
    EXPECT_EQ(hud->ABSIcon->color.a, 0.0f) << "other icons stay off";
}

TEST_F(Dashboard, RevColourBlendsToTheBandColourInAboutATenthOfASecond) {
    CarStateUI* hud = MakeHud();
    ASSERT_TRUE(hud);
    hud->Show(Car(6700), 0.02f); // into the high band: the blend starts
    EXPECT_EQ(hud->CurrentRpmState(), RpmState::High);
    Color start = hud->CurrentGearText->color;
    EXPECT_NE(start, hud->HighRpmColor);
    // Show is not called again; the blend advances with the world's steps. After 0.06 s it is
    // under way, and after 0.14 s in total it is past its end.
    world.StepSeconds(0.06f);
    Color mid = hud->CurrentGearText->color;
    EXPECT_NE(mid, hud->HighRpmColor) << "still blending";
    world.StepSeconds(0.08f);
    EXPECT_EQ(hud->CurrentGearText->color, hud->HighRpmColor);
    EXPECT_EQ(hud->ArrowImage->color, hud->HighRpmColor);
    EXPECT_EQ(hud->GearCircleImage->color, hud->HighRpmColor);
}

TEST_F(Dashboard, WithoutTurboTheNeedleNeverMoves) {
    CarStateUI* hud = MakeHud();
    ASSERT_TRUE(hud);
    Quaternion before = hud->TurboArrowTransform->localRotation();
    auto r = Car();
    r.turbo = 1.0f;
    hud->Show(r, 0.02f);
    EXPECT_EQ(hud->TurboArrowTransform->localRotation(), before);
    r.enableTurbo = true;
    hud->Show(r, 0.02f);
    // Euler angles are read back as 0 to 360, so -90 appears as 270.
    EXPECT_NEAR(hud->TurboArrowTransform->localEulerAngles().z, 270.0f, 1e-3f) << "full turbo: -90 degrees";
}

TEST_F(Dashboard, BoundToTheSedanTheDiagramMirrorsItsWheelsAndRebindingStartsAfresh) {
    CarController* first = world.SpawnSedan({0, 0.6f, 0}, 0, "First");
    CarController* second = world.SpawnSedan({10, 0.6f, 0}, 0, "Second");
    PlayerController* player = world.SpawnPlayer();
    ASSERT_TRUE(first && second && player);
    auto* hud = player->GetComponentInChildren<CarStateUI>(true);
    ASSERT_TRUE(hud) << "the computer player template carries the dashboard";
    world.Step();
    ASSERT_TRUE(player->Initialize(first));
    world.Step();
    EXPECT_TRUE(hud->IsInitialized()) << "bound with the input and camera";
    size_t wheels = first->Wheels.size();
    ASSERT_EQ(hud->WheelImages().size(), wheels);
    // The farthest wheel sets the scale of the diagram, with the car's x drawn as x and its z as
    // y. If that wheel sat at x 0.8, z 1.5 and height 0, its distance would be 1.7, and a limit of
    // 34 would put its icon at (16, 30).
    float farthest = 0;
    for (auto& w : first->Wheels)
        farthest = std::max(farthest, w->LocalPositionOnAwake().magnitude());
    for (size_t j = 0; j < wheels; ++j) {
        Vector3 p = first->Wheels[j]->LocalPositionOnAwake();
        Vector3 icon = hud->WheelImages()[j]->transform()->localPosition();
        EXPECT_NEAR(icon.x, p.x * hud->MaxLocalDistanceBetweenWheels / farthest, 1e-3f);
        EXPECT_NEAR(icon.y, p.z * hud->MaxLocalDistanceBetweenWheels / farthest, 1e-3f);
    }
    // One callback per wheel, plus one for the engine if the car has a damageable one. Both cars
    // are the same sedan, so the count must be unchanged after re-binding; callbacks kept from the
    // first car would raise it.
    size_t subscriptions = hud->subscriptionCount();
    EXPECT_EQ(subscriptions, wheels + (first->EngineDamageableObject ? 1 : 0));

    // A damaged wheel turns its icon from the full colour toward the low one.
    Wheel* wheel = first->Wheels[0].get();
    EXPECT_EQ(hud->WheelImages()[0]->color, hud->FullHPPartColor);
    wheel->SetDamage(wheel->InitHealth() * 0.5f);
    EXPECT_EQ(hud->WheelImages()[0]->color, hud->HealthColor(wheel->HealthPercent()));
    EXPECT_NE(hud->WheelImages()[0]->color, hud->FullHPPartColor);

    ASSERT_TRUE(player->Initialize(second));
    world.Step();
    EXPECT_EQ(hud->WheelImages().size(), second->Wheels.size());
    EXPECT_EQ(hud->subscriptionCount(), subscriptions) << "the first car's callbacks were dropped";
    // Taken after re-binding, when icon 0 already stands for the second car's wheel.
    Color before = hud->WheelImages()[0]->color;
    wheel->SetDamage(wheel->InitHealth() * 0.2f); // the first car no longer paints the dashboard
    EXPECT_EQ(hud->WheelImages()[0]->color, before);
    int icons = 0;
    for (Transform* t : hud->WheelImageRef->transform()->parent()->children())
        icons += t->gameObject()->name.rfind(hud->WheelImageRef->gameObject()->name + "_", 0) == 0 ? 1 : 0;
    EXPECT_EQ(icons, static_cast<int>(second->Wheels.size())) << "old icons are gone";
}

} // namespace
} // namespace crumple::test
