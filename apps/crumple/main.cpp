// The game executable: parses the command line and hands over to the game.
#include "apps/crumple/GameApp.h"
#include "apps/crumple/Validator.h"
#include "engine/core/Log.h"
#include "engine/render/QualitySettings.h"
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>

using namespace crumple;

namespace {

// The game's data: ./assets when started from the repository, else beside the executable (build/bin/ of a
// build tree, or bin/ of an installation with share/crumple/assets).
std::string DefaultAssetsFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_regular_file("assets/build.json", ec)) return "assets";
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "assets";
    for (const fs::path& candidate :
         {exe.parent_path() / "../../assets", exe.parent_path() / "../share/crumple/assets"})
        if (fs::is_regular_file(candidate / "build.json", ec))
            return fs::weakly_canonical(candidate, ec).string();
    return "assets";
}

} // namespace

int main(int argc, char** argv) {
    // A full disk or a file-size limit must fail the write that hits it (reported), not kill the game.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = CommandLine::Parse(args, error, QualitySettings::Parse);
    if (!cl) {
        std::fprintf(stderr, "crumple: %s\n%s", error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    if (!cl->assets) cl->assets = DefaultAssetsFolder();
    if (cl->help) {
        std::printf("%s", CommandLine::Usage().c_str());
        return 0;
    }
    if (cl->log && !Log::OpenFile(*cl->log)) {
        std::fprintf(stderr, "crumple: cannot open log file '%s'\n", cl->log->c_str());
        return 2;
    }
    if (cl->validate) return Validator(cl->assets.value_or("assets")).Run();
    return GameApp(*cl).Run();
}
