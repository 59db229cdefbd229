#include "game/Scripts/Utils/Exts/MaskExtentions.h"

namespace crumple {

bool MaskExtentions::LayerInMask(int mask, int layer) {
    // Shifting by 32 or more (or a negative count) is undefined, not "false".
    if (layer < 0 || layer > 31) return false;
    return (static_cast<unsigned>(mask) >> layer) & 1u;
}

} // namespace crumple
