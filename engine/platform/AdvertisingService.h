#pragma once
// The advertising service the game's flow scripts and the mobile controls talk to: initialise, ask for an
// interstitial, show it, show the consent popup, ask which advertiser is selected, write to its log. One
// per engine; `Get()` returns the running engine's (the local stand-in unless another was installed).
#include "engine/scene/EngineSystem.h"
#include <functional>
#include <string>

namespace crumple {

class AdvertisingService : public EngineSystem {
public:
    using Callback = std::function<void()>;

    // The running engine's service; a LocalAdvertisingService is added on first use.
    static AdvertisingService& Get();

    // Safe to call again: later calls change nothing.
    virtual void Initialize() = 0;
    virtual bool IsInterstitialAvailable() const = 0;
    // The frequency cap: at least this many real seconds of play from one interstitial shown to the next.
    // A service without a cap of its own ignores it.
    virtual void SetMinimumInterval(float seconds) {}
    // False (and nothing shown) when no interstitial is available. `closed` runs when it goes away.
    virtual bool ShowInterstitial(Callback closed = {}) = 0;
    // `closed` runs once the player has answered, or at once when the answer is already known.
    virtual void ShowConsentPopup(Callback closed) = 0;
    virtual std::string SelectedAdvertiser() const = 0;
    // Appends one line to the service's own log.
    virtual void Log(const std::string& line) = 0;
};

} // namespace crumple
