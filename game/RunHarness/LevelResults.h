#pragma once
// What happened in each scene of a run, for --results FILE.json (format in assets/README.md): the scene,
// its outcome (finished when a finish or racing panel was shown for the player, dead when the death panel
// was shown, else running; the first of these stands), what triggered it, the game time, the player car's
// health and damage figures and the place in a race when a race reports one. Installed by the game for
// --results; without it the reports cost nothing.
#include "engine/scene/EngineSystem.h"
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace crumple {

class Collider;
class GameObject;

enum class LevelPanel { Finish, Racing, Death, BreakTime, FuelOut };

class LevelResults final : public EngineSystem {
public:
    struct CarFigures {
        std::string name;
        float engineHealth = 1.0f; // 0..1
        int parts = 0;             // breakable parts (wheels, glass, lamps, engine ...)
        int brokenParts = 0;
        float health = 1.0f; // mean health of the parts, 0..1
    };
    struct SceneResult {
        std::string scene;
        int buildIndex = -1;
        std::string outcome = "running";
        std::string trigger;             // the object that brought the outcome
        std::string panel;               // the panel shown for it
        std::vector<std::string> panels; // every panel shown, in order
        double loadedAt = 0.0;           // game time
        double outcomeAt = -1.0;         // game time of the outcome; < 0 while running
        double leftAt = -1.0;            // game time the scene was left; < 0 while on it
        std::optional<CarFigures> car;   // the player's car when the scene was left (or at exit)
        std::optional<int> place;
    };

    // Called by the flow scripts when they show a panel; `by` is the collider that set it off, if any.
    static void PanelShown(LevelPanel panel, const GameObject& panelObject, const Collider* by);
    // A race reports the player's place (1 = first).
    static void ReportPlace(int place);

    void OnSceneLoaded(Scene& scene) override;
    void OnSceneUnloading(Scene& scene) override;

    const std::vector<SceneResult>& scenes() const { return scenes_; }
    // The current scene has been won or lost.
    bool decided() const { return !scenes_.empty() && scenes_.back().outcome != "running"; }
    nlohmann::json ToJson() const;
    // Takes the current scene's car figures and writes the file; false with `error` set on failure.
    bool Write(const std::string& path, std::string& error);

    static const char* PanelName(LevelPanel panel);
    // The player's car's health and damage figures now, when there is a player's car.
    static std::optional<CarFigures> PlayerCar();

private:
    static LevelResults* Running();
    void Record(LevelPanel panel, const GameObject& panelObject, const Collider* by);
    static std::string TriggerName(const Collider* by);
    void Close(SceneResult& result);

    std::vector<SceneResult> scenes_;
};

} // namespace crumple
