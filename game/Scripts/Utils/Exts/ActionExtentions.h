#pragma once
// Raising events: with no subscriber nothing happens.
#include "engine/core/Action.h"
#include <utility>

namespace crumple {

struct ActionExtentions {
    template <typename... A, typename... P> static void SafeInvoke(const Action<A...>& action, P&&... args) {
        if (action.HasSubscribers()) action.Invoke(std::forward<P>(args)...);
    }
};

} // namespace crumple
