/*
 * Binds the authored part of two sound descriptions, tyre clips by ground type and impact clips by
 * layer and speed, to their field names. The run-time source, slip and wheel count of GroundSound
 * are left unregistered.
 */
#include "game/Scripts/GamePlay/VehicleComponents/GroundSound.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

void GroundSound::Fields(FieldSet<GroundSound>& f) {
    f.Add("GroundType", &GroundSound::GroundType);
    f.Add("IdleGroundClip", &GroundSound::IdleGroundClip);
    f.Add("SlipGroundClip", &GroundSound::SlipGroundClip);
}

void ColissionEvent::Fields(FieldSet<ColissionEvent>& f) {
    f.Add("AudioClip", &ColissionEvent::AudioClip);
    f.AddLayerMask("CollisionMask", &ColissionEvent::CollisionMask);
    f.Add("MinMagnitudeCollision", &ColissionEvent::MinMagnitudeCollision);
    f.Add("MaxMagnitudeCollision", &ColissionEvent::MaxMagnitudeCollision);
}

} // namespace crumple
