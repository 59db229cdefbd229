#pragma once
// Surface response of a collider. Friction and bounciness of a contact pair are combined by the rule of
// the pair's higher-priority combine mode (Average < Minimum < Multiply < Maximum).
#include "engine/scene/FieldSet.h"

namespace crumple {

enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicMaterial {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    static void Fields(FieldSet<PhysicMaterial>& f) {
        f.Add("dynamicFriction", &PhysicMaterial::dynamicFriction);
        f.Add("staticFriction", &PhysicMaterial::staticFriction);
        f.Add("bounciness", &PhysicMaterial::bounciness);
        f.Add("frictionCombine", &PhysicMaterial::frictionCombine);
        f.Add("bounceCombine", &PhysicMaterial::bounceCombine);
    }
    static float Combine(float a, float b, PhysicMaterialCombine modeA, PhysicMaterialCombine modeB);
};

} // namespace crumple
