/*
 * Gives an object an audio listener unless it already has one, so repeated calls add nothing.
 */
#include "game/Scripts/Utils/SoundHelper.h"
#include "engine/audio/AudioListener.h"
#include "engine/scene/GameObject.h"

namespace crumple {

void SoundHelper::TryAddAudioListiner(GameObject* object) {
    if (!object || object->GetComponent<AudioListener>()) return;
    object->AddComponent<AudioListener>();
}

} // namespace crumple
