#include "game/SCRIPT/FlowPanel.h"
#include "engine/core/Log.h"
#include "engine/platform/SceneManager.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"

namespace crumple {
namespace {

bool SetPanel(const Ref<GameObject>& panel, const Component& owner, const char* field, bool active) {
    if (!panel) {
        Log::Error("[{0}] {1} has no {2}", owner.name(), owner.TypeName(), field);
        return false;
    }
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

int FlowPanel::ActiveBuildIndex() {
    return SceneManager::GetActiveScene().buildIndex();
}

} // namespace crumple
