/*
 * Finds flow scripts whose panel reference was left empty in a scene. Report runs CheckField once
 * for each script type and its panel field, and adds up the errors that were logged.
 */
#include "game/SCRIPT/PanelCheck.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/SCRIPT/AdButtons.h"
#include "game/SCRIPT/AdSecond.h"
#include "game/SCRIPT/LavaWaterTrigger.h"
#include "game/SCRIPT/PanelTrigger.h"
#include "game/SCRIPT/Reklamoyunici.h"

namespace crumple {
namespace {

// "Level/Finish line": the object's names from its root down.
std::string PathOf(const GameObject& object) {
    std::string path = object.name;
    // Each ancestor's name goes in front, so the root ends up first; an object without a parent
    // gives just its name.
    for (Transform* t = object.transform()->parent(); t; t = t->parent())
        path = t->gameObject()->name + "/" + path;
    return path;
}

// The pointer to member lets one function serve different component types; the field's name is
// passed separately, for the message.
template <typename T>
int CheckField(const Scene& scene, const std::string& file, Ref<GameObject> T::*field, const char* name) {
    std::vector<T*> found;
    scene.FindObjectsOfType<T>(found, true);
    int errors = 0;
    for (T* component : found) {
        if (component->*field) continue;
        Log::Error("{0}: object \"{1}\": {2}.{3} is not set (the panel it shows)", file,
                   PathOf(*component->gameObject()), component->TypeName(), name);
        ++errors;
    }
    return errors;
}

} // namespace

// The sum runs every check, so one empty panel does not hide another. A new script with a panel
// needs its own term here.
int PanelCheck::Report(const Scene& scene, const std::string& file) {
    return CheckField(scene, file, &AdButtons::RacingPanel, "RacingPanel") +
           CheckField(scene, file, &AdSecond::BreakTimePanel, "BreakTimePanel") +
           CheckField(scene, file, &LavaWaterTrigger::deadPanel, "deadPanel") +
           CheckField(scene, file, &PanelTrigger::Panel, "Panel") +
           CheckField(scene, file, &Reklamoyunici::benzinbitti, "benzinbitti");
}

} // namespace crumple
