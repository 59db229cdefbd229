// Scene switching by build index and by name at the end of the frame, objects kept across loads, and
// scenes that cannot load leaving the game where it was.
#include "engine/platform/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/LayerNames.h"
#include <gtest/gtest.h>

namespace crumple {
namespace {

// Each test gets its own database, engine and log capture. The database is declared first, so the
// build list and layer names exist before the engine, and being destroyed in reverse order, it
// also outlives it.
class SceneManagerFixture : public ::testing::Test {
protected:
    AssetDatabase db{CRUMPLE_SOURCE_DIR "/tests/fixtures/project"};
    Engine engine;
    LogCapture log;

    // The name of the first root object tells which scene file is really in place, independent of
    // the build index. A scene without roots gives an empty string, so a comparison fails instead
    // of indexing an empty list.
    static std::string FirstObjectName() {
        auto roots = SceneManager::GetActiveScene().rootObjects();
        return roots.empty() ? std::string() : roots[0]->name;
    }
};

TEST_F(SceneManagerFixture, BuildListAndLayerNamesComeFromTheProjectFile) {
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 5);
    EXPECT_EQ(SceneManager::Get().BuildIndexOf("Second"), 1);
    // -1 means no place in the build list, not that the scene cannot be opened: "extra" still
    // loads by name in the next test.
    EXPECT_EQ(SceneManager::Get().BuildIndexOf("extra"), -1);
    EXPECT_EQ(LayerNames::NameToLayer("Road"), 12);
    EXPECT_EQ(LayerNames::NameToLayer("Water"), 4);
    {
        // The newest database supplies the layer names while it lives. The inner block ends its
        // life, so the lookup after it can show the outer names coming back.
        AssetDatabase other(CRUMPLE_SOURCE_DIR "/tests/fixtures/assets"); // no project file: no game layers
        EXPECT_EQ(LayerNames::NameToLayer("Road"), -1);
        EXPECT_FALSE(other.hasBuildList());
    }
    EXPECT_EQ(LayerNames::NameToLayer("Road"), 12); // restored with the outer database
}

TEST_F(SceneManagerFixture, LoadsTakeEffectAtTheEndOfTheFrame) {
    // OpenNow switches at once, without a Step, which gives the deferred loads below a known scene
    // to start from.
    ASSERT_TRUE(SceneManager::Get().OpenNow(0));
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
    EXPECT_EQ(FirstObjectName(), "First Ground");
    EXPECT_EQ(SceneManager::GetActiveScene().rootObjects()[0]->layer(), 12);

    SceneManager::LoadScene(1);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0); // not yet
    engine.Step(1.0f / 60);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
    EXPECT_EQ(FirstObjectName(), "Second Ground");
    // A scene with a bad value loads; the bad value is reported.
    EXPECT_TRUE(log.Contains("scenes/Second.json: /objects/1/layr: unknown key \"layr\""));

    // A name found in the build list brings its index with it, so this ends at 0 and not at -1.
    SceneManager::LoadScene(std::string("First"));
    engine.Step(1.0f / 60);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);

    // Outside the build list: by name from scenes/<name>.json, with no build index.
    SceneManager::LoadScene(std::string("extra"));
    engine.Step(1.0f / 60);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), -1);
    EXPECT_EQ(FirstObjectName(), "Extra Ground");
}

TEST_F(SceneManagerFixture, ObjectsKeptAcrossLoadsSurvive) {
    ASSERT_TRUE(SceneManager::Get().OpenNow(0));
    GameObject* keeper = SceneManager::GetActiveScene().CreateGameObject("Keeper");
    DontDestroyOnLoad(keeper);
    Ref<GameObject> kept(keeper);
    // Ref turns false once its object is destroyed, which a raw pointer could not show. The ground
    // is the counter-check: it must die with the old scene, or the keeper's survival would prove
    // nothing.
    Ref<GameObject> ground(SceneManager::GetActiveScene().rootObjects()[0]);
    SceneManager::LoadScene(1);
    engine.Step(1.0f / 60);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(ground);
    // The same address comes back, so the object itself was carried over, not a copy of it.
    EXPECT_EQ(FindGameObject("Keeper"), keeper);
}

TEST_F(SceneManagerFixture, ScenesThatCannotLoadLeaveTheGameWhereItWas) {
    // Starting on scene 1 rather than 0 lets the checks tell staying put from falling back to the
    // first scene.
    ASSERT_TRUE(SceneManager::Get().OpenNow(1));
    struct Case {
        int index;
        const char* name;
        // The index is used only where name is null, so the -1 in the last row is never passed on.
        // Rows one and four reach the same broken file by index and by name.
        const char* message;
    } cases[] = {
        {2, nullptr, "scenes/Broken.json:3:1: syntax error"},
        {3, nullptr, "scenes/Gone.json: file not found"},
        {4, nullptr, "a scene file holds an object with \"objects\""},
        {-1, "Broken", "scenes/Broken.json:3:1: syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Every case expects the "staying on" message and two expect the same syntax error, so
        // lines left from an earlier case could make a later one pass.
        log.Clear();
        if (c.name)
            SceneManager::LoadScene(std::string(c.name));
        else
            SceneManager::LoadScene(c.index);
        engine.Step(1.0f / 60);
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_TRUE(log.Contains("could not be loaded; staying on \"Second\""));
        EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
        EXPECT_EQ(FirstObjectName(), "Second Ground");
    }
    // Unknown scenes are refused when asked for; nothing is requested.
    log.Clear();
    // Five scenes have indices 0 to 4, so 5 is the first one past the end.
    EXPECT_FALSE(SceneManager::Get().Request(5));
    EXPECT_FALSE(SceneManager::Get().Request(-1));
    EXPECT_FALSE(SceneManager::Get().Request(std::string("nowhere")));
    EXPECT_FALSE(SceneManager::Get().Request(std::string("../build")));
    // With nothing pending, a later Step has no load to carry out.
    EXPECT_FALSE(engine.hasPendingSceneLoad());
    EXPECT_TRUE(log.Contains("Scene with build index 5 is not in the build settings (5 scenes)"));
    EXPECT_TRUE(log.Contains("Scene \"nowhere\" is not in the build settings"));
}

TEST_F(SceneManagerFixture, AStartSceneThatCannotLoadIsRefusedNotReplaced) {
    // The start scene is given as text: "1" is taken as a build index and "extra" as a name. Both
    // open without a Step.
    EXPECT_TRUE(SceneManager::Get().OpenStartScene("1"));
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    EXPECT_TRUE(SceneManager::Get().OpenStartScene("extra"));
    EXPECT_EQ(FirstObjectName(), "Extra Ground");
    EXPECT_FALSE(SceneManager::Get().OpenStartScene("Broken"));
    EXPECT_EQ(FirstObjectName(), "Extra Ground") << "no other scene was opened in its place";
    EXPECT_TRUE(log.Contains("Scene \"Broken\" could not be loaded"));
}

} // namespace
} // namespace crumple
