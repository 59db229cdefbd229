/*
 * Builds the advertising screens once in code, then keeps them in step with the advertising
 * service by polling its state every frame. Awake creates a root canvas holding an interstitial
 * page and a consent page; Refresh decides which page is active, fills in the texts and moves the
 * selection. Clicks travel the other way: a button only tells the service, and the pages follow at
 * a later Refresh. Refresh relies on Build having run, and it calls SetModal last because it still
 * needs the previous modal state.
 */
#include "engine/platform/AdvertisingOverlay.h"
#include "engine/platform/LocalAdvertisingService.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(AdvertisingOverlay)

namespace {

// Colours of the stand-in's screens.
const Color kBackdrop{0.03f, 0.04f, 0.06f, 0.97f};
const Color kDim{0.0f, 0.0f, 0.0f, 0.72f};
const Color kCard{0.15f, 0.18f, 0.24f, 1.0f};
const Color kAdvertCard{0.96f, 0.62f, 0.16f, 1.0f};
const Color kPrimary{0.18f, 0.62f, 0.36f, 1.0f};
const Color kSecondary{0.3f, 0.33f, 0.4f, 1.0f};
const Color kInk{0.08f, 0.08f, 0.1f, 1.0f};

// On an axis where the two anchors differ, the size is added to the span between them, so a
// negative value acts as a margin: on the 1300-wide advert card a width of -80 gives 1220.
GameObject* Element(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                    Vector2 position, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    return RectTransform::Create(Engine::Current().persistentScene(), name, parent, anchorMin, anchorMax,
                                 position, size, pivot)
        ->gameObject();
}

GameObject* Centered(const std::string& name, Transform* parent, Vector2 position, Vector2 size) {
    return Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
}

Image* Panel(GameObject* o, Color color, bool rounded) {
    auto* image = o->AddComponent<Image>();
    image->color = color;
    // Slicing keeps the corners at their own size, so one sprite serves cards and buttons of
    // different proportions.
    if (rounded) {
        image->sprite = "builtin/rounded";
        image->type = ImageType::Sliced;
    }
    return image;
}

Text* Label(GameObject* o, const std::string& text, float size, TextAnchor alignment, Color color,
            const std::string& font = "") {
    auto* label = o->AddComponent<Text>();
    label->text = text;
    label->fontSize = size;
    label->alignment = alignment;
    label->color = color;
    label->font = font;
    return label;
}

// Stretched over the whole parent with no margin, so the text is centred on a button of any size.
Text* Caption(Transform* parent, const std::string& text, float size, Color color = Color::white()) {
    GameObject* o = Element("Label", parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    return Label(o, text, size, TextAnchor::MiddleCenter, color, "DejaVuSans-Bold");
}

Button* MakeButton(const std::string& name, Transform* parent, Vector2 position, Vector2 size, Color color,
                   const std::string& text, Text** label = nullptr) {
    GameObject* o = Centered(name, parent, position, size);
    Panel(o, color, true);
    auto* button = o->AddComponent<Button>();
    Text* caption = Caption(o->transform(), text, 52.0f);
    if (label) *label = caption;
    return button;
}

} // namespace

// Looked up on each call and not stored, so callers must handle null: there may be no engine
// running, or no such service in it.
LocalAdvertisingService* AdvertisingOverlay::Service() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->GetSystem<LocalAdvertisingService>() : nullptr;
}

// The argument is not used, since the overlay finds its service through Service(). An overlay that
// already exists is returned as it is.
AdvertisingOverlay& AdvertisingOverlay::For(LocalAdvertisingService&) {
    if (auto* existing = FindObjectOfType<AdvertisingOverlay>(true)) return *existing;
    GameObject* o = Engine::Current().persistentScene().CreateGameObject("Advertising");
    return *o->AddComponent<AdvertisingOverlay>();
}

// Build comes first because Refresh writes to the texts and buttons it makes. Refreshing at once
// also hides a page with nothing to show without waiting for the first Update.
void AdvertisingOverlay::Awake() {
    Build();
    Refresh();
}

void AdvertisingOverlay::Build() {
    GameObject* root = gameObject();
    root->AddComponent<RectTransform>()->SetFill();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    interstitial_ = BuildInterstitial(root->transform());
    consent_ = BuildConsent(root->transform());
}

GameObject* AdvertisingOverlay::BuildInterstitial(Transform* parent) {
    GameObject* page = Element("Interstitial", parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Panel(page, kBackdrop, false); // takes every click under it
    GameObject* card = Centered("Advert", page->transform(), {0, 60}, {1300, 620});
    Panel(card, kAdvertCard, true);
    Label(Element("Tag", card->transform(), {0, 1}, {1, 1}, {0, -30}, {-80, 50}, {0.5f, 1}), "ADVERTISEMENT",
          34.0f, TextAnchor::UpperLeft, kInk);
    headline_ =
        Label(Element("Headline", card->transform(), {0, 1}, {1, 1}, {0, -110}, {-120, 130}, {0.5f, 1}), "",
              96.0f, TextAnchor::MiddleCenter, kInk, "DejaVuSans-Bold");
    body_ = Label(Element("Body", card->transform(), {0, 0}, {1, 1}, {0, -60}, {-160, -300}), "", 54.0f,
                  TextAnchor::MiddleCenter, kInk);
    countdown_ =
        Label(Element("Countdown", page->transform(), {0, 1}, {1, 1}, {0, -40}, {-120, 70}, {0.5f, 1}), "",
              44.0f, TextAnchor::UpperRight, Color::white());
    Text* closeLabel = nullptr;
    // Placed clear of the card: the card's bottom edge is at 60 - 310 = -250 and the button's top
    // edge at -380 + 65 = -315, a gap of 65.
    close_ = MakeButton("Close", page->transform(), {0, -380}, {520, 130}, kSecondary, "Close", &closeLabel);
    closeLabel_ = closeLabel;
    close_->onClick.Add([] {
        if (LocalAdvertisingService* service = Service()) service->CloseInterstitial();
    });
    return page;
}

GameObject* AdvertisingOverlay::BuildConsent(Transform* parent) {
    GameObject* page = Element("Consent", parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Panel(page, kDim, false);
    GameObject* card = Centered("Card", page->transform(), {0, 0}, {1400, 760});
    Panel(card, kCard, true);
    Label(Element("Title", card->transform(), {0, 1}, {1, 1}, {0, -50}, {-120, 110}, {0.5f, 1}),
          "Your privacy", 84.0f, TextAnchor::MiddleCenter, Color::white(), "DejaVuSans-Bold");
    Label(Element("Text", card->transform(), {0, 0}, {1, 1}, {0, 30}, {-160, -360}),
          "Crumple shows adverts between levels. May they be picked for you from what you play? "
          "Either way the game stays the same, and you can change this on the title screen.",
          46.0f, TextAnchor::MiddleCenter, Color(0.88f, 0.9f, 0.94f, 1.0f));
    // The two answers are equally large and mirrored. They span -620 to -40 and 40 to 620, leaving
    // 80 between them and 80 to either edge of the 1400-wide card.
    yes_ = MakeButton("Accept", card->transform(), {-330, -270}, {580, 140}, kPrimary, "Yes, pick for me");
    no_ = MakeButton("Refuse", card->transform(), {330, -270}, {580, 140}, kSecondary, "No, thanks");
    yes_->onClick.Add([] {
        if (LocalAdvertisingService* service = Service()) service->AnswerConsent(true);
    });
    no_->onClick.Add([] {
        if (LocalAdvertisingService* service = Service()) service->AnswerConsent(false);
    });
    return page;
}

bool AdvertisingOverlay::interstitialShown() const {
    return interstitial_ && interstitial_->activeSelf();
}

bool AdvertisingOverlay::consentShown() const {
    return consent_ && consent_->activeSelf();
}

void AdvertisingOverlay::Update() {
    Refresh();
}

void AdvertisingOverlay::Refresh() {
    LocalAdvertisingService* service = Service();
    bool advert = service && service->interstitial().has_value();
    // An advert takes precedence, so the popup stays hidden until the interstitial is gone.
    bool consent = service && !advert && service->consentPopupShown();
    if (interstitial_) interstitial_->SetActive(advert);
    if (consent_) consent_->SetActive(consent);
    if (advert) {
        headline_->text = service->interstitial()->headline;
        body_->text = service->interstitial()->body;
        // With 3 seconds left the button is disabled and reads "3"; at 0 the countdown line
        // empties and the button reads "Close".
        int left = service->secondsUntilClose();
        countdown_->text = left > 0 ? "You can close this in " + std::to_string(left) : "";
        closeLabel_->text = left > 0 ? std::to_string(left) : "Close";
        // Read before SetInteractable overwrites it, so the close button is selected on the frame
        // it becomes usable and not again on every later one.
        bool wasClosable = close_->interactable;
        close_->SetInteractable(left == 0);
        if (left == 0 && !wasClosable)
            if (UISystem* ui = UISystem::Current()) ui->SetSelected(close_.get());
    }
    // modal_ still holds the state from the previous Refresh, so "Yes" is selected when the popup
    // opens and the player can then move to the other answer undisturbed.
    if (consent && !modal_)
        if (UISystem* ui = UISystem::Current()) ui->SetSelected(yes_.get());
    SetModal(advert || consent);
}

// Acts on changes only, so the frames during which the overlay stays up do not walk the canvases
// again.
void AdvertisingOverlay::SetModal(bool modal) {
    if (modal == modal_) return;
    modal_ = modal;
    Canvas* own = GetComponent<Canvas>();
    if (modal) {
        for (Canvas* c : Canvas::allCanvases())
            if (c != own && c->navigation) {
                // Only canvases that had navigation on are recorded; one that was already off
                // stays off afterwards.
                c->navigation = false;
                quietened_.emplace_back(c);
            }
        return;
    }
    // A canvas may have been destroyed while the overlay was up, so each reference is tested
    // before use.
    for (const Ref<Canvas>& c : quietened_)
        if (c) c->navigation = true;
    quietened_.clear();
}

} // namespace crumple
