#pragma once
// The dashboard of the player's car: speed and unit, gear, a needle-and-fill rev counter whose colour
// follows the rev band, turbo needle, boost bar, ABS / TCS / hand-brake icons and a damage diagram with
// one icon per wheel (laid out like the wheels seen from above) plus the engine, coloured by health.
// Bound to a car by the player controller like the input and the camera.
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Scripts/GamePlay/PlayerControl/InitializePlayer.h"
#include <string>
#include <vector>

namespace crumple {

class DamageableObject;

enum class RpmState { Low = 0, Medium = 1, High = 2 };

class CarStateUI : public InitializePlayer {
    CRUMPLE_COMPONENT(CarStateUI)
public:
    static constexpr const char* NeutralGear = "N";
    static constexpr const char* RearGear = "R";
    // The revs follow the engine at this rate (1/s), so the needle does not jitter with the rev limiter.
    static constexpr float RpmSmoothing = 15.0f;
    // Rev bands below the cut-off.
    static constexpr float HighRpmBand = 300.0f;
    static constexpr float MediumRpmBand = 1500.0f;
    static constexpr float IconFadeSpeed = 10.0f; // alpha per second

    // ---- Authored ----
    float UpdateSpeedTime = 0.0f;
    Ref<Text> CurrentSpeedText;
    Ref<Text> CurrentGearText;
    Ref<Text> MeasurementUnits;
    Ref<Image> GearCircleImage;
    Ref<Image> ArrowImage;
    Ref<Transform> ArrowRotateTransform;
    float ZeroRpmArrowAngle = 0.0f;
    float MaxRpmArrowAnle = 0.0f;
    Ref<Image> FillTachometrImage;
    float ZeroRpmFill = 0.0f;
    float MaxRpmFill = 0.0f;
    Color LowRpmColor = Color::clear(), MediumRpmColor = Color::clear(), HighRpmColor = Color::clear();
    float ChangeColorSpeed = 10.0f;
    Ref<GameObject> TurboStateGO;
    Ref<Transform> TurboArrowTransform;
    float ZeroTurboAngle = 0.0f;
    float MaxTurboAngle = -90.0f;
    Ref<GameObject> BoostStateGO;
    Ref<Image> BoostFillImage;
    float ZeroBoostFillAmount = 0.0f;
    float MaxBoostFillAmount = 1.0f;
    Ref<Image> ABSIcon, TCSIcon, HandbrakeIcon;
    Ref<Image> WheelImageRef;
    Ref<Image> EngineImage;
    Color FullHPPartColor = Color::clear();
    Color HightHPPartColor = Color::clear();
    Color LowHPPartColor = Color::clear();
    Color DeadPartColor = Color::clear();
    float MaxLocalDistanceBetweenWheels = 20.0f;
    Vector2 AnchorMinP1{1, 0.5f}, AnchorMaxP1{1, 0.5f}, AnchorPosP1{-20, 20};
    Vector2 AnchorMinP2{1, 0}, AnchorMaxP2{1, 0}, AnchorPosP2{-20, 20};
    float SplitScreenLocalScaleMultiplier = 0.7f;

    static void Fields(FieldSet<CarStateUI>& f);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    bool Initialize(VehicleController* vehicle) override;
    void Uninitialize() override;

    void OnChangeHealthPart(DamageableObject* part, Image* image);

    // What the dashboard shows of a car in one frame.
    struct Readings {
        float speedInHour = 0;
        bool isCar = false;
        bool inChangeGear = false;
        int gear = 0;
        float engineRpm = 0, maxRpm = 0, cutOffRpm = 0;
        bool enableTurbo = false, enableBoost = false;
        float turbo = 0, boost = 0, boostCapacity = 0;
        bool handBrake = false, abs = false, tcsCutting = false;
    };
    static Readings Read(const VehicleController& vehicle, const CarController* car);
    // One frame of the dashboard for these readings (what Update does with the bound car's).
    void Show(const Readings& r, float dt);

    // ---- State (read by tests) ----
    int CurrentGear() const { return _CurrentGear; }
    float RPMPercent() const { return _RPMPercent; }
    RpmState CurrentRpmState() const { return _CurrentRpmState; }
    const std::vector<Ref<Image>>& WheelImages() const { return _WheelImages; }
    size_t subscriptionCount() const { return _ActionsDict.size(); }

    // The rev band of an engine speed against the cut-off (strict comparisons).
    static RpmState StateFor(float engineRpm, float cutOffRpm);
    // The diagram colour of a part at a health fraction.
    Color HealthColor(float healthPercent) const;

private:
    void UpdateSpeed(const Readings& r, float dt);
    void UpdateGear(const Readings& r);
    void UpdateTachometer(const Readings& r, float dt);
    void UpdateRpmColors(const Readings& r);
    void UpdateTurbo(const Readings& r);
    void UpdateBoost(const Readings& r);
    void UpdateIcons(const Readings& r, float dt);
    void CreateWheelIcons();
    void SubscribeHealth(DamageableObject* part, Image* image);
    void ApplySplitScreenLayout();
    Routine SetColorRoutine(Color target);

    struct Subscription {
        Ref<DamageableObject> part;
        int token;
    };

    int _CurrentGear = 0;
    float _UpdateSpeedTimer = 0.0f;
    float _RPMPercent = 0.0f;
    RpmState _CurrentRpmState = RpmState::Low;
    RoutineHandle _SetColorCoroutine;
    std::vector<Ref<Image>> _WheelImages;
    std::vector<Subscription> _ActionsDict;
};

} // namespace crumple
