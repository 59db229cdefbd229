// Rect transforms inside scaled canvases: where anchored elements land at phone, tablet and desktop
// shapes, and which element a screen point hits through nested, rotated and scaled rectangles.
#include "UITestRig.h"
#include "engine/render/Camera.h"
#include <gtest/gtest.h>

namespace crumple::testing {
namespace {

TEST(UILayout, CanvasScaleBlendsWidthAndHeightRatios) {
    struct Case {
        Vector2 screen;
        float match;
        float scale;
    } cases[] = {
        {{1920, 1080}, 0.5f, 1.0f}, {{960, 540}, 0.5f, 0.5f},      {{2340, 1080}, 0.0f, 1.21875f},
        {{2340, 1080}, 1.0f, 1.0f}, {{2340, 1080}, 0.5f, 1.1040f}, {{1024, 768}, 1.0f, 0.7111f},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.ScaleFactor(c.screen), c.scale, 1e-3f) << c.screen.x << "x" << c.screen.y;
    }
}

// Corner-anchored elements stay inside the screen and apart at every shape.
TEST(UILayout, AnchoredCornersStayOnScreenAtThreeShapes) {
    for (Vector2 screen : {Vector2(2340, 1080), Vector2(1024, 768), Vector2(1920, 1080)}) {
        UITestRig rig(screen);
        Canvas* canvas = rig.MakeCanvas();
        RectTransform* tl = rig.MakeRect(canvas, "TopLeft", {0, 1}, {0, 1}, {0, 1}, {20, -20}, {300, 120});
        RectTransform* br =
            rig.MakeRect(canvas, "BottomRight", {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {500, 400});
        RectTransform* bl = rig.MakeRect(canvas, "BottomLeft", {0, 0}, {0, 0}, {0, 0}, {20, 20}, {500, 400});
        rig.ui->Layout();
        for (RectTransform* rt : {tl, br, bl})
            for (Vector2 c : rt->screenCorners()) {
                EXPECT_GE(c.x, 0.0f) << rt->name() << " at " << screen.x;
                EXPECT_LE(c.x, screen.x) << rt->name();
                EXPECT_GE(c.y, 0.0f) << rt->name();
                EXPECT_LE(c.y, screen.y) << rt->name();
            }
        EXPECT_LT(bl->screenCorners()[2].x, br->screenCorners()[0].x)
            << "bottom corners overlap at " << screen.x;
    }
}

TEST(UILayout, StretchedChildFollowsParentWithMargins) {
    UITestRig rig({1920, 1080});
    Canvas* canvas = rig.MakeCanvas();
    RectTransform* panel =
        rig.MakeRect(canvas, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {800, 600});
    RectTransform* inner = rig.MakeRect(panel, "Inner", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40});
    rig.ui->Layout();
    auto c = inner->screenCorners();
    EXPECT_NEAR(c[0].x, 960 + 100 - 400 + 20, 1e-3f);
    EXPECT_NEAR(c[0].y, 540 - 300 + 20, 1e-3f);
    EXPECT_NEAR(c[2].x, 960 + 100 + 400 - 20, 1e-3f);
    EXPECT_NEAR(c[2].y, 540 + 300 - 20, 1e-3f);
}

TEST(UILayout, HitTestFindsTopmostThroughNestedRotatedAndScaledRects) {
    UITestRig rig({1920, 1080});
    Canvas* canvas = rig.MakeCanvas();
    RectTransform* panel =
        rig.MakeRect(canvas, "Panel", {0, 0}, {0, 0}, {0.5f, 0.5f}, {960, 540}, {600, 400});
    panel->gameObject()->AddComponent<Image>();
    // A child anchored to the panel's top-right corner, then turned 90 degrees about its pivot.
    RectTransform* knob = rig.MakeRect(panel, "Knob", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {200, 50});
    knob->gameObject()->AddComponent<Image>();
    knob->transform()->SetLocalEulerAngles({0, 0, 90});
    // A doubled child near the bottom-left.
    RectTransform* big = rig.MakeRect(panel, "Big", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50});
    big->gameObject()->AddComponent<Image>();
    big->transform()->SetLocalScale({2, 2, 1});
    RectTransform* label = rig.MakeRect(panel, "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    label->gameObject()->AddComponent<Text>()->text = "not a target";
    rig.ui->Layout();

    struct Case {
        Vector2 point;
        const char* hit; // nullptr: nothing
    } cases[] = {
        {{960, 540}, "Panel"},  // centre: the label on top is not a raycast target
        {{1200, 720}, "Panel"}, // where the knob was before it turned
        {{1270, 650}, "Knob"},  // turned about the panel's corner, it now sticks out to the right
        {{1300, 560}, "Knob"},
        {{700, 380}, "Big"}, // doubled about its corner (670, 350): it reaches (770, 450)
        {{780, 460}, "Panel"},
        {{100, 100}, nullptr},
    };
    for (const Case& c : cases) {
        Graphic* g = rig.ui->Raycast(c.point);
        if (!c.hit)
            EXPECT_EQ(g, nullptr) << c.point.x << "," << c.point.y << " hit " << (g ? g->name() : "");
        else
            EXPECT_TRUE(g && g->name() == c.hit)
                << c.point.x << "," << c.point.y << " hit " << (g ? g->name() : "nothing");
    }
}

TEST(UILayout, InactiveBranchesNeitherDrawNorCatchHits) {
    UITestRig rig;
    Canvas* canvas = rig.MakeCanvas();
    RectTransform* panel = rig.MakeRect(canvas, "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    panel->gameObject()->AddComponent<Image>();
    rig.ui->Layout();
    EXPECT_NE(rig.ui->Raycast({10, 10}), nullptr);
    panel->gameObject()->SetActive(false);
    rig.ui->Layout();
    EXPECT_EQ(rig.ui->Raycast({10, 10}), nullptr);
    OverlayBatch batch;
    rig.ui->Batch(batch);
    EXPECT_TRUE(batch.empty());
}

} // namespace
} // namespace crumple::testing

namespace crumple::testing {
namespace {

// A world-space canvas (a hint over a trigger) sits where its object projects and shrinks with distance.
TEST(UILayout, WorldSpaceCanvasFollowsItsObjectOnScreen) {
    UITestRig rig({1280, 720});
    GameObject* cam = rig.engine.activeScene().CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->fieldOfView = 60;
    Canvas* canvas = rig.MakeCanvas("Hint");
    canvas->renderMode = RenderMode::WorldSpace;
    canvas->GetComponent<RectTransform>()->sizeDelta = {200, 100};
    canvas->gameObject()->AddComponent<Image>();
    canvas->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
    struct Case {
        float distance;
        Vector2 inside, outside;
    } cases[] = {{10.0f, {700, 360}, {720, 360}}, {5.0f, {760, 360}, {780, 360}}};
    for (const Case& c : cases) {
        canvas->transform()->SetPosition({0, 0, c.distance});
        rig.ui->Layout();
        // 2 m wide at the given distance with a 60 degree view 720 pixels high.
        EXPECT_TRUE(rig.ui->Raycast({640, 360})) << c.distance;
        EXPECT_TRUE(rig.ui->Raycast(c.inside)) << c.distance;
        EXPECT_FALSE(rig.ui->Raycast(c.outside)) << c.distance;
    }
    canvas->transform()->SetPosition({0, 0, -5}); // behind the camera: not drawn, not hit
    rig.ui->Layout();
    EXPECT_FALSE(rig.ui->Raycast({640, 360}));
}

} // namespace
} // namespace crumple::testing
