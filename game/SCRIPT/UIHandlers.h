#pragma once
// Authored buttons reach the flow scripts' handlers by name ("onClick": [{"target": "#flow", "method":
// "Crash1"}]); each script lists its handlers once.
#include <initializer_list>
#include <string>
#include <utility>

namespace crumple {

template <typename T> class UIHandlers {
public:
    using Handler = void (T::*)();

    // Calls the handler named `method`; false when the script has none of that name.
    static bool Call(T& script, const std::string& method,
                     std::initializer_list<std::pair<const char*, Handler>> handlers) {
        for (const auto& [name, handler] : handlers)
            if (method == name) {
                (script.*handler)();
                return true;
            }
        return false;
    }
};

} // namespace crumple
