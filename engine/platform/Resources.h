#pragma once
// Packaged assets by name: a configuration record is "<name>.json" under the assets root (e.g. "Settings",
// "AIConfigs/RaceAIConfig"), a template "<name>.json" too (e.g. "templates/cars/sedan"). Found assets are
// cached by the asset database; a missing one is reported and null is returned, and the next call tries
// again (so an asset that appears later is picked up).
#include "engine/scene/AssetDatabase.h"
#include <memory>
#include <string>
#include <string_view>

namespace crumple {

class Resources {
public:
    template <typename T> static std::shared_ptr<T> Load(std::string_view name) {
        return AssetDatabase::Current().LoadRecord<T>(PathOf(name));
    }
    static GameObject* LoadTemplate(std::string_view name);

private:
    static std::string PathOf(std::string_view name);
};

} // namespace crumple
