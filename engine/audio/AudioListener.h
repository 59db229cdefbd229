#pragma once
// Marks where sound is heard: the audio back-end places its listener at the pose of the enabled listener
// (one per scene is expected; with several, the first found is used).
#include "engine/scene/Behaviour.h"

namespace crumple {

class AudioListener : public Behaviour {
    CRUMPLE_COMPONENT(AudioListener)
};

} // namespace crumple
