// Every file the game keeps for the player, met with something that is not what it seems at its path: a
// pipe, a link to /dev/zero, a link to nothing, a folder, a huge file and a huge file with a valid head.
// Each case runs in a child process under a watchdog (a pipe used to block the start for ever, /dev/zero to
// eat all memory) and must end with a message naming the file and what is wrong; nothing there is changed.
#include "engine/core/Log.h"
#include "engine/core/StoredFile.h"
#include "engine/input/BindingOverrides.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/LocalAdvertisingService.h"
#include "game/RunHarness/DriveRecording.h"
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace crumple::test {
namespace {

namespace fs = std::filesystem;

// Far beyond any honest run of these readers; a hang or a read of 1 GB goes well past it.
constexpr int kWatchdogSeconds = 10;

// Runs `job` in a child process; returns what it wrote to `out`, or none when it did not end in time.
std::optional<std::string> RunInChild(const std::function<std::string()>& job) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(kWatchdogSeconds + 5); // never outlive the watchdog
        std::string text = job();
        (void)!::write(fds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kWatchdogSeconds);
    bool ended = false;
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            ended = true;
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!ended || !WIFEXITED(status)) return std::nullopt;
    return text;
}

// The log lines a reader wrote, one per line.
std::string Logged(const std::function<void()>& read) {
    LogCapture log;
    read();
    std::string text;
    for (const LogLine& line : log.lines())
        text += line.text + "\n";
    return text;
}

// The advert service writing its log to `file`.
std::unique_ptr<LocalAdvertisingService> AdvertsLoggingTo(const fs::path& file, KeyValueStore& store) {
    LocalAdvertisingService::Options options;
    options.logFile = file;
    options.store = &store;
    options.overlay = false;
    return std::make_unique<LocalAdvertisingService>(options);
}

struct Reader {
    const char* name;
    const char* file; // under the data folder
    std::string head; // a valid file of its kind, for the oversize-with-valid-head case
    std::function<std::string(const fs::path&)> read; // what it logged
};

struct Kind {
    const char* name;
    std::function<void(const fs::path&, const std::string& head)> make;
    const char* says;
};

void Oversize(const fs::path& file, const std::string& head) {
    { std::ofstream(file) << head; }
    // A sparse 1 GB file: costs no disk, and a reader that reads it whole would show.
    fs::resize_file(file, std::uintmax_t(1) << 30);
}

class StoredFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("crumple-stored-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "ghosts");
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(StoredFilesTest, WhatIsNotARegularFileOfSaneSizeIsReportedAtOnceAndLeftAlone) {
    const std::string ghostHead =
        R"({"format": "crumple-drive", "version": 1, "scene": "Race1", "fixedDeltaTime": 0.02})"
        "\n";
    const Reader readers[] = {
        {"preferences", "prefs.json", "{\"ints\": {\"Quality\": 2}}\n",
         [](const fs::path& f) { return Logged([&] { KeyValueStore store(f); }); }},
        {"bindings", "bindings.json", "{\"version\": 1}\n",
         [](const fs::path& f) { return Logged([&] { BindingOverrides::Load(f.string()); }); }},
        {"best run", "ghosts/Race1.jsonl", ghostHead,
         [](const fs::path& f) {
             std::string error;
             return DriveRecording::Load(f.string(), error) ? std::string("loaded") : error;
         }},
        {"advert log", "ads.log", "2026-12-24T16:30:05Z initialized\n",
         [](const fs::path& f) {
             return Logged([&] {
                 KeyValueStore store(f.parent_path() / "elsewhere" / "prefs.json");
                 AdvertsLoggingTo(f, store)->Log("initialized");
             });
         }},
    };
    const Kind kinds[] = {
        {"pipe", [](const fs::path& f, const std::string&) { ::mkfifo(f.c_str(), 0600); },
         "is a pipe, not a regular file"},
        {"link to /dev/zero",
         [](const fs::path& f, const std::string&) { fs::create_symlink("/dev/zero", f); },
         "is a device, not a regular file"},
        {"link to nothing",
         [](const fs::path& f, const std::string&) { fs::create_symlink(f.string() + ".gone", f); },
         "is a link to nothing"},
        {"folder", [](const fs::path& f, const std::string&) { fs::create_directories(f); },
         "is a folder, not a regular file"},
        {"oversize", [](const fs::path& f, const std::string&) { Oversize(f, ""); }, "more than the"},
        {"oversize with a valid head", Oversize, "more than the"},
    };
    for (const Reader& reader : readers) {
        for (const Kind& kind : kinds) {
            const std::string what = std::string(reader.name) + " as " + kind.name;
            const fs::path file = dir_ / reader.file;
            kind.make(file, reader.head);
            struct stat before {};
            ::lstat(file.c_str(), &before);
            std::optional<std::string> said = RunInChild([&] { return reader.read(file); });
            ASSERT_TRUE(said) << what << ": did not end";
            // The log grows by rotation, not by reading a huge file: there the big one is moved aside.
            const bool rotates = std::string(reader.file) == "ads.log" && S_ISREG(before.st_mode);
            if (!rotates) {
                EXPECT_NE(said->find(file.string()), std::string::npos) << what << ": " << *said;
                EXPECT_NE(said->find(kind.says), std::string::npos) << what << ": " << *said;
            }
            struct stat after {};
            // Moving a damaged regular file of preferences aside is allowed; nothing else is changed.
            if (::lstat(file.c_str(), &after) == 0 && !rotates)
                EXPECT_EQ(after.st_size, before.st_size) << what;
            fs::remove_all(file);
            for (const char* leftover : {".corrupt-1", ".1"})
                fs::remove_all(file.string() + leftover);
        }
    }
}

// The advert log never grows without limit: a full one moves to ads.log.1 and a new one starts.
TEST_F(StoredFilesTest, TheAdvertLogIsRotatedWhenFull) {
    const fs::path log = dir_ / "ads.log";
    Oversize(log, "2026-12-24T16:30:05Z initialized\n");
    KeyValueStore store(dir_ / "prefs.json");
    auto ads = AdvertsLoggingTo(log, store);
    ads->Log("initialized");
    EXPECT_EQ(fs::file_size(dir_ / "ads.log.1"), std::uintmax_t(1) << 30);
    ASSERT_TRUE(fs::exists(log));
    EXPECT_LT(fs::file_size(log), 100u);
    ads->Log("interstitial shown");
    EXPECT_EQ(fs::file_size(dir_ / "ads.log.1"), std::uintmax_t(1) << 30) << "rotated once";
}

// A huge preferences file with a valid head is moved aside once, not read again at every start.
TEST_F(StoredFilesTest, OversizedPreferencesAreMovedAsideOnce) {
    const fs::path prefs = dir_ / "prefs.json";
    Oversize(prefs, "{\"ints\": {\"Quality\": 2}}\n");
    {
        KeyValueStore store(prefs);
        EXPECT_EQ(store.GetInt("Quality", -1), -1);
        EXPECT_TRUE(store.SetInt("Quality", 1));
    }
    EXPECT_TRUE(fs::exists(dir_ / "prefs.json.corrupt-1"));
    LogCapture log;
    KeyValueStore again(prefs);
    EXPECT_EQ(again.GetInt("Quality", -1), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

} // namespace
} // namespace crumple::test
