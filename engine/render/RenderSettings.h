#pragma once
// A scene's look, authored on any object: {"type": "RenderSettings", "fields": {"environment":
// {"fogDensity": 0.006, "skyZenith": "#4A86D8"}}}. While enabled it sets the render system's environment
// (the last one enabled wins); fields not given keep the defaults.
#include "engine/render/RenderEnvironment.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

class RenderSettings final : public Behaviour {
    CRUMPLE_COMPONENT(RenderSettings)
public:
    RenderEnvironment environment;

    // Applies `environment` now (after editing it at run time); false when no render system runs.
    bool Apply() const;
    void OnEnable() override { Apply(); }

    static void Fields(FieldSet<RenderSettings>& f) { f.Add("environment", &RenderSettings::environment); }
};

} // namespace crumple
