// Every test runs with floating-point traps on (invalid operation, division by zero, overflow): a NaN or an
// infinity born in the simulation stops the test where it is made, not three systems later. A failed engine
// check (CRUMPLE_ASSERT) fails the test that ran into it.
//
// Every test process keeps its data (preferences, advert log, ghosts, and those of the game runs it starts)
// in a fresh folder of its own, removed at exit. The home it would fall back to without that folder is a
// trap: a test that writes the player's data folder there is named and the process fails.
#include "engine/core/Assert.h"
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class DataFolderGuard : public testing::EmptyTestEventListener {
public:
    explicit DataFolderGuard(fs::path playersFolder) : playersFolder_(std::move(playersFolder)) {}

    void OnTestEnd(const testing::TestInfo& info) override {
        std::error_code ec;
        if (!fs::exists(playersFolder_, ec)) return;
        offenders_.push_back(std::string(info.test_suite_name()) + "." + info.name());
        fs::remove_all(playersFolder_, ec);
    }

    // True (and says who) when a test wrote where a player's data would be.
    bool Report() const {
        for (const std::string& name : offenders_)
            std::fprintf(stderr, "FAILED: %s wrote the player's data folder (%s)\n", name.c_str(),
                         playersFolder_.c_str());
        return !offenders_.empty();
    }

private:
    fs::path playersFolder_;
    std::vector<std::string> offenders_;
};

// A fresh folder under the system's temporary one.
fs::path MakeScratch() {
    std::string pattern = (fs::temp_directory_path() / "crumple-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("crumple tests: cannot make a scratch folder");
        std::exit(1);
    }
    return pattern;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    crumple::Assert::SetHandler(
        [](const char* file, int line, const char* condition, const std::string& message) {
            ADD_FAILURE_AT(file, line) << "check failed: " << condition << " (" << message << ")";
        });

    const fs::path scratch = MakeScratch();
    const fs::path home = scratch / "home";
    // Caches (Mesa's shaders) stay where they were, so a trapped home costs no rebuilds.
    if (const char* realHome = std::getenv("HOME"); realHome && !std::getenv("XDG_CACHE_HOME"))
        ::setenv("XDG_CACHE_HOME", (fs::path(realHome) / ".cache").c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
    ::setenv("CRUMPLE_DATA_DIR", (scratch / "data").c_str(), 1);
    auto* guard = new DataFolderGuard(home / ".local" / "share" / "crumple");
    testing::UnitTest::GetInstance()->listeners().Append(guard); // owned by the listener list

    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    int status = RUN_ALL_TESTS();
    fedisableexcept(FE_ALL_EXCEPT);
    if (guard->Report()) status = 1;
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return status;
}
