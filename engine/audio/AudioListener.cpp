/*
 * Keeps the listener in the audio registry while it is enabled; the destructor covers one
 * destroyed without being disabled first.
 */
#include "engine/audio/AudioListener.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

AudioListener::~AudioListener() {
    AudioRegistry::LeaveCurrent(this, link_);
}

void AudioListener::OnEnable() {
    AudioRegistry::JoinCurrent(this, link_);
}

void AudioListener::OnDisable() {
    AudioRegistry::LeaveCurrent(this, link_);
}

CRUMPLE_REGISTER_COMPONENT(AudioListener)

} // namespace crumple
