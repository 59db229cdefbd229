// What the advertising stand-in puts on screen, driven through the real UI: the interstitial covers the
// game (nothing under it can be clicked or focused), its close button works only after the countdown, and
// the consent popup answers from the keyboard as from the mouse.
#include "engine/platform/AdvertisingOverlay.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/LocalAdvertisingService.h"
#include "tests/engine/ui/UITestRig.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace crumple {
namespace {

namespace fs = std::filesystem;

// Runs the advertising service and its overlay in a UI rig, with a game button at the centre of
// the screen to show whether clicks get through.
class OverlayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs apart; clearing the folder first drops
        // preferences left by an aborted run.
        dir_ = fs::temp_directory_path() / ("crumple-overlay-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        store_ = std::make_unique<KeyValueStore>(dir_ / "prefs.json");
        LocalAdvertisingService::Options options;
        options.logFile = dir_ / "ads.log";
        options.store = store_.get();
        ads = rig.engine.AddSystem(std::make_unique<LocalAdvertisingService>(options));
        Canvas* canvas = rig.MakeCanvas("Menu");
        gameButton = rig.MakeButton(canvas, "Under the advert", {960, 540});
        gameButton->onClick.Add([this] { ++gameClicks; });
        menu = canvas;
        rig.Step();
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Advances in whole 0.1 s steps and rounds up: Run(0.25) takes three.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.1f)
            rig.Step(0.1f);
    }
    static Vector2 Centre(Component* c) { return c->GetComponent<RectTransform>()->screenPivot(); }

    fs::path dir_;
    std::unique_ptr<KeyValueStore> store_;
    // Declared after the store so that it is destroyed first: its engine owns the service, which
    // was given a raw pointer to the store.
    testing::UITestRig rig;
    LocalAdvertisingService* ads = nullptr;
    Button* gameButton = nullptr;
    Canvas* menu = nullptr;
    int gameClicks = 0;
};

TEST_F(OverlayFixture, TheInterstitialCoversTheGameUntilItsCloseButtonIsPressed) {
    ads->Initialize();
    Run(3.1f);
    ASSERT_TRUE(ads->ShowInterstitial());
    // The overlay is looked up after a step, once it has had a frame to follow the service.
    rig.Step();
    AdvertisingOverlay* overlay = FindObjectOfType<AdvertisingOverlay>();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->interstitialShown());
    EXPECT_FALSE(menu->navigation) << "keyboard and pad focus stay on the advert";

    rig.Click({960, 540});
    EXPECT_EQ(gameClicks, 0) << "the backdrop takes the click";
    Vector2 close = Centre(overlay->closeButton());
    // Pressed too early on purpose: the button is there but must not yet close the advert.
    rig.Click(close);
    EXPECT_TRUE(ads->interstitial()) << "the countdown still runs";

    Run(5.0f);
    rig.Click(close);
    EXPECT_FALSE(ads->interstitial());
    // The click ends the interstitial in the service at once; the overlay and the menu's
    // navigation are checked a step later.
    rig.Step();
    EXPECT_FALSE(overlay->interstitialShown());
    EXPECT_TRUE(menu->navigation);
    rig.Click({960, 540});
    // Exactly one: the earlier click was swallowed, not held back and delivered after closing.
    EXPECT_EQ(gameClicks, 1);
}

TEST_F(OverlayFixture, TheConsentPopupAnswersFromTheKeyboard) {
    int closed = 0;
    ads->ShowConsentPopup([&] { ++closed; });
    rig.Step();
    AdvertisingOverlay* overlay = FindObjectOfType<AdvertisingOverlay>();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->consentShown());
    rig.Key(KeyCode::RightArrow); // from "Yes" to "No"
    rig.Key(KeyCode::Return);
    // The callback has run once by the time the key press returns, before the step that takes the
    // popup down.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ads->consent(), AdConsent::Refused);
    rig.Step();
    EXPECT_FALSE(overlay->consentShown());
}

} // namespace
} // namespace crumple
