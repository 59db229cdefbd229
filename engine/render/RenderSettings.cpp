/*
 * Copies the component's environment into the running engine's render system, so later edits to
 * the component need another Apply to show.
 */
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(RenderSettings)

bool RenderSettings::Apply() const {
    Engine* engine = Engine::TryCurrent();
    RenderSystem* system = engine ? engine->GetSystem<RenderSystem>() : nullptr;
    if (!system) return false;
    system->environment = environment;
    return true;
}

} // namespace crumple
