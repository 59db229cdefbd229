// Every label of every screen at three screen shapes (16:9 desktop, a 20:9 phone, 4:3): the ink of each
// text stays inside its own box and on the screen, and does not lie over another text or over a button it
// is not part of. Screens: the title, the map, the four level lists, a level as it opens (goal text,
// dashboard, on the phone the touch controls), its pause menu, settings and controls pages, and the UI
// gallery.
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/LocalAdvertisingService.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/Scripts/UI/PauseMenu.h"
#include "tests/scenes/ScreenShape.h"
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace crumple::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSlackPixels = 2.0f; // anti-aliasing and outline fringe

using Shape = ScreenShape;
const Shape kShapes[] = {
    {"1280x720", 1280, 720, false}, {"2400x1080", 2400, 1080, true}, {"1024x768", 1024, 768, false}};

struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool empty() const { return x1 < x0; }
    void Add(Vector2 p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    Box Intersection(const Box& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool Inside(const Box& o, float slack) const {
        return x0 >= o.x0 - slack && x1 <= o.x1 + slack && y0 >= o.y0 - slack && y1 <= o.y1 + slack;
    }
};

Box RectBox(RectTransform& rt) {
    Box b;
    for (Vector2 c : rt.screenCorners())
        b.Add(c);
    return b;
}

Box InkBox(Text& text, RectTransform& rt) {
    Box b;
    const Affine2D& m = rt.localToScreen();
    for (const Text::PlacedGlyph& g : text.Layout(rt.rect(), m.scaleY())) {
        b.Add(m.Apply({g.box.x, g.box.y}));
        b.Add(m.Apply({g.box.xMax(), g.box.yMax()}));
    }
    return b;
}

std::string PathOf(const GameObject* o) {
    std::string path = o->name;
    for (Transform* t = o->transform()->parent(); t; t = t->parent())
        path = t->gameObject()->name + "/" + path;
    return path;
}

bool IsAncestor(const GameObject* ancestor, const GameObject* o) {
    for (Transform* t = o->transform(); t; t = t->parent())
        if (t->gameObject() == ancestor) return true;
    return false;
}

// Where an element is drawn: its root canvas's sorting order, which root canvas, and its place depth first
// within it. Root canvases of equal sorting order have no promised order between them.
struct Drawn {
    int sorting = 0, root = -1, index = -1;
    // Drawn surely later: a higher sorting order, or later within the same root canvas.
    bool Above(const Drawn& o) const {
        return sorting > o.sorting || (root == o.root && root >= 0 && index > o.index);
    }
};

std::map<const GameObject*, Drawn> DrawOrder() {
    std::vector<Canvas*> roots;
    for (Canvas* c : FindObjectsOfType<Canvas>()) {
        bool nested = false;
        for (Transform* t = c->transform()->parent(); t && !nested; t = t->parent())
            nested = t->gameObject()->GetComponent<Canvas>() != nullptr;
        if (!nested) roots.push_back(c);
    }
    std::map<const GameObject*, Drawn> order;
    int index = 0;
    for (size_t r = 0; r < roots.size(); ++r) {
        std::function<void(GameObject*)> walk = [&](GameObject* o) {
            if (!o->activeSelf()) return;
            order[o] = {roots[r]->sortingOrder, static_cast<int>(r), index++};
            for (Transform* child : o->transform()->children())
                walk(child->gameObject());
        };
        walk(roots[r]->gameObject());
    }
    return order;
}

// A screen opened headless at one shape.
class Screen {
public:
    explicit Screen(const Shape& shape) : shape_(shape) {
        prefs_ = std::filesystem::temp_directory_path() / ("crumple-layout-" + std::to_string(::getpid()));
        std::filesystem::create_directories(prefs_);
        KeyValueStore::OpenShared(prefs_ / KeyValueStore::kFileName);
        KeyValueStore::Shared().SetInt("AdConsent", 1);
        engine.AddSystem(std::make_unique<PhysicsWorld>());
        InputOptions options;
        options.mobile = shape.mobile;
        options.bindingsPath = CRUMPLE_SOURCE_DIR "/assets/input/bindings.json";
        input = engine.AddSystem(std::make_unique<InputSystem>(options));
        ui = engine.AddSystem(std::make_unique<UISystem>());
        ui->SetScreenSize({float(shape.width), float(shape.height)});
    }
    ~Screen() {
        std::error_code ignored;
        std::filesystem::remove_all(prefs_, ignored);
    }
    bool Open(const std::string& scene) {
        bool ok = SceneManager::Get().OpenNow(scene);
        Run(0.5f);
        return ok;
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame)
            engine.Step(kFrame);
    }
    void Tap(KeyCode key) {
        input->devices().SetKey(key, true);
        Run(kFrame);
        input->devices().SetKey(key, false);
        Run(0.2f);
    }
    // Presses the active button whose object is named `name`; false when there is none.
    bool Press(const std::string& name) {
        for (Button* b : FindObjectsOfType<Button>())
            if (b->gameObject()->name == name) {
                b->Press();
                Run(0.2f);
                return true;
            }
        return false;
    }

    // Every fault of the labels now on screen, one line each.
    std::vector<std::string> Faults() {
        ui->Layout();
        const Box screen{0, 0, float(shape_.width), float(shape_.height)};
        struct Label {
            Text* text;
            Box ink;
        };
        std::vector<Label> labels;
        std::vector<std::string> faults;
        checked = 0;
        std::map<const GameObject*, Drawn> order = DrawOrder();
        // What an opaque picture surely drawn later hides is not on screen for the player.
        std::vector<std::pair<Box, Drawn>> covers;
        for (Image* image : FindObjectsOfType<Image>()) {
            auto* rt = image->GetComponent<RectTransform>();
            if (!rt || !rt->laidOut() || !image->isActiveAndEnabled() || image->drawColor().a < 0.9f)
                continue;
            covers.push_back({RectBox(*rt), order[image->gameObject()]});
        }
        auto hidden = [&](const GameObject* o, const Box& box) {
            if (!box.Overlaps(screen)) return true; // slid off the screen (a closed drawer)
            Drawn at = order.count(o) ? order[o] : Drawn{};
            for (const auto& [cover, drawn] : covers)
                if (drawn.Above(at) && box.Inside(cover, 0.0f)) return true;
            return false;
        };
        for (Text* text : FindObjectsOfType<Text>()) {
            auto* rt = text->GetComponent<RectTransform>();
            if (!rt || !rt->laidOut() || !text->isActiveAndEnabled() || text->text.empty() ||
                text->color.a <= 0.0f)
                continue;
            Box ink = InkBox(*text, *rt);
            if (ink.empty() || hidden(text->gameObject(), ink)) continue;
            std::string where = PathOf(text->gameObject()) + " \"" + text->text + "\"";
            if (!ink.Inside(RectBox(*rt), kSlackPixels + text->outlineWidth))
                faults.push_back(where + " leaves its box");
            if (!ink.Inside(screen, 0.0f)) faults.push_back(where + " leaves the screen");
            // Pad buttons go by their face (A, B, X, Y, cross), as the README names them.
            if (text->text.find("Joystick") != std::string::npos)
                faults.push_back(where + " names a pad button by number");
            labels.push_back({text, ink});
            ++checked;
        }
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
                if (labels[i].ink.Overlaps(labels[j].ink) &&
                    !hidden(labels[i].text->gameObject(), labels[i].ink.Intersection(labels[j].ink)) &&
                    !hidden(labels[j].text->gameObject(), labels[i].ink.Intersection(labels[j].ink)))
                    faults.push_back(PathOf(labels[i].text->gameObject()) + " \"" + labels[i].text->text +
                                     "\" overlaps " + PathOf(labels[j].text->gameObject()) + " \"" +
                                     labels[j].text->text + "\"");
        for (const Label& l : labels)
            for (Button* b : FindObjectsOfType<Button>()) {
                if (IsAncestor(b->gameObject(), l.text->gameObject())) continue;
                auto* rt = b->GetComponent<RectTransform>();
                if (!rt || !rt->laidOut() || !b->isActiveAndEnabled()) continue;
                Box button = RectBox(*rt);
                if (hidden(b->gameObject(), button) || !l.ink.Overlaps(button)) continue;
                Box both = l.ink.Intersection(button);
                if (!hidden(b->gameObject(), both) && !hidden(l.text->gameObject(), both))
                    faults.push_back(PathOf(l.text->gameObject()) + " \"" + l.text->text +
                                     "\" covers the button " + PathOf(b->gameObject()));
            }
        // Labels drawn as pictures (the dashboard's "ABS", "TCS", "(P)") count as text too.
        for (const Label& l : labels)
            for (Image* image : FindObjectsOfType<Image>()) {
                if (image->sprite.rfind("label/", 0) != 0 ||
                    IsAncestor(image->gameObject(), l.text->gameObject()))
                    continue;
                auto* rt = image->GetComponent<RectTransform>();
                if (!rt || !rt->laidOut() || !image->isActiveAndEnabled()) continue;
                Box box = RectBox(*rt);
                if (!l.ink.Overlaps(box) || hidden(image->gameObject(), l.ink.Intersection(box))) continue;
                faults.push_back(PathOf(l.text->gameObject()) + " \"" + l.text->text +
                                 "\" overlaps the label " + PathOf(image->gameObject()));
            }
        return faults;
    }

    AssetDatabase assets{CRUMPLE_SOURCE_DIR "/assets"};
    Engine engine;
    InputSystem* input = nullptr;
    UISystem* ui = nullptr;
    int checked = 0; // labels looked at by the last Faults()

private:
    Shape shape_;
    std::filesystem::path prefs_;
};

struct ScreenCase {
    const char* name;
    const char* scene;
    std::function<bool(Screen&)> reach; // from the opened scene to the screen; false: cannot
};

const ScreenCase kScreens[] = {
    {"title", "MainScene", {}},
    {"map", "Map", {}},
    {"crash list", "CrashLevels", {}},
    {"pursuit list", "PursuitLevels", {}},
    {"race list", "RaceLevels", {}},
    {"ramp list", "RampLevels", {}},
    {"level", "Crash1", {}},
    {"night level", "Pursuit2", {}},
    {"every dashboard light on", "Crash1",
     [](Screen& s) {
         // Boost, turbo, ABS, TCS and hand brake all showing: the most the dashboard ever draws.
         for (Canvas* canvas : FindObjectsOfType<Canvas>())
             if (canvas->gameObject()->name == "HUD" || canvas->gameObject()->name == "Dashboard")
                 for (Transform* t : canvas->GetComponentsInChildren<Transform>(true))
                     t->gameObject()->SetActive(true);
         return true;
     }},
    {"pause", "Crash1",
     [](Screen& s) {
         s.Tap(KeyCode::Escape);
         return true;
     }},
    {"settings", "Crash1",
     [](Screen& s) {
         s.Tap(KeyCode::Escape);
         return s.Press("Settings");
     }},
    {"controls", "Crash1",
     [](Screen& s) {
         s.Tap(KeyCode::Escape);
         return s.Press("Settings") && s.Press("Controls");
     }},
    {"fell in, Esc pressed", "Ramp1",
     [](Screen& s) {
         // The "You fell in!" panel up; Esc then must not open the pause menu under it.
         GameObject* dead = nullptr;
         for (Canvas* canvas : FindObjectsOfType<Canvas>())
             if (canvas->gameObject()->name == "Panel canvas")
                 for (Transform* child : canvas->transform()->children())
                     if (child->gameObject()->name == "Panel") dead = child->gameObject();
         if (!dead) return false;
         dead->SetActive(true);
         s.Run(0.2f);
         s.Tap(KeyCode::Escape);
         for (PauseMenu* pause : FindObjectsOfType<PauseMenu>())
             if (pause->isPaused()) return false;
         return true;
     }},
    {"consent popup", "MainScene",
     [](Screen& s) {
         auto& ads = dynamic_cast<LocalAdvertisingService&>(AdvertisingService::Get());
         ads.AskConsentAgain({});
         s.Run(0.2f);
         return ads.consentPopupShown();
     }},
    {"advert", "Map",
     [](Screen& s) {
         auto& ads = dynamic_cast<LocalAdvertisingService&>(AdvertisingService::Get());
         ads.Initialize();
         s.Run(3.5f);
         bool shown = ads.interstitial().has_value() || ads.ShowInterstitial();
         s.Run(0.2f);
         return shown;
     }},
    {"ui gallery", "ui_gallery", {}},
};

// One shape per test process: the UI atlas is process-wide, and three shapes' worth of glyph sizes would
// not all fit in it (a glyph without room draws blank and would go unchecked).
class UILayout : public ::testing::TestWithParam<Shape> {};

TEST_P(UILayout, EveryLabelOfEveryScreenFitsItsBox) {
    const Shape& shape = GetParam();
    for (const ScreenCase& c : kScreens) {
        Screen s(shape);
        ASSERT_TRUE(s.Open(c.scene)) << c.scene;
        if (c.reach && !c.reach(s)) {
            ADD_FAILURE() << shape.name << " " << c.name
                          << ": the way to it did not go as a player would see it";
            continue;
        }
        std::vector<std::string> faults = s.Faults();
        std::printf("[ measured ] %s %s: %d labels, %zu faults\n", shape.name, c.name, s.checked,
                    faults.size());
        for (const std::string& fault : faults)
            ADD_FAILURE() << shape.name << " " << c.name << ": " << fault;
    }
}

// Every panel a level can show (finish, goal, "You fell in!", fuel out, break time), one at a time, over
// the level as it is when the panel comes up.
TEST_P(UILayout, EveryLevelPanelFits) {
    const Shape& shape = GetParam();
    for (const char* scene : {"Crash1", "Crash2", "Race1", "Ramp1"}) {
        Screen s(shape);
        ASSERT_TRUE(s.Open(scene)) << scene;
        std::vector<GameObject*> panels;
        for (Canvas* canvas : FindObjectsOfType<Canvas>())
            if (canvas->gameObject()->name == "Panel canvas")
                for (Transform* child : canvas->transform()->children())
                    panels.push_back(child->gameObject());
        EXPECT_FALSE(panels.empty()) << scene;
        for (GameObject* panel : panels) {
            bool was = panel->activeSelf();
            panel->SetActive(true);
            s.Run(0.1f);
            std::vector<std::string> faults = s.Faults();
            std::printf("[ measured ] %s %s %s: %d labels, %zu faults\n", shape.name, scene,
                        PathOf(panel).c_str(), s.checked, faults.size());
            for (const std::string& fault : faults)
                ADD_FAILURE() << shape.name << " " << scene << " " << PathOf(panel) << ": " << fault;
            panel->SetActive(was);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, UILayout, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace crumple::test
