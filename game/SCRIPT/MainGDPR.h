#pragma once
// A marker placed in the title scene; it has no fields and does nothing.
#include "engine/scene/Behaviour.h"

namespace crumple {

class MainGDPR : public Behaviour {
    CRUMPLE_COMPONENT(MainGDPR)
};

} // namespace crumple
