#pragma once
// An authored scene reference, held by the scene's name (what scene loading takes).
#include "engine/scene/FieldSet.h"
#include <string>

namespace crumple {

struct SceneField {
    std::string SceneName;

    operator const std::string&() const { return SceneName; }

    static void Fields(FieldSet<SceneField>& f) { f.Add("SceneName", &SceneField::SceneName); }
};

} // namespace crumple
