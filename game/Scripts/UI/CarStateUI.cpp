/*
 * Turns the state of a bound vehicle into dashboard widgets and keeps a health diagram of its
 * parts. Each frame Update samples the vehicle into a Readings value and passes it to Show, so the
 * drawing steps work from that snapshot and not from the car. The health icons take another path:
 * Initialize creates them and subscribes to the parts' health events, which then recolour them
 * without polling. Initialize must succeed before Update draws anything, and Uninitialize or
 * OnDestroy must drop the subscriptions, because the callbacks hold a pointer to this object.
 */
#include "game/Scripts/UI/CarStateUI.h"
#include "engine/core/Mathf.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/Scripts/Balance/GameSettings.h"
#include "game/Scripts/GamePlay/Damage/DamageableObject.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include "game/Scripts/Utils/Exts/MathExtentions.h"
#include <string>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(CarStateUI)

void CarStateUI::Fields(FieldSet<CarStateUI>& f) {
    // The quoted names repeat the members' spelling, odd ones included (MaxRpmArrowAnle,
    // HightHPPartColor). Run-time state such as _CurrentGear and _RPMPercent is not listed.
    f.Base<InitializePlayer>();
    f.Add("UpdateSpeedTime", &CarStateUI::UpdateSpeedTime);
    f.Add("CurrentSpeedText", &CarStateUI::CurrentSpeedText);
    f.Add("CurrentGearText", &CarStateUI::CurrentGearText);
    f.Add("MeasurementUnits", &CarStateUI::MeasurementUnits);
    f.Add("GearCircleImage", &CarStateUI::GearCircleImage);
    f.Add("ArrowImage", &CarStateUI::ArrowImage);
    f.Add("ArrowRotateTransform", &CarStateUI::ArrowRotateTransform);
    f.Add("ZeroRpmArrowAngle", &CarStateUI::ZeroRpmArrowAngle);
    f.Add("MaxRpmArrowAnle", &CarStateUI::MaxRpmArrowAnle);
    f.Add("FillTachometrImage", &CarStateUI::FillTachometrImage);
    f.Add("ZeroRpmFill", &CarStateUI::ZeroRpmFill);
    f.Add("MaxRpmFill", &CarStateUI::MaxRpmFill);
    f.Add("LowRpmColor", &CarStateUI::LowRpmColor);
    f.Add("MediumRpmColor", &CarStateUI::MediumRpmColor);
    f.Add("HighRpmColor", &CarStateUI::HighRpmColor);
    f.Add("ChangeColorSpeed", &CarStateUI::ChangeColorSpeed);
    f.Add("TurboStateGO", &CarStateUI::TurboStateGO);
    f.Add("TurboArrowTransform", &CarStateUI::TurboArrowTransform);
    f.Add("ZeroTurboAngle", &CarStateUI::ZeroTurboAngle);
    f.Add("MaxTurboAngle", &CarStateUI::MaxTurboAngle);
    f.Add("BoostStateGO", &CarStateUI::BoostStateGO);
    f.Add("BoostFillImage", &CarStateUI::BoostFillImage);
    f.Add("ZeroBoostFillAmount", &CarStateUI::ZeroBoostFillAmount);
    f.Add("MaxBoostFillAmount", &CarStateUI::MaxBoostFillAmount);
    f.Add("ABSIcon", &CarStateUI::ABSIcon);
    f.Add("TCSIcon", &CarStateUI::TCSIcon);
    f.Add("HandbrakeIcon", &CarStateUI::HandbrakeIcon);
    f.Add("WheelImageRef", &CarStateUI::WheelImageRef);
    f.Add("EngineImage", &CarStateUI::EngineImage);
    f.Add("FullHPPartColor", &CarStateUI::FullHPPartColor);
    f.Add("HightHPPartColor", &CarStateUI::HightHPPartColor);
    f.Add("LowHPPartColor", &CarStateUI::LowHPPartColor);
    f.Add("DeadPartColor", &CarStateUI::DeadPartColor);
    f.Add("MaxLocalDistanceBetweenWheels", &CarStateUI::MaxLocalDistanceBetweenWheels);
    f.Add("AnchorMinP1", &CarStateUI::AnchorMinP1);
    f.Add("AnchorMaxP1", &CarStateUI::AnchorMaxP1);
    f.Add("AnchorPosP1", &CarStateUI::AnchorPosP1);
    f.Add("AnchorMinP2", &CarStateUI::AnchorMinP2);
    f.Add("AnchorMaxP2", &CarStateUI::AnchorMaxP2);
    f.Add("AnchorPosP2", &CarStateUI::AnchorPosP2);
    f.Add("SplitScreenLocalScaleMultiplier", &CarStateUI::SplitScreenLocalScaleMultiplier);
}

namespace {
const char* UnitLabel(MeasurementSystem system) {
    // Written as the settings screen writes it.
    return system == MeasurementSystem::KM ? "km/h" : "mph";
}
void SetAlpha(Image* image, float alpha) {
    if (image) image->color.a = alpha;
}
} // namespace

void CarStateUI::Awake() {
    // Update does nothing until a vehicle is bound, so the unit is written here to be right before
    // that.
    if (MeasurementUnits) MeasurementUnits->text = UnitLabel(GameSettings::CurrentMeasurementSystem());
}

void CarStateUI::Update() {
    // Guards the dereference of Vehicle() below. Car() may still be null, for a vehicle that is
    // not a car.
    if (!IsInitialized()) return;
    Show(Read(*Vehicle(), Car()), Time::deltaTime());
}

CarStateUI::Readings CarStateUI::Read(const VehicleController& vehicle, const CarController* car) {
    Readings r;
    r.speedInHour = vehicle.SpeedInHour();
    // Only the speed is filled in for such a vehicle; isCar stays false and the other readings
    // keep their zero defaults.
    if (!car) return r;
    r.isCar = true;
    r.inChangeGear = car->InChangeGear();
    r.gear = car->CurrentGear();
    r.engineRpm = car->EngineRPM();
    r.maxRpm = car->MaxRPM();
    r.cutOffRpm = car->Engine.CutOffRPM;
    r.enableTurbo = car->Engine.EnableTurbo;
    r.enableBoost = car->Engine.EnableBoost;
    r.turbo = car->CurrentTurbo();
    r.boost = car->BoostAmount();
    r.boostCapacity = car->Engine.BoostAmount;
    r.handBrake = car->InHandBrake();
    r.abs = car->ABSIsActive();
    // The icon means that traction control is reducing torque now, not merely that it is fitted: a
    // TCS setting above 0 with a multiplier of 1 leaves it off.
    r.tcsCutting = car->Steer.TCS > 0.0f && car->TCSMultiplayer() < 1.0f;
    return r;
}

void CarStateUI::Show(const Readings& r, float dt) {
    UpdateSpeed(r, dt);
    // The remaining steps need real car readings. With the zero defaults the rev band would come
    // out as High, since 0 rpm is above 0 - 300.
    if (!r.isCar) return;
    UpdateGear(r);
    UpdateTachometer(r, dt);
    UpdateRpmColors(r);
    UpdateTurbo(r);
    UpdateBoost(r);
    UpdateIcons(r, dt);
}

void CarStateUI::UpdateSpeed(const Readings& r, float dt) {
    // The unit follows a change made on the settings screen, so it always matches the number.
    if (MeasurementUnits) MeasurementUnits->text = UnitLabel(GameSettings::CurrentMeasurementSystem());
    // The timer starts at 0, so the first frame writes the number. With UpdateSpeedTime 0.25 and
    // frames of 0.125 s, the two frames after a write count down to 0 and the third writes again;
    // with 0 every frame writes.
    if (_UpdateSpeedTimer <= 0.0f) {
        if (CurrentSpeedText) CurrentSpeedText->text = std::to_string(MathExtentions::ToInt(r.speedInHour));
        _UpdateSpeedTimer = UpdateSpeedTime;
    } else {
        _UpdateSpeedTimer -= dt;
    }
}

void CarStateUI::UpdateGear(const Readings& r) {
    // A shift shows neutral and stores 0 as the shown gear, so when it ends in second gear, 2
    // differs from 0 and the number is written again, even if the gear is the same as before the
    // shift.
    if (r.inChangeGear) {
        if (_CurrentGear != 0) {
            _CurrentGear = 0;
            if (CurrentGearText) CurrentGearText->text = NeutralGear;
        }
        return;
    }
    // Text is only touched on a change. As the stored gear starts at 0, a car that begins in
    // neutral keeps the authored text until its first change.
    if (r.gear == _CurrentGear) return;
    _CurrentGear = r.gear;
    if (!CurrentGearText) return;
    CurrentGearText->text = r.gear < 0 ? RearGear : r.gear == 0 ? NeutralGear : std::to_string(r.gear);
}

void CarStateUI::UpdateTachometer(const Readings& r, float dt) {
    float ratio = r.maxRpm > 0.0f ? r.engineRpm / r.maxRpm : 0.0f;
    // Moves a share of the remaining gap each frame: at dt 0.02 the share is 0.02 * 15 = 0.3, so a
    // jump from 0 to 1 shows 0.3, then 0.51. Clamping the share to 1 stops a frame longer than
    // 1/15 s from overshooting.
    _RPMPercent += (ratio - _RPMPercent) * Mathf::Clamp(dt * RpmSmoothing, 0.0f, 1.0f);
    float p = Mathf::Clamp(_RPMPercent, 0.0f, 1.0f);
    if (ArrowRotateTransform)
        ArrowRotateTransform->SetLocalRotation(
            Quaternion::Euler(0, 0, ZeroRpmArrowAngle + (MaxRpmArrowAnle - ZeroRpmArrowAngle) * p));
    if (FillTachometrImage) FillTachometrImage->fillAmount = ZeroRpmFill + (MaxRpmFill - ZeroRpmFill) * p;
}

// The narrower band is tested first, as its speeds also pass the second test. With a cut-off of
// 7000, 6701 is High, 6700 is Medium and 5500 is Low.
RpmState CarStateUI::StateFor(float engineRpm, float cutOffRpm) {
    if (engineRpm > cutOffRpm - HighRpmBand) return RpmState::High;
    if (engineRpm > cutOffRpm - MediumRpmBand) return RpmState::Medium;
    return RpmState::Low;
}

void CarStateUI::UpdateRpmColors(const Readings& r) {
    RpmState state = StateFor(r.engineRpm, r.cutOffRpm);
    // A fade starts only when the band changes. The state starts as Low, so the authored colours
    // stay until the revs first leave that band.
    if (state == _CurrentRpmState) return;
    _CurrentRpmState = state;
    // Two fades running together would write the same widgets by turns, so the old one is stopped
    // first.
    if (_SetColorCoroutine) StopRoutine(_SetColorCoroutine);
    Color target = state == RpmState::High     ? HighRpmColor
                   : state == RpmState::Medium ? MediumRpmColor
                                               : LowRpmColor;
    _SetColorCoroutine = StartRoutine(SetColorRoutine(target));
}

Routine CarStateUI::SetColorRoutine(Color target) {
    // Starting from the colour now shown lets an interrupted fade go on without a jump. The gear
    // text supplies the start for all three widgets; without it the others take the target at
    // once.
    Color start = CurrentGearText ? CurrentGearText->color : target;
    auto apply = [this](Color c) {
        if (CurrentGearText) CurrentGearText->color = c;
        if (GearCircleImage) GearCircleImage->color = c;
        if (ArrowImage) ArrowImage->color = c;
    };
    float t = 0.0f;
    while (t < 1.0f) {
        // ChangeColorSpeed is the inverse of the fade time: 10 gives 0.1 s. The last step may pass
        // 1, hence the clamp below.
        t += Time::deltaTime() * ChangeColorSpeed;
        apply(start + (target - start) * Mathf::Clamp(t, 0.0f, 1.0f));
        co_await WaitForNextFrame();
    }
    apply(target);
    // Clears the handle so that the next band change does not try to stop a routine that has
    // ended.
    _SetColorCoroutine = {};
}

void CarStateUI::UpdateTurbo(const Readings& r) {
    if (!r.enableTurbo || !TurboArrowTransform) return;
    // Turbo pressure is used as a 0..1 fraction; with the default angles 0 and -90, a value of 0.5
    // puts the needle at -45 degrees.
    float t = Mathf::Clamp(r.turbo, 0.0f, 1.0f);
    TurboArrowTransform->SetLocalRotation(
        Quaternion::Euler(0, 0, ZeroTurboAngle + (MaxTurboAngle - ZeroTurboAngle) * t));
}

void CarStateUI::UpdateBoost(const Readings& r) {
    if (!r.enableBoost || !BoostFillImage) return;
    // The bar shows the share left of the car's own capacity, so 30 of 120 fills a quarter of the
    // authored range. A zero capacity reads as empty instead of dividing by zero.
    float reserve = r.boostCapacity > 0.0f ? Mathf::Clamp(r.boost / r.boostCapacity, 0.0f, 1.0f) : 0.0f;
    BoostFillImage->fillAmount = ZeroBoostFillAmount + (MaxBoostFillAmount - ZeroBoostFillAmount) * reserve;
}

void CarStateUI::UpdateIcons(const Readings& r, float dt) {
    auto show = [dt](Image* icon, bool on) {
        if (!icon) return;
        // Lights at once but fades out over 0.1 s (10 alpha per second), so an ABS or TCS pulse
        // lasting one frame can still be seen.
        icon->color.a = on ? 1.0f : Mathf::MoveTowards(icon->color.a, 0.0f, IconFadeSpeed * dt);
    };
    show(HandbrakeIcon.get(), r.handBrake);
    show(ABSIcon.get(), r.abs);
    show(TCSIcon.get(), r.tcsCutting);
}

// Binds through the base class first, since the steps after it read Vehicle() and Car(). Gauges
// for equipment the car lacks are switched off, and so is the engine icon when there is no engine
// part to follow.
bool CarStateUI::Initialize(VehicleController* vehicle) {
    if (!InitializePlayer::Initialize(vehicle)) return false;
    CarController* car = Car();
    if (TurboStateGO) TurboStateGO->SetActive(car && car->Engine.EnableTurbo);
    if (BoostStateGO) BoostStateGO->SetActive(car && car->Engine.EnableBoost);
    CreateWheelIcons();
    if (EngineImage) {
        if (car && car->EngineDamageableObject)
            SubscribeHealth(car->EngineDamageableObject.get(), EngineImage.get());
        else
            EngineImage->gameObject()->SetActive(false);
    }
    if (GameController::SplitScreen()) ApplySplitScreenLayout();
    // The icons start invisible; otherwise their authored alpha would show and fade out on the
    // first frames.
    SetAlpha(HandbrakeIcon.get(), 0.0f);
    SetAlpha(ABSIcon.get(), 0.0f);
    SetAlpha(TCSIcon.get(), 0.0f);
    return IsInitialized();
}

void CarStateUI::CreateWheelIcons() {
    const auto& wheels = Vehicle()->Wheels;
    // Keeps the icon list index for index with the wheels. A slot stays empty when its copy could
    // not be made or has no Image.
    _WheelImages.assign(wheels.size(), Ref<Image>());
    if (!WheelImageRef) return;
    GameObject* templ = WheelImageRef->gameObject();
    // The template is active while it is copied and hidden again after the loop, so only the
    // copies are seen.
    templ->SetActive(true);
    float farthest = 0.0f;
    for (size_t j = 0; j < wheels.size(); ++j) {
        Wheel* wheel = wheels[j].get();
        GameObject* copy = Instantiate(*templ, templ->transform()->parent());
        if (!copy) continue;
        copy->name = templ->name + "_" + std::to_string(j);
        Image* icon = copy->GetComponent<Image>();
        _WheelImages[j] = icon;
        if (wheel && icon) {
            SubscribeHealth(wheel, icon);
            farthest = std::max(farthest, wheel->LocalPositionOnAwake().magnitude());
        }
    }
    templ->SetActive(false);
    // A top view of the wheel layout, the farthest wheel at the authored distance. Wheels that all sit at
    // the car's origin give no layout: their icons stay at the centre.
    float scale = farthest > 0.0f ? MaxLocalDistanceBetweenWheels / farthest : 0.0f;
    // A second pass is needed because the scale depends on the farthest wheel, known only after
    // the first.
    for (size_t j = 0; j < wheels.size(); ++j) {
        Image* icon = _WheelImages[j].get();
        Wheel* wheel = wheels[j].get();
        if (!icon || !wheel) continue;
        Vector3 p = wheel->LocalPositionOnAwake();
        // The car's sideways x becomes the icon's x and its lengthwise z becomes y. For a farthest
        // wheel at (1.5, 0, 2), 2.5 from the origin, the default distance 20 gives a scale of 8
        // and an icon at (12, 16).
        icon->transform()->SetLocalPosition({p.x * scale, p.z * scale, 0.0f});
    }
}

void CarStateUI::SubscribeHealth(DamageableObject* part, Image* image) {
    Ref<DamageableObject> partRef(part);
    Ref<Image> imageRef(image);
    auto callback = [this, partRef, imageRef](float) { OnChangeHealthPart(partRef.get(), imageRef.get()); };
    // Called once by hand so the icon has the right colour before the first health change. The
    // argument is ignored, as the callback reads the part's current health itself.
    callback(0.0f);
    int token = part->OnChangeHealthAction.Add(callback, this);
    // The token is the only way to remove the callback later, so it is kept together with its
    // part.
    _ActionsDict.push_back({partRef, token});
}

void CarStateUI::ApplySplitScreenLayout() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    ::crumple::GameController* game = InitializePlayer::GameController();
    // Any car other than the first player's takes the second layout, as does a missing game
    // controller. The type above is fully qualified because the plain name finds the inherited
    // function here.
    bool first = game && game->PlayerCar1.get() == Car();
    rt->anchorMin = first ? AnchorMinP1 : AnchorMinP2;
    rt->anchorMax = first ? AnchorMaxP1 : AnchorMaxP2;
    rt->anchoredPosition = first ? AnchorPosP1 : AnchorPosP2;
    float s = SplitScreenLocalScaleMultiplier;
    transform()->SetLocalScale({s, s, s});
}

Color CarStateUI::HealthColor(float h) const {
    if (h >= 1.0f) return FullHPPartColor;
    if (h <= 0.0f) return DeadPartColor;
    // Blends only between the low and high colours: 0.5 gives their midpoint. Full and dead have
    // colours of their own, so the icon steps to them at exactly 1 and 0 instead of blending.
    return LowHPPartColor + (HightHPPartColor - LowHPPartColor) * h;
}

void CarStateUI::OnChangeHealthPart(DamageableObject* part, Image* image) {
    if (!part || !image) return;
    image->color = HealthColor(part->HealthPercent());
}

void CarStateUI::Uninitialize() {
    // Subscriptions go first, so no health event can reach an icon that is being destroyed. A part
    // that no longer exists is skipped.
    for (const Subscription& s : _ActionsDict)
        if (DamageableObject* part = s.part.get()) part->OnChangeHealthAction.Remove(s.token);
    _ActionsDict.clear();
    for (const Ref<Image>& icon : _WheelImages)
        if (Image* i = icon.get()) Destroy(i->gameObject());
    _WheelImages.clear();
    InitializePlayer::Uninitialize();
}

void CarStateUI::OnDestroy() {
    // Covers destruction without a prior Uninitialize: a callback left on a living part would call
    // into a destroyed dashboard. After Uninitialize the list is empty and this does nothing.
    for (const Subscription& s : _ActionsDict)
        if (DamageableObject* part = s.part.get()) part->OnChangeHealthAction.Remove(s.token);
    _ActionsDict.clear();
}

} // namespace crumple
