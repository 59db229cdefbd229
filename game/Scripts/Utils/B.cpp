#include "game/Scripts/Utils/B.h"
#include "engine/platform/Resources.h"

namespace crumple {

std::shared_ptr<const Settings> B::TryLoad() {
    return Resources::Load<crumple::Settings>("Settings");
}

const Settings& B::Settings() {
    // The asset database caches the asset once found and retries while it is missing.
    if (auto settings = TryLoad()) return *settings;
    static const crumple::Settings defaults;
    return defaults;
}

} // namespace crumple
