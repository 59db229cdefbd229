#pragma once
// A scene object that is a particular surface answers which surface record applies at a world point.
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "game/Scripts/GamePlay/GroundDetection/GroundConfig.h"

namespace crumple {

class IGroundEntity : public Behaviour {
public:
    IGroundEntity() = default;
    IGroundEntity(const IGroundEntity& other) = default;

    // `position` is a world point, the wheel's contact point.
    virtual GroundConfigPtr GetGroundConfig(Vector3 position) = 0;
};

} // namespace crumple
