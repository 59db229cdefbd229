#pragma once
// The title screen: starts the advertising service, asks for consent each time the screen opens, and
// opens the map.
#include "engine/scene/Behaviour.h"

namespace crumple {

class Canvass : public Behaviour {
    CRUMPLE_COMPONENT(Canvass)
public:
    void Awake() override;
    void Start() override;
    void ConsentPopupClosed();
    void Startbutonu();
};

} // namespace crumple
