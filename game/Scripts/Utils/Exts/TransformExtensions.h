#pragma once
// Hierarchy helpers. (SetAnchoredY joins these with the UI's rect transforms.)
#include "engine/scene/Transform.h"

namespace crumple {

struct TransformExtensions {
    // True when `parent` is a strict ancestor of `node` (a node is not its own parent).
    static bool CheckParent(const Transform* node, const Transform* parent);

    // The T on the highest ancestor of `node` that has one (`node` itself is not searched), or none.
    // Inactive ancestors count: this is a structural lookup.
    template <typename T> static T* GetTopmostParentComponent(const Transform* node) {
        T* found = nullptr;
        if (!node) return nullptr;
        for (const Transform* t = node->parent(); t; t = t->parent())
            if (T* c = t->gameObject()->GetComponent<T>()) found = c;
        return found;
    }
};

} // namespace crumple
