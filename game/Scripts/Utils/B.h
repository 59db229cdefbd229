#pragma once
// Short access to the settings asset. The asset is loaded on first use, and on every later use while it
// is still missing; once found it is kept. Without it, each use reports the error and reads built-in
// defaults, so a broken package shows errors instead of stopping the game.
#include "game/Scripts/Balance/Settings.h"
#include <memory>

#define CRUMPLE_HAS_SETTINGS 1

namespace crumple {

class B {
public:
    static const crumple::Settings& Settings();
    static const crumple::GameSettings& GameSettings() { return Settings().GameSettings; }
    static const crumple::ResourcesSettings& ResourcesSettings() { return Settings().ResourcesSettings; }
    // The loaded asset, or null while it is missing (no defaults substituted).
    static std::shared_ptr<const crumple::Settings> TryLoad();
};

} // namespace crumple
