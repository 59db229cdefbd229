#pragma once
// The root configuration asset, packaged as "Settings" (assets/Settings.json); reached through B.
#include "game/Scripts/Balance/GameSettings.h"
#include "game/Scripts/Balance/ResourcesSettings.h"

namespace crumple {

class Settings {
public:
    crumple::GameSettings GameSettings;
    crumple::ResourcesSettings ResourcesSettings;

    static void Fields(FieldSet<Settings>& f);
};

} // namespace crumple
