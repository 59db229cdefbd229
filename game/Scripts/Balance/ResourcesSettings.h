#pragma once
// Templates the game creates on demand: the player controller (one for mobile platforms, one for the
// rest), the camera for scenes without a main camera, and the ground detection for scenes without one.
#include "engine/scene/FieldSet.h"

namespace crumple {

class GroundDetection;

class ResourcesSettings {
public:
    Ref<GameObject> PlayerControllerPrefab;
    Ref<GameObject> PlayerControllerPrefab_ForMobile;
    Ref<GameObject> KestrelMainCamera;
    Ref<GroundDetection> DefaultGroundDetection;

    static void Fields(FieldSet<ResourcesSettings>& f);
};

} // namespace crumple
