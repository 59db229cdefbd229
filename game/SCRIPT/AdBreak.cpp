/*
 * Shows an interstitial only when the service reports one available, and sets the minimum interval
 * from the game settings before it initializes the service.
 */
#include "game/SCRIPT/AdBreak.h"
#include "engine/platform/AdvertisingService.h"
#include "game/Scripts/Utils/B.h"

namespace crumple {

bool AdBreak::Run() {
    AdvertisingService& ads = AdvertisingService::Get();
    if (!ads.IsInterstitialAvailable()) return false;
    return ads.ShowInterstitial();
}

void AdBreak::InitializeAds() {
    AdvertisingService& ads = AdvertisingService::Get();
    ads.SetMinimumInterval(B::GameSettings().AdIntervalSeconds);
    ads.Initialize();
}

} // namespace crumple
