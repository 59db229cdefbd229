#pragma once
// Where the player's remapped bindings live (beside the preferences) and how they reach the input: laid
// over the bindings file's defaults at start and after every change made on the settings screen.
#include "engine/input/BindingOverrides.h"
#include <string>

namespace crumple {

class InputSystem;

class UserBindings {
public:
    static std::string Path();
    // Loads the saved choices and applies them over the input's file bindings.
    static BindingOverrides ApplySaved(InputSystem& input);
    // Applies and saves; false when saving failed (the choice still applies for this run).
    static bool Apply(InputSystem& input, const BindingOverrides& overrides);
};

} // namespace crumple
