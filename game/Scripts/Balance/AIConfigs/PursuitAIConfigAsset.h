#pragma once
// A configuration asset for the pursuit driver: the shared tuning plus its own record.
#include "game/Scripts/Balance/AIConfigs/BaseAIConfigAsset.h"
#include "game/Scripts/Balance/AIConfigs/PursuitAIConfig.h"

namespace crumple {

class PursuitAIConfigAsset : public BaseAIConfigAsset {
public:
    crumple::PursuitAIConfig PursuitAIConfig;

    static void Fields(FieldSet<PursuitAIConfigAsset>& f) {
        f.Add("AIConfig", &PursuitAIConfigAsset::AIConfig);
        f.Add("PursuitAIConfig", &PursuitAIConfigAsset::PursuitAIConfig);
    }
};

} // namespace crumple
