/*
 * Moves to the next quality level on each tap and stores its index, which Start reads back. Both
 * go through Apply, which sets the level and rewrites the label.
 */
#include "game/Scripts/UI/QualitySwitch.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/FieldRegistry.h"
#include "game/Scripts/Utils/Exts/MathExtentions.h"

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(QualitySwitch)

void QualitySwitch::Start() {
    Apply(KeyValueStore::Shared().GetInt(kQualityKey, QualitySettings::GetQualityLevel()));
}

void QualitySwitch::Tap() {
    int count = QualitySettings::levelCount();
    if (count <= 0) return;
    // The range includes both ends: with 3 levels, 2 + 1 = 3 wraps to 0.
    int index = MathExtentions::Repeat(QualitySettings::GetQualityLevel() + 1, 0, count - 1);
    KeyValueStore::Shared().SetInt(kQualityKey, index);
    Apply(index);
}

void QualitySwitch::Apply(int index) {
    QualitySettings::SetQualityLevel(index);
    if (CurrentFpsText)
        CurrentFpsText->text = "Quality: " + QualitySettings::level(QualitySettings::GetQualityLevel()).name;
}

} // namespace crumple
