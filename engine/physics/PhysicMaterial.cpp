/*
 * Blends one surface value from each side of a contact under a single rule picked from both sides'
 * modes, and registers the mode names as an enum.
 */
#include "engine/physics/PhysicMaterial.h"
#include "engine/scene/FieldRegistry.h"
#include <algorithm>

namespace crumple {

CRUMPLE_REGISTER_ENUM(PhysicMaterialCombine, {"Average", PhysicMaterialCombine::Average},
                      {"Minimum", PhysicMaterialCombine::Minimum},
                      {"Multiply", PhysicMaterialCombine::Multiply},
                      {"Maximum", PhysicMaterialCombine::Maximum})

float PhysicMaterial::Combine(float a, float b, PhysicMaterialCombine modeA, PhysicMaterialCombine modeB) {
    // Enum values double as priorities: 0.2 under Average against 0.8 under Maximum gives 0.8 in
    // either order.
    switch (std::max(modeA, modeB)) {
    case PhysicMaterialCombine::Average:
        return (a + b) * 0.5f;
    case PhysicMaterialCombine::Minimum:
        return std::min(a, b);
    case PhysicMaterialCombine::Multiply:
        return a * b;
    case PhysicMaterialCombine::Maximum:
        return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

} // namespace crumple
