// The race ghost on a real car: the stored best run comes back pose for pose, only a faster run replaces
// it, a missing or broken file leaves the level playable without a ghost, and "GhostEnabled" hides it.
#include "game/Scripts/GamePlay/Race/RaceGhost.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/KeyValueStore.h"
#include "tests/game/VehicleComponents/Car/CarRig.h"
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace crumple::test {
namespace {

namespace fs = std::filesystem;

struct Pose {
    Vector3 position;
    Quaternion rotation;
};

// A car rig with a ghost: the level "CarRig", drawn as the object "Ghost".
struct GhostRig {
    GhostRig() {
        CarRigOptions options;
        options.configure = [this](CarController& car) {
            Scene* scene = car.gameObject()->scene();
            drawn = scene->CreateGameObject("Ghost");
            ghost = scene->CreateGameObject("Goal")->AddComponent<RaceGhost>();
            ghost->Car = drawn;
        };
        rig = std::make_unique<CarRig>(options);
        // Throttle and a little steering, so both position and heading change from step to step.
        rig->control->values = {1.0f, 0.0f, 0.35f, 0.0f, false, false};
        rig->car->OnControlsSampled.Add([this](const CarControls&) {
            live.push_back({rig->body->position(), rig->body->rotation()});
        });
    }

    // Drives `steps` fixed steps and crosses the line.
    bool DriveAndFinish(int steps) {
        rig->Step(steps);
        return ghost->Finish();
    }

    std::unique_ptr<CarRig> rig;
    GameObject* drawn = nullptr;
    RaceGhost* ghost = nullptr;
    std::vector<Pose> live; // the car's pose at the top of each of its steps
};

class RaceGhostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("crumple-ghost-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (const char* old = std::getenv("CRUMPLE_DATA_DIR")) saved_ = old;
        ::setenv("CRUMPLE_DATA_DIR", dir_.c_str(), 1);
        KeyValueStore::OpenShared(dir_ / KeyValueStore::kFileName);
        // The player at the wheel; the test that says otherwise switches it off.
        Application::SetPlayersOwnRun(true);
        sink_ = Log::AddSink([this](const LogLine& line) { log_ += line.text + "\n"; });
    }
    void TearDown() override {
        Application::SetPlayersOwnRun(false);
        Log::RemoveSink(sink_);
        if (saved_)
            ::setenv("CRUMPLE_DATA_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("CRUMPLE_DATA_DIR");
        fs::remove_all(dir_);
    }

    fs::path File() const { return RaceGhost::FileFor("CarRig"); }
    size_t StoredSteps() const {
        std::string error;
        auto r = DriveRecording::Load(File().string(), error);
        return r ? r->steps.size() : 0;
    }

    fs::path dir_;
    std::optional<std::string> saved_;
    int sink_ = -1;
    std::string log_;
};

TEST_F(RaceGhostTest, ReplaysTheStoredRunPoseForPose) {
    std::vector<Pose> recorded;
    {
        GhostRig first;
        ASSERT_TRUE(first.DriveAndFinish(150)) << log_;
        EXPECT_EQ(File().parent_path(), dir_ / "ghosts");
        recorded = first.live;
    }
    GhostRig next;
    // A full step per frame: the ghost is drawn where the first run's car was at the same step.
    for (int frame = 0; frame < 140; ++frame) {
        next.rig->Step();
        ASSERT_FALSE(next.live.empty());
        const Pose& want = recorded.at(next.live.size() - 1);
        auto got = next.ghost->StepPose();
        ASSERT_TRUE(got) << log_;
        ASSERT_EQ(got->first, want.position) << "step " << next.live.size() - 1;
        ASSERT_EQ(got->second.x, want.rotation.x);
        ASSERT_EQ(got->second.y, want.rotation.y);
        ASSERT_EQ(got->second.z, want.rotation.z);
        ASSERT_EQ(got->second.w, want.rotation.w);
        ASSERT_TRUE(next.ghost->showing());
        EXPECT_LT(Vector3::Distance(next.drawn->transform()->position(), want.position), 1e-3f);
    }
    // The first run moved: the comparison above compared a drive, not a parked car.
    EXPECT_GT(Vector3::Distance(recorded.front().position, recorded.back().position), 5.0f);
    // Between steps the ghost is drawn between the two recorded poses.
    next.rig->engine.Step(CarRig::kFrame * 0.5f);
    const size_t s = next.live.size() - 1;
    const Vector3 mid = Vector3::Lerp(recorded.at(s).position, recorded.at(s + 1).position, 0.5f);
    EXPECT_LT(Vector3::Distance(next.drawn->transform()->position(), mid), 0.05f);
    // Past the end of the best run the ghost is gone, not parked on the line.
    next.rig->Step(20);
    EXPECT_FALSE(next.drawn->activeSelf());
}

TEST_F(RaceGhostTest, OnlyAFasterRunReplacesTheBest) {
    struct Case {
        const char* name;
        int secondRunSteps;
        bool replaced;
    };
    const Case cases[] = {{"faster", 80, true}, {"slower", 130, false}, {"as fast", 100, false}};
    for (const Case& c : cases) {
        fs::remove_all(dir_ / "ghosts");
        {
            GhostRig first;
            ASSERT_TRUE(first.DriveAndFinish(100)) << "the first finish is the best there is";
        }
        const size_t before = StoredSteps();
        GhostRig second;
        EXPECT_EQ(second.DriveAndFinish(c.secondRunSteps), c.replaced) << c.name;
        EXPECT_EQ(StoredSteps(), c.replaced ? second.ghost->run().steps.size() : before) << c.name;
        EXPECT_TRUE(fs::exists(File())) << c.name;
        // Nothing is left beside the file.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "ghosts"), fs::directory_iterator()), 1)
            << c.name;
    }
}

// A scripted, replayed, autopilot or headless run races the stored best and leaves it byte for byte.
TEST_F(RaceGhostTest, ARunThatIsNotThePlayersOwnNeverReplacesTheBest) {
    {
        GhostRig first;
        ASSERT_TRUE(first.DriveAndFinish(120));
    }
    auto bytes = [this] {
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    Application::SetPlayersOwnRun(false);
    for (int steps : {60, 200}) { // faster and slower
        GhostRig scripted;
        EXPECT_FALSE(scripted.DriveAndFinish(steps)) << steps;
        EXPECT_TRUE(scripted.ghost->best()) << "it still races the best";
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_NE(log_.find("not the player's own run; the best is left as it is"), std::string::npos) << log_;
}

TEST_F(RaceGhostTest, ARunOverTheLongestKeptIsNotStored) {
    GhostRig rig;
    rig.ghost->MaxRunSeconds = 1.0f;
    EXPECT_FALSE(rig.DriveAndFinish(80));
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_NE(log_.find("a run over 1 s is not kept"), std::string::npos) << log_;
}

TEST_F(RaceGhostTest, AMissingOrBrokenFileIsLoggedAndTheLevelPlaysWithoutAGhost) {
    struct Case {
        const char* name;
        std::optional<std::string> contents; // none: no file
        const char* says;
    };
    const std::string otherLevel =
        R"({"format": "crumple-drive", "version": 1, "scene": "Race2", "fixedDeltaTime": 0.02})"
        "\n"
        R"({"step": 0, "controls": [1, 0, 0, 0, 0, 0], "position": [0, 0, 0], "rotation": [0, 0, 0, 1]})"
        "\n";
    const Case cases[] = {
        {"missing", std::nullopt, "no best run stored yet"},
        {"not JSON", std::string("{\"format\": \"crumple-drive\", \"vers"), "line 1: not valid JSON"},
        {"truncated step",
         std::string(R"({"format": "crumple-drive", "version": 1, "scene": "CarRig", "fixedDeltaTime": 0.02})"
                     "\n{\"step\": 0, \"controls\": [1,"),
         "line 2: not valid JSON"},
        {"another level's run", otherLevel, "holds no run of CarRig"},
        {"a pose no car can have",
         std::string(
             R"({"format": "crumple-drive", "version": 1, "scene": "CarRig", "fixedDeltaTime": 0.02})"
             "\n"
             R"({"step": 0, "controls": [1, 0, 0, 0, 0, 0], "position": [0, 0, 1e30], "rotation": [0, 0, 0, 0]})"
             "\n"),
         "unusable, no ghost this time"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_ / "ghosts");
        if (c.contents) {
            fs::create_directories(File().parent_path());
            std::ofstream(File()) << *c.contents;
        }
        log_.clear();
        GhostRig rig;
        rig.rig->Step(50);
        EXPECT_FALSE(rig.ghost->best()) << c.name;
        EXPECT_FALSE(rig.drawn->activeSelf()) << c.name;
        EXPECT_NE(log_.find(File().string()), std::string::npos) << c.name << ": " << log_;
        EXPECT_NE(log_.find(c.says), std::string::npos) << c.name << ": " << log_;
        EXPECT_GT(Vector3::Distance(rig.live.front().position, rig.live.back().position), 1.0f) << c.name;
        // The broken file gives way to the next finished run.
        EXPECT_TRUE(rig.ghost->Finish()) << c.name;
        EXPECT_EQ(StoredSteps(), rig.ghost->run().steps.size()) << c.name;
    }
}

TEST_F(RaceGhostTest, GhostEnabledZeroHidesTheGhostButKeepsRecording) {
    {
        GhostRig first;
        ASSERT_TRUE(first.DriveAndFinish(120));
    }
    KeyValueStore::Shared().SetInt(RaceGhost::kEnabledKey, 0);
    GhostRig next;
    next.rig->Step(30);
    ASSERT_TRUE(next.ghost->best());
    EXPECT_FALSE(next.ghost->showing());
    EXPECT_FALSE(next.drawn->activeSelf());
    // Switched on again from the settings while driving: it shows at once.
    KeyValueStore::Shared().SetInt(RaceGhost::kEnabledKey, 1);
    next.rig->Step();
    EXPECT_TRUE(next.drawn->activeSelf());
    KeyValueStore::Shared().SetInt(RaceGhost::kEnabledKey, 0);
    next.rig->Step(59);
    EXPECT_FALSE(next.drawn->activeSelf());
    EXPECT_TRUE(next.ghost->Finish()) << "a faster run is kept while the ghost is hidden";
    EXPECT_EQ(StoredSteps(), next.ghost->run().steps.size());
}

} // namespace
} // namespace crumple::test
