/*
 * Finds the running engine's registry, or null without an engine or audio system, and queues point
 * sounds as active playbacks that start at frame zero under a new id.
 */
#include "engine/audio/AudioRegistry.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Engine.h"

namespace crumple {

std::shared_ptr<AudioRegistry> AudioRegistry::Find() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    AudioSystem* system = engine->GetSystem<AudioSystem>();
    return system ? system->registry() : nullptr;
}

void AudioRegistry::AddPoint(std::shared_ptr<const AudioClip> clip, Vector3 position, float volume) {
    points_.push_back(
        PointPlayback{AudioPlayback{NextPlaybackId(), std::move(clip), volume, 0.0, true}, position});
}

} // namespace crumple
