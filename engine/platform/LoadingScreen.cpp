/*
 * Builds the loading card from UI objects and steps it through a load from the frame update. Show
 * finds or creates the component and hands over to Begin, which notes the scene active at that
 * moment. Update then compares that note with the active scene to tell when the switch has
 * happened. Hiding turns off only the card, not the object that holds this component.
 */
#include "engine/platform/LoadingScreen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(LoadingScreen)

namespace {

constexpr float kRequested = 0.15f, kOpened = 0.85f;

GameObject* Element(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                    Vector2 position, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    return RectTransform::Create(Engine::Current().persistentScene(), name, parent, anchorMin, anchorMax,
                                 position, size, pivot)
        ->gameObject();
}

} // namespace

LoadingScreen* LoadingScreen::Current() {
    return FindObjectOfType<LoadingScreen>(true);
}

void LoadingScreen::Show(const std::string& sceneName) {
    LoadingScreen* screen = Current();
    if (!screen)
        screen =
            Engine::Current().persistentScene().CreateGameObject("Loading")->AddComponent<LoadingScreen>();
    // Begin writes through title_ and card_ unchecked, so Awake must have filled them by now, even
    // for a component added just above.
    screen->Begin(sceneName);
}

void LoadingScreen::Awake() {
    GameObject* root = gameObject();
    root->AddComponent<RectTransform>()->SetFill();
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
    GameObject* card = Element("Card", root->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* backdrop = card->AddComponent<Image>();
    backdrop->color = Color(0.08f, 0.1f, 0.14f, 1.0f); // opaque: covers the new scene's first frame
    auto* title = Element("Title", card->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {1600, 140})
                      ->AddComponent<Text>();
    title->fontSize = 88.0f;
    title->alignment = TextAnchor::MiddleCenter;
    title->font = "DejaVuSans-Bold";
    GameObject* track = Element("Track", card->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {900, 36});
    track->AddComponent<Image>()->color = Color(1, 1, 1, 0.15f);
    auto* bar = Element("Bar", track->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<Image>();
    bar->color = Color(0.94f, 0.63f, 0.19f, 1.0f);
    // A filled image is drawn up to its fillAmount, which is the value SetProgress writes.
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    card_ = card;
    title_ = title;
    bar_ = bar;
    card->SetActive(false);
}

bool LoadingScreen::shown() const {
    return card_ && card_->activeSelf();
}

void LoadingScreen::Begin(const std::string& sceneName) {
    title_->text = "Loading " + sceneName;
    // Kept for comparing addresses only; Update does not read through it, as the old scene may be
    // gone by then.
    from_ = &Engine::Current().activeScene();
    framesSinceLoad_ = -1;
    SetProgress(kRequested);
    card_->SetActive(true);
}

void LoadingScreen::SetProgress(float value) {
    progress_ = value;
    if (bar_) bar_->fillAmount = value;
}

void LoadingScreen::Update() {
    if (!shown()) return;
    // -1 means still waiting for the switch. The first update that sees the new scene sets 0 and
    // returns with the bar at 0.85; the next one falls through and hides the card.
    if (framesSinceLoad_ < 0) {
        if (&Engine::Current().activeScene() == from_) {
            // The load was refused (reported by the scene manager): nothing is coming.
            if (!Engine::Current().hasPendingSceneLoad()) card_->SetActive(false);
            return;
        }
        framesSinceLoad_ = 0;
        SetProgress(kOpened); // drawn over the new scene's first frame
        return;
    }
    // progress() stays at 1 after hiding, until the next Begin puts it back to 0.15.
    SetProgress(1.0f);
    card_->SetActive(false);
}

} // namespace crumple
