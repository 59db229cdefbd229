#pragma once
// Sound set-up helpers.
namespace crumple {

class GameObject;

struct SoundHelper {
    // One listener for the whole screen: split-screen sound is not supported.
    static constexpr bool SoundSupportSplitScreen = false;
    // Sound pitch does not follow the time scale; kept so callers need not know.
    static void ChangeSoundTimeScale(float timeScale) {}
    // Adds a sound listener to `object` when it has none.
    static void TryAddAudioListiner(GameObject* object);
};

} // namespace crumple
