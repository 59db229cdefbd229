// The game executable: parses the command line and hands over to the game.
#include "apps/crumple/GameApp.h"
#include "apps/crumple/Validator.h"
#include "engine/core/Log.h"
#include <cstdio>

using namespace crumple;

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = CommandLine::Parse(args, error);
    if (!cl) {
        std::fprintf(stderr, "crumple: %s\n%s", error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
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
