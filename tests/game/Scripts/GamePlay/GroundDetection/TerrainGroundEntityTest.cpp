// Terrain surfaces: which painted layer dominates a texel, how a world point finds its texel (edges, the far
// rim, points off the terrain), layer-to-type mapping with its defaults and duplicates, bad authoring, and
// a car whose wheels stand on two differently painted texels.
#include "game/Scripts/GamePlay/GroundDetection/TerrainGroundEntity.h"
#include "engine/core/Log.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/Terrain.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/GamePlay/GroundDetection/GroundDetection.h"
#include "game/VehicleComponents/Car/CarRig.h"
#include <cmath>
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// The captions serve as the identity of a record in the checks below. They differ from the type
// name in one case: the Ground record is called "Grass".
GroundConfig Surface(GroundType type, float stiffness, const char* caption) {
    GroundConfig c;
    c.Caption = caption;
    c.GroundType = type;
    c.WheelStiffness = stiffness;
    return c;
}

// Maps one terrain layer to a surface type. The index is an unsigned char, so a mapping can name
// layers 0 to 255.
TerrainGroundConfig Layer(unsigned char index, GroundType type) {
    TerrainGroundConfig c;
    c.TextureIndex = index;
    c.GroundType = type;
    return c;
}

// A size.x × size.z terrain with `layers` layers whose weight map starts all on layer 0.
TerrainDataPtr Painted(int width, int height, int layers, Vector3 size) {
    // Width counts texels along x and height along z. Together with the size they give the texel
    // step: 4 texels over 40 make 10 per texel.
    auto data = std::make_shared<TerrainData>();
    data->size = size;
    data->terrainLayers.resize(static_cast<size_t>(layers));
    data->SetAlphamapResolution(width, height);
    return data;
}

// The other layers are set to zero as well as the chosen one to 1. Without that, layer 0 would
// keep its starting weight, tie with the painted layer and win as the first of the two.
void Paint(TerrainData& data, int x, int z, int layer) {
    for (int l = 0; l < data.alphamapLayers(); ++l)
        data.SetAlphamap(x, z, l, l == layer ? 1.0f : 0.0f);
}

class TerrainSurfaceFixture : public ::testing::Test {
protected:
    // The ground detection is active before a test adds its terrain, so type lookups have their
    // records. Asphalt has one, and Desert is left out on purpose of the tests that need a type
    // without a record.
    TerrainSurfaceFixture() {
        GameObject* o = engine.activeScene().CreateGameObject("GroundDetection");
        o->SetActive(false);
        o->AddComponent<GroundDetection>()->Configs = {
            Surface(GroundType::Asphalt, 1.0f, "Asphalt"), Surface(GroundType::Sand, 0.5f, "Sand"),
            Surface(GroundType::Ground, 0.8f, "Grass"), Surface(GroundType::Dirt, 0.7f, "Dirt")};
        o->SetActive(true);
    }

    // Position, terrain and mapping are all set before activation, because that is when the entity
    // builds its cache of dominant layers. With null data no Terrain is added at all.
    TerrainGroundEntity* Make(TerrainDataPtr data, std::vector<TerrainGroundConfig> mapping,
                              Vector3 corner = {100, 0, -50}, const char* name = "Field") {
        GameObject* o = engine.activeScene().CreateGameObject(name);
        o->SetActive(false);
        o->transform()->SetPosition(corner);
        if (data) o->AddComponent<Terrain>(std::move(data));
        auto* entity = o->AddComponent<TerrainGroundEntity>();
        entity->GroundConfigs = std::move(mapping);
        o->SetActive(true);
        return entity;
    }

    Engine engine;
    LogCapture log;
};

TEST(TerrainDominantLayer, TheFirstStrictlyHeaviestLayerWins) {
    struct Case {
        std::vector<float> weights;
        int dominant;
    };
    // Only a strictly larger weight replaces the current best. In {0, 0.4, 0.2, 0.4} layer 1 wins
    // and the equal layer 3 does not displace it. All zeros leave layer 0, while 0.01 is enough to
    // win against zeros, so there is no minimum weight.
    for (const Case& c : {Case{{0.2f, 0.1f, 0.7f, 0.0f}, 2}, Case{{0.0f, 0.4f, 0.2f, 0.4f}, 1},
                          Case{{0.5f, 0.5f, 0.0f, 0.0f}, 0}, Case{{0.0f, 0.0f, 0.0f, 0.0f}, 0},
                          Case{{0.0f, 0.0f, 0.0f, 0.01f}, 3}}) {
        // Only texel (1, 0) gets the case's weights. The others stay on layer 0, so reading a
        // wrong texel would fail the cases that expect 1, 2 or 3.
        TerrainDataPtr data = Painted(2, 2, 4, {20, 5, 20});
        for (int l = 0; l < 4; ++l)
            data->SetAlphamap(1, 0, l, c.weights[static_cast<size_t>(l)]);
        EXPECT_EQ(TerrainGroundEntity::DominantLayer(*data, 1, 0), c.dominant)
            << c.weights[0] << " " << c.weights[1] << " " << c.weights[2] << " " << c.weights[3];
    }
}

TEST_F(TerrainSurfaceFixture, PointsFindTheirTexelAtEdgesOnTheRimAndOffTheTerrain) {
    // 4 × 2 texels of 10 m over a 40 × 20 m terrain whose corner is at (100, 0, -50). Texels (1, 0) and
    // (0, 1) are painted differently so a swapped x and z shows; the map is not square so a stride by the
    // wrong side shows too.
    TerrainDataPtr data = Painted(4, 2, 3, {40, 5, 20});
    Paint(*data, 1, 0, 2);
    Paint(*data, 0, 1, 1);
    Paint(*data, 3, 1, 2);
    // Layer 0 is left without a mapping, so its texels answer the default type, Asphalt, just as
    // points off the terrain do.
    auto* field = Make(data, {Layer(1, GroundType::Ground), Layer(2, GroundType::Sand)});
    EXPECT_TRUE(log.Contains("Dominant textures cached", LogLevel::Info));
    EXPECT_FLOAT_EQ(field->StepX, 10.0f);
    EXPECT_FLOAT_EQ(field->StepZ, 10.0f);

    struct Case {
        Vector3 point;
        GroundType type;
        const char* where;
    };
    // A texel is the offset from the corner divided by the step, rounded down: x = 110 gives 10 /
    // 10 = 1. The far corner gives 4 and 2, one past the last texel on both axes, and still counts
    // as (3, 1). Further out nothing is clamped: both points beyond the far rims lie next to the
    // Sand texel (3, 1) yet answer Asphalt. NaN fails every ordered comparison, so a range check
    // has to reject it before it is turned into an index.
    for (Case c : {
             Case{{105, 3, -45}, GroundType::Asphalt, "texel (0, 0), layer 0 unmapped"},
             Case{{110, 0, -45}, GroundType::Sand, "on the edge x = 10: texel (1, 0)"},
             Case{{109.999f, 0, -45}, GroundType::Asphalt, "just before that edge"},
             Case{{105, 0, -40}, GroundType::Ground, "on the edge z = 10: texel (0, 1)"},
             Case{{100, 0, -50}, GroundType::Asphalt, "the corner"},
             Case{{140, 0, -30}, GroundType::Sand, "the far corner belongs to texel (3, 1)"},
             Case{{139.9f, 0, -30}, GroundType::Sand, "inside texel (3, 1)"},
             Case{{140.5f, 0, -35}, GroundType::Asphalt, "beyond the far x rim"},
             Case{{135, 0, -29.5f}, GroundType::Asphalt, "beyond the far z rim"},
             Case{{99.9f, 0, -45}, GroundType::Asphalt, "before the corner in x"},
             Case{{-500, 0, 900}, GroundType::Asphalt, "far away"},
             Case{{NAN, 0, -45}, GroundType::Asphalt, "not a number"},
         }) {
        EXPECT_EQ(field->GroundTypeAt(c.point), c.type) << c.where;
        // Compares pointers, so the entity must hand out the detection's own record and not a copy
        // with equal values.
        EXPECT_EQ(field->GetGroundConfig(c.point), GroundDetection::GetGroundConfig(c.type)) << c.where;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Each texel is 10 wide, from the corner (100, 0, -50). For example, (105, 0, -35) has offsets 5
// and 15, so it lies in texel (0, 1), painted with layer 2, which is Sand. Texel (0, 0) is not
// painted and stays on layer 0.
TEST_F(TerrainSurfaceFixture, UnmappedLayersTakeTheDefaultTypeAndDuplicateMappingsKeepTheFirst) {
    TerrainDataPtr data = Painted(2, 2, 6, {20, 5, 20});
    Paint(*data, 0, 1, 2);
    Paint(*data, 1, 0, 4);
    Paint(*data, 1, 1, 5); // layer 5 is mapped to a type without a surface record
    auto* field =
        Make(data, {Layer(2, GroundType::Sand), Layer(4, GroundType::Ground), Layer(4, GroundType::Sand),
                    Layer(5, GroundType::Desert), Layer(9, GroundType::Dirt)});
    // The one error comes from the second mapping of layer 4. The mapping of layer 9, which this
    // six-layer terrain does not have, is accepted silently.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(
        log.Contains("[TerrainGroundDetection.GroundConfigs] The value [4] is already in the dictionary",
                     LogLevel::Error));

    EXPECT_EQ(field->GetGroundConfig({105, 0, -35})->Caption, "Sand");
    EXPECT_EQ(field->GetGroundConfig({115, 0, -45})->Caption, "Grass");   // the first mapping of 4
    EXPECT_EQ(field->GetGroundConfig({115, 0, -35})->Caption, "Asphalt"); // Desert: no record, the default
    EXPECT_EQ(field->GetGroundConfig({105, 0, -45})->Caption, "Asphalt"); // layer 0 unmapped

    // Set after activation, yet the next lookups follow it, so the default type is read at lookup
    // time and is not baked into the cache. It covers unmapped layers and points off the terrain
    // alike.
    field->DefaultType = GroundType::Dirt;
    EXPECT_EQ(field->GetGroundConfig({105, 0, -45})->Caption, "Dirt");
    EXPECT_EQ(field->GetGroundConfig({500, 0, 500})->Caption, "Dirt");
}

// Three ways to lack weight maps: a terrain with zero layers, a Terrain without data, and no
// Terrain at all. The objects are built by hand because Make leaves out the Terrain when the data
// is null, which would merge the last two cases.
TEST_F(TerrainSurfaceFixture, BadAuthoringIsLoggedByNameAndAnswersTheDefault) {
    struct Case {
        TerrainDataPtr data;
        bool terrain;
        const char* name;
        const char* message;
    };
    for (const Case& c :
         {Case{Painted(8, 8, 0, {20, 5, 20}), true, "BareHill",
               "[BareHill] TerrainGroundEntity: the terrain has no weight maps"},
          Case{nullptr, true, "NoData", "[NoData] TerrainGroundEntity: the terrain has no weight maps"},
          Case{nullptr, false, "NotATerrain", "[NotATerrain] TerrainGroundEntity without Terrain"}}) {
        GameObject* o = engine.activeScene().CreateGameObject(c.name);
        o->SetActive(false);
        if (c.terrain) o->AddComponent<Terrain>(c.data);
        auto* entity = o->AddComponent<TerrainGroundEntity>();
        // Layer 0 is mapped to Sand so that an entity wrongly treating the missing map as layer 0
        // would answer "Sand". Getting "Dirt" shows that DefaultType was used.
        entity->GroundConfigs = {Layer(0, GroundType::Sand)};
        entity->DefaultType = GroundType::Dirt;
        o->SetActive(true);
        EXPECT_TRUE(log.Contains(c.message, LogLevel::Error)) << c.name;
        EXPECT_EQ(entity->GetGroundConfig({1, 0, 1})->Caption, "Dirt") << c.name;
    }
    // One error per object: the lookups made after activation do not log again.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
}

TEST(TerrainSurfaceScene, EachWheelTakesTheRecordOfTheTexelUnderIt) {
    // 5 m texels; the terrain's corner is placed so the car's front wheels stand on texel (4, 4), painted
    // grass, and its rear wheels on texel (4, 3), painted sand.
    CarRig rig(
        {.ground = false,
         .surfaces = {Surface(GroundType::Ground, 0.8f, "Grass"), Surface(GroundType::Sand, 0.5f, "Sand")},
         .configure = {}});
    TerrainDataPtr data = Painted(8, 8, 3, {40, 5, 40});
    Paint(*data, 4, 4, 1);
    Paint(*data, 4, 3, 2);
    GameObject* field = rig.engine.activeScene().CreateGameObject("Field");
    field->SetActive(false);
    // Texel (4, 4) then covers x from -2.5 to 2.5 and z from 0 to 5, since -22.5 + 4 × 5 = -2.5
    // and -20 + 4 × 5 = 0. Texel (4, 3) covers z from -5 to 0, so the line between the two
    // surfaces runs across the car at z = 0.
    field->transform()->SetPosition({-22.5f, 0.0f, -20.0f});
    field->AddComponent<Terrain>(data);
    // The collider is flat at height zero over the same 40 × 40 area as the painted data. Both
    // must cover the same ground, as the wheels touch the collider while the surface comes from
    // the weight map.
    ASSERT_TRUE(field->AddComponent<TerrainCollider>()->SetHeights(2, 2, {0, 0, 0, 0}, {40, 1, 40}));
    field->AddComponent<TerrainGroundEntity>()->GroundConfigs = {Layer(1, GroundType::Ground),
                                                                 Layer(2, GroundType::Sand)};
    field->SetActive(true);

    // The wheels need contact with the terrain before they have a surface, so the car gets a
    // second to settle.
    rig.StepSeconds(1.0f);
    // Wheels 0 and 1 are the front pair and 2 and 3 the rear pair.
    for (int i = 0; i < 4; ++i) {
        Wheel* wheel = rig.wheels[i];
        ASSERT_TRUE(wheel->CurrentGroundConfig()) << i;
        EXPECT_EQ(wheel->CurrentGroundConfig()->Caption, i < 2 ? "Grass" : "Sand") << "wheel " << i;
    }
    EXPECT_GT(rig.body->transform()->position().y, 0.2f); // standing on the terrain, not fallen through
}

} // namespace
} // namespace crumple::test
