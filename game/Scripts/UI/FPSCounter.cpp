#include "game/Scripts/UI/FPSCounter.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/Time.h"
#include "game/Scripts/Utils/Exts/MathExtentions.h"
#include <string>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(FPSCounter)

void FPSCounter::Start() {
    _Text = GetComponent<Text>();
}

void FPSCounter::LateUpdate() {
    if (_Timer < UpdateTime) {
        _Timer += Time::deltaTime();
        ++_FpsCount;
        return;
    }
    // Game time runs slow or fast with the time scale: scaling back gives frames per real second.
    if (Text* t = _Text.get())
        t->text = std::to_string(MathExtentions::ToInt(Time::timeScale() * _FpsCount / _Timer));
    _FpsCount = 0;
    _Timer = 0.0f;
}

} // namespace crumple
