#pragma once
// A marker placed in the title scene; it has no fields and does nothing.
#include "engine/scene/Behaviour.h"

namespace crumple {

class GDPRPopup : public Behaviour {
    CRUMPLE_COMPONENT(GDPRPopup)
};

} // namespace crumple
