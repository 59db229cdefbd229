#include "engine/platform/KeyValueStore.h"
#include "engine/core/Log.h"
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace crumple;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> DirectoryNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A process id that belonged to a process which has exited.
long DeadPid() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("crumple-kv-" + std::to_string(::getpid()) + "-" +
                                            info->test_suite_name() + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "prefs.json";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_, file_;
};

} // namespace

TEST_F(KeyValueStoreTest, RoundTripsEveryTypeAndSavesAtOnce) {
    KeyValueStore store(file_);
    EXPECT_FALSE(store.HasKey("CameraIndex0"));
    EXPECT_EQ(store.GetInt("CameraIndex0", 3), 3);
    EXPECT_EQ(store.GetFloat("Volume", 0.5f), 0.5f);
    EXPECT_EQ(store.GetString("Name", "none"), "none");

    EXPECT_TRUE(store.SetInt("CameraIndex0", 2));
    EXPECT_TRUE(store.SetInt("Min", INT_MIN));
    EXPECT_TRUE(store.SetInt("Max", INT_MAX));
    EXPECT_TRUE(store.SetFloat("Volume", 0.1f));
    EXPECT_TRUE(store.SetString("Name", "Zoë \"quoted\"\nline two"));
    EXPECT_TRUE(store.SetString("", "empty key"));

    // A second store on the same file, opened while the first is still alive, sees everything: each set
    // was written when it was made, not at exit.
    KeyValueStore reopened(file_);
    EXPECT_EQ(reopened.GetInt("CameraIndex0"), 2);
    EXPECT_EQ(reopened.GetInt("Min"), INT_MIN);
    EXPECT_EQ(reopened.GetInt("Max"), INT_MAX);
    EXPECT_EQ(reopened.GetFloat("Volume"), 0.1f); // exactly the same float
    EXPECT_EQ(reopened.GetString("Name"), "Zoë \"quoted\"\nline two");
    EXPECT_EQ(reopened.GetString(""), "empty key");
    // The file is readable JSON, grouped by type.
    auto json = nlohmann::json::parse(ReadFile(file_));
    EXPECT_EQ(json["ints"]["CameraIndex0"], 2);
    EXPECT_EQ(json["strings"][""], "empty key");
}

TEST_F(KeyValueStoreTest, TypesReplaceEachOtherAndDeletesPersist) {
    KeyValueStore store(file_);
    store.SetInt("Quality", 2);
    EXPECT_EQ(store.GetFloat("Quality", -1.0f), -1.0f); // another type reads as the default
    EXPECT_EQ(store.GetString("Quality", "d"), "d");
    store.SetString("Quality", "High");
    EXPECT_EQ(store.GetInt("Quality", -1), -1);
    EXPECT_EQ(KeyValueStore(file_).GetString("Quality"), "High");

    store.SetInt("GamePadP1", 1);
    store.SetInt("GamePadP2", 0);
    EXPECT_TRUE(store.DeleteKey("GamePadP1"));
    EXPECT_TRUE(store.DeleteKey("never there"));
    {
        KeyValueStore check(file_);
        EXPECT_FALSE(check.HasKey("GamePadP1"));
        EXPECT_TRUE(check.HasKey("GamePadP2"));
    }
    EXPECT_TRUE(store.DeleteAll());
    EXPECT_FALSE(KeyValueStore(file_).HasKey("GamePadP2"));
}

// Keys are data: one that looks like a path stays a JSON key and touches no other file.
TEST_F(KeyValueStoreTest, PathLikeKeysStayInsideTheFile) {
    KeyValueStore store(file_);
    for (const char* key : {"../../escape", "/etc/passwd", "a/b~c", "prefs.json.tmp-1"}) {
        EXPECT_TRUE(store.SetInt(key, 7)) << key;
    }
    EXPECT_EQ(DirectoryNames(dir_), std::vector<std::string>{"prefs.json"});
    KeyValueStore reopened(file_);
    EXPECT_EQ(reopened.GetInt("../../escape"), 7);
    EXPECT_EQ(reopened.GetInt("a/b~c"), 7);
}

TEST_F(KeyValueStoreTest, RefusesValuesTheFileCannotHold) {
    KeyValueStore store(file_);
    store.SetFloat("Sensitivity", 1.5f);
    LogCapture log;
    EXPECT_FALSE(store.SetFloat("Sensitivity", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(store.SetFloat("Sensitivity", std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(store.SetString("Name", std::string("bad \xff byte")));
    EXPECT_FALSE(store.SetInt(std::string("key \xc3"), 1));
    EXPECT_EQ(log.Count(LogLevel::Error), 4);
    EXPECT_TRUE(log.Contains("Sensitivity", LogLevel::Error));
    EXPECT_EQ(store.GetFloat("Sensitivity"), 1.5f);
    EXPECT_FALSE(store.HasKey("Name"));
    EXPECT_EQ(KeyValueStore(file_).GetFloat("Sensitivity"), 1.5f);
}

// Damaged files of every kind: reported with the file's name and the problem, kept for inspection under
// a new name, replaced by defaults, and the store works on afterwards.
TEST_F(KeyValueStoreTest, DamagedFileIsReportedMovedAsideAndReplaced) {
    struct Case {
        const char* name;
        std::string content;
        const char* problem; // part of the reported reason
    };
    const Case cases[] = {
        {"garbage", "this is not json", "not valid JSON"},
        {"truncated", "{\n  \"ints\": {\n    \"CameraIndex0\": 2,\n    \"Quali", "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"zero bytes of a torn write", std::string(64, '\0'), "not valid JSON"},
        {"array at the top", "[1, 2, 3]", "top level is not an object"},
        {"section of the wrong kind", "{\"ints\": [1, 2]}", "/ints is not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteFile(file_, c.content);
        LogCapture log;
        KeyValueStore store(file_);
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        const std::string& line = log.lines()[0].text;
        EXPECT_NE(line.find(file_.string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.problem), std::string::npos) << line;
        EXPECT_NE(line.find("prefs.json.corrupt-1"), std::string::npos) << line;

        fs::path aside = dir_ / "prefs.json.corrupt-1";
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(ReadFile(aside), c.content);
        EXPECT_FALSE(store.HasKey("CameraIndex0"));
        EXPECT_EQ(store.GetInt("CameraIndex0", 4), 4);

        EXPECT_TRUE(store.SetInt("CameraIndex0", 1));
        EXPECT_EQ(KeyValueStore(file_).GetInt("CameraIndex0"), 1);
        EXPECT_EQ(ReadFile(aside), c.content);
    }
}

TEST_F(KeyValueStoreTest, EarlierDamagedCopiesAreNeverOverwritten) {
    WriteFile(file_, "first damage");
    { KeyValueStore store(file_); }
    WriteFile(file_, "second damage");
    LogCapture log;
    KeyValueStore store(file_);
    EXPECT_TRUE(log.Contains("prefs.json.corrupt-2", LogLevel::Error));
    EXPECT_EQ(ReadFile(dir_ / "prefs.json.corrupt-1"), "first damage");
    EXPECT_EQ(ReadFile(dir_ / "prefs.json.corrupt-2"), "second damage");
}

// A readable file with a few bad entries keeps the good ones; each bad one is named by its JSON pointer.
TEST_F(KeyValueStoreTest, BadEntriesAreSkippedByName) {
    WriteFile(file_, R"({"ints": {"A": "x", "B": 5, "C": 1e20, "D": 2.5, "E": 4294967296},
                        "floats": {"F": "nope", "G": 0.5, "H": 1e300},
                        "strings": {"S": 3, "T": "ok", "B": "again"},
                        "extra": 1})");
    LogCapture log;
    KeyValueStore store(file_);
    EXPECT_EQ(store.GetInt("B"), 5);
    EXPECT_EQ(store.GetFloat("G"), 0.5f);
    EXPECT_EQ(store.GetString("T"), "ok");
    for (const char* key : {"A", "C", "D", "E", "F", "H", "S"})
        EXPECT_FALSE(store.HasKey(key)) << key;
    for (const char* pointer : {"/ints/A", "/ints/C", "/ints/D", "/ints/E", "/floats/F", "/floats/H",
                                "/strings/S", "/strings/B", "/extra"})
        EXPECT_TRUE(log.Contains(std::string(pointer) + " ", LogLevel::Error) ||
                    log.Contains(std::string(pointer) + "\"", LogLevel::Error))
            << pointer;
    EXPECT_TRUE(log.Contains(file_.string(), LogLevel::Error));
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json.corrupt-1"));
}

// What a crash between writing the temp file and renaming it leaves behind: the saved file, intact, next
// to a temp file (complete or torn). Nothing saved before is lost, the leftover of a dead process is
// cleared, and the next save goes through.
TEST_F(KeyValueStoreTest, StaleTempFileFromACrashLosesNothing) {
    {
        KeyValueStore store(file_);
        store.SetInt("CameraIndex0", 1);
        store.SetInt("MobileControlsIndex", 2);
    }
    fs::path deadTemp = dir_ / ("prefs.json.tmp-" + std::to_string(DeadPid()));
    fs::path ownTemp = dir_ / ("prefs.json.tmp-" + std::to_string(::getpid()));
    WriteFile(deadTemp, R"({"ints": {"CameraIndex0": 99}})");
    WriteFile(ownTemp, "{\"ints\": {\"Camera");

    LogCapture log;
    KeyValueStore store(file_);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(store.GetInt("CameraIndex0"), 1);
    EXPECT_EQ(store.GetInt("MobileControlsIndex"), 2);
    EXPECT_FALSE(fs::exists(deadTemp));

    EXPECT_TRUE(store.SetInt("ButtonsPanelIsOpen", 1));
    EXPECT_EQ(DirectoryNames(dir_), std::vector<std::string>{"prefs.json"});
    KeyValueStore reopened(file_);
    EXPECT_EQ(reopened.GetInt("CameraIndex0"), 1);
    EXPECT_EQ(reopened.GetInt("ButtonsPanelIsOpen"), 1);
}

// The data directory cannot be created (its parent is a file): saving fails with a report, the values
// stay usable in memory, and nothing crashes.
TEST_F(KeyValueStoreTest, UnwritableDirectoryIsReportedWithoutCrash) {
    WriteFile(dir_ / "blocker", "a file where a directory should be");
    fs::path file = dir_ / "blocker" / "crumple" / "prefs.json";
    LogCapture log;
    KeyValueStore store(file);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_FALSE(store.SetInt("Quality", 3));
    EXPECT_EQ(store.GetInt("Quality"), 3);
    EXPECT_FALSE(store.Save());
    ASSERT_GE(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(file.string(), LogLevel::Error));
    EXPECT_TRUE(log.Contains("could not be saved", LogLevel::Error));
}

// A store whose file exists but cannot be read must not overwrite it with defaults.
TEST_F(KeyValueStoreTest, UnreadableFileIsLeftUntouched) {
    fs::create_directories(file_); // a directory where the file should be: open works, read fails
    LogCapture log;
    KeyValueStore store(file_);
    EXPECT_TRUE(log.Contains("could not be read", LogLevel::Error));
    EXPECT_FALSE(store.SetInt("Quality", 1));
    EXPECT_EQ(store.GetInt("Quality"), 1);
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json.corrupt-1"));
}

// A saved file we may not read (root reads everything, so this needs an ordinary user) is moved aside.
TEST_F(KeyValueStoreTest, UnreadableRegularFileIsMovedAside) {
    if (::geteuid() == 0) GTEST_SKIP() << "root can read a file without read permission";
    WriteFile(file_, "{\"ints\": {\"Quality\": 2}}");
    fs::permissions(file_, fs::perms::none);
    LogCapture log;
    KeyValueStore store(file_);
    EXPECT_TRUE(log.Contains("moved it to", LogLevel::Error));
    EXPECT_TRUE(fs::exists(dir_ / "prefs.json.corrupt-1"));
    EXPECT_TRUE(store.SetInt("Quality", 1));
    EXPECT_EQ(KeyValueStore(file_).GetInt("Quality"), 1);
}

// The worst case of a damaged file: a number no double can hold used to stop every start.
TEST_F(KeyValueStoreTest, NumberTooLargeIsMovedAsideAndTheGameStarts) {
    WriteFile(file_, "{\"ints\":{\"CameraIndex0\":1e400}}");
    {
        LogCapture log;
        KeyValueStore store(file_);
        EXPECT_TRUE(log.Contains("line 1, column 25: not valid JSON (number overflow", LogLevel::Error));
        EXPECT_FALSE(store.HasKey("CameraIndex0"));
        EXPECT_TRUE(store.SetInt("CameraIndex0", 2));
    }
    LogCapture again;
    EXPECT_EQ(KeyValueStore(file_).GetInt("CameraIndex0"), 2);
    EXPECT_EQ(again.Count(LogLevel::Error), 0);
}

TEST_F(KeyValueStoreTest, SharedInstanceReopensInPlace) {
    fs::path other = dir_ / "other" / "prefs.json";
    KeyValueStore& shared = KeyValueStore::OpenShared(file_);
    EXPECT_EQ(&shared, &KeyValueStore::Shared());
    KeyValueStore::Shared().SetInt("CameraIndex0", 5);
    KeyValueStore& again = KeyValueStore::OpenShared(other);
    EXPECT_EQ(&again, &shared); // earlier references stay valid
    EXPECT_EQ(shared.path(), other);
    EXPECT_FALSE(shared.HasKey("CameraIndex0"));
    KeyValueStore::OpenShared(file_);
    EXPECT_EQ(shared.GetInt("CameraIndex0"), 5);
}

TEST(KeyValueStoreDirectory, FollowsTheEnvironment) {
    struct Env {
        const char* name;
        std::optional<std::string> saved;
    };
    Env env[] = {{"CRUMPLE_DATA_DIR", {}}, {"XDG_DATA_HOME", {}}, {"HOME", {}}};
    for (Env& e : env)
        if (const char* v = std::getenv(e.name)) e.saved = v;

    struct Case {
        const char *data, *xdg, *home, *expected;
    };
    const Case cases[] = {
        {"/d/crumple-data", "/x", "/h", "/d/crumple-data"},
        {"", "/x", "/h", "/x/crumple"},
        {nullptr, "relative/xdg", "/h", "/h/.local/share/crumple"}, // relative XDG values are ignored
        {nullptr, nullptr, "/h", "/h/.local/share/crumple"},
    };
    for (const Case& c : cases) {
        const char* values[] = {c.data, c.xdg, c.home};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                ::setenv(env[i].name, values[i], 1);
            else
                ::unsetenv(env[i].name);
        }
        EXPECT_EQ(KeyValueStore::DefaultDirectory(), fs::path(c.expected));
        EXPECT_EQ(KeyValueStore::DefaultPath(), fs::path(c.expected) / "prefs.json");
    }
    for (Env& e : env) {
        if (e.saved)
            ::setenv(e.name, e.saved->c_str(), 1);
        else
            ::unsetenv(e.name);
    }
}

namespace {

// A store that is not writable (a run that is not the player's own) keeps changes for the run and leaves
// the folder exactly as it was: saved, damaged and leftover files alike.
TEST_F(KeyValueStoreTest, ANotWritableStoreLeavesTheFolderAsItWas) {
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {{"saved", "{\"ints\": {\"Quality\": 2}}\n"}, {"damaged", "{\"ints\": "}};
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteFile(file_, c.content);
        const fs::path leftover = dir_ / ("prefs.json.tmp-" + std::to_string(DeadPid()));
        WriteFile(leftover, "half");
        const std::vector<std::string> before = DirectoryNames(dir_);
        {
            KeyValueStore store(file_, false);
            EXPECT_FALSE(store.writable());
            EXPECT_TRUE(store.SetInt("CameraIndex0", 3)) << c.name;
            EXPECT_EQ(store.GetInt("CameraIndex0"), 3) << c.name << ": held for the run";
            EXPECT_TRUE(store.DeleteAll()) << c.name;
        }
        EXPECT_EQ(DirectoryNames(dir_), before) << c.name;
        EXPECT_EQ(ReadFile(file_), c.content) << c.name;
    }
}

} // namespace
