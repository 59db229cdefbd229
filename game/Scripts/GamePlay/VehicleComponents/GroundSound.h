#pragma once
// Tyre clips for one ground type, and the run-time state of the loop that plays them.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Object.h"
#include "game/Scripts/GamePlay/GroundDetection/GroundType.h"
#include <limits>
#include <memory>

namespace crumple {

class AudioClip;
template <typename T> class FieldSet;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

struct GroundSound {
    crumple::GroundType GroundType = crumple::GroundType::Default;
    AudioClipPtr IdleGroundClip; // rolling
    AudioClipPtr SlipGroundClip; // skidding

    // Run-time: the source playing this entry, the largest normalised slip and the number of this frame's
    // wheels on this ground.
    Ref<AudioSource> Source;
    float Slip = 0.0f;
    int WheelsCount = 0;

    static void Fields(FieldSet<GroundSound>& f);
};

// Impact or scraping clip for the layers in `CollisionMask` and speeds from `MinMagnitudeCollision`
// (inclusive) to `MaxMagnitudeCollision` (exclusive; open-ended when not authored).
struct ColissionEvent {
    AudioClipPtr AudioClip;
    int CollisionMask = 0;
    float MinMagnitudeCollision = 0.0f;
    float MaxMagnitudeCollision = std::numeric_limits<float>::infinity();

    static void Fields(FieldSet<ColissionEvent>& f);
};

struct FrictionSoundData {
    Ref<AudioSource> Source;
    float LastFrictionTime = 0.0f; // game time of the last contact that used this clip
};

} // namespace crumple
