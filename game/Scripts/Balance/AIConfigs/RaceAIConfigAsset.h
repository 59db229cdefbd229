#pragma once
// A configuration asset for the race driver: the shared tuning plus its own record.
#include "game/Scripts/Balance/AIConfigs/BaseAIConfigAsset.h"
#include "game/Scripts/Balance/AIConfigs/RaceAIConfig.h"

namespace crumple {

class RaceAIConfigAsset : public BaseAIConfigAsset {
public:
    crumple::RaceAIConfig RaceAIConfig;

    static void Fields(FieldSet<RaceAIConfigAsset>& f) {
        f.Add("AIConfig", &RaceAIConfigAsset::AIConfig);
        f.Add("RaceAIConfig", &RaceAIConfigAsset::RaceAIConfig);
    }
};

} // namespace crumple
