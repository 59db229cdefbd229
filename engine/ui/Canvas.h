#pragma once
// The root of a UI tree. On screen it scales its contents with the window from a reference resolution
// (blending the width and height ratios logarithmically by `matchWidthOrHeight`: 0 follows the width,
// 1 the height), so a layout made for 1920x1080 keeps its proportions on a phone or a tablet. A world-space
// canvas hangs at its object's position in the 3D view (a hint over a trigger), sized by its RectTransform
// and scaled by its object's scale (world units per canvas unit). Canvases draw in sorting order.
#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldSet.h"
#include <vector>

namespace crumple {

class Selectable;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Behaviour {
    CRUMPLE_COMPONENT(Canvas)
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Vector2 referenceResolution{1920.0f, 1080.0f};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;
    // Arrow keys and the pad's cross move the focus between its buttons; off for HUDs and touch controls
    // so driving keys never select a button.
    bool navigation = true;
    Ref<Selectable> firstSelected; // focused first when navigation starts; empty: the first button

    static void Fields(FieldSet<Canvas>& f);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Canvas units to screen pixels at a screen size.
    float ScaleFactor(Vector2 screen) const;

    // Enabled canvases on active objects, in the order they were enabled.
    static std::vector<Canvas*> allCanvases();
};

} // namespace crumple
