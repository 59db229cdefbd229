/*
 * Builds a complete small scene in code from generated meshes and plain coloured materials. Build
 * places the camera, sun, ground, road and props, and calls BuildCar twice; BuildCar turns the
 * meshes of CarBodyGenerator into a hierarchy under one root object, so moving the root moves the
 * whole car. Nearly everything visible goes through Prop, which pairs a mesh with its materials,
 * while Paint makes the materials. The skid mark and the sparks are stepped by hand during the
 * build, so they already have a past when the scene is first drawn.
 */
#include "game/TestScenes/TestScene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/Content/CarBodyGenerator.h"
#include <cmath>

namespace crumple {

namespace {
// Each call makes a separate material, so a caller may change the result (blend mode, emission)
// without touching other objects.
MaterialPtr Paint(const std::string& name, Color c, float smoothness = 0.3f) {
    auto m = std::make_shared<Material>(name, c);
    m->smoothness = smoothness;
    return m;
}

// `position` and `euler` (degrees) are relative to `parent`, or to the world when there is none.
// `materials` are listed in sub-mesh order.
GameObject* Prop(Scene& scene, const std::string& name, MeshPtr mesh, std::vector<MaterialPtr> materials,
                 Vector3 position, Vector3 euler = {}, Transform* parent = nullptr) {
    GameObject* o = scene.CreateGameObject(name, parent);
    o->transform()->SetLocalPosition(position);
    o->transform()->SetLocalRotation(Quaternion::Euler(euler));
    o->AddComponent<MeshFilter>(std::move(mesh));
    o->AddComponent<MeshRenderer>()->SetSharedMaterials(std::move(materials));
    return o;
}

Color Hsv(float h, float s, float v) {
    float r = std::fabs(h * 6.0f - 3.0f) - 1.0f, g = 2.0f - std::fabs(h * 6.0f - 2.0f),
          b = 2.0f - std::fabs(h * 6.0f - 4.0f);
    auto mix = [s, v](float c) { return v * (1.0f - s + s * Mathf::Clamp01(c)); };
    return {mix(r), mix(g), mix(b), 1.0f};
}
} // namespace

GameObject* TestScene::BuildCar(Scene& scene, const std::string& name, float hue) {
    CarBodySettings settings;
    CarBodyMeshes car = CarBodyGenerator::Build(settings);
    auto paint = Paint(name + " Paint", Hsv(hue, 0.75f, 0.85f), 0.7f);
    auto glass = Paint("Glass", Color(0.12f, 0.16f, 0.22f, 0.75f), 0.9f);
    glass->blendMode = BlendMode::Transparent;
    auto trim = Paint("Trim", Color(0.12f, 0.12f, 0.13f), 0.2f);
    auto tyre = Paint("Tyre", Color(0.08f, 0.08f, 0.09f), 0.05f);
    auto rim = Paint("Rim", Color(0.75f, 0.76f, 0.78f), 0.8f);

    GameObject* root = scene.CreateGameObject(name);
    // The order matters: the generator puts painted faces in sub-mesh 0 and window faces in
    // sub-mesh 1.
    Prop(scene, "Body", car.body, {paint, glass}, {}, {}, root->transform());
    for (const CarPanel& p : car.panels) {
        // With start position 0, rfind can match only at the beginning, which makes this a "starts
        // with" test.
        bool bumper = p.name.rfind("Bumper", 0) == 0;
        // Panel vertices are relative to their hinge, so placing the object at localPosition puts
        // the panel back on the body, and rotating the object swings it about the hinge.
        Prop(scene, p.name, p.mesh, {bumper ? trim : paint}, p.localPosition, {}, root->transform());
    }
    MeshPtr tyreMesh = MeshFactory::Cylinder(settings.wheelRadius, 0.24f, 20);
    // The rim is 1 cm wider than the tyre, so it shows 5 mm on each side instead of vanishing
    // inside it.
    MeshPtr rimMesh = MeshFactory::Cylinder(settings.wheelRadius * 0.6f, 0.25f, 10);
    // This order must match wheelPositions: front left, front right, rear left, rear right.
    const char* wheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        GameObject* w =
            Prop(scene, wheelNames[i], tyreMesh, {tyre}, car.wheelPositions[i], {}, root->transform());
        Prop(scene, "Rim", rimMesh, {rim}, {}, {}, w->transform());
    }
    // Lamps: emissive blocks with a spot light for each headlamp.
    float half = settings.length * 0.5f;
    auto headLit = Paint("HeadLamp", Color(1, 1, 0.95f), 0.9f);
    headLit->emissionColor = Color(1.2f, 1.15f, 1.0f);
    auto tailLit = Paint("TailLamp", Color(0.6f, 0.05f, 0.05f), 0.9f);
    tailLit->emissionColor = Color(0.9f, 0.05f, 0.03f);
    MeshPtr lampMesh = MeshFactory::Box({0.32f, 0.1f, 0.06f});
    // -1 is the left side and 1 the right. Both sides share the lamp mesh and materials, so a
    // change to one lit material shows on both lamps.
    for (float side : {-1.0f, 1.0f}) {
        GameObject* head =
            Prop(scene, side < 0 ? "HeadLightL" : "HeadLightR", lampMesh, {headLit},
                 {side * 0.62f, settings.beltHeight - 0.2f, half - 0.03f}, {}, root->transform());
        // The light has its own child object so that it can tilt 8 degrees down without turning
        // the lamp block.
        GameObject* beam = scene.CreateGameObject("Beam", head->transform());
        beam->transform()->SetLocalRotation(Quaternion::Euler(8, 0, 0));
        auto* spot = beam->AddComponent<Light>(LightType::Spot);
        spot->color = Color(1.0f, 0.95f, 0.85f);
        spot->intensity = 0.8f;
        spot->range = 16.0f;
        spot->spotAngle = 50.0f;
        Prop(scene, side < 0 ? "TailLightL" : "TailLightR", lampMesh, {tailLit},
             {side * 0.66f, settings.beltHeight - 0.08f, -half + 0.03f}, {}, root->transform());
    }
    // Exhaust smoke drifting back and up.
    GameObject* exhaust = scene.CreateGameObject("Exhaust", root->transform());
    exhaust->transform()->SetLocalPosition({0.5f, 0.35f, -half - 0.05f});
    // The 180 degree turn points the emitter backwards and the -20 pitch tilts it up.
    exhaust->transform()->SetLocalRotation(Quaternion::Euler(-20, 180, 0));
    auto* smoke = exhaust->AddComponent<ParticleSystem>();
    smoke->main.startColor = Color(0.85f, 0.85f, 0.88f, 0.5f);
    smoke->main.startSize = 0.25f;
    smoke->main.startLifetime = 2.5f;
    smoke->main.startSpeed = 1.2f;
    // Negative gravity makes the smoke rise, and drag slows it. A puff grows from 0.25 to 1.25
    // over its life through the end multiplier of 5.
    smoke->main.gravityModifier = -0.03f;
    smoke->main.drag = 0.5f;
    smoke->emission.rateOverTime = 18.0f;
    smoke->endSizeMultiplier = 5.0f;
    return root;
}

void TestScene::Build(Scene& scene) {
    GameObject* camera = scene.CreateGameObject("Main Camera");
    camera->tag = "MainCamera";
    camera->transform()->SetPosition({6.5f, 2.6f, 7.5f});
    // The camera must be in position first, since LookAt works out the rotation from where it
    // stands.
    camera->transform()->LookAt({0.0f, 0.7f, 0.0f});
    auto* cam = camera->AddComponent<Camera>();
    cam->fieldOfView = 55.0f;
    cam->farClipPlane = 800.0f;

    GameObject* sun = scene.CreateGameObject("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(50, -35, 0));
    auto* light = sun->AddComponent<Light>(LightType::Directional);
    light->color = Color(1.0f, 0.96f, 0.88f);
    light->intensity = 1.05f;
    light->shadows = true;

    auto grass = Paint("Grass", Color(0.45f, 0.62f, 0.33f), 0.05f);
    auto asphalt = Paint("Asphalt", Color(0.30f, 0.31f, 0.33f), 0.15f);
    auto line = Paint("Line", Color(0.95f, 0.93f, 0.85f), 0.2f);
    // Ground, road and dashes lie at heights -0.01, 0 and 0.005, so that the overlapping flat
    // surfaces do not flicker through each other.
    Prop(scene, "Ground", MeshFactory::Plane(600, 600, 20, 20), {grass}, {0, -0.01f, 0});
    Prop(scene, "Road", MeshFactory::Plane(9, 600, 1, 60), {asphalt}, {0, 0, 0});
    // 61 dashes, 10 m apart, run from z = -300 to 300, the full length of the road.
    for (int i = -30; i <= 30; ++i)
        Prop(scene, "Dash", MeshFactory::Plane(0.18f, 3.0f), {line}, {0, 0.005f, i * 10.0f});

    BuildCar(scene, "Car", 0.0f)->transform()->SetPosition({0, 0, 0});
    GameObject* second = BuildCar(scene, "Car2", 0.58f);
    second->transform()->SetPosition({-2.6f, 0, -9});
    second->transform()->SetRotation(Quaternion::Euler(0, 15, 0));

    auto crate = Paint("Crate", Color(0.85f, 0.6f, 0.3f), 0.1f);
    auto barrier = Paint("Barrier", Color(0.95f, 0.35f, 0.2f), 0.3f);
    auto concrete = Paint("Concrete", Color(0.66f, 0.65f, 0.63f), 0.1f);
    MeshPtr box = MeshFactory::Box({1, 1, 1});
    Prop(scene, "Crate", box, {crate}, {-6.5f, 0.5f, 2.0f}, {0, 20, 0});
    // Centre height 1.5 rests this crate on the one before it, whose top is at 1.
    Prop(scene, "Crate", box, {crate}, {-6.1f, 1.5f, 2.2f}, {0, 35, 0});
    Prop(scene, "Crate", box, {crate}, {-7.6f, 0.5f, 1.4f}, {0, 5, 0});
    Prop(scene, "Ramp", MeshFactory::Ramp(4, 7, 1.4f), {concrete}, {7.5f, 0, -6}, {0, 180, 0});
    Prop(scene, "Ball", MeshFactory::Sphere(1.1f, 16, 10), {barrier}, {-5.0f, 1.1f, -6.0f});
    for (int i = 0; i < 6; ++i) {
        // The barriers stand every 8 m from z = -20 to 20. Their inner faces are at x = 5.0, clear
        // of the road edge at 4.5.
        float z = -20.0f + i * 8.0f;
        Prop(scene, "Barrier", MeshFactory::Box({0.4f, 0.8f, 2.5f}), {i % 2 ? concrete : barrier},
             {5.2f, 0.4f, z});
    }
    // A skid mark curving across the road behind the car (points laid down as if a wheel had passed).
    GameObject* skid = scene.CreateGameObject("Skid");
    auto* trail = skid->AddComponent<TrailRenderer>();
    // The long lifetime keeps the whole mark in place, as its oldest point is dated only 60
    // seconds back.
    trail->time = 600.0f;
    trail->startWidth = trail->endWidth = 0.24f;
    trail->startColor = Color(0.08f, 0.08f, 0.09f, 0.85f);
    trail->endColor = Color(0.08f, 0.08f, 0.09f, 0.0f);
    trail->minVertexDistance = 0.25f;
    // Each step moves at least 18 / 60 = 0.3 m, more than minVertexDistance, so the curve keeps
    // its detail. The object has to move before Advance is called for that step. The times rise
    // from -60 to -1, which leaves them in order and before time 0.
    for (int i = 0; i <= 60; ++i) {
        float t = i / 60.0f;
        skid->transform()->SetPosition({-0.8f + 2.2f * std::sin(t * 3.0f), 0.01f, -22.0f + 18.0f * t});
        trail->Advance(-60.0 + 59.0 * t);
    }
    // Sparks off the ramp's edge: additive, falling, short-lived.
    GameObject* sparksObject = scene.CreateGameObject("Sparks");
    // 1.4 is the ramp's height; moving or resizing the ramp means moving the sparks as well.
    sparksObject->transform()->SetPosition({6.0f, 1.4f, -2.6f});
    sparksObject->transform()->SetRotation(Quaternion::Euler(-60, 0, 0));
    auto* sparks = sparksObject->AddComponent<ParticleSystem>();
    sparks->blend = ParticleBlend::Additive;
    sparks->main.startColor = Color(1.0f, 0.55f, 0.15f, 1.0f);
    sparks->main.startSize = 0.12f;
    sparks->main.startLifetime = 0.7f;
    sparks->main.startSpeed = 4.5f;
    sparks->main.gravityModifier = 0.8f;
    sparks->shape.angle = 35.0f;
    sparks->emission.rateOverTime = 60.0f;
    sparks->endSizeMultiplier = 0.3f;
    sparks->Play();
    // 50 steps of 0.02 s make one second, longer than the 0.7 s lifetime, so the stream has
    // reached its steady density of about 60 * 0.7 = 42 sparks.
    for (int i = 0; i < 50; ++i)
        sparks->Simulate(0.02f);

    auto trunk = Paint("Bark", Color(0.45f, 0.32f, 0.22f), 0.05f);
    auto leaves = Paint("Leaves", Color(0.30f, 0.52f, 0.26f), 0.05f);
    MeshPtr trunkMesh = MeshFactory::Cylinder(0.18f, 2.4f, 8);
    MeshPtr crown = MeshFactory::Sphere(1.4f, 8, 6);
    for (int i = 0; i < 24; ++i) {
        // Odd trees go left and even ones right. The remainder varies the distance from 12 to 16 m
        // without random numbers, so each build is the same: tree 1 stands at x = -14, tree 2 at
        // 16.
        float z = -120.0f + i * 11.0f, x = (i % 2 ? -1.0f : 1.0f) * (12.0f + (i * 7 % 5));
        // Cylinders lie along X, as the wheels need, so the trunk is rolled 90 degrees to stand
        // up. The crown is a separate root object and does not take on that roll.
        GameObject* tree = Prop(scene, "Tree", trunkMesh, {trunk}, {x, 1.2f, z}, {0, 0, 90});
        Prop(scene, "Crown", crown, {leaves}, {x, 3.2f, z});
        (void)tree;
    }
}

} // namespace crumple
