/*
 * Turns the buttons of the level lists into scene loads. OnUIMessage finds a handler by its name,
 * and each level handler passes FlowPanel::Open a build index counted from its mode's first level.
 * The title and the map are loaded straight through SceneManager. Apart from the buttons, Start
 * prepares the adverts and schedules one break.
 */
#include "game/SCRIPT/LevelSelection.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/FieldRegistry.h"
#include "game/SCRIPT/AdBreak.h"
#include "game/SCRIPT/FlowPanel.h"
#include "game/SCRIPT/UIHandlers.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(LevelSelection)

bool LevelSelection::OnUIMessage(const std::string& method, const std::string&) {
    // The strings must match the authored button methods exactly; a name not in this table makes
    // the call return false. A new handler needs an entry here as well as its declaration.
    return UIHandlers<LevelSelection>::Call(
        *this, method,
        {
            {"Reklam", &LevelSelection::Reklam},       {"Crash1", &LevelSelection::Crash1},
            {"Crash2", &LevelSelection::Crash2},       {"Crash3", &LevelSelection::Crash3},
            {"Crash4", &LevelSelection::Crash4},       {"Pursuit1", &LevelSelection::Pursuit1},
            {"Pursuit2", &LevelSelection::Pursuit2},   {"Race1", &LevelSelection::Race1},
            {"Race2", &LevelSelection::Race2},         {"Race3", &LevelSelection::Race3},
            {"Ramp1", &LevelSelection::Ramp1},         {"Ramp2", &LevelSelection::Ramp2},
            {"Ramp3", &LevelSelection::Ramp3},         {"Ramp4", &LevelSelection::Ramp4},
            {"Ramp5", &LevelSelection::Ramp5},         {"Ramp6", &LevelSelection::Ramp6},
            {"Ramp7", &LevelSelection::Ramp7},         {"Ramp8", &LevelSelection::Ramp8},
            {"Ramp9", &LevelSelection::Ramp9},         {"Ramp10", &LevelSelection::Ramp10},
            {"MainScene", &LevelSelection::MainScene}, {"MapButton", &LevelSelection::MapButton},
        });
}

void LevelSelection::Start() {
    // The service is prepared here, ahead of the delayed break that uses it.
    AdBreak::InitializeAds();
    Invoke(
        "Reklam", [this] { Reklam(); }, AdvertDelaySeconds);
}

void LevelSelection::Reklam() {
    AdBreak::Run();
}

// clang-format off
void LevelSelection::Crash1() { FlowPanel::Open(FirstCrashLevel); }
void LevelSelection::Crash2() { FlowPanel::Open(FirstCrashLevel + 1); }
void LevelSelection::Crash3() { FlowPanel::Open(FirstCrashLevel + 2); }
// 6 + 3 = 9, the last index before FirstPursuitLevel (10). The ranges touch, so a fifth crash
// level would shift the first index of each later mode.
void LevelSelection::Crash4() { FlowPanel::Open(FirstCrashLevel + 3); }
void LevelSelection::Pursuit1() { FlowPanel::Open(FirstPursuitLevel); }
// 10 + 1 = 11, directly before FirstRaceLevel (12).
void LevelSelection::Pursuit2() { FlowPanel::Open(FirstPursuitLevel + 1); }
void LevelSelection::Race1() { FlowPanel::Open(FirstRaceLevel); }
void LevelSelection::Race2() { FlowPanel::Open(FirstRaceLevel + 1); }
// 12 + 2 = 14, directly before FirstRampLevel (15).
void LevelSelection::Race3() { FlowPanel::Open(FirstRaceLevel + 2); }
// RampN opens 14 + N.
void LevelSelection::Ramp1() { FlowPanel::Open(FirstRampLevel); }
void LevelSelection::Ramp2() { FlowPanel::Open(FirstRampLevel + 1); }
void LevelSelection::Ramp3() { FlowPanel::Open(FirstRampLevel + 2); }
void LevelSelection::Ramp4() { FlowPanel::Open(FirstRampLevel + 3); }
void LevelSelection::Ramp5() { FlowPanel::Open(FirstRampLevel + 4); }
void LevelSelection::Ramp6() { FlowPanel::Open(FirstRampLevel + 5); }
void LevelSelection::Ramp7() { FlowPanel::Open(FirstRampLevel + 6); }
void LevelSelection::Ramp8() { FlowPanel::Open(FirstRampLevel + 7); }
void LevelSelection::Ramp9() { FlowPanel::Open(FirstRampLevel + 8); }
// 15 + 9 = 24, the highest index these handlers open.
void LevelSelection::Ramp10() { FlowPanel::Open(FirstRampLevel + 9); }
// Indices 0 and 1 lie below FlowPanel::FirstLevel (6), so these two scenes get no loading card.
void LevelSelection::MainScene() { SceneManager::LoadScene(0); }
void LevelSelection::MapButton() { SceneManager::LoadScene(1); }
// clang-format on

} // namespace crumple
