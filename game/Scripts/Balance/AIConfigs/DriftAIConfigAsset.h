#pragma once
// A configuration asset for the drift driver: the shared tuning plus its own record.
#include "game/Scripts/Balance/AIConfigs/BaseAIConfigAsset.h"
#include "game/Scripts/Balance/AIConfigs/DriftAIConfig.h"

namespace crumple {

class DriftAIConfigAsset : public BaseAIConfigAsset {
public:
    crumple::DriftAIConfig DriftAIConfig;

    static void Fields(FieldSet<DriftAIConfigAsset>& f) {
        f.Add("AIConfig", &DriftAIConfigAsset::AIConfig);
        f.Add("DriftAIConfig", &DriftAIConfigAsset::DriftAIConfig);
    }
};

} // namespace crumple
