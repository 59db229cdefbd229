/*
 * Turns the three stored volume numbers into audio levels.
 */
#include "engine/platform/VolumeSettings.h"
#include "engine/platform/KeyValueStore.h"
#include <algorithm>

namespace crumple {

AudioLevels VolumeSettings::Read(const KeyValueStore& store) {
    auto level = [&store](const char* key) {
        // Percent to a 0..1 level: 45 gives 0.45, and 130 is held to 100 and gives 1.
        return std::clamp(store.GetInt(key, kDefault), 0, 100) / 100.0f;
    };
    return AudioLevels{level(kMasterKey), level(kEngineKey), level(kEffectsKey)};
}

} // namespace crumple
