#pragma once
// What the local advertising stand-in puts on screen: the full-screen interstitial (headline, text, a
// countdown and the close button) and the consent popup (two answers). One canvas above every other,
// kept across scene loads, built in code on first use and refreshed from the service's state each frame.
// While something is up, the other canvases lose keyboard and pad focus, and the full-screen backdrop
// takes every click and touch, so nothing under it can be pressed.
#include "engine/scene/Behaviour.h"
#include <vector>

namespace crumple {

class Button;
class Canvas;
class LocalAdvertisingService;
class Text;

class AdvertisingOverlay : public Behaviour {
    CRUMPLE_COMPONENT(AdvertisingOverlay)
public:
    static constexpr int kSortingOrder = 1000;

    // The overlay of the running engine, created when there is none.
    static AdvertisingOverlay& For(LocalAdvertisingService& service);

    void Awake() override;
    void Update() override;

    // Reads the service's state now (also done every frame).
    void Refresh();

    bool interstitialShown() const;
    bool consentShown() const;
    Button* closeButton() const { return close_.get(); }
    Button* consentButton(bool given) const { return given ? yes_.get() : no_.get(); }

private:
    void Build();
    GameObject* BuildInterstitial(Transform* parent);
    GameObject* BuildConsent(Transform* parent);
    void SetModal(bool modal);
    static LocalAdvertisingService* Service();

    Ref<GameObject> interstitial_, consent_;
    Ref<Text> headline_, body_, countdown_, closeLabel_;
    Ref<Button> close_, yes_, no_;
    std::vector<Ref<Canvas>> quietened_; // canvases whose navigation is off while the overlay is up
    bool modal_ = false;
};

} // namespace crumple
