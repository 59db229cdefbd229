// The game executable: parses the command line and runs the player loop.
#include "engine/core/Log.h"
#include "engine/platform/CommandLine.h"
#include "engine/scene/Engine.h"
#include <chrono>
#include <cstdio>
#include <thread>

using namespace crumple;

namespace {

constexpr double kDefaultFrame = 1.0 / 60.0;
constexpr long kDemoFrames = 300;

int run(const CommandLine& cl) {
    Engine engine;
    long frames = cl.frames.value_or(cl.demo ? kDemoFrames : -1);
    double frame = cl.fixedFrame.value_or(kDefaultFrame);
    bool fixed = cl.fixedFrame.has_value() || cl.headless || cl.demo;
    auto last = std::chrono::steady_clock::now();
    for (long n = 0; frames < 0 || n < frames; ++n) {
        if (cl.seconds && engine.time().time >= *cl.seconds) break;
        double dt = frame;
        if (!fixed) {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        engine.Step(static_cast<float>(dt));
    }
    if (cl.demo)
        std::printf("demo: ran %ld frames, %.2f s of game time, %ld fixed steps\n", engine.time().frameCount,
                    engine.time().time, static_cast<long>(engine.time().fixedTime / engine.time().fixedDeltaTime + 0.5));
    return 0;
}

} // namespace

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
    if (cl->validate) return 0;
    return run(*cl);
}
