#pragma once
// The player's volume choices in the key-value store: integers 0..100 (default 100) under "MasterVolume",
// "EngineVolume" and "EffectsVolume". The game reads them every frame, so a settings screen that writes
// them is heard at once.
#include "engine/audio/AudioSystem.h"

namespace crumple {

class KeyValueStore;

struct VolumeSettings {
    static constexpr const char* kMasterKey = "MasterVolume";
    static constexpr const char* kEngineKey = "EngineVolume";
    static constexpr const char* kEffectsKey = "EffectsVolume";
    static constexpr int kDefault = 100;

    // Out-of-range values are held to 0..100; other types read as the default.
    static AudioLevels Read(const KeyValueStore& store);
};

} // namespace crumple
