// The driving screen as players see it at three shapes (19.5:9 phone, 4:3 tablet, 16:9 desktop): nothing
// important leaves the screen or overlaps, and, drawn for real, the dashboard's speed digits read the
// speed the car reports — each digit told apart from the other nine by its glyph's shape on the picture.
#include "engine/core/Mathf.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/SceneManager.h"
#include "engine/render/GlBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UISystem.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/UI/CarStateUI.h"
#include "game/Scripts/UI/Mobile/MobileUI.h"
#include "game/Scripts/Utils/Exts/MathExtentions.h"
#include "tests/scenes/ScreenShape.h"
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

namespace crumple::test {
namespace {

// Drives the proving ground at three window sizes and checks the HUD in two ways. Both tests build
// a DrivingScreen, which sets up the engine, opens the scene and finds the car and the dashboard.
// The layout test needs no GL: it compares the screen boxes of the dashboard and touch controls.
// The picture test holds the throttle, captures one frame to a PNG and hands it to ReadDigits,
// which lets Match score each digit's glyph against the pixels. Both helpers borrow the live speed
// text to lay out their candidates and put its string back afterwards.
constexpr float kFrame = 1.0f / 60.0f;

using Shape = ScreenShape;
// The name becomes both the test's suffix and part of the screenshot's file name, so it must be
// unique and hold only letters, digits or underscores. The last flag selects touch controls.
const Shape kShapes[] = {
    {"phone", 2340, 1080, true}, {"tablet", 1024, 768, true}, {"desktop", 1920, 1080, false}};

// The proving ground with the player at the wheel, optionally drawn by a real GL back-end.
class DrivingScreen {
public:
    // The order matters: the preference store is opened first, then every system is added, and
    // only then is the scene opened. The process id in the path keeps parallel test runs out of
    // each other's preferences, and the destructor clears the directory so that the next shape
    // starts empty.
    DrivingScreen(const Shape& shape, std::unique_ptr<GlBackend> gl) {
        prefs_ = std::filesystem::temp_directory_path() / ("crumple-hud-" + std::to_string(::getpid()));
        std::filesystem::create_directories(prefs_);
        KeyValueStore::OpenShared(prefs_ / KeyValueStore::kFileName);
        engine.AddSystem(std::make_unique<PhysicsWorld>());
        InputOptions options;
        options.mobile = shape.mobile;
        options.bindingsPath = CRUMPLE_SOURCE_DIR "/assets/input/bindings.json";
        input = engine.AddSystem(std::make_unique<InputSystem>(options));
        ui = engine.AddSystem(std::make_unique<UISystem>());
        if (gl) {
            // The raw pointer has to be taken before the move, which leaves gl empty. From then on
            // the render system owns the back-end.
            backend = gl.get();
            engine.AddSystem(std::make_unique<RenderSystem>(std::move(gl)));
        } else {
            ui->SetScreenSize({float(shape.width), float(shape.height)});
        }
        opened = SceneManager::Get().OpenNow("proving_ground");
        engine.Step(kFrame);
        engine.Step(kFrame);
        // The car and the dashboard are looked up only after two steps of the opened scene. Either
        // can stay null here, so each test asserts on them before use.
        if (auto* game = GameController::Instance()) car = game->PlayerCar1.get();
        hud = FindObjectOfType<CarStateUI>();
    }
    ~DrivingScreen() {
        // The error_code overload reports a failed removal instead of throwing, as an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(prefs_, ignored);
    }

    std::filesystem::path prefs_;
    // Declared before the engine, so it is destroyed after it and outlives the systems and the
    // scene.
    AssetDatabase assets{CRUMPLE_SOURCE_DIR "/assets"};
    Engine engine;
    InputSystem* input = nullptr;
    UISystem* ui = nullptr;
    GlBackend* backend = nullptr;
    bool opened = false;
    CarController* car = nullptr;
    CarStateUI* hud = nullptr;
};

// Gives the lower and upper corner of the upright box round the rectangle. Corners (10,20),
// (110,20), (110,60) and (10,60) give (10,20) and (110,60). For a turned rectangle the box is
// larger than the shape itself, so the checks built on it err on the strict side.
std::array<Vector2, 2> Bounds(RectTransform* rt) {
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (Vector2 c : rt->screenCorners()) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo, hi};
}

TEST(HudScreen, NothingImportantLeavesTheScreenOrOverlapsAtThreeShapes) {
    for (const Shape& shape : kShapes) {
        DrivingScreen s(shape, nullptr);
        ASSERT_TRUE(s.opened && s.car && s.hud) << shape.name;
        s.ui->Layout();
        // What a player must see and reach: the dashboard, and on touch screens the pedals, the steering
        // buttons, the pause button and the closed drawer's handle.
        std::vector<RectTransform*> important{s.hud->GetComponent<RectTransform>()};
        if (shape.mobile) {
            auto* mobile = FindObjectOfType<MobileUI>();
            ASSERT_TRUE(mobile) << shape.name;
            for (const char* name : {"Gas", "Brake", "HandBrake", "Boost", "Left", "Right", "Pause"})
                for (RectTransform* rt : mobile->GetComponentsInChildren<RectTransform>())
                    if (rt->gameObject()->name == name) important.push_back(rt);
            for (RectTransform* rt : mobile->GetComponentsInChildren<RectTransform>())
                if (rt->gameObject()->name == "Open") important.push_back(rt); // the closed drawer's handle
            // One dashboard, seven named controls and one handle make nine. A control that is
            // missing, renamed or present twice changes the total and stops the test before it
            // checks an incomplete list.
            ASSERT_EQ(important.size(), 9u) << shape.name;
        }
        for (RectTransform* rt : important) {
            auto [lo, hi] = Bounds(rt);
            EXPECT_GE(lo.x, 0.0f) << shape.name << " " << rt->name();
            EXPECT_LE(hi.x, shape.width) << shape.name << " " << rt->name();
            EXPECT_GE(lo.y, 0.0f) << shape.name << " " << rt->name();
            EXPECT_LE(hi.y, shape.height) << shape.name << " " << rt->name();
        }
        // Each pair is compared once. The desktop shape has only the dashboard in its list, so
        // nothing is compared there.
        for (size_t i = 0; i < important.size(); ++i)
            for (size_t j = i + 1; j < important.size(); ++j) {
                auto [a0, a1] = Bounds(important[i]);
                auto [b0, b1] = Bounds(important[j]);
                // The comparisons are strict, so boxes that merely touch pass: with x ranges 0 to
                // 100 and 100 to 200, 100 < 100 is false.
                bool overlap = a0.x < b1.x && b0.x < a1.x && a0.y < b1.y && b0.y < a1.y;
                EXPECT_FALSE(overlap)
                    << shape.name << ": " << important[i]->name() << " overlaps " << important[j]->name();
            }
    }
}

// Luminance of the picture at a screen point (origin bottom-left), 0..1.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    float At(int x, int y) const {
        // A cell's margin may reach past the picture; such pixels count as black instead of
        // reading outside the buffer.
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        // The image is stored from the top row down while y counts from the bottom, so in a
        // picture 1080 high y = 0 reads row 1079.
        const unsigned char* p = &rgb[(static_cast<size_t>(h - 1 - y) * w + x) * 3];
        return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
    }
};

// How well the glyph drawn for `text` at `index` explains the picture over `cell`: normalised
// cross-correlation of its coverage with the picture's luminance.
float Match(Text& text, const std::string& candidate, size_t index, const Picture& pic,
            const Affine2D& toScreen, const Rect& rect, float ppu, const std::array<int, 4>& cell) {
    // Layout works on the component's own string, so the candidate is swapped in just for that
    // call and the shown text is restored before any return.
    std::string keep = text.text;
    text.text = candidate;
    auto glyphs = text.Layout(rect, ppu);
    text.text = keep;
    if (index >= glyphs.size()) return -1;
    const auto& g = glyphs[index];
    // Only two opposite corners are mapped, which is enough as long as the text is neither turned
    // nor mirrored on the screen.
    Vector2 p0 = toScreen.Apply({g.box.x, g.box.y}), p1 = toScreen.Apply({g.box.xMax(), g.box.yMax()});
    const Texture2D& atlas = *UIAtlas::Shared().texture();
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    int n = 0;
    for (int y = cell[1]; y < cell[3]; ++y)
        for (int x = cell[0]; x < cell[2]; ++x) {
            float a = 0;
            // Pixels are sampled at their centres. Outside the glyph's box the coverage stays 0,
            // so bright pixels the candidate does not cover lower its score.
            if (x + 0.5f >= p0.x && x + 0.5f < p1.x && y + 0.5f >= p0.y && y + 0.5f < p1.y) {
                // The place within the box is carried over to the atlas: for a box from x = 10 to
                // 20, pixel 12 has its centre at 12.5, a quarter of the way across the glyph's uv
                // width.
                float u = g.uv.x + (x + 0.5f - p0.x) / (p1.x - p0.x) * g.uv.width;
                float v = g.uv.y + (y + 0.5f - p0.y) / (p1.y - p0.y) * g.uv.height;
                a = atlas.GetPixel(static_cast<int>(u * atlas.width()), static_cast<int>(v * atlas.height()))
                        .a;
            }
            float b = pic.At(x, y);
            sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
            ++n;
        }
    if (n == 0) return -1;
    // Subtracting the means and dividing by the spread makes the score independent of the text's
    // brightness and contrast. Coverage 0, 1 over luminance 0.2, 0.8 gives cov 0.15, va 0.25 and
    // vb 0.09, so 0.15 / 0.15 = 1. A flat picture or an empty glyph has no variance and gets -1
    // rather than a division by zero.
    double cov = sab / n - sa / n * sb / n, va = saa / n - sa / n * sa / n, vb = sbb / n - sb / n * sb / n;
    return va > 0 && vb > 0 ? static_cast<float>(cov / std::sqrt(va * vb)) : -1.0f;
}

// Reads the number on the speed text by picking, for each digit place, the digit whose glyph fits best.
std::string ReadDigits(CarStateUI& hud, const Picture& pic, size_t count) {
    Text& text = *hud.CurrentSpeedText;
    auto* rt = text.GetComponent<RectTransform>();
    const Affine2D& m = rt->localToScreen();
    float ppu = m.scaleY();
    // Places are settled from left to right, so each one is laid out after the digits already
    // found, with 0 standing in for those still to come. The caller supplies the number of places;
    // it is not read from the picture.
    std::string read(count, '0');
    for (size_t i = 0; i < count; ++i) {
        // The cell: every candidate digit's box at this place, plus a margin.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        // All ten candidates are scored over this one shared cell. With a cell of its own, a
        // narrow digit could fit well on a small part of a wider one.
        for (char c = '0'; c <= '9'; ++c) {
            std::string probe = read;
            probe[i] = c;
            std::string keep = text.text;
            text.text = probe;
            auto glyphs = text.Layout(rt->rect(), ppu);
            text.text = keep;
            Vector2 a = m.Apply({glyphs[i].box.x, glyphs[i].box.y}),
                    b = m.Apply({glyphs[i].box.xMax(), glyphs[i].box.yMax()});
            x0 = std::min(x0, a.x), y0 = std::min(y0, a.y), x1 = std::max(x1, b.x), y1 = std::max(y1, b.y);
        }
        std::array<int, 4> cell{int(x0) - 2, int(y0) - 2, int(x1) + 2, int(y1) + 2};
        // Starts below Match's lowest score of -1, so '0' is always taken first. On a tie the
        // smaller digit stays.
        float best = -2;
        for (char c = '0'; c <= '9'; ++c) {
            std::string probe = read;
            probe[i] = c;
            float score = Match(text, probe, i, pic, m, rt->rect(), ppu, cell);
            if (score > best) best = score, read[i] = c;
        }
    }
    return read;
}

class HudDigits : public ::testing::TestWithParam<Shape> {};

TEST_P(HudDigits, SpeedDigitsOnThePictureReadTheCarsSpeed) {
    const Shape& shape = GetParam();
    WindowOptions options;
    options.width = shape.width;
    options.height = shape.height;
    options.hidden = true;
    options.vsync = false;
    options.msaaSamples = 0;
    auto gl = GlBackend::Create(options);
    // Without a GL context there is no picture to read, so the test is skipped rather than failed.
    if (!gl) GTEST_SKIP() << "no GL context on this machine";
    DrivingScreen s(shape, std::move(gl));
    ASSERT_TRUE(s.opened && s.car && s.hud);
    s.backend->SetDrawOnlyCaptured(true);
    // Throttle by the input's named axis (desktop) or a finger on the pedal (touch).
    if (shape.mobile) {
        // The rectangles must be laid out before the pedal's screen position is read. The finger
        // is never lifted, so the throttle stays down for the rest of the test.
        s.ui->Layout();
        for (RectTransform* rt : FindObjectOfType<MobileUI>()->GetComponentsInChildren<RectTransform>())
            if (rt->gameObject()->name == "Gas")
                s.input->devices().FingerDown({InputDevices::kScriptTouchDevice, 0}, rt->screenPivot());
    } else {
        s.input->devices().SetScriptedAxis("Acceleration", 1.0f);
    }
    // 240 frames of 1/60 s give 4 s of driving, enough for the two-digit speed required below.
    for (int i = 0; i < 240; ++i)
        s.engine.Step(kFrame);
    // Capture is switched on for the last step alone. The car's speed is read after that step with
    // no other in between, so picture and car describe the same moment.
    s.backend->SetCaptureFrames(true);
    s.engine.Step(kFrame);
    std::string expected = std::to_string(MathExtentions::ToInt(s.car->SpeedInHour()));
    std::string path =
        (std::filesystem::temp_directory_path() / (std::string("crumple_hud_") + shape.name + ".png"))
            .string();
    ASSERT_TRUE(s.backend->SaveScreenshot(path));
    Picture pic;
    int channels = 0;
    // Asking for 3 channels gives three bytes a pixel whatever the PNG holds, which is the layout
    // Picture::At indexes.
    unsigned char* data = stbi_load(path.c_str(), &pic.w, &pic.h, &channels, 3);
    ASSERT_TRUE(data);
    pic.rgb.assign(data, data + static_cast<size_t>(pic.w) * pic.h * 3);
    stbi_image_free(data);
    ASSERT_GE(expected.size(), 2u) << "the car should be moving at over 10 km/h";
    std::string read = ReadDigits(*s.hud, pic, expected.size());
    std::printf("[ measured ] %s: the picture reads %s, the car reports %.2f km/h (%s)\n", shape.name,
                read.c_str(), s.car->SpeedInHour(), path.c_str());
    EXPECT_EQ(read, expected);
}

INSTANTIATE_TEST_SUITE_P(ThreeShapes, HudDigits, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& i) { return std::string(i.param.name); });

} // namespace
} // namespace crumple::test
