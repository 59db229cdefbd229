/*
 * Switches a component's object on or off, ignoring a null component or one without an object.
 */
#include "game/Scripts/Utils/Exts/OtherExtentions.h"
#include "engine/scene/Component.h"

namespace crumple {

void OtherExtentions::SetActive(Component* component, bool value) {
    if (!component || !component->gameObject()) return;
    component->gameObject()->SetActive(value);
}

} // namespace crumple
