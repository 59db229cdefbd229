#pragma once
// The title screen: starts the advertising service, asks for consent each time the screen opens, and
// opens the map.
#include "engine/scene/Behaviour.h"
#include "engine/ui/UIMessageTarget.h"

namespace crumple {

class Canvass : public Behaviour, public UIMessageTarget {
    CRUMPLE_COMPONENT(Canvass)
public:
    // Its buttons' calls, by handler name.
    bool OnUIMessage(const std::string& method, const std::string& argument) override;

    void Awake() override;
    void Start() override;
    void ConsentPopupClosed();
    void Startbutonu();
};

} // namespace crumple
