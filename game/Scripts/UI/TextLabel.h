#pragma once
// A text label: the string a UI text element shows. Shown and hidden through its object's active flag.
// Kept to what the game's labels need until the UI toolkit draws text.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include <string>

namespace crumple {

class TextLabel : public Behaviour {
    CRUMPLE_COMPONENT(TextLabel)
public:
    std::string text; // authored: the initial text

    static void Fields(FieldSet<TextLabel>& f) { f.Add("text", &TextLabel::text); }
};

} // namespace crumple
