// Surface lookups: records by type, the default surface, duplicate records, the per-object entity cache
// and what happens in a scene without a ground detection.
#include "game/Scripts/GamePlay/GroundDetection/GroundDetection.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "game/Scripts/GamePlay/GroundDetection/ObjectGroundEntity.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Fields not set here keep the defaults of GroundConfig. The caption tells apart two records of
// the same type.
GroundConfig Surface(GroundType type, float stiffness, std::string caption = "") {
    GroundConfig c;
    c.Caption = std::move(caption);
    c.GroundType = type;
    c.WheelStiffness = stiffness;
    return c;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own engine and
// scene and with error counts at zero.
class GroundFixture : public ::testing::Test {
protected:
    // The records and the default type are set while the object is inactive, because activation
    // reads them. Tests can query straight after Make without a step. Asphalt is the default type
    // unless a test passes another, so a list without an Asphalt record leaves the detection
    // without a default surface.
    GroundDetection* Make(std::vector<GroundConfig> configs, GroundType defaultType = GroundType::Asphalt) {
        GameObject* o = engine.activeScene().CreateGameObject("GroundDetection");
        o->SetActive(false);
        auto* detection = o->AddComponent<GroundDetection>();
        detection->Configs = std::move(configs);
        detection->DefaultGroundType = defaultType;
        o->SetActive(true);
        return detection;
    }
    GameObject* Object(const char* name) { return engine.activeScene().CreateGameObject(name); }

    // The engine is declared before the log, so it is built first and destroyed last.
    Engine engine;
    LogCapture log;
};

TEST_F(GroundFixture, RecordsAreFoundByTypeAndUnknownTypesGetTheDefault) {
    Make({Surface(GroundType::Asphalt, 1.0f), Surface(GroundType::Sand, 0.4f),
          Surface(GroundType::Gravel, 0.6f)});
    struct Case {
        GroundType type;
        float stiffness;
    };
    // Dirt and Default have no record of their own here, so both answer with the Asphalt stiffness
    // of 1.0.
    for (Case c :
         {Case{GroundType::Asphalt, 1.0f}, Case{GroundType::Sand, 0.4f}, Case{GroundType::Gravel, 0.6f},
          Case{GroundType::Dirt, 1.0f}, Case{GroundType::Default, 1.0f}}) {
        // Asserted before the dereference below, since a lookup can answer null when the default
        // type has no record.
        ASSERT_TRUE(GroundDetection::GetGroundConfig(c.type)) << static_cast<int>(c.type);
        EXPECT_EQ(GroundDetection::GetGroundConfig(c.type)->WheelStiffness, c.stiffness)
            << static_cast<int>(c.type);
    }
    // One record, handed out by identity.
    EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Dirt), GroundDetection::GetDefaultGroundConfig());
    EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Sand),
              GroundDetection::GetGroundConfig(GroundType::Sand));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Two Sand records make one extra, hence one error. It is counted before any lookup, so duplicates
// are reported on activation and not when the type is first asked for.
TEST_F(GroundFixture, DuplicateRecordsLogOncePerExtraAndTheFirstWins) {
    Make({Surface(GroundType::Asphalt, 1.0f), Surface(GroundType::Sand, 0.4f, "first sand"),
          Surface(GroundType::Sand, 0.1f, "second sand")});
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("Has duplicate type configs", LogLevel::Error));
    EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Sand)->Caption, "first sand");
}

// Make's default type is Asphalt, but only Sand has a record. The default is then null, and so is
// the answer for Gravel, which means callers must check the pointer even when a ground detection
// exists. Types with a record are not affected.
TEST_F(GroundFixture, WithoutARecordForTheDefaultTypeTheDefaultIsNone) {
    Make({Surface(GroundType::Sand, 0.4f)});
    EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), nullptr);
    EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Gravel), nullptr);
    EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Sand)->WheelStiffness, 0.4f);
}

TEST_F(GroundFixture, ObjectEntitiesAnswerTheirTypeWhateverThePosition) {
    Make({Surface(GroundType::Asphalt, 1.0f), Surface(GroundType::Sand, 0.4f)});
    GameObject* beach = Object("Beach");
    beach->AddComponent<ObjectGroundEntity>()->GroundType = GroundType::Sand;
    GameObject* track = Object("Track");
    // The fallback for a type without a record happens in the config lookup, so the entity itself
    // is still found and only its answer becomes the default record.
    track->AddComponent<ObjectGroundEntity>()->GroundType = GroundType::Desert; // no record

    IGroundEntity* sand = GroundDetection::GetGroundEntity(beach);
    ASSERT_NE(sand, nullptr);
    EXPECT_EQ(sand->GetGroundConfig({100, 0, -50})->WheelStiffness, 0.4f);
    EXPECT_EQ(GroundDetection::GetGroundEntity(track)->GetGroundConfig({}),
              GroundDetection::GetDefaultGroundConfig());
}

// The parent has an entity and the child none, and the child's lookup does not climb to it. An
// entity therefore has to sit on the object that is passed in, and be there before that object is
// first looked up.
TEST_F(GroundFixture, EntityLookupsLookOnlyAtTheObjectItselfAndAreCachedForGood) {
    Make({Surface(GroundType::Asphalt, 1.0f)});
    GameObject* parent = Object("Parent");
    parent->AddComponent<ObjectGroundEntity>();
    GameObject* child = engine.activeScene().CreateGameObject("Child", parent->transform());
    EXPECT_EQ(GroundDetection::GetGroundEntity(child), nullptr);
    EXPECT_NE(GroundDetection::GetGroundEntity(parent), nullptr);

    // An entity added after the first lookup is not seen: the "none" answer is cached too.
    child->AddComponent<ObjectGroundEntity>();
    EXPECT_EQ(GroundDetection::GetGroundEntity(child), nullptr);
}

// The first lookup puts the entity in the cache, so the second one tests the cached entry. After
// the step has carried out the destruction, that entry must read as null and not hand out a
// dangling pointer.
TEST_F(GroundFixture, AnEntityDestroyedAfterItsLookupReadsAsNone) {
    Make({Surface(GroundType::Asphalt, 1.0f)});
    GameObject* ramp = Object("Ramp");
    auto* entity = ramp->AddComponent<ObjectGroundEntity>();
    EXPECT_EQ(GroundDetection::GetGroundEntity(ramp), entity);
    Destroy(entity);
    engine.Step(0.02f);
    EXPECT_EQ(GroundDetection::GetGroundEntity(ramp), nullptr);
}

// The two Asphalt records differ, 1.0 against 0.2, so the stiffness shows that the second
// detection did not overwrite the first one's records before it went.
TEST_F(GroundFixture, ASecondGroundDetectionRemovesItselfAndTheFirstStays) {
    GroundDetection* first = Make({Surface(GroundType::Asphalt, 1.0f)});
    Make({Surface(GroundType::Asphalt, 0.2f)});
    engine.Step(0.02f);
    EXPECT_EQ(GroundDetection::Instance(), first);
    EXPECT_EQ(GroundDetection::GetDefaultGroundConfig()->WheelStiffness, 1.0f);
}

// Make is not called, so no detection exists. The entity lookup gives null even though the object
// has an entity, while the config lookup gives a usable record and not null, so a caller can read
// the stiffness without a check. The two lookups log one error each.
TEST_F(GroundFixture, WithoutAnInstanceLookupsLogAndReturnEmptyAnswers) {
    GameObject* o = Object("Road");
    o->AddComponent<ObjectGroundEntity>();
    EXPECT_EQ(GroundDetection::GetGroundEntity(o), nullptr);
    GroundConfigPtr empty = GroundDetection::GetGroundConfig(GroundType::Sand);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->WheelStiffness, 1.0f)
        << "an unknown surface leaves the tyre as authored, not without grip";
    EXPECT_EQ(empty->GroundType, GroundType::Default);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("Scene without GroundDetection", LogLevel::Error));
}

} // namespace
} // namespace crumple::test
