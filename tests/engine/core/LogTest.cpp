/*
 * Checks how log messages are put together and where they go: to scoped captures, added sinks,
 * stderr and a file. Positional arguments are filled in first, so the tests compare finished text
 * along with its level. The outputs are shared by the whole process through static calls, which is
 * why a test that silences stderr, adds a sink or opens a file also undoes it before it ends.
 */
#include "engine/core/Log.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace crumple;

namespace {

// Line endings are stripped. A file that cannot be opened reads as no lines, so a comparison with
// expected lines then fails.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(Log, FormatsPositionalArguments) {
    struct Case {
        std::string actual, expected;
    };
    // The Format calls run while this table is built, so an exception from a broken format would
    // end the test before the loop.
    const Case cases[] = {
        {Log::Format("plain"), "plain"},
        {Log::Format("{0} of {1}", 3, "four"), "3 of four"},
        {Log::Format("{1} before {0}", "a", "b"), "b before a"},
        {Log::Format("{0}{0}", 7), "77"},
        {Log::Format("[{0}] CarSFX without CarController in parent", std::string("Police Car")),
         "[Police Car] CarSFX without CarController in parent"},
        {Log::Format("speed {0} m/s", 12.5f), "speed 12.5 m/s"},
        // An argument is never read as a format itself.
        {Log::Format("{0}", "{1} {oops"), "{1} {oops"},
        // A message with braces but no arguments is written as it stands.
        {Log::Format("{0} stays"), "{0} stays"},
        // A broken format does not throw: the text is kept as written.
        {Log::Format("{0} and {1}", 5), "{0} and {1}"},
        {Log::Format("{", 5), "{"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(Log, CaptureSeesLinesWithTheirLevel) {
    LogCapture capture;
    Log::Info("Engine started in {0} s", 1.5);
    Log::Error("[{0}] Wheel without WheelCollider", "FL");
    Log::Warning("careful");
    // Stops the test on a wrong count, since the next lines index into the captured list.
    ASSERT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(capture.lines()[0].level, LogLevel::Info);
    EXPECT_EQ(capture.lines()[0].text, "Engine started in 1.5 s");
    EXPECT_TRUE(capture.Contains("[FL] Wheel without WheelCollider", LogLevel::Error));
    EXPECT_FALSE(capture.Contains("[FL] Wheel without WheelCollider", LogLevel::Info));
    // Part of the text is enough for a match, and with no level given the Info line is found.
    EXPECT_TRUE(capture.Contains("started"));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_EQ(capture.Count(LogLevel::Info), 1);
    capture.Clear();
    EXPECT_TRUE(capture.lines().empty());
}

TEST(Log, CapturesNestAndStopWhenDestroyed) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::Info("both");
        EXPECT_EQ(inner.lines().size(), 1u);
    }
    Log::Info("outer only"); // the destroyed capture must not be called
    // The outer capture also received "both" while the inner one was alive, hence two lines.
    EXPECT_EQ(outer.lines().size(), 2u);

    std::vector<std::string> seen;
    // The sink writes to `seen` by reference, so it has to be removed by its token before `seen`
    // goes out of scope.
    int token = Log::AddSink([&](const LogLine& line) { seen.push_back(line.text); });
    Log::Info("one");
    Log::RemoveSink(token);
    Log::Info("two");
    EXPECT_EQ(seen, std::vector<std::string>{"one"});
}

TEST(Log, StderrCanBeSilenced) {
    testing::internal::CaptureStderr();
    Log::Error("to stderr {0}", 1);
    Log::SetStderrEnabled(false);
    Log::Info("hidden");
    Log::SetStderrEnabled(true);
    std::string err = testing::internal::GetCapturedStderr();
    // Searches the captured text for the line with its level prefix, so other stderr output does
    // not matter.
    EXPECT_NE(err.find("[error] to stderr 1"), std::string::npos);
    EXPECT_EQ(err.find("hidden"), std::string::npos);
}

TEST(Log, FileSinkAppendsLevelledLines) {
    // The process id keeps test processes running at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("crumple-log-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / "game.log";
    // OpenFile appends, so lines left by an earlier run with the same id would break the exact
    // comparison below.
    std::filesystem::remove(path);

    Log::SetStderrEnabled(false);
    ASSERT_TRUE(Log::OpenFile(path.string()));
    Log::Info("first {0}", 1);
    Log::Error("[{0}] broken", "Hood");
    Log::CloseFile();
    Log::Info("not in the file");
    ASSERT_TRUE(Log::OpenFile(path.string())); // reopening appends
    Log::Info("second");
    Log::CloseFile();
    // A file that cannot be opened is reported to the caller; logging goes on.
    EXPECT_FALSE(Log::OpenFile((dir / "missing-dir" / "x.log").string()));
    LogCapture capture;
    Log::Info("still logging");
    Log::SetStderrEnabled(true);
    EXPECT_TRUE(capture.Contains("still logging"));

    // An exact match also proves that nothing logged while the file was closed got in.
    EXPECT_EQ(ReadLines(path),
              (std::vector<std::string>{"[info] first 1", "[error] [Hood] broken", "[info] second"}));
    std::filesystem::remove_all(dir);
}
