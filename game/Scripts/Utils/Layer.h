#pragma once
// An authored single layer index (a layer name or number in scene files) that reads as an int.
#include "engine/scene/FieldCodec.h"

namespace crumple {

struct Layer {
    using FieldForm = LayerField;
    int value = 0;

    operator int() const { return value; }
};

} // namespace crumple
