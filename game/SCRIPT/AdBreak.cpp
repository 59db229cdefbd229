/*
 * Thin calls into the advertising service; Run returns false without a show request when no
 * interstitial is available.
 */
#include "game/SCRIPT/AdBreak.h"
#include "engine/platform/AdvertisingService.h"

namespace crumple {

bool AdBreak::Run() {
    AdvertisingService& ads = AdvertisingService::Get();
    if (!ads.IsInterstitialAvailable()) return false;
    return ads.ShowInterstitial();
}

void AdBreak::InitializeAds() {
    AdvertisingService::Get().Initialize();
}

} // namespace crumple
