#pragma once
// The player's game pad rumbles with what the car goes through: impacts, kerbs and landings, each scaled
// by how hard it was. Player-bound (bound to the player's car with the input and the camera); the switch
// on the settings screen is kept under "PadRumble" (1 on, the default; 0 off).
#include "engine/physics/Collision.h"
#include "game/Scripts/GamePlay/PlayerControl/InitializePlayer.h"

namespace crumple {

class PadRumble : public InitializePlayer {
    CRUMPLE_COMPONENT(PadRumble)
public:
    static constexpr const char* kEnabledKey = "PadRumble";
    static bool Enabled();
    static void SetEnabled(bool on);

    // ---- Authored ----
    float ImpactForFullRumble = 6.0f;  // m/s: the car's change of speed in one hit that shakes the pad fully
    float MinImpact = 0.4f;            // m/s: softer touches are not felt
    float LandingForFullRumble = 8.0f; // m/s of sinking speed on touch-down
    float MinLanding = 1.5f;           // m/s
    float MinAirTime = 0.2f;           // s in the air before a touch-down counts as a landing
    float KerbForFullRumble = 2.5f;    // m/s: a wheel's suspension closing this fast (a kerb strike)
    float MinKerb = 0.7f;              // m/s: below this it is the road's ordinary texture
    static void Fields(FieldSet<PadRumble>& f);

    bool Initialize(VehicleController* vehicle) override;
    void Uninitialize() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // 0..1 over [min, full]; 0 below min.
    static float Strength(float value, float min, float full);

private:
    void OnCollision(VehicleController* vehicle, const Collision& collision);
    void Landing(float dt);
    void Kerbs(float dt);
    void Rumble(float low, float high, float seconds);

    float AirTime = 0.0f;
    float SinkSpeed = 0.0f; // m/s downwards on the last airborne step
    double RumbleUntil = 0.0;
    float RumbleStrength = 0.0f;
};

} // namespace crumple
