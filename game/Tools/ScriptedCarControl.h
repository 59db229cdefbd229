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

    CarControls Controls() const override;

private:
    DriveScript script_;
};

} // namespace crumple
