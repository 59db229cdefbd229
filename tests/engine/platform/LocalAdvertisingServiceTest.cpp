// The local advertising stand-in: when interstitials are ready, how one pauses the game and closes, the
// consent answer and where it is kept (across restarts and a kill mid-write), and the append-only log.
#include "engine/platform/LocalAdvertisingService.h"
#include "engine/core/Log.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Time.h"
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace crumple {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class AdvertisingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("crumple-ads-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        store_ = std::make_unique<KeyValueStore>(dir_ / "prefs.json");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // No frequency cap unless a case asks for one: the other rules show on their own.
    LocalAdvertisingService* Install(float minimumInterval = 0.0f) {
        LocalAdvertisingService::Options options;
        options.minimumIntervalSeconds = minimumInterval;
        options.logFile = dir_ / "ads.log";
        options.store = store_.get();
        return engine_.AddSystem(std::make_unique<LocalAdvertisingService>(options));
    }
    // Frames of real time; the service counts real seconds, so a paused game does not hold it up.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.1f)
            engine_.Step(0.1f);
    }

    fs::path dir_;
    std::unique_ptr<KeyValueStore> store_;
    Engine engine_;
};

TEST_F(AdvertisingFixture, InterstitialIsReadyAFewSecondsAfterInitialisingAndAfterEachOneShown) {
    LocalAdvertisingService* ads = Install();
    EXPECT_EQ(&AdvertisingService::Get(), ads);
    EXPECT_FALSE(ads->IsInterstitialAvailable()) << "nothing before initialising";
    ads->Initialize();
    Run(2.9f);
    EXPECT_FALSE(ads->IsInterstitialAvailable());
    EXPECT_FALSE(ads->ShowInterstitial());
    Run(0.2f);
    ads->Initialize(); // again, as every menu does: the clock is not reset
    ASSERT_TRUE(ads->IsInterstitialAvailable());

    int closed = 0;
    ASSERT_TRUE(ads->ShowInterstitial([&] { ++closed; }));
    EXPECT_FALSE(ads->IsInterstitialAvailable()) << "one at a time";
    EXPECT_TRUE(engine_.paused());
    double gameTime = Time::time();
    EXPECT_EQ(ads->secondsUntilClose(), 5);
    Run(2.0f);
    EXPECT_EQ(ads->secondsUntilClose(), 3);
    EXPECT_FALSE(ads->CloseInterstitial()) << "the close button waits for the countdown";
    Run(3.0f);
    EXPECT_EQ(Time::time(), gameTime) << "game time stands still under the advert";
    EXPECT_TRUE(ads->CloseInterstitial());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(engine_.paused());
    EXPECT_FALSE(ads->IsInterstitialAvailable());
    Run(3.1f);
    EXPECT_TRUE(ads->IsInterstitialAvailable());

    // Left alone, an advert ends by itself, so unattended runs go on.
    ASSERT_TRUE(ads->ShowInterstitial([&] { ++closed; }));
    Run(15.1f);
    EXPECT_FALSE(ads->interstitial());
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(engine_.paused());
}

// The frequency cap: the next advert is ready no sooner than the interval after the last was shown, on
// the same screen or two screens on, never on the screen opened right after the advert's own.
TEST_F(AdvertisingFixture, TheFrequencyCapSpacesAdvertsInTimeAndSkipsTheNextScreen) {
    LocalAdvertisingService* ads = Install(180.0f);
    ads->Initialize();
    Run(3.1f);
    ASSERT_TRUE(ads->ShowInterstitial());
    Run(5.0f);
    ASSERT_TRUE(ads->CloseInterstitial());
    Run(170.0f);
    EXPECT_FALSE(ads->IsInterstitialAvailable()) << "175 s after the last";
    Run(5.1f);
    EXPECT_TRUE(ads->IsInterstitialAvailable()) << "180 s on, the same screen";

    ASSERT_TRUE(ads->ShowInterstitial());
    Run(5.0f);
    ASSERT_TRUE(ads->CloseInterstitial());
    Run(200.0f);
    engine_.ReplaceActiveScene(std::make_unique<Scene>("Next"));
    EXPECT_FALSE(ads->IsInterstitialAvailable()) << "the screen after the advert's own, however late";
    engine_.ReplaceActiveScene(std::make_unique<Scene>("After"));
    EXPECT_TRUE(ads->IsInterstitialAvailable()) << "two screens on";

    // A broken interval is reported and the one in force is kept.
    for (float bad :
         {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        LogCapture log;
        ads->SetMinimumInterval(bad);
        EXPECT_TRUE(log.Contains("Advert interval", LogLevel::Error)) << bad;
        EXPECT_EQ(ads->minimumInterval(), 180.0f) << bad;
    }
    ads->SetMinimumInterval(60.0f);
    EXPECT_EQ(ads->minimumInterval(), 60.0f);
}

// The pause menu opened before the advert, or over it, still holds when the advert ends.
TEST_F(AdvertisingFixture, APauseMenuOpenedBeforeOrDuringTheAdvertStaysAfterIt) {
    LocalAdvertisingService* ads = Install();
    ads->Initialize();
    for (bool before : {true, false}) {
        SCOPED_TRACE(before ? "paused before" : "paused during");
        Run(3.1f);
        if (before) engine_.SetPaused(true);
        ASSERT_TRUE(ads->ShowInterstitial());
        if (!before) engine_.SetPaused(true);
        Run(5.0f);
        ASSERT_TRUE(ads->CloseInterstitial());
        EXPECT_TRUE(engine_.paused());
        engine_.SetPaused(false); // the menu's Resume
        EXPECT_FALSE(engine_.paused());
    }
}

// With consent refused nothing personalised is shown; the answer is asked once and outlives the run.
TEST_F(AdvertisingFixture, ConsentAnswerIsStoredRespectedAndSurvivesARestart) {
    struct Case {
        bool given;
        AdConsent stored;
        bool personalised;
    };
    for (Case c : {Case{false, AdConsent::Refused, false}, Case{true, AdConsent::Given, true}}) {
        SCOPED_TRACE(c.given ? "given" : "refused");
        store_->DeleteAll();
        {
            Engine engine;
            LocalAdvertisingService::Options options;
            options.logFile = dir_ / "ads.log";
            options.store = store_.get();
            auto* ads = engine.AddSystem(std::make_unique<LocalAdvertisingService>(options));
            EXPECT_EQ(ads->consent(), AdConsent::Unknown);
            int closed = 0;
            ads->ShowConsentPopup([&] { ++closed; });
            EXPECT_TRUE(ads->consentPopupShown());
            EXPECT_EQ(closed, 0) << "the callback waits for the answer";
            ads->AnswerConsent(c.given);
            ads->AnswerConsent(!c.given); // a second press on a closed popup changes nothing
            EXPECT_EQ(closed, 1);
            EXPECT_FALSE(ads->consentPopupShown());
            ads->AskConsentAgain({}); // the privacy button: asked again, answered the same
            EXPECT_TRUE(ads->consentPopupShown());
            ads->AnswerConsent(c.given);
        }
        // A restart: a new store on the same file, a new service.
        KeyValueStore reopened(dir_ / "prefs.json");
        Engine engine;
        LocalAdvertisingService::Options options;
        options.logFile = dir_ / "ads.log";
        options.store = &reopened;
        auto* ads = engine.AddSystem(std::make_unique<LocalAdvertisingService>(options));
        EXPECT_EQ(ads->consent(), c.stored);
        int closed = 0;
        ads->ShowConsentPopup([&] { ++closed; });
        EXPECT_FALSE(ads->consentPopupShown()) << "not asked again";
        EXPECT_EQ(closed, 1) << "closed at once";
        ads->Initialize();
        for (int i = 0; i < 31; ++i)
            engine.Step(0.1f);
        ASSERT_TRUE(ads->ShowInterstitial());
        EXPECT_EQ(ads->interstitial()->personalised, c.personalised);
        EXPECT_EQ(ads->SelectedAdvertiser(), LocalAdvertisingService::kAdvertiserName);
    }
}

TEST_F(AdvertisingFixture, LogFileIsAppendedAcrossRuns) {
    for (int run = 0; run < 2; ++run) {
        Engine engine;
        LocalAdvertisingService::Options options;
        options.logFile = dir_ / "logs" / "ads.log"; // a folder that does not exist yet
        options.store = store_.get();
        auto* ads = engine.AddSystem(std::make_unique<LocalAdvertisingService>(options));
        ads->Initialize();
        ads->Log("Consent Popup Closed");
    }
    std::string log = ReadFile(dir_ / "logs" / "ads.log");
    std::istringstream lines(log);
    std::vector<std::string> ends;
    for (std::string line; std::getline(lines, line);)
        ends.push_back(line.substr(line.find(' ') + 1));
    EXPECT_EQ(ends, (std::vector<std::string>{"initialized", "Consent Popup Closed", "initialized",
                                              "Consent Popup Closed"}));
}

TEST_F(AdvertisingFixture, AnUnwritableLogIsReportedOnceAndTheServiceGoesOn) {
    std::ofstream(dir_ / "file") << "x";
    LocalAdvertisingService::Options options;
    options.logFile = dir_ / "file" / "ads.log"; // its folder is a file
    options.store = store_.get();
    auto* ads = engine_.AddSystem(std::make_unique<LocalAdvertisingService>(options));
    LogCapture log;
    ads->Initialize();
    ads->Log("one");
    ads->Log("two");
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    Run(3.1f);
    EXPECT_TRUE(ads->IsInterstitialAvailable());
}

// The game killed while it saves the answer: the store's atomic save leaves the old answer or the new one,
// never a damaged file.
TEST_F(AdvertisingFixture, KillDuringTheConsentWriteKeepsAnAnswer) {
    fs::path prefs = dir_ / "prefs.json";
    store_->SetInt(LocalAdvertisingService::kConsentKey, 0);
    store_->SetInt("CameraIndex0", 2);
    for (int attempt = 0; attempt < 12; ++attempt) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KeyValueStore store(prefs);
            Engine engine;
            LocalAdvertisingService::Options options;
            options.logFile = dir_ / "ads.log";
            options.store = &store;
            LocalAdvertisingService ads(options);
            for (int i = 0;; ++i) {
                ads.AskConsentAgain({});
                ads.AnswerConsent(i % 2 == 0);
            }
        }
        ::usleep(2000 + attempt * 1500);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        LogCapture log;
        KeyValueStore reopened(prefs);
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << "attempt " << attempt;
        EXPECT_EQ(reopened.GetInt("CameraIndex0"), 2) << "other choices are never lost";
        int answer = reopened.GetInt(LocalAdvertisingService::kConsentKey, -1);
        EXPECT_TRUE(answer == 0 || answer == 1) << "attempt " << attempt << ": " << answer;
    }
}

} // namespace
} // namespace crumple
