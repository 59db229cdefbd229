/*
 * Shows one panel on the first start with no stored seen flag or on the H key, and hides it on H
 * or at a real-time deadline. Show() sets the deadline; Update() checks it only while the panel is
 * active, so Hide() need not clear it.
 */
#include "game/Scripts/UI/ControlsHelp.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Time.h"
#include <algorithm>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(ControlsHelp)

void ControlsHelp::Start() {
    if (!Panel) {
        Log::Error("[{0}] ControlsHelp without a Panel", name());
        SetEnabled(false);
        return;
    }
    Panel->SetActive(false);
    if (KeyValueStore::Shared().GetInt(kSeenKey, 0) != 0) return;
    Show();
    // Scripted and headless runs show it too, but only a player who saw it has seen it.
    if (Application::IsPlayersOwnRun()) KeyValueStore::Shared().SetInt(kSeenKey, 1);
}

void ControlsHelp::Update() {
    if (Input::GetKeyDown(KeyCode::H)) {
        isShown() ? Hide() : Show();
        return;
    }
    if (isShown() && Time::realtimeSinceStartup() >= hideAt_) Hide();
}

void ControlsHelp::Show() {
    if (!Panel) return;
    Panel->SetActive(true);
    // Showing again restarts the countdown, and the half-second floor keeps a zero or negative
    // ShowSeconds from hiding the panel almost at once.
    hideAt_ = Time::realtimeSinceStartup() + std::max(ShowSeconds, 0.5f);
}

void ControlsHelp::Hide() {
    if (Panel) Panel->SetActive(false);
}

} // namespace crumple
