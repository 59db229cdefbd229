#pragma once
// Miscellaneous component helpers.
namespace crumple {

class Component;

struct OtherExtentions {
    // Activates or deactivates the object that carries `component` (nothing for none).
    static void SetActive(Component* component, bool value);
};

} // namespace crumple
