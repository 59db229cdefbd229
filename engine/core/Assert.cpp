/*
 * Passes failed checks to one handler shared by the whole process, or logs them as errors when
 * none is set.
 */
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include <mutex>

namespace crumple {
namespace {

std::mutex gMutex;

Assert::Handler& Current() {
    // Built on first use, so it is ready even during static initialisation.
    static Assert::Handler handler;
    return handler;
}

} // namespace

Assert::Handler Assert::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(gMutex);
    Handler before = std::move(Current());
    Current() = std::move(handler);
    return before;
}

void Assert::Fail(const char* file, int line, const char* condition, const std::string& message) {
    Handler handler;
    {
        // Copies under the lock but calls after releasing it, so a handler may itself call
        // SetHandler without deadlock.
        std::lock_guard<std::mutex> lock(gMutex);
        handler = Current();
    }
    if (handler) return handler(file, line, condition, message);
    Log::Error("{0}:{1}: check failed: {2} ({3})", file, line, condition, message);
}

} // namespace crumple
