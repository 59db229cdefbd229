#pragma once
// The sound of any vehicle, on a child object of it: tyre loops per ground type that follow slip and
// speed, suspension knocks, impacts chosen by what was hit and how fast, scraping loops while the body
// stays in contact, and glass shards when a pane breaks. It also moves the player's listener onto the
// vehicle, and runs every per-frame sound routine (its own and CarSFX's) through UpdateAction.
#include "engine/core/Action.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "game/Scripts/GamePlay/Damage/GlassShardsType.h"
#include "game/Scripts/GamePlay/VehicleComponents/GroundSound.h"
#include <deque>
#include <map>
#include <vector>

namespace crumple {

class Collision;
class VehicleController;

class VehicleSFX : public Behaviour {
    CRUMPLE_COMPONENT(VehicleSFX)
public:
    VehicleSFX() = default;
    VehicleSFX(const VehicleSFX& other) = default;

    // Authored.
    float LowSuspensionForce = 0.2f;
    AudioClipPtr LowSuspensionClip;
    float MediumSuspensionForce = 0.4f;
    AudioClipPtr MediumSuspensionClip;
    float HighSuspensionForce = 0.6f;
    AudioClipPtr HighSuspensionClip;
    float MinTimeBetweenSuspensionSounds = 0.2f; // s, per knock clip
    Ref<AudioSource> WheelsEffectSourceRef; // template of the tyre loops; its clip is one ground's idle clip
    std::vector<GroundSound> GroundSounds;
    float MinTimeBetweenCollisions = 0.1f; // s
    float DefaultMagnitudeDivider = 20.0f; // impact speed (m/s) of full volume when no event gives one
    AudioClipPtr DefaultCollisionClip;
    std::vector<ColissionEvent> CollisionEvents;
    Ref<AudioSource> FrictionEffectSourceRef; // template of the scraping loops; its clip is the default one
    float PlayFrictionTime = 0.5f;            // s a scrape sounds on after the last contact
    AudioClipPtr DefaultFrictionClip;
    std::vector<ColissionEvent> FrictionEvents;
    AudioClipPtr EasyShardsClip, MediumShardsClip, HardShardsClip;
    Ref<AudioSource> OtherEffectsSource; // every one-shot

    // Run-time.
    VehicleController* Vehicle() const { return _Vehicle.get(); }
    const std::map<crumple::GroundType, GroundSound*>& WheelSounds() const { return run_.WheelSounds; }
    const std::map<const AudioClip*, FrictionSoundData>& FrictionSounds() const {
        return run_.FrictionSounds;
    }
    const AudioClipPtr& CurrentFrictionClip() const { return run_.CurrentFrictionClip; }
    Action<> UpdateAction;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // Set-up before the first frame; CarSFX runs this first and adds its own.
    virtual void Setup();

    void AddStudioListiner();
    void RemoveStudioListiner();
    void PlayGlassShards(GlassShardsType shardsType, Vector3 position);

    void PlayCollisionSound(VehicleController* vehicle, const Collision& collision);
    void PlayCollisionStayAction(VehicleController* vehicle, const Collision& collision);
    void PlayFrictionSound(const Collision& collision, float magnitude);

    // The clip and its full-volume speed for an impact on `layer` at `magnitude` m/s.
    AudioClipPtr GetClipForCollision(int layer, float magnitude, float& divider) const;
    AudioClipPtr GetClipForFriction(int layer, float magnitude) const;

    // ---- The rules as pure functions (shared by the updates and by tests) ----
    // Tyre loop level for the largest normalised slip on a ground and the vehicle's speed (m/s); `skid`
    // says whether the skid clip plays.
    static float TyreLevel(float slip, float speed, bool& skid);
    // Impact volume at `magnitude` m/s for a clip's full-volume speed `divider`.
    static float CollisionVolume(float magnitude, float divider);
    // Scraping loop volume `elapsed` s after the last contact.
    static float FrictionVolume(float speed, float elapsed, float playTime);

    static void Fields(FieldSet<VehicleSFX>& f);

protected:
    // A playing-state-free copy of `reference`'s hearing settings on a new source of its object.
    static AudioSource* AddSourceLike(const AudioSource& reference);
    static bool IsUsable(const Ref<AudioSource>& source);

    Ref<VehicleController> _Vehicle;

private:
    void UpdateWheels();
    void UpdateFrictions();
    void UpdateSuspensionKnocks();
    GroundSound* RegisterGroundSound(crumple::GroundType type);
    void SubscribeToGlass();
    bool FindVehicle();

    // Run-time state; a copy (a cloned vehicle) starts afresh, since it points into this component.
    struct RunState {
        std::map<crumple::GroundType, GroundSound*> WheelSounds;
        // Entries for ground types met after the first entry was taken by another type (copies of it).
        std::deque<GroundSound> FallbackSounds;
        std::map<const AudioClip*, FrictionSoundData> FrictionSounds;
        AudioClipPtr CurrentFrictionClip;
        float LastCollisionTime = 0.0f;
        std::map<const AudioClip*, float> LastPlaySoundTime;
        float EasyLastPlayTime = 0.0f, MediumLastPlayTime = 0.0f, HardLastPlayTime = 0.0f;
        RunState() = default;
        RunState(const RunState&) {}
        RunState& operator=(const RunState&) { return *this; }
    };
    RunState run_;
};

} // namespace crumple
