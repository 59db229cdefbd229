/*
 * Tests ancestry by following parent links upwards from a node until a match or the root.
 */
#include "game/Scripts/Utils/Exts/TransformExtensions.h"

namespace crumple {

bool TransformExtensions::CheckParent(const Transform* node, const Transform* parent) {
    if (!node || !parent) return false;
    for (const Transform* t = node->parent(); t; t = t->parent())
        if (t == parent) return true;
    return false;
}

} // namespace crumple
