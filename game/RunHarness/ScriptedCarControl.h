#pragma once
// A control source that plays a drive timeline (see DriveScript) against the scene's game time. Installed
// after the scene loaded, it takes its car back in Start from the player's input the scene bound first.
#include "engine/scene/Behaviour.h"
#include "game/RunHarness/DriveScript.h"
#include "game/Scripts/GamePlay/Controls/ICarControl.h"

namespace crumple {

class ScriptedCarControl : public Behaviour, public ICarControl {
    CRUMPLE_COMPONENT(ScriptedCarControl)
public:
    void SetScript(DriveScript script) { script_ = std::move(script); }
    const DriveScript& script() const { return script_; }

    CarControls Controls() const override;

    void Start() override;

private:
    DriveScript script_;
};

} // namespace crumple
