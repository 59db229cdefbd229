#pragma once
// The driving scene's manager, one per scene. Before the first frame it gathers the start positions and
// cars, spawns the first available car when the scene has none and binds the player to a car; at run
// time it switches the player to the next car, changes the time scale and restarts the scene.
#include "engine/core/Action.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/Utils/Singleton.h"
#include <string>
#include <vector>

namespace crumple {

class CarController;
class InitializePlayer;
class Text;

class GameController : public Singleton<GameController> {
    CRUMPLE_COMPONENT(GameController)
public:
    // ---- Authored ----
    Ref<Text> TimeScaleText;                    // shows the time scale while it is not 1; may be empty
    std::vector<Ref<Transform>> StartPositions; // spawn points; the "Respawn" objects when empty
    std::vector<Ref<CarController>> AllCars;    // the cars the player can switch between
    bool m_SplitScreen = false;                 // request for two-player split screen (never granted)

    // ---- Players (get and set) ----
    Ref<InitializePlayer> Player1;
    Ref<InitializePlayer> Player2; // stays empty: no split screen
    Ref<CarController> PlayerCar1; // may be authored
    Ref<CarController> PlayerCar2; // stays empty

    static constexpr float MinTimeScale = 0.1f;
    static constexpr float MaxTimeScale = 2.0f;

    static void Fields(FieldSet<GameController>& f);

    // Both the sound and the input layer lack split-screen support, so this is always false.
    static bool SplitScreen();

    void Start() override;
    void SetNextCar();
    void ChangeTimeScale(float delta);
    void RestartScene();

    // ---- Level end ----
    // The level has been won or lost: the player's car lets go of its controls and brakes to a stop (game
    // time runs on for the effects); `sink`: it is in water or lava and then goes under. Only the first
    // call counts.
    void EndLevel(bool sink = false);
    bool LevelEnded() const { return _LevelEnded; }
    // s since the level loaded when it ended; < 0 while it runs.
    double LevelEndedAt() const { return _LevelEndedAt; }
    Action<> OnLevelEndedAction;
    void UpdateSelectedCars();
    InitializePlayer* UpdateSelectedCar(InitializePlayer* player, CarController* car);

    // "Time scale: {0}" with the scale in its short decimal form.
    static std::string TimeScaleLabel(float timeScale);

private:
    void CollectStartPositions();
    void CollectCars();
    bool ChoosePlayerCar();
    CarController* SpawnFirstAvailableCar();
    void UpdateTimeScaleText(float timeScale);

    bool _LevelEnded = false;
    double _LevelEndedAt = -1.0;
};

} // namespace crumple
