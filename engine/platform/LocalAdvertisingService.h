#pragma once
// The advertising service as a local stand-in: house adverts, no network by construction (it has no
// networking code at all). Adverts become ready a few seconds of real time after initialising and after
// each one shown, and, like an ad network's frequency cap, no sooner than a minimum interval after the last
// one was shown and never on the screen (scene) right after the one that had the last. An interstitial pauses
// the game (time and sound) while it is up; its close button works once the countdown has run out, and it
// closes itself a while later so unattended runs never stall. The consent answer lives in the key-value store
// ("AdConsent": 1 given, 0 refused); without consent only non-personalised adverts are shown. Every event is
// appended to a log file in the user's data folder. What is on screen is drawn by a view that reads this
// state (AdvertisingOverlay).
#include "engine/core/Action.h"
#include "engine/platform/AdvertisingService.h"
#include <filesystem>
#include <optional>

namespace crumple {

class KeyValueStore;

enum class AdConsent { Unknown, Given, Refused };

class LocalAdvertisingService final : public AdvertisingService {
public:
    static constexpr const char* kConsentKey = "AdConsent";
    static constexpr const char* kLogFileName = "ads.log";
    static constexpr const char* kAdvertiserName = "Crumple house adverts (local)";

    struct Options {
        float readySeconds = 3.0f; // real seconds from initialising (or the last advert) to the next ready
        float minimumIntervalSeconds = 180.0f; // real seconds from one advert shown to the next ready
        float countdownSeconds = 5.0f;         // before the close button works
        float endSeconds = 15.0f;              // the advert closes itself after this long
        std::filesystem::path logFile;         // empty: <data folder>/ads.log
        KeyValueStore* store = nullptr;        // null: the shared store
        bool overlay = true;                   // draws the advert and the popup (AdvertisingOverlay)
    };

    // What the interstitial on screen shows.
    struct Interstitial {
        bool personalised = false;
        std::string headline;
        std::string body;
        double shownAt = 0.0; // real time
    };

    LocalAdvertisingService();
    explicit LocalAdvertisingService(Options options);

    void Initialize() override;
    bool IsInterstitialAvailable() const override;
    // Negative or not finite: reported, and the interval in force is kept.
    void SetMinimumInterval(float seconds) override;
    float minimumInterval() const { return options_.minimumIntervalSeconds; }
    bool ShowInterstitial(Callback closed = {}) override;
    void ShowConsentPopup(Callback closed) override;
    std::string SelectedAdvertiser() const override;
    void Log(const std::string& line) override;

    bool initialized() const { return initialized_; }

    // ---- the interstitial on screen ----
    const std::optional<Interstitial>& interstitial() const { return interstitial_; }
    // Whole seconds until the close button works (0: it works now).
    int secondsUntilClose() const;
    // The close button: false while the countdown runs or nothing is shown.
    bool CloseInterstitial();

    // ---- the consent popup ----
    bool consentPopupShown() const { return consentPopup_.has_value(); }
    AdConsent consent() const;
    // The popup again, whatever was answered before (the title screen's privacy button).
    void AskConsentAgain(Callback closed);
    // The popup's answer: stored (atomically), then the popup closes and its callback runs.
    void AnswerConsent(bool given);

    // Raised when an advert or the popup appears or goes away (the view rebuilds itself).
    Action<> changedAction;

    void AfterUpdate() override;
    void OnSceneLoaded(Scene& scene) override;

private:
    double Now() const;
    KeyValueStore& store() const;
    Interstitial MakeInterstitial() const;
    bool FrequencyCapAllows() const;
    void EndInterstitial();
    void ShowOverlay();

    Options options_;
    bool initialized_ = false;
    double readyAt_ = 0.0;
    // The frequency cap's memory: when the last advert was shown and on which screen (scenes counted as
    // they load).
    std::optional<double> lastShownAt_;
    long screen_ = 0;
    long lastAdvertScreen_ = 0;
    std::optional<Interstitial> interstitial_;
    Callback interstitialClosed_;
    bool pausedByAdvert_ = false;
    std::optional<Callback> consentPopup_;
    bool logFailed_ = false;
};

} // namespace crumple
