#pragma once
// A level's button on its mode's list, marked with how the player has done there: a finished level shows
// its best time (and best place in a race) and a tick; the first level of the list not yet finished is
// marked as the next to play and takes the keyboard and pad focus.
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include "engine/ui/Text.h"
#include <string>

namespace crumple {

class LevelTile : public Behaviour {
    CRUMPLE_COMPONENT(LevelTile)
public:
    // ---- Authored ----
    int BuildIndex = -1;       // the level the button opens
    Ref<Text> BestText;        // "0:41.2" or "0:41.2 · 2nd"; empty while not finished
    Ref<GameObject> DoneMark;  // shown once finished
    Ref<GameObject> NextBadge; // shown on the next level to play

    static void Fields(FieldSet<LevelTile>& f);

    // The scene name of a build index ("Race2"), empty when it is not in the build.
    static std::string SceneName(int buildIndex);
    // The first level of `buildIndex`'s mode not yet finished; -1 when all are (or it is no level).
    static int NextToPlay(int buildIndex);
    // How many levels of `buildIndex`'s mode are finished.
    static int FinishedCount(int buildIndex);
    // What the tile says of a finished level: "0:41.2", "0:41.2 · 2nd".
    static std::string BestLabel(const std::string& level);

    void Start() override;
};

} // namespace crumple
