/*
 * Refuses screenshots with a logged error and false, since this backend draws nothing.
 */
#include "engine/render/HeadlessBackend.h"
#include "engine/core/Log.h"

namespace crumple {

bool HeadlessBackend::SaveScreenshot(const std::string& path) {
    Log::Error("Screenshot {0}: no image in a headless run (no GL context)", path);
    return false;
}

} // namespace crumple
