// A 50 km/h wall hit seen from the side: the front of the car in the picture is visibly shorter than before.
// Without a GL context the test is reported as skipped, not passed.
#include "engine/render/Camera.h"
#include "engine/render/GlBackend.h"
#include "game/Scripts/GamePlay/PlayerControl/CameraController.h"
#include "tests/scenes/CrashLab.h"
#include <algorithm>
#include <filesystem>
#include <stb/stb_image.h>
#include <vector>

namespace crumple::test {
namespace {

// Where the car's paint ends towards the front (the right of the picture), row by row: -1 where a row
// shows no paint.
std::vector<int> PaintFront(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
    std::vector<int> front(static_cast<size_t>(std::max(h, 0)), -1);
    if (!data) return front;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = data + (static_cast<size_t>(y) * w + x) * 3;
            if (p[0] > 120 && p[0] > 2 * p[1] && p[0] > 2 * p[2]) front[static_cast<size_t>(y)] = x;
        }
    stbi_image_free(data);
    return front;
}

// The main camera, freed from the chase rig, placed `side` metres to the car's right looking at its front
// half.
void LookFromTheSide(CarController& car, float side) {
    for (CameraController* rig : FindObjectsOfType<CameraController>())
        rig->SetEnabled(false);
    Camera* camera = Camera::main();
    if (!camera) return;
    Transform* t = camera->transform();
    Vector3 target = car.transform()->TransformPoint({0.0f, 0.7f, 1.0f});
    t->SetPosition(car.transform()->TransformPoint({side, 1.1f, 1.0f}));
    t->SetRotation(Quaternion::LookRotation(target - t->position(), Vector3::up()));
    camera->fieldOfView = 40.0f;
}

TEST(CrashLabScreenshot, AFiftyKilometreWallHitShortensTheFrontInThePicture) {
    WindowOptions options;
    options.width = 640;
    options.height = 360;
    options.hidden = true;
    options.vsync = false;
    auto gl = GlBackend::Create(options);
    if (!gl) GTEST_SKIP() << "no GL context on this machine";
    GlBackend* backend = gl.get();
    CrashLab lab(std::move(gl));
    ASSERT_TRUE(lab.ok());
    backend->SetCaptureFrames(true);
    auto shoot = [&](const char* name) {
        LookFromTheSide(*lab.car, 4.5f);
        lab.Step(2);
        LookFromTheSide(*lab.car, 4.5f);
        lab.Step(1);
        std::string path = (std::filesystem::temp_directory_path() / name).string();
        EXPECT_TRUE(backend->SaveScreenshot(path));
        std::printf("[ picture  ] %s\n", path.c_str());
        return PaintFront(path);
    };
    lab.Step(10);
    std::vector<int> before = shoot("crumple_crash_before.png");
    lab.Hit({0.0f, 0.0f, CrashLabLayout::WallFaceZ}, 0.0f, 50.0f / 3.6f);
    std::vector<int> after = shoot("crumple_crash_after.png");
    // The nose: the rows whose paint reaches within 40 px of the car's furthest painted column.
    int furthest = *std::max_element(before.begin(), before.end());
    ASSERT_GT(furthest, 320) << "the car's front is in the right half of the picture";
    ASSERT_LT(furthest, 630) << "and all of it is in the picture";
    double sumBefore = 0.0, sumAfter = 0.0;
    int rows = 0;
    for (size_t y = 0; y < before.size() && y < after.size(); ++y) {
        if (before[y] < furthest - 40) continue;
        sumBefore += before[y];
        sumAfter += std::max(after[y], 0);
        ++rows;
    }
    ASSERT_GT(rows, 10);
    double shortening = (sumBefore - sumAfter) / rows;
    std::printf("[ measured ] the nose is %.1f px shorter over %d rows (about 1 px per 8 mm)\n", shortening,
                rows);
    // Unbent, the same car in the same place gives 0 px; 5 px are 4 cm off the whole nose.
    EXPECT_GT(shortening, 5.0);
}

} // namespace
} // namespace crumple::test
