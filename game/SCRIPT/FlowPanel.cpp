/*
 * Shared steps behind the level scripts' triggers and buttons: switching panels, ending the level,
 * changing scene and telling the player's colliders from others. It keeps no state and asks
 * SceneManager for the active index on each call. Reload (for a scene with a build index) and
 * OpenNext (while a scene follows) pass through Open and so can get the loading card; the level
 * list and the map are loaded directly.
 */
#include "game/SCRIPT/FlowPanel.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/LoadingScreen.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "game/SCRIPT/LevelCatalog.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/VehicleComponents/VehicleController.h"

namespace crumple {
namespace {

// Returns false only for an empty panel, so a caller may dereference the panel after true. Missing
// focus pieces (no canvas, no first button) do not change the result.
bool SetPanel(const Ref<GameObject>& panel, const Component& owner, const char* field, bool active) {
    if (!panel) {
        Log::Error("[{0}] {1} has no {2}", owner.name(), owner.TypeName(), field);
        return false;
    }
    // Switched before the focus step, so the button test below sees the panel's new state.
    panel->SetActive(active);
    // Keyboard and pad players can answer a panel at once: its canvas's first button takes the focus.
    Canvas* canvas = active ? panel->GetComponentInParent<Canvas>() : nullptr;
    if (canvas && canvas->firstSelected && canvas->firstSelected->isActiveAndEnabled())
        canvas->firstSelected->Select();
    return true;
}

} // namespace

bool FlowPanel::Show(const Ref<GameObject>& panel, const Component& owner, const char* field) {
    return SetPanel(panel, owner, field, true);
}

bool FlowPanel::Hide(const Ref<GameObject>& panel, const Component& owner, const char* field) {
    return SetPanel(panel, owner, field, false);
}

namespace {

// "Crash1" -> "Crash 1" for the loading card.
std::string DisplayName(const std::string& name) {
    // "Ramp10": the last non-digit is at 3, so end is 4 and the card reads "Ramp 10". A name with
    // no trailing digits gives end equal to its size and comes back unchanged.
    size_t end = name.find_last_not_of("0123456789") + 1; // 0 when all digits (npos + 1)
    if (end == 0 || end >= name.size()) return name;
    return name.substr(0, end) + " " + name.substr(end);
}

} // namespace

void FlowPanel::Open(int buildIndex) {
    // Leaving on a refusal keeps the loading card from covering a scene that is not going to
    // change.
    if (!SceneManager::Get().Request(buildIndex)) return;
    const auto& scenes = AssetDatabase::Current().buildScenes();
    // The upper bound also protects the index into scenes below.
    if (buildIndex >= FirstLevel && buildIndex < static_cast<int>(scenes.size()))
        LoadingScreen::Show(DisplayName(scenes[static_cast<size_t>(buildIndex)].name));
}

void FlowPanel::Reload() {
    // A negative index cannot name a build scene, so that case reloads through SceneManager,
    // without the card.
    int active = ActiveBuildIndex();
    if (active >= 0)
        Open(active);
    else
        SceneManager::ReloadActiveScene();
}

void FlowPanel::OpenNext() {
    // With 25 build scenes, level 24 gives next = 25, which fails the test and leads to the level
    // list.
    int next = ActiveBuildIndex() + 1;
    if (next < SceneManager::sceneCountInBuildSettings())
        Open(next);
    else
        OpenLevelList();
}

void FlowPanel::OpenLevelList() {
    SceneManager::LoadScene(LevelCatalog::LevelListOf(ActiveBuildIndex()));
}

void FlowPanel::OpenMap() {
    SceneManager::LoadScene(LevelCatalog::MapScene);
}

void FlowPanel::EndLevel(bool sink) {
    if (GameController* game = GameController::Instance()) game->EndLevel(sink);
}

// The tag settles it at once; otherwise the collider is traced to a vehicle, so a rival's car,
// which has one too, must still pass IsPlayerVehicle.
bool FlowPanel::ForThePlayer(const Collider* by) {
    if (!by) return false;
    if (by->CompareTag("Player")) return true;
    // A car's colliders may sit on child objects: the vehicle is on the body's object or above it.
    Rigidbody* body = by->attachedRigidbody();
    const Component* from = body ? static_cast<const Component*>(body) : by;
    const VehicleController* vehicle = from->GetComponentInParent<VehicleController>(true);
    return vehicle && vehicle->IsPlayerVehicle();
}

int FlowPanel::ActiveBuildIndex() {
    return SceneManager::GetActiveScene().buildIndex();
}

} // namespace crumple
