#pragma once
// A mode's card on the map: how many of its levels the player has finished ("2 of 4 finished"), or how
// many it has ("4 levels") before the first.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/Text.h"
#include <string>

namespace crumple {

class ModeProgress : public Behaviour {
    CRUMPLE_COMPONENT(ModeProgress)
public:
    int FirstLevel = -1; // authored: build index of the mode's first level
    Ref<Text> CountText;

    static void Fields(FieldSet<ModeProgress>& f) {
        f.Add("FirstLevel", &ModeProgress::FirstLevel);
        f.Add("CountText", &ModeProgress::CountText);
    }

    static std::string Label(int finished, int levels);

    void Start() override;
};

} // namespace crumple
