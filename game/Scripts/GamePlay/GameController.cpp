/*
 * Prepares a driving scene in Start, then handles car switching, time scale, restart and level end
 * on request. Start positions and cars are gathered first, because choosing the player's car reads
 * both lists and may spawn a car from them. PlayerCar1 is the shared choice: the start-up code and
 * SetNextCar set it, and UpdateSelectedCars then hands it to the player object, which is created
 * on first use and reused afterwards. The level end acts on whichever car is chosen at that moment
 * and can happen once per instance.
 */
#include "game/Scripts/GamePlay/GameController.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/platform/SceneManager.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "engine/ui/Text.h"
#include "game/Scripts/GamePlay/CarSink.h"
#include "game/Scripts/GamePlay/Controls/CarStopControl.h"
#include "game/Scripts/GamePlay/Controls/InputHelper.h"
#include "game/Scripts/GamePlay/PlayerControl/InitializePlayer.h"
#include "game/Scripts/GamePlay/PlayerControl/PlayerController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleSFX.h"
#include "game/Scripts/Utils/B.h"
#include "game/Scripts/Utils/Exts/MathExtentions.h"
#include "game/Scripts/Utils/Exts/OtherExtentions.h"
#include "game/Scripts/Utils/SoundHelper.h"
#include <algorithm>
#include <fmt/format.h>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(GameController)

void GameController::Fields(FieldSet<GameController>& f) {
    f.Base<Singleton<GameController>>();
    f.Add("TimeScaleText", &GameController::TimeScaleText);
    f.Add("StartPositions", &GameController::StartPositions);
    f.Add("AllCars", &GameController::AllCars);
    f.Add("m_SplitScreen", &GameController::m_SplitScreen);
    f.Add("PlayerCar1", &GameController::PlayerCar1);
}

bool GameController::SplitScreen() {
    // The instance is tested first, so a scene without a manager answers false instead of
    // dereferencing null.
    GameController* game = Instance();
    return game && game->m_SplitScreen && SoundHelper::SoundSupportSplitScreen &&
           InputHelper::InputSupportSplitScreen;
}

// ---- start -----------------------------------------------------------------------------------------

void GameController::Start() {
    if (TimeScaleText) OtherExtentions::SetActive(TimeScaleText.get(), false);
    CollectStartPositions();
    CollectCars();
    // With no car at all, Start ends here: no player object is created and the sleep timeout keeps
    // its setting.
    if (!ChoosePlayerCar()) return;
    UpdateSelectedCars();
    Screen::SetSleepTimeout(Screen::NeverSleep);
}

void GameController::CollectStartPositions() {
    // One usable entry is enough to keep the authored list as it is, empty entries included, so
    // the first entry can still be null and has to be checked before use.
    bool any = std::any_of(StartPositions.begin(), StartPositions.end(), [](auto& p) { return bool(p); });
    if (any) return;
    StartPositions.clear();
    for (GameObject* respawn : FindGameObjectsWithTag("Respawn"))
        StartPositions.emplace_back(respawn->transform());
}

void GameController::CollectCars() {
    // Dead references go first, so the front of the list is a real car. Scene cars not yet listed
    // are appended after the authored ones, which keeps the authored switching order.
    std::erase_if(AllCars, [](const Ref<CarController>& car) { return !car; });
    for (CarController* car : FindObjectsOfType<CarController>()) {
        bool listed = std::any_of(AllCars.begin(), AllCars.end(), [car](auto& c) { return c == car; });
        if (!listed) AllCars.emplace_back(car);
    }
}

// False when there is no car to drive: nothing is bound then.
bool GameController::ChoosePlayerCar() {
    // An authored car wins over the list, and the list wins over spawning.
    if (PlayerCar1) return true;
    if (!AllCars.empty()) {
        PlayerCar1 = AllCars.front();
        return true;
    }
    CarController* spawned = SpawnFirstAvailableCar();
    if (!spawned) return false;
    PlayerCar1 = spawned;
    // The list was gathered before this car existed, so it has to be added by hand for SetNextCar
    // to find it.
    AllCars.emplace_back(spawned);
    return true;
}

CarController* GameController::SpawnFirstAvailableCar() {
    for (const Ref<VehicleController>& vehicle : B::GameSettings().AvailableVehicles) {
        auto* prefab = dynamic_cast<CarController*>(vehicle.get());
        // Vehicles of another kind are passed over. A failed instantiation, however, ends the
        // search rather than trying the next entry.
        if (!prefab) continue;
        CarController* car = Instantiate(*prefab);
        if (!car) return nullptr;
        if (!StartPositions.empty() && StartPositions.front()) {
            Transform* start = StartPositions.front().get();
            car->transform()->SetPositionAndRotation(start->position(), start->rotation());
        }
        return car;
    }
    return nullptr;
}

// ---- players ---------------------------------------------------------------------------------------

void GameController::UpdateSelectedCars() {
    Player1 = UpdateSelectedCar(Player1.get(), PlayerCar1.get());
}

InitializePlayer* GameController::UpdateSelectedCar(InitializePlayer* player, CarController* car) {
    if (!player) {
        GameObject* prefab = PlayerController::PlayerControllerTemplate();
        GameObject* created = prefab ? Instantiate(*prefab) : nullptr;
        player = created ? created->GetComponent<InitializePlayer>() : nullptr;
        // Player1 then stays empty, so the next UpdateSelectedCars attempts the creation again.
        if (!player) return nullptr;
    }
    // When initialization reports false the player is still returned and kept, but its object is
    // not renamed.
    if (!player->Initialize(car)) return player;
    std::string name = player->Vehicle()->gameObject()->name;
    player->gameObject()->name = fmt::format("PlayerController_{0}", name);
    Log::Info("Player for {0} is initialized", name);
    return player;
}

void GameController::SetNextCar() {
    // This must run before PlayerCar1 changes, while the car being left can still be reached.
    if (PlayerCar1)
        if (auto* sfx = PlayerCar1->VehicleSFX()) sfx->RemoveStudioListiner();
    if (AllCars.empty()) return;
    int next = 1;
    if (PlayerCar1) {
        auto it = std::find(AllCars.begin(), AllCars.end(), PlayerCar1);
        // A car missing from the list counts as index -1, so the switch goes to index 0. For a
        // listed car at index 1 the next is 2.
        next = static_cast<int>(it == AllCars.end() ? -1 : it - AllCars.begin()) + 1;
    }
    next = MathExtentions::Repeat(next, 0, static_cast<int>(AllCars.size()) - 1);
    PlayerCar1 = AllCars[next];
    UpdateSelectedCars();
}

// ---- time scale and restart ------------------------------------------------------------------------

void GameController::ChangeTimeScale(float delta) {
    // The clamped value feeds the clock, the label and the sound alike, so they agree. At 0.1 a
    // delta of -0.1 gives 0 and is raised back to 0.1, so this path cannot stop time.
    float timeScale = Mathf::Clamp(Time::timeScale() + delta, MinTimeScale, MaxTimeScale);
    Time::SetTimeScale(timeScale);
    UpdateTimeScaleText(timeScale);
    SoundHelper::ChangeSoundTimeScale(timeScale);
}

void GameController::UpdateTimeScaleText(float timeScale) {
    if (!TimeScaleText) return;
    // An approximate comparison, since repeated float steps may return to 1 with a tiny error and
    // the label would otherwise stay visible.
    OtherExtentions::SetActive(TimeScaleText.get(), !Mathf::Approximately(timeScale, 1.0f));
    TimeScaleText->text = TimeScaleLabel(timeScale);
}

// Six significant digits: the rounding of repeated 0.1 steps stays out of sight (0.9, not 0.8999997).
std::string GameController::TimeScaleLabel(float timeScale) {
    return fmt::format("Time scale: {0}", fmt::format("{:.6g}", timeScale));
}

// Scenes outside the build list (opened by name) restart by name.
void GameController::RestartScene() {
    SceneManager::ReloadActiveScene();
}

void GameController::EndLevel(bool sink) {
    if (_LevelEnded) return;
    // Set before the listeners run, so a listener that calls EndLevel again returns at once. A
    // later call asking for sinking is ignored too.
    _LevelEnded = true;
    _LevelEndedAt = Time::timeSinceLevelLoad();
    if (CarController* car = PlayerCar1.get()) {
        CarStopControl::StopCar(*car);
        if (sink) CarSink::Sink(*car);
    }
    OnLevelEndedAction.Invoke();
}

} // namespace crumple
