#pragma once
// A control source that plays a drive timeline (see DriveScript) against the scene's game time. It keeps
// its car when the player's input is bound to it.
#include "engine/scene/Behaviour.h"
#include "game/Scripts/GamePlay/Controls/ICarControl.h"
#include "game/Scripts/GamePlay/Controls/IKeepsCarControl.h"
#include "game/Tools/DriveScript.h"

namespace crumple {

class ScriptedCarControl : public Behaviour, public ICarControl, public IKeepsCarControl {
    CRUMPLE_COMPONENT(ScriptedCarControl)
public:
    void SetScript(DriveScript script) { script_ = std::move(script); }
    const DriveScript& script() const { return script_; }

    float Acceleration() const override { return Now().Acceleration; }
    float BrakeReverse() const override { return Now().BrakeReverse; }
    float Horizontal() const override { return Now().Horizontal; }
    float Pitch() const override { return Now().Pitch; }
    bool HandBrake() const override { return Now().HandBrake; }
    bool Boost() const override { return Now().Boost; }

private:
    DriveControls Now() const;
    DriveScript script_;
};

} // namespace crumple
