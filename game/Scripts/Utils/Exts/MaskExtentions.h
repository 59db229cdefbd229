#pragma once
// Layer-mask helpers.
namespace crumple {

struct MaskExtentions {
    // True when bit `layer` of `mask` is set; a layer outside 0..31 is in no mask.
    static bool LayerInMask(int mask, int layer);
};

} // namespace crumple
