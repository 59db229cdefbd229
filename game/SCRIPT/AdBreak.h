#pragma once
// An interstitial break: an advert when the advertising service has one ready, otherwise nothing (no retry).
namespace crumple {

class AdBreak {
public:
    // True when an advert was shown.
    static bool Run();
    static void InitializeAds();
};

} // namespace crumple
