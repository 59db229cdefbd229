/*
 * Gives the four glass sound strengths text names, so that authored fields can refer to them.
 */
#include "game/Scripts/GamePlay/Damage/GlassShardsType.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

CRUMPLE_REGISTER_ENUM(GlassShardsType, {"None", GlassShardsType::None}, {"Easy", GlassShardsType::Easy},
                      {"Medium", GlassShardsType::Medium}, {"Hard", GlassShardsType::Hard})

} // namespace crumple
