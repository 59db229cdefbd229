// Particle systems, trail renderers and terrain data.
#include "engine/render/ParticleSystem.h"
#include "engine/render/Terrain.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include <cmath>
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Makes a system that emits nothing by itself: it neither starts on awake nor has a rate over
// time, so the particle counts in a test come from that test's own calls. With a parent transform
// it becomes a child system.
ParticleSystem* MakeSystem(Engine& engine, const std::string& name, Transform* parent = nullptr) {
    GameObject* o = engine.activeScene().CreateGameObject(name, parent);
    auto* p = o->AddComponent<ParticleSystem>();
    p->main.playOnAwake = false;
    p->emission.rateOverTime = 0;
    return p;
}

// Fields set in EmitParams win over the main settings, and fields left unset fall back to them one
// by one.
TEST(Particles, EmitParamsOverrideTheMainSettings) {
    Engine engine;
    ParticleSystem* p = MakeSystem(engine, "Dust");
    p->main.startSize = 0.5f;
    p->main.startLifetime = 2.0f;
    p->main.startColor = Color::red();
    ParticleSystem::EmitParams params;
    params.position = Vector3(1, 2, 3);
    params.velocity = Vector3(0, 1, 0);
    params.startSize = 0.25f;
    params.startColor = Color::green();
    // This call gives particles 0 and 1, the next one particle 2. The indices read below rely on
    // that order.
    p->Emit(params, 2);
    p->Emit(1);
    ASSERT_EQ(p->particleCount(), 3);
    const Particle& a = p->particles()[0];
    EXPECT_EQ(a.position, Vector3(1, 2, 3));
    EXPECT_EQ(a.velocity, Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(a.startSize, 0.25f);
    EXPECT_FLOAT_EQ(a.startLifetime, 2.0f) << "unset: from the main settings";
    EXPECT_EQ(a.startColor, Color::green());
    const Particle& plain = p->particles()[2];
    EXPECT_FLOAT_EQ(plain.startSize, 0.5f);
    EXPECT_EQ(plain.startColor, Color::red());
    EXPECT_NEAR(plain.velocity.magnitude(), p->main.startSpeed, 1e-4f);

    // At 1 m/s upwards for 0.5 s, y goes from 2 to 2.5. The comparison is exact, so by default
    // nothing else may act on the particle.
    p->Simulate(0.5f);
    EXPECT_EQ(p->particles()[0].position, Vector3(1, 2.5f, 3));
    // The total is now 0.5 + 1.6 = 2.1 s, just past the 2 s lifetime that all three particles
    // share.
    p->Simulate(1.6f);
    EXPECT_EQ(p->particleCount(), 0) << "lifetimes ran out";
}

// A position that is not finite and a lifetime of zero each emit nothing, while too large a count
// is cut down: 100 asked for with room for 5 gives 5.
TEST(Particles, UnsafeEmissionIsRefusedOrCapped) {
    Engine engine;
    ParticleSystem* p = MakeSystem(engine, "Smoke");
    ParticleSystem::EmitParams bad;
    bad.position = Vector3(NAN, 0, 0);
    p->Emit(bad, 1);
    ParticleSystem::EmitParams dead;
    dead.startLifetime = 0.0f;
    p->Emit(dead, 1);
    EXPECT_EQ(p->particleCount(), 0);
    p->main.maxParticles = 5;
    p->Emit(100);
    EXPECT_EQ(p->particleCount(), 5);
}

// Play and Stop on the parent reach the child system too, unless Play is told to leave children
// out.
TEST(Particles, PlayStopAndChildrenTogether) {
    Engine engine;
    ParticleSystem* parent = MakeSystem(engine, "Fx");
    ParticleSystem* child = MakeSystem(engine, "Sparks", parent->transform());
    parent->emission.rateOverTime = 10;
    child->emission.rateOverTime = 20;
    engine.Step(0.02f);
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    // 50 steps of 0.02 s make one second, so rates of 10 and 20 give about 10 and 20 particles.
    // The slack of 1 allows for a fraction of a particle still pending at the end.
    for (int i = 0; i < 50; ++i)
        engine.Step(0.02f);
    EXPECT_NEAR(parent->particleCount(), 10, 1);
    EXPECT_NEAR(child->particleCount(), 20, 1);
    parent->Stop();
    // Counted after Stop, so that the next step can only keep the number or lower it.
    int before = child->particleCount();
    engine.Step(0.02f);
    EXPECT_LE(child->particleCount(), before) << "no new particles after Stop";
    EXPECT_TRUE(child->isPlaying()) << "live particles finish their lives";
    // Another 150 steps are 3 s, enough for the last particles to die at the default lifetime.
    // Only then does isPlaying turn false.
    for (int i = 0; i < 150; ++i)
        engine.Step(0.02f);
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_FALSE(child->isPlaying());
    parent->Play(false);
    EXPECT_FALSE(child->isPlaying()) << "without children";
}

// The particle is at half its life, 1 s left of 2. The size factor runs from 1 to 3 and stands at
// 2, and alpha has faded from 1 to 0.5.
TEST(Particles, SizeAndAlphaOverLifetime) {
    Engine engine;
    ParticleSystem* p = MakeSystem(engine, "Puff");
    p->endSizeMultiplier = 3.0f;
    Particle q;
    q.startSize = 1.0f;
    q.startLifetime = 2.0f;
    q.remainingLifetime = 1.0f;
    EXPECT_FLOAT_EQ(p->CurrentSize(q), 2.0f);
    EXPECT_NEAR(p->CurrentColor(q).a, 0.5f, 1e-5f);
}

// Time is handed to Advance by the caller, so the test sets every point's age exactly and needs no
// engine step.
TEST(Trails, PointsFollowTheObjectAndFade) {
    Engine engine;
    GameObject* o = engine.activeScene().CreateGameObject("Skid");
    auto* trail = o->AddComponent<TrailRenderer>();
    trail->time = 1.0f;
    trail->minVertexDistance = 0.5f;
    trail->startWidth = 0.3f;
    trail->endWidth = 0.1f;
    // Eleven points, 1 m and 0.1 s apart. Each move exceeds minVertexDistance, so each leaves a
    // point, and at the last call (1.0 s) point 0 is exactly trail->time old and still kept.
    for (int i = 0; i <= 10; ++i) {
        o->transform()->SetPosition({0, 0, i * 1.0f});
        trail->Advance(i * 0.1);
    }
    EXPECT_EQ(trail->positionCount(), 11);
    EXPECT_EQ(trail->GetPosition(10), Vector3(0, 0, 10));
    // Index 0 is the oldest point and 10 the newest. Width goes from startWidth at the head to
    // endWidth at full age.
    EXPECT_NEAR(trail->WidthAt(10), 0.3f, 1e-5f);
    EXPECT_NEAR(trail->WidthAt(0), 0.1f, 1e-5f) << "oldest point is a full time old";
    Bounds b = trail->bounds();
    EXPECT_NEAR(b.center.z, 5.0f, 1e-3f);

    // Standing still keeps one moving head instead of piling points up.
    for (int i = 1; i <= 5; ++i)
        trail->Advance(1.0 + i * 0.01);
    EXPECT_LE(trail->positionCount(), 11);
    // The spaced points date from 1.0 s or earlier, so at 2.5 s they are at least 1.5 s old,
    // beyond the trail's 1 s.
    trail->Advance(2.5);
    EXPECT_LE(trail->positionCount(), 2) << "old points fall away";
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    trail->emitting = false;
    trail->Advance(3.0);
    EXPECT_EQ(trail->positionCount(), 0);
}

// Covers the layer weights first and then the heights, each with reads outside the map.
TEST(TerrainData, WeightsHeightsAndOutOfRange) {
    TerrainData d;
    d.size = {100, 20, 50};
    // Set before the weight map is sized, as each map cell holds one weight per layer, here three.
    d.terrainLayers = {
        {Color::green(), nullptr}, {Color(0.8f, 0.7f, 0.4f), nullptr}, {Color::grey(), nullptr}};
    d.SetAlphamapResolution(4, 4);
    EXPECT_FLOAT_EQ(d.GetAlphamap(2, 1, 0), 1.0f) << "fresh map is all layer 0";
    d.SetAlphamap(2, 1, 0, 0.2f);
    d.SetAlphamap(2, 1, 2, 0.8f);
    // Starts at x 1, z 1 and is 2 wide and 1 deep. A weight lies at (z * 2 + x) * 3 + layer within
    // the block, so map cell x 2, the second of the row, starts at 3.
    auto block = d.GetAlphamaps(1, 1, 2, 1); // [z][x][layer]
    ASSERT_EQ(block.size(), 2u * 1u * 3u);
    EXPECT_FLOAT_EQ(block[3 + 0], 0.2f);
    EXPECT_FLOAT_EQ(block[3 + 2], 0.8f);
    EXPECT_FLOAT_EQ(d.GetAlphamap(4, 0, 0), 0.0f) << "beyond the map";
    EXPECT_FLOAT_EQ(d.GetAlphamap(0, -1, 0), 0.0f);
    // From cell (3, 3) of a 4 x 4 map only one cell is inside, which leaves 1 x 1 x 3 weights.
    EXPECT_EQ(d.GetAlphamaps(3, 3, 10, 10).size(), 3u) << "a block is clipped to the map";

    d.SetHeightmapResolution(3);
    d.SetHeight(1, 1, 0.5f);
    d.SetHeight(2, 2, NAN);
    EXPECT_FLOAT_EQ(d.GetHeight(2, 2), 0.0f) << "NaN heights are ignored";
    // Three samples across 100 x 50 stand 50 and 25 apart, so this point is sample (1, 1): 0.5 x
    // 20 = 10. The next point lies midway between 0 and 10 and gives 5.
    EXPECT_FLOAT_EQ(d.GetInterpolatedHeight(50, 25), 10.0f);
    EXPECT_FLOAT_EQ(d.GetInterpolatedHeight(25, 25), 5.0f);
    EXPECT_FLOAT_EQ(d.GetInterpolatedHeight(-40, 1000), 0.0f) << "clamped to the edge";
}

// The data is shared between the test and the component, so an edit made through data must show up
// in the component's mesh.
TEST(TerrainComponent, SamplesHeightFromItsCornerAndBuildsItsMesh) {
    Engine engine;
    auto data = std::make_shared<TerrainData>();
    data->size = {10, 4, 10};
    data->SetHeightmapResolution(5);
    // Heights rise from 0 to 1 along x and are the same for every z.
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 5; ++x)
            data->SetHeight(x, z, x / 4.0f);
    GameObject* o = engine.activeScene().CreateGameObject("Terrain");
    o->transform()->SetPosition({100, 1, 200});
    auto* t = o->AddComponent<Terrain>(data);
    // World x 105 is 5 m from the terrain's corner, half of its width of 10: 0.5 x 4 = 2, plus the
    // object's own height of 1.
    EXPECT_FLOAT_EQ(t->SampleHeight({105, 0, 205}), 1 + 2.0f);
    const MeshPtr& m = t->GetMesh();
    ASSERT_TRUE(m);
    // 5 x 5 samples make 25 vertices, and the 4 x 4 cells between them, at two triangles each,
    // make 32.
    EXPECT_EQ(m->vertexCount(), 25);
    EXPECT_EQ(m->triangleCount(), 32);
    // Vertex 12 is the middle one, row 2 and column 2 of five, so it has neighbours on all sides.
    EXPECT_GT(m->normals()[12].y, 0.5f);
    EXPECT_LT(m->normals()[12].x, 0.0f) << "slope rising along +x leans the normal to -x";
    unsigned v = m->version();
    EXPECT_EQ(t->GetMesh()->version(), v) << "not rebuilt without a change";
    data->SetHeight(0, 0, 1.0f);
    EXPECT_NE(t->GetMesh()->version(), v);
    // Raising one corner leaves other samples at height 0, so the lowest point is still the
    // object's own height of 1.
    Bounds b = t->bounds();
    EXPECT_EQ(b.min(), Vector3(100, 1, 200));
}

} // namespace
} // namespace crumple::test

#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include <filesystem>
#include <stb/stb_image_write.h>

namespace crumple::test {
namespace {

// Image files store the top row first while the texture keeps the bottom row first, so the loader
// has to flip the rows. Four different colours make a missed flip or a swapped column show.
TEST(Textures, LoadsImagesBottomRowFirstAndNamesAMissingFile) {
    // 2x2 PNG: top row red, green; bottom row blue, white.
    const unsigned char px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::string path = (std::filesystem::temp_directory_path() / "crumple_tex.png").string();
    ASSERT_TRUE(stbi_write_png(path.c_str(), 2, 2, 4, px, 8));
    auto tex = Texture2D::LoadFromFile(path);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 2);
    EXPECT_EQ(tex->GetPixel(0, 0), Color::blue()) << "row 0 is the bottom row, as GL samples it";
    EXPECT_EQ(tex->GetPixel(1, 1), Color::green());
    // x 7 is held to 1 and y -3 to 0, which is the bottom-right pixel, white.
    EXPECT_EQ(tex->GetPixel(7, -3), Color::white()) << "reads clamp to the edge";

    // Has to exist before the failing load, or the error would not be recorded.
    LogCapture log;
    EXPECT_EQ(Texture2D::LoadFromFile("/nonexistent/asphalt.png"), nullptr);
    EXPECT_TRUE(log.Contains("/nonexistent/asphalt.png", LogLevel::Error));
}

} // namespace
} // namespace crumple::test
