#pragma once
// Shows an authored panel. A panel field left empty is an authoring mistake (the validator reports it);
// here it is logged and the game goes on instead of failing.
#include "engine/scene/Object.h"
#include <string>

namespace crumple {

class Component;
class GameObject;

class FlowPanel {
public:
    // Activates `panel`; false (with "[owner] <Type> has no <field>" at error level) when it is empty.
    static bool Show(const Ref<GameObject>& panel, const Component& owner, const char* field);
    static bool Hide(const Ref<GameObject>& panel, const Component& owner, const char* field);
    // Build index of the active scene; the scene's loads use it for restart and next.
    static int ActiveBuildIndex();
};

} // namespace crumple
