#pragma once
// The sound of a car with an engine, on top of VehicleSFX: the engine loop built from up to three clips
// (low, medium, high revs) that cross-fade by engine speed, the start and stop one-shots, the turbo whine
// and its blow-off, the boost loop, back-fire pops and the wind rush of the player's car at speed.
#include "game/Scripts/GamePlay/VehicleComponents/VehicleSFX.h"
#include <vector>

namespace crumple {

class CarController;

class CarSFX : public VehicleSFX {
    CRUMPLE_COMPONENT(CarSFX)
public:
    CarSFX() = default;
    CarSFX(const CarSFX& other) = default;

    // Authored.
    Ref<AudioSource> EngineSourceRef; // template of the engine sources
    AudioClipPtr StartEngineClip;
    AudioClipPtr StopEngineClip;
    AudioClipPtr LowEngineClip, MediumEngineClip, HighEngineClip;
    float MinEnginePitch = 0.5f; // at minimum revs
    float MaxEnginePitch = 1.5f; // at maximum revs
    Ref<AudioSource> TurboSource;
    AudioClipPtr TurboBlowOffClip;
    float MaxBlowOffVolume = 0.5f;
    float MinTimeBetweenBlowOffSounds = 1.0f; // s of real time
    float MaxTurboVolume = 0.5f;
    float MinTurboPith = 0.5f;
    float MaxTurboPith = 1.5f;
    Ref<AudioSource> BoostSource;
    std::vector<AudioClipPtr> BackFireClips;
    Ref<AudioSource> SpeedWindSource;
    float WindSoundStartSpeed = 20.0f; // m/s
    float WindSoundMaxSpeed = 100.0f;  // m/s
    float WindSoundStartPitch = 0.4f;
    float WindSoundMaxPitch = 1.5f;

    // Run-time.
    CarController* Car() const;
    const std::vector<float>& EngineSourcesRanges() const { return run_.EngineSourcesRanges; }
    const std::vector<Ref<AudioSource>>& EngineSources() const { return run_.EngineSources; }

    void Setup() override;
    void OnDestroy() override;

    void StartEngine(float startDellay);
    void StopEngine();
    void OnBackFire();

    // Engine-speed fraction between the engine's minimum and maximum revs (unclamped).
    float RpmFraction() const;

    // ---- The rules as pure functions (shared by the updates and by tests) ----
    // Volume of engine source `index` at rpm fraction `t` (0..1) with the sources' upper bounds `ranges`.
    static float EngineBandVolume(size_t index, float t, const std::vector<float>& ranges);
    // Wind level 0..1 at `speed` m/s; `started` says whether the wind should sound at all.
    static float WindLevel(float speed, float startSpeed, float maxSpeed, bool& started);

    static constexpr float kEngineFadeIn = 0.2f;  // of rpm fraction, below a source's previous bound
    static constexpr float kEngineFadeOut = 0.3f; // of rpm fraction, above a source's own bound

    static void Fields(FieldSet<CarSFX>& f);

private:
    void SetupEngineSources();
    void UpdateEngine();
    void UpdateTurbo();
    void UpdateBoost();
    void UpdateWindEffect();
    bool SingleSourceMode() const;

    struct RunState {
        float LastBlowOffTime = 0.0f;
        std::vector<float> EngineSourcesRanges{1.0f};
        std::vector<Ref<AudioSource>> EngineSources;
        RunState() = default;
        RunState(const RunState&) {}
        RunState& operator=(const RunState&) { return *this; }
    };
    RunState run_;
};

} // namespace crumple
