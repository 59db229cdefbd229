#pragma once
// Shows an authored panel. A panel field left empty is an authoring mistake (the validator reports it);
// here it is logged and the game goes on instead of failing.
#include "engine/scene/Object.h"
#include <string>

namespace crumple {

class Collider;
class Component;
class GameObject;

class FlowPanel {
public:
    // Activates `panel`; false (with "[owner] <Type> has no <field>" at error level) when it is empty.
    static bool Show(const Ref<GameObject>& panel, const Component& owner, const char* field);
    static bool Hide(const Ref<GameObject>& panel, const Component& owner, const char* field);
    // Build index of the active scene; the scene's loads use it for restart and next.
    static int ActiveBuildIndex();
    // Build indices from here on are levels: they open behind the loading screen.
    static constexpr int FirstLevel = 6;
    // Loads a build scene; a level shows the loading screen while it opens. An unknown index is refused
    // (and reported) and the game stays where it is.
    static void Open(int buildIndex);
    // Loads the active scene again (the loading screen too when it is a level).
    static void Reload();
    // The level after the active one; from the last level of the build, that level's list.
    static void OpenNext();
    // The level list of the active level's own mode (the map outside a level).
    static void OpenLevelList();
    static void OpenMap();

    // The level is won or lost: the player's car stops under the panel (`sink`: and goes under, in water or
    // lava).
    static void EndLevel(bool sink = false);

    // The collider is the player's: tagged "Player" or part of the car the player drives.
    static bool ForThePlayer(const Collider* by);
};

} // namespace crumple
