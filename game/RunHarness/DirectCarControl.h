#pragma once
// A control source whose values its owner writes directly (scenarios in tests and benchmarks, tools).
#include "engine/scene/Behaviour.h"
#include "game/Scripts/GamePlay/Controls/ICarControl.h"

namespace crumple {

class DirectCarControl : public Behaviour, public ICarControl {
    CRUMPLE_COMPONENT(DirectCarControl)
public:
    CarControls values;

    CarControls Controls() const override { return values; }
    void Release() { values = {}; }
};

} // namespace crumple
