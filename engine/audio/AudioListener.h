#pragma once
// Marks where sound is heard: the audio system places its listener at the pose of the enabled listener
// (with several, the one enabled last: the player's car takes over from the camera while driven).
#include "engine/audio/AudioRegistry.h"
#include "engine/scene/Behaviour.h"

namespace crumple {

class AudioListener : public Behaviour {
    CRUMPLE_COMPONENT(AudioListener)
public:
    AudioListener() = default;
    AudioListener(const AudioListener& other) = default;
    ~AudioListener() override;

    void OnEnable() override;
    void OnDisable() override;

private:
    AudioLink link_;
};

} // namespace crumple
