#include "game/SCRIPT/LevelSelection.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/FieldRegistry.h"
#include "game/SCRIPT/AdBreak.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(LevelSelection)

void LevelSelection::Start() {
    AdBreak::InitializeAds();
    Invoke(
        "Reklam", [this] { Reklam(); }, AdvertDelaySeconds);
}

void LevelSelection::Reklam() {
    AdBreak::Run();
}

// clang-format off
void LevelSelection::Crash1() { SceneManager::LoadScene(FirstCrashLevel); }
void LevelSelection::Crash2() { SceneManager::LoadScene(FirstCrashLevel + 1); }
void LevelSelection::Crash3() { SceneManager::LoadScene(FirstCrashLevel + 2); }
void LevelSelection::Crash4() { SceneManager::LoadScene(FirstCrashLevel + 3); }
void LevelSelection::Pursuit1() { SceneManager::LoadScene(FirstPursuitLevel); }
void LevelSelection::Pursuit2() { SceneManager::LoadScene(FirstPursuitLevel + 1); }
void LevelSelection::Race1() { SceneManager::LoadScene(FirstRaceLevel); }
void LevelSelection::Race2() { SceneManager::LoadScene(FirstRaceLevel + 1); }
void LevelSelection::Race3() { SceneManager::LoadScene(FirstRaceLevel + 2); }
// RampN opens 14 + N.
void LevelSelection::Ramp1() { SceneManager::LoadScene(FirstRampLevel); }
void LevelSelection::Ramp2() { SceneManager::LoadScene(FirstRampLevel + 1); }
void LevelSelection::Ramp3() { SceneManager::LoadScene(FirstRampLevel + 2); }
void LevelSelection::Ramp4() { SceneManager::LoadScene(FirstRampLevel + 3); }
void LevelSelection::Ramp5() { SceneManager::LoadScene(FirstRampLevel + 4); }
void LevelSelection::Ramp6() { SceneManager::LoadScene(FirstRampLevel + 5); }
void LevelSelection::Ramp7() { SceneManager::LoadScene(FirstRampLevel + 6); }
void LevelSelection::Ramp8() { SceneManager::LoadScene(FirstRampLevel + 7); }
void LevelSelection::Ramp9() { SceneManager::LoadScene(FirstRampLevel + 8); }
void LevelSelection::Ramp10() { SceneManager::LoadScene(FirstRampLevel + 9); }
void LevelSelection::MainScene() { SceneManager::LoadScene(0); }
void LevelSelection::MapButton() { SceneManager::LoadScene(1); }
// clang-format on

} // namespace crumple
