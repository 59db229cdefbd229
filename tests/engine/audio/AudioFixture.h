/*
 * Runs a real engine and mixer without a sound device, so that tests can read what the mixer hands
 * to its back-end. A test makes a clip, places a source, calls Play and then Step; voices are
 * looked at after a step. The engine owns the system and the objects, and the raw pointers here
 * are only views of them.
 */
#pragma once
// An engine with an audio system on a chosen back-end, a listener at the origin looking down +Z, and
// helpers to make clips and sources.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include <cmath>
#include <memory>

namespace crumple::test {

inline std::shared_ptr<AudioClip> SineClip(float hz, float seconds, int rate = 22050,
                                           float amplitude = 0.5f) {
    // A fractional sample is dropped: 0.25 s at 22050 Hz gives 5512 samples.
    std::vector<float> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2.0f * 3.14159265f * hz * static_cast<float>(i) / rate);
    return std::make_shared<AudioClip>("sine", rate, 1, std::move(s));
}

class AudioFixture {
public:
    explicit AudioFixture(std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>()) {
        audio = engine.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
        listenerObject = engine.activeScene().CreateGameObject("Listener");
        listenerObject->AddComponent<AudioListener>();
    }
    AudioSource* Source(Vector3 position, std::shared_ptr<const AudioClip> clip, bool loop = true) {
        GameObject* o = engine.activeScene().CreateGameObject("Source");
        o->transform()->SetPosition(position);
        auto* s = o->AddComponent<AudioSource>();
        // Off, so that a source sounds only once the test calls Play.
        s->playOnAwake = false;
        s->loop = loop;
        s->SetClip(std::move(clip));
        return s;
    }
    void Step(int frames = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i)
            engine.Step(dt);
    }
    // The cast is unchecked: call this only when the fixture was built on a NullAudioBackend.
    NullAudioBackend& null() { return static_cast<NullAudioBackend&>(audio->backend()); }

    Engine engine;
    AudioSystem* audio = nullptr;
    GameObject* listenerObject = nullptr;
};

} // namespace crumple::test
