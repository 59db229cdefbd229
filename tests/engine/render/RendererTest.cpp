// Renderers, materials, property blocks, cameras, culling and the animator's reactions.
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include <cmath>
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Gives each test an engine with a render system on the headless back-end, so culling and the
// registry run without a window or GL. Tests build objects with Cube and MakeCamera, and results
// such as isVisible are brought up to date by engine.Step.
class RenderFixture : public ::testing::Test {
protected:
    RenderFixture() {
        system = engine.AddSystem(std::make_unique<RenderSystem>(std::make_unique<HeadlessBackend>()));
    }

    // A box centred on position. The mesh goes in before the renderer, which takes its bounds from
    // it.
    MeshRenderer* Cube(const std::string& name, Vector3 position, Vector3 size = {1, 1, 1}) {
        GameObject* o = engine.activeScene().CreateGameObject(name);
        o->transform()->SetPosition(position);
        o->AddComponent<MeshFilter>(MeshFactory::Box(size));
        return o->AddComponent<MeshRenderer>();
    }
    // Untagged unless told otherwise, so Camera::main does not find it by accident.
    Camera* MakeCamera(const std::string& name, Vector3 position, Vector3 forward,
                       const std::string& tag = "Untagged") {
        GameObject* o = engine.activeScene().CreateGameObject(name);
        o->tag = tag;
        o->transform()->SetPosition(position);
        o->transform()->SetForward(forward);
        return o->AddComponent<Camera>();
    }

    Engine engine;
    // Borrowed: the engine owns the system, and the pointer lasts as long as the engine does.
    RenderSystem* system;
};

// Three unequal sides make a swapped axis show up in the result.
TEST_F(RenderFixture, WorldBoundsCarryRotationScaleAndPosition) {
    MeshRenderer* r = Cube("A", {10, 0, 0}, {1, 2, 4});
    r->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    r->transform()->SetLocalScale({2, 1, 1});
    Bounds b = r->bounds();
    EXPECT_EQ(b.center, Vector3(10, 0, 0));
    // Local x (1 m, scaled to 2) now runs along z; local z (4 m) along x.
    EXPECT_NEAR(b.size().x, 4.0f, 1e-4f);
    EXPECT_NEAR(b.size().y, 2.0f, 1e-4f);
    EXPECT_NEAR(b.size().z, 2.0f, 1e-4f);
}

// A renderer is visible if at least one camera sees it. The straddling cube spans x 11.5 to 12.5,
// which shows that its bounds are tested and not just its centre.
TEST_F(RenderFixture, CullingMarksWhatAnyCameraSees) {
    MakeCamera("Cam", {0, 0, 0}, Vector3::forward(), "MainCamera");
    struct Case {
        const char* name;
        Vector3 position;
        bool visible;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 20}, true},
        {"behind", {0, 0, -20}, false},
        {"beyond far plane", {0, 0, 1200}, false},
        {"far off to the side", {200, 0, 20}, false},
        {"straddling the edge of the view", {12.0f, 0, 20}, true},
        {"overlapping the camera", {0, 0, 0}, true},
    };
    std::vector<MeshRenderer*> renderers;
    for (const Case& c : cases)
        renderers.push_back(Cube(c.name, c.position));
    // Visibility is worked out during the step, so it has to run before the flags are read.
    engine.Step(1.0f / 60.0f);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(renderers[i]->isVisible(), cases[i].visible) << cases[i].name;

    SCOPED_TRACE("a second camera looking back sees what is behind the first");
    // Cube 0 must stay visible as well: the result of the second camera is added to that of the
    // first and does not replace it.
    MakeCamera("Rear", {0, 0, 0}, Vector3::back());
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(renderers[0]->isVisible());
    EXPECT_TRUE(renderers[1]->isVisible());
}

// Each part undoes the change before it, so a false result has a single cause. The first step
// shows that the cube is visible to begin with.
TEST_F(RenderFixture, DisabledThingsAreNotVisible) {
    Camera* cam = MakeCamera("Cam", {0, 0, 0}, Vector3::forward());
    MeshRenderer* r = Cube("A", {0, 0, 10});
    engine.Step(1.0f / 60.0f);
    ASSERT_TRUE(r->isVisible());

    r->SetEnabled(false);
    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(r->isVisible()) << "disabled renderer";

    r->SetEnabled(true);
    cam->SetEnabled(false);
    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(r->isVisible()) << "no enabled camera";

    cam->SetEnabled(true);
    r->gameObject()->SetLayer(9);
    // All layers except 9, the one the cube was just moved to.
    cam->cullingMask = ~(1u << 9);
    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(r->isVisible()) << "layer outside the camera's mask";
}

TEST_F(RenderFixture, DestroyedRendererLeavesTheRegistry) {
    MakeCamera("Cam", {0, 0, 0}, Vector3::forward());
    MeshRenderer* r = Cube("A", {0, 0, 10});
    Cube("B", {0, 0, 12});
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(system->registry()->renderers().size(), 2u);
    // The object is gone from the registry once the next step has run, which is why the count is
    // read after it.
    Destroy(r->gameObject());
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(system->registry()->renderers().size(), 1u);
    engine.Step(1.0f / 60.0f); // culling walks the rest without touching the destroyed one
}

// Joining, cloning and deactivating take effect at once and are checked without a step. Only the
// destroyed copy needs one.
TEST_F(RenderFixture, CamerasLightsAndEffectsJoinAndLeaveTheRegistry) {
    Camera* cam = MakeCamera("Cam", {}, Vector3::forward());
    GameObject* lamp = engine.activeScene().CreateGameObject("Lamp");
    lamp->AddComponent<Light>(LightType::Point);
    lamp->AddComponent<ParticleSystem>();
    const RenderRegistry& reg = *system->registry();
    EXPECT_EQ(reg.cameras().size(), 1u);
    EXPECT_EQ(reg.lights().size(), 1u);
    EXPECT_EQ(reg.particleSystems().size(), 1u);

    GameObject* copy = Instantiate(*lamp);
    EXPECT_EQ(reg.lights().size(), 2u) << "a clone joins on its own";
    lamp->SetActive(false);
    EXPECT_EQ(reg.lights().size(), 1u);
    EXPECT_EQ(reg.lights()[0], copy->GetComponent<Light>());
    // The original lamp is still inactive, so with its copy destroyed and the camera disabled,
    // every list must be empty.
    Destroy(copy);
    cam->SetEnabled(false);
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(reg.lights().empty());
    EXPECT_TRUE(reg.particleSystems().empty());
    EXPECT_TRUE(reg.cameras().empty());
    EXPECT_TRUE(Camera::allCameras().empty());
}

// The reverse order of the fixture: the cube and the camera exist before the system is added, so
// it has to pick up what is already in the scene.
TEST(RenderSystemLate, RenderersMadeBeforeTheSystemAreFound) {
    Engine engine;
    GameObject* o = engine.activeScene().CreateGameObject("A");
    o->transform()->SetPosition({0, 0, 5});
    o->AddComponent<MeshFilter>(MeshFactory::Box({1, 1, 1}));
    auto* r = o->AddComponent<MeshRenderer>();
    engine.activeScene().CreateGameObject("Cam")->AddComponent<Camera>();
    engine.AddSystem(std::make_unique<RenderSystem>(std::make_unique<HeadlessBackend>()));
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(r->isVisible());
}

// Camera::main needs the tag, an enabled component and an active object. Each step below takes one
// of these away or gives it back.
TEST_F(RenderFixture, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* untagged = MakeCamera("Free", {}, Vector3::forward());
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* a = MakeCamera("A", {}, Vector3::forward(), "MainCamera");
    Camera* b = MakeCamera("B", {}, Vector3::forward(), "MainCamera");
    EXPECT_EQ(Camera::main(), a);
    a->SetEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    b->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    untagged->depth = -1;
    a->SetEnabled(true);
    // Only two are left, since b sits on an inactive object. The untagged camera counts here, as
    // the tag matters to main alone.
    auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], untagged) << "sorted by depth";
}

// Runs without a render system, so the target size is set by hand and not taken from a window.
TEST(CameraMath, ViewportRectAndProjection) {
    Engine engine;
    GameObject* o = engine.activeScene().CreateGameObject("Cam");
    Camera* c = o->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);
    o->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), c) << "found by tag without a render system too";
    c->SetTargetSize(1000, 500);
    // The upper half of a 1000 x 500 target: y starts at 250 and the height is 250, which gives an
    // aspect of 1000 / 250 = 4.
    c->rect = Rect(0, 0.5f, 1, 0.5f);
    EXPECT_EQ(c->pixelRect(), Rect(0, 250, 1000, 250));
    EXPECT_FLOAT_EQ(c->aspect(), 4.0f);
    // Starts halfway and asks for a full width and height, so it would end at 1.5. Only the part
    // up to 1 is kept.
    c->rect = Rect(0.5f, 0.5f, 1, 1);
    EXPECT_EQ(c->pixelRect(), Rect(500, 250, 500, 250)) << "clipped to the target";

    c->rect = Rect(0, 0, 1, 1);
    // A point straight ahead lands in the middle of the target. The z that comes back is the
    // distance in front of the camera, not a depth between 0 and 1.
    Vector3 centre = c->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 500, 1e-2);
    EXPECT_NEAR(centre.y, 250, 1e-2);
    EXPECT_NEAR(centre.z, 10, 1e-3);
    Vector3 right = c->WorldToScreenPoint({1, 1, 10});
    EXPECT_GT(right.x, 500) << "+X is right on screen";
    EXPECT_GT(right.y, 250) << "+Y is up";
    c->fieldOfView = NAN;
    EXPECT_TRUE(c->WorldToScreenPoint({1, 1, 10}).IsFinite()) << "a NaN field of view falls back";
    c->fieldOfView = 60;
    // The same point moves away from the centre as the view narrows, so its x grows.
    float before = c->WorldToViewportPoint({1, 0, 10}).x;
    c->fieldOfView = 30;
    EXPECT_GT(c->WorldToViewportPoint({1, 0, 10}).x, before) << "narrower field of view magnifies";
}

// Shows the three ways to change a look: per-renderer copies of materials, a replaced slot, and a
// property block that leaves the material alone.
TEST(Materials, InstancesArePerRendererAndBlocksOverrideByName) {
    Engine engine;
    auto paint = std::make_shared<Material>("Paint", Color::red());
    auto glass = std::make_shared<Material>("Glass");
    GameObject* o = engine.activeScene().CreateGameObject("Car");
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterials({paint, glass});
    // Copies the shared materials for this renderer on the first call, so painting one car does
    // not repaint the others.
    auto own = r->materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0], paint);
    EXPECT_EQ(r->materials()[0], own[0]) << "copied once";
    own[0]->color = Color::blue();
    EXPECT_EQ(paint->color, Color::red());

    auto broken = std::make_shared<Material>("Broken");
    // This is a copy of the list, so the new entry counts only after SetMaterials. The renderer
    // then holds that same object, not a copy of it.
    auto slots = r->materials();
    slots[1] = broken;
    r->SetMaterials(slots);
    EXPECT_EQ(r->sharedMaterials()[1], broken);

    MaterialPropertyBlock block;
    r->GetPropertyBlock(block);
    EXPECT_TRUE(block.isEmpty());
    EXPECT_EQ(block.GetColor("_EmissionColor"), Color::clear()) << "unset reads as zero";
    // Written by id here and read back by name below, so both have to lead to the same property.
    block.SetColor(Shader::PropertyToID("_EmissionColor"), Color(2, 1, 0));
    r->SetPropertyBlock(block);
    MaterialPropertyBlock back;
    r->GetPropertyBlock(back);
    EXPECT_EQ(back.GetColor("_EmissionColor"), Color(2, 1, 0));

    // The named property and the field emissionColor are one value, so setting by name changes the
    // field.
    paint->SetColor("_EmissionColor", Color::white());
    EXPECT_EQ(paint->emissionColor, Color::white());
    EXPECT_TRUE(paint->HasProperty("_EmissionColor"));
    EXPECT_FALSE(paint->HasProperty("_Nope"));
}

// Two reactions share one renderer. The first switches the light and the emission, the second only
// the renderer itself, so neither may disturb what the other controls.
TEST(AnimatorBools, ParametersDriveLightsAndEmission) {
    Engine engine;
    GameObject* lamp = engine.activeScene().CreateGameObject("Lamp");
    auto* light = lamp->AddComponent<Light>(LightType::Spot);
    auto* r = lamp->AddComponent<MeshRenderer>();
    auto* anim = lamp->AddComponent<Animator>();
    AnimatorBoolReaction on;
    on.parameter = "LightIsOn";
    on.light = light;
    on.renderer = r;
    on.emissionOn = Color(3, 3, 2);
    anim->reactions.push_back(on);
    AnimatorBoolReaction broken;
    broken.parameter = "IsBroken";
    broken.renderer = r;
    // Without this, the second reaction would also write the emission colour that belongs to the
    // first.
    broken.setEmission = false;
    // Inverted, so IsBroken being true disables the renderer and false enables it.
    broken.invert = true;
    anim->reactions.push_back(broken);

    EXPECT_FALSE(anim->GetBool("LightIsOn")) << "unknown parameters read false";
    // The reactions run inside SetBool, so the results are checked without a step.
    anim->SetBool("LightIsOn", true);
    EXPECT_TRUE(anim->GetBool(Animator::StringToHash("LightIsOn")));
    EXPECT_TRUE(light->enabled());
    EXPECT_EQ(r->propertyBlock().GetColor("_EmissionColor"), Color(3, 3, 2));
    anim->SetBool("LightIsOn", false);
    EXPECT_FALSE(light->enabled());
    EXPECT_EQ(r->propertyBlock().GetColor("_EmissionColor"), Color::black());
    anim->SetBool("IsBroken", true);
    EXPECT_FALSE(r->enabled());
    anim->SetBool("IsBroken", false);
    EXPECT_TRUE(r->enabled());

    // The light stored in a reaction has to be redirected to the clone's own light, or switching
    // the copy would switch the original lamp.
    GameObject* copy = Instantiate(*lamp);
    auto* copied = copy->GetComponent<Animator>();
    EXPECT_EQ(copied->reactions[0].light.get(), copy->GetComponent<Light>())
        << "reactions point into the clone";
}

} // namespace
} // namespace crumple::test

namespace crumple::test {
namespace {

// The root is scaled unevenly and its child is rotated, which skews the leaf's box. A position, a
// rotation and a scale cannot express that on their own, so the quick bounds are compared with all
// corners taken through the matrix.
TEST(RendererBounds, NestedTransformsMatchTheFullMatrix) {
    Engine engine;
    Scene& scene = engine.activeScene();
    GameObject* root = scene.CreateGameObject("Root");
    root->transform()->SetPositionAndRotation({3, -1, 7}, Quaternion::Euler(10, 40, -25));
    root->transform()->SetLocalScale({1.5f, 0.5f, 2});
    GameObject* mid = scene.CreateGameObject("Mid", root->transform());
    mid->transform()->SetLocalPosition({0.5f, 2, -1});
    mid->transform()->SetLocalRotation(Quaternion::Euler(-70, 5, 33));
    GameObject* leaf = scene.CreateGameObject("Leaf", mid->transform());
    leaf->transform()->SetLocalPosition({1, 0, 0.25f});
    leaf->transform()->SetLocalScale({0.3f, 1.2f, 0.8f});
    leaf->AddComponent<MeshFilter>(MeshFactory::Box({1, 2, 3}));
    auto* r = leaf->AddComponent<MeshRenderer>();

    // Reference: every corner through the full matrix.
    Matrix4x4 m = leaf->transform()->localToWorldMatrix();
    Bounds local = r->localBounds();
    // Starts as a single point at one real corner. An empty box at the origin would wrongly pull
    // the origin into the result.
    Bounds expected(m.MultiplyPoint3x4(local.min()), Vector3::zero());
    // The three bits of i choose the low or high side on x, y and z: i = 5 takes max x, min y and
    // max z, and 0 to 7 cover all eight corners.
    for (int i = 0; i < 8; ++i) {
        Vector3 c((i & 1) ? local.max().x : local.min().x, (i & 2) ? local.max().y : local.min().y,
                  (i & 4) ? local.max().z : local.min().z);
        expected.Encapsulate(m.MultiplyPoint3x4(c));
    }
    Bounds got = r->bounds();
    // Both ends are compared on each axis, so a box of the right size in the wrong place fails as
    // well.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(got.min()[k], expected.min()[k], 1e-4f) << k;
        EXPECT_NEAR(got.max()[k], expected.max()[k], 1e-4f) << k;
    }
}

} // namespace
} // namespace crumple::test
