// Named assets: records load from "<name>.json" once found and are shared; a missing one is looked for
// again on the next call.
#include "engine/platform/Resources.h"
#include "engine/core/Log.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace crumple {
namespace {

// A small record type for the tests. Fields ties each JSON key to a member; a member whose value
// can't be used keeps its initialiser, which is why the default of 50 differs from the numbers
// written to the files.
struct ProbeConfig {
    float TopSpeed = 50.0f;
    Ref<GameObject> Spawn;
    static void Fields(FieldSet<ProbeConfig>& f) {
        f.Add("TopSpeed", &ProbeConfig::TopSpeed);
        f.Add("Spawn", &ProbeConfig::Spawn);
    }
};

class ResourcesFixture : public ::testing::Test {
protected:
    // Initialised as gtest builds the fixture, when the current test is already known, so each
    // test gets a folder with its own name in it.
    std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("crumple-resources-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "templates");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next load. It creates no folders.
    void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }
};

TEST_F(ResourcesFixture, MissingAssetIsRetriedAndAFoundOneIsKept) {
    // Resources is never handed this database, yet finds files under its root, so it must be built
    // before the first load.
    AssetDatabase db(root.string());
    LogCapture log;
    EXPECT_EQ(Resources::Load<ProbeConfig>("Probe"), nullptr);
    EXPECT_EQ(Resources::Load<ProbeConfig>("Probe"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 2); // each use reports it

    Write("templates/spawn.json", R"({"name": "Spawn"})");
    Write("Probe.json", R"({"TopSpeed": 70, "Spawn": "@templates/spawn.json"})");
    auto found = Resources::Load<ProbeConfig>("Probe");
    ASSERT_NE(found, nullptr);
    EXPECT_FLOAT_EQ(found->TopSpeed, 70);
    ASSERT_TRUE(found->Spawn);
    EXPECT_EQ(found->Spawn->name, "Spawn");
    // The "@" reference inside the record and a direct load without ".json" end at the same
    // template object.
    EXPECT_EQ(found->Spawn.get(), Resources::LoadTemplate("templates/spawn"));

    Write("Probe.json", R"({"TopSpeed": 90})");
    EXPECT_EQ(Resources::Load<ProbeConfig>("Probe"), found); // cached once found
}

TEST_F(ResourcesFixture, ErrorsInsideARecordNameItsFileAndPlace) {
    AssetDatabase db(root.string());
    LogCapture log;
    Write("Probe.json", R"({"TopSpeed": "fast", "Spawn": "@templates/none.json"})");
    auto loaded = Resources::Load<ProbeConfig>("Probe");
    // A bad field doesn't fail the record: the load still returns an object.
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->TopSpeed, 50); // the bad value keeps the default
    EXPECT_TRUE(log.Contains("Probe.json: /TopSpeed: expected a number, got string"));
    EXPECT_TRUE(log.Contains("Probe.json: /Spawn: missing template \"templates/none.json\""));
    // Paths that climb with ".." or start at the root yield null, for templates and records alike.
    EXPECT_EQ(Resources::LoadTemplate("../Probe"), nullptr);
    EXPECT_EQ(Resources::LoadTemplate("/etc/hostname"), nullptr);
    EXPECT_EQ(Resources::Load<ProbeConfig>("../Probe"), nullptr);
    EXPECT_TRUE(log.Contains("absolute asset path"));
}

} // namespace
} // namespace crumple
