/*
 * Sets the frame-rate cap at start by platform and flips it on each tap. The cap is held by
 * Application alone, and both Tap and the label read it from there.
 */
#include "game/Scripts/UI/TargetFrameSwitch.h"
#include "engine/platform/Application.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/Balance/GameSettings.h"
#include <string>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(TargetFrameSwitch)

void TargetFrameSwitch::Start() {
    Application::SetTargetFrameRate(GameSettings::IsMobilePlatform() ? kMobileRate : kDesktopRate);
    Show();
}

void TargetFrameSwitch::Tap() {
    // A cap other than 60 goes to 60 first: 120 becomes 60, then 30.
    Application::SetTargetFrameRate(Application::targetFrameRate() == kDesktopRate ? kMobileRate
                                                                                   : kDesktopRate);
    Show();
}

void TargetFrameSwitch::Show() {
    if (CurrentFpsText) CurrentFpsText->text = "Max FPS: " + std::to_string(Application::targetFrameRate());
}

} // namespace crumple
