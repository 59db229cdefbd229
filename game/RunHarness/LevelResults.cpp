/*
 * Collects one SceneResult per loaded scene and writes them out as JSON. The last entry in scenes_
 * is the one being filled: OnSceneLoaded adds it, the static report calls change it, and
 * OnSceneUnloading stamps its end time and the car's figures. The static calls look up the
 * installed system through Running and do nothing when there is none, so callers need no check of
 * their own.
 */
#include "game/RunHarness/LevelResults.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "game/SCRIPT/FlowPanel.h"
#include "game/Scripts/GamePlay/Damage/DamageableObject.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

namespace crumple {

namespace {

double GameTime() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->time().time : 0.0;
}

// The vehicle a collider belongs to (its body's object or an ancestor of it), if any.
VehicleController* VehicleOf(const Collider* by) {
    if (!by) return nullptr;
    Rigidbody* body = by->attachedRigidbody();
    const Component* from = body ? static_cast<const Component*>(body) : by;
    return from->GetComponentInParent<VehicleController>(true);
}

// Times start at -1 to mark what has not happened yet, which becomes null in the JSON; 0 is a real
// time and stays 0.
nlohmann::json Optional(double value) {
    return value < 0.0 ? nlohmann::json(nullptr) : nlohmann::json(value);
}

} // namespace

const char* LevelResults::PanelName(LevelPanel panel) {
    switch (panel) {
    case LevelPanel::Finish:
        return "finish";
    case LevelPanel::Racing:
        return "racing";
    case LevelPanel::Death:
        return "death";
    case LevelPanel::BreakTime:
        return "break time";
    case LevelPanel::FuelOut:
        return "fuel out";
    }
    return "";
}

LevelResults* LevelResults::Running() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->GetSystem<LevelResults>() : nullptr;
}

void LevelResults::PanelShown(LevelPanel panel, const GameObject& panelObject, const Collider* by) {
    if (LevelResults* results = Running()) results->Record(panel, panelObject, by);
}

void LevelResults::ReportPlace(int place) {
    LevelResults* results = Running();
    // A later report replaces an earlier one, and a place is taken even after the outcome is
    // decided.
    if (results && !results->scenes_.empty()) results->scenes_.back().place = place;
}

void LevelResults::OnSceneLoaded(Scene& scene) {
    SceneResult result;
    result.scene = scene.name();
    result.buildIndex = scene.buildIndex();
    result.loadedAt = GameTime();
    scenes_.push_back(std::move(result));
}

void LevelResults::OnSceneUnloading(Scene& scene) {
    // A scene already closed keeps its first end time and figures.
    if (scenes_.empty() || scenes_.back().leftAt >= 0.0) return;
    Close(scenes_.back());
}

void LevelResults::Close(SceneResult& result) {
    result.leftAt = GameTime();
    result.car = PlayerCar();
}

void LevelResults::Record(LevelPanel panel, const GameObject& panelObject, const Collider* by) {
    if (scenes_.empty()) return;
    SceneResult& result = scenes_.back();
    // Listed before the outcome is checked, so when the player finishes and a death panel follows,
    // panels holds both names while the outcome stays finished.
    result.panels.push_back(PanelName(panel));
    if (result.outcome != "running") return; // the first outcome of a scene stands
    // Finish and racing panels count only when set off for the player; a death panel counts
    // whatever the collider, and break time and fuel out never decide a scene.
    bool finishing =
        (panel == LevelPanel::Finish || panel == LevelPanel::Racing) && FlowPanel::ForThePlayer(by);
    if (!finishing && panel != LevelPanel::Death) return;
    result.outcome = finishing ? "finished" : "dead";
    result.trigger = TriggerName(by);
    result.panel = panelObject.name;
    result.outcomeAt = GameTime();
}

std::string LevelResults::TriggerName(const Collider* by) {
    if (!by) return {};
    // The vehicle's name is preferred, so whichever of its colliders touched the trigger, the
    // result names the same object.
    if (VehicleController* vehicle = VehicleOf(by)) return vehicle->name();
    return by->name();
}

std::optional<LevelResults::CarFigures> LevelResults::PlayerCar() {
    for (CarController* car : FindObjectsOfType<CarController>()) {
        if (!car->IsPlayerVehicle()) continue;
        CarFigures figures;
        figures.name = car->name();
        figures.engineHealth = car->EngineHealth();
        float sum = 0.0f;
        for (DamageableObject* part : car->GetComponentsInChildren<DamageableObject>(true)) {
            ++figures.parts;
            if (part->IsDead()) ++figures.brokenParts;
            // A part with no initial health counts as whole, which also avoids dividing by zero.
            // Parts at 50 of 100, 0 of 100 and 0 of 0 add up to 1.5, so health is 0.5 and the
            // damage in the JSON is 0.5.
            sum += part->InitHealth() > 0.0f ? part->Health / part->InitHealth() : 1.0f;
        }
        // Without parts, health keeps its default of 1.
        if (figures.parts > 0) figures.health = sum / static_cast<float>(figures.parts);
        return figures;
    }
    return std::nullopt;
}

nlohmann::json LevelResults::ToJson() const {
    nlohmann::json visited = nlohmann::json::array();
    for (const SceneResult& r : scenes_) {
        nlohmann::json car = nullptr;
        if (r.car)
            car = {{"name", r.car->name},     {"engineHealth", r.car->engineHealth},
                   {"health", r.car->health}, {"damage", 1.0f - r.car->health},
                   {"parts", r.car->parts},   {"brokenParts", r.car->brokenParts}};
        visited.push_back(
            {{"scene", r.scene},
             {"buildIndex", r.buildIndex},
             {"outcome", r.outcome},
             {"trigger", r.trigger.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.trigger)},
             {"panel", r.panel.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.panel)},
             {"panels", r.panels},
             {"time", Optional(r.outcomeAt)},
             {"loadedAt", r.loadedAt},
             {"leftAt", Optional(r.leftAt)},
             {"car", car},
             {"place", r.place ? nlohmann::json(*r.place) : nlohmann::json(nullptr)}});
    }
    // The newest scene's fields are copied to the top level; visited goes in afterwards and holds
    // that scene as well.
    nlohmann::json doc = visited.empty() ? nlohmann::json::object() : visited.back();
    doc["gameTime"] = GameTime();
    if (Engine* engine = Engine::TryCurrent()) {
        doc["realTime"] = engine->time().realtimeSinceStartup;
        doc["frames"] = engine->time().frameCount;
    }
    doc["visited"] = visited;
    return doc;
}

bool LevelResults::Write(const std::string& path, std::string& error) {
    // Figures are otherwise taken on leaving, so a scene still open gets them here; its leftAt
    // stays negative and is written as null.
    if (!scenes_.empty() && scenes_.back().leftAt < 0.0) scenes_.back().car = PlayerCar();
    std::ofstream out(path, std::ios::trunc);
    if (out) out << ToJson().dump(2) << "\n";
    if (out) return true;
    error = "cannot write results file '" + path + "': " + std::strerror(errno);
    return false;
}

} // namespace crumple
