// Headless driving on a real car: the drive timeline becomes the car's control source and the telemetry
// file gets one row per fixed step; unusable files are refused with the file named.
#include "game/RunHarness/ScriptedDriveSetup.h"
#include "game/RunHarness/CarTelemetry.h"
#include "game/RunHarness/ScriptedCarControl.h"
#include "tests/game/VehicleComponents/Car/CarRig.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace crumple::test {
namespace {

namespace fs = std::filesystem;

// Installs a drive script and a telemetry file on a test car, steps the simulation and reads the
// written rows back. The fixture gives each test a temporary folder, with helpers to write an
// input file and to read an output file as lines. Install looks for a car that already exists, so
// the rig is made first, and the telemetry must be closed before its file is read. Both paths are
// optional, and failures come back as false with a text in `error`.
class ScriptedDriveSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("crumple_drive_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (dir / name).string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is handed out.
        std::ofstream(path) << text;
        return path;
    }
    // A line end at the close of the file adds no empty entry, so the size of the result is the
    // number of rows.
    static std::vector<std::string> Lines(const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    fs::path dir;
};

TEST_F(ScriptedDriveSetupTest, DrivesTheFirstCarAndRecordsEveryFixedStep) {
    CarRig rig;
    std::string drive = Write("drive.json", R"({"timeline": [{"t": 0.0, "Acceleration": 1.0},
                                                           {"t": 1.0, "Acceleration": 0.0, "BrakeReverse": 1.0}]})");
    std::string csv = (dir / "run.csv").string();
    std::string error;
    ASSERT_TRUE(ScriptedDriveSetup::Install(drive, csv, error)) << error;
    auto* scripted = rig.car->GetComponent<ScriptedCarControl>();
    ASSERT_NE(scripted, nullptr);
    EXPECT_EQ(rig.car->CarControl(), scripted);
    // Stops at 0.8 s, before the entry at 1.0 s, so the car is still under full acceleration.
    rig.StepSeconds(0.8f);
    EXPECT_EQ(rig.car->CurrentAcceleration(), 1.0f);
    EXPECT_GT(rig.car->CurrentSpeed(), 1.0f) << "the timeline drives the car";
    // Brings the total to 1.2 s, past the entry that releases the accelerator and brakes.
    rig.StepSeconds(0.4f);
    EXPECT_EQ(rig.car->CurrentBrake(), 1.0f);
    ASSERT_TRUE(rig.car->GetComponent<CarTelemetry>()->Close(error))
        << error; // the file is whole once closed

    std::vector<std::string> lines = Lines(csv);
    ASSERT_GE(lines.size(), 2u);
    // Compares the start of the header only, as more columns follow the ones named here.
    EXPECT_EQ(
        lines[0].rfind("t,x,y,z,speed,rpm,gear,acceleration,brake,steer_angle,velocity_angle,grounded", 0),
        0u);
    // At 0.02 s a step, 1.2 s makes 60 rows. A skipped or doubled row would show here.
    EXPECT_EQ(lines.size(), 1u + 60u) << "a header and one row per fixed step of 1.2 s";
    // Columns of the last row: a grounded car in a forward gear, braking.
    std::vector<std::string> cells;
    std::stringstream row(lines.back());
    for (std::string cell; std::getline(row, cell, ',');)
        cells.push_back(cell);
    // The header has one more name than it has commas. This also guards the fixed indexes below,
    // which follow the header's order: 0 is the time, 8 the brake and 11 the grounded flag.
    ASSERT_EQ(cells.size(), static_cast<size_t>(std::count(lines[0].begin(), lines[0].end(), ',') + 1))
        << "as many cells as the header names";
    EXPECT_EQ(cells.back(), "0") << "no restart yet";
    EXPECT_NEAR(std::stod(cells[0]), 1.2, 1e-3);
    EXPECT_EQ(cells[8], "1.000") << "brake";
    EXPECT_EQ(cells[11], "1") << "grounded";
}

TEST_F(ScriptedDriveSetupTest, RefusesWhatItCannotUse) {
    CarRig rig;
    std::string error;
    // Well-formed JSON with a word where a number belongs, so the error must give the place inside
    // the file.
    std::string bad = Write("bad.json", R"({"timeline": [{"t": 0, "Acceleration": "full"}]})");
    EXPECT_FALSE(ScriptedDriveSetup::Install(bad, std::nullopt, error));
    EXPECT_EQ(error.rfind(bad + ": /timeline/0/Acceleration: ", 0), 0u) << error;
    // The script has to be checked before the car is touched, or a failed install would leave it
    // without its own control.
    EXPECT_EQ(rig.car->CarControl(), rig.control) << "a refused script leaves the car alone";

    // The folder "missing" is never created, so the file cannot be opened for writing.
    std::string unwritable = (dir / "missing" / "run.csv").string();
    EXPECT_FALSE(ScriptedDriveSetup::Install(std::nullopt, unwritable, error));
    EXPECT_NE(error.find(unwritable), std::string::npos) << error;

    EXPECT_TRUE(ScriptedDriveSetup::Install(std::nullopt, std::nullopt, error))
        << "nothing asked, nothing done";
}

TEST_F(ScriptedDriveSetupTest, ASceneWithoutACarIsReported) {
    // An engine on its own, without the rig, so there is no car to find.
    Engine engine;
    // An empty timeline has no bad entry to complain about, which leaves the missing car as the
    // reason for the refusal.
    std::string drive = Write("drive.json", R"({"timeline": []})");
    std::string error;
    EXPECT_FALSE(ScriptedDriveSetup::Install(drive, std::nullopt, error));
    EXPECT_NE(error.find("no car"), std::string::npos) << error;
}

} // namespace
} // namespace crumple::test
