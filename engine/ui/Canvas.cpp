/*
 * Keeps one shared list of enabled canvases and computes the UI scale for a screen size.
 * OnEnable() adds a canvas, OnDisable() and OnDestroy() remove it, and allCanvases() clears out
 * dead handles before handing out pointers.
 */
#include "engine/ui/Canvas.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/ui/Selectable.h"
#include <algorithm>
#include <cmath>

namespace crumple {
namespace {
// Handles, so an engine torn down without destroy hooks leaves nothing dangling here.
std::vector<Ref<Canvas>>& Registry() {
    static std::vector<Ref<Canvas>> all;
    return all;
}
} // namespace

CRUMPLE_REGISTER_COMPONENT(Canvas)
CRUMPLE_REGISTER_ENUM(RenderMode, {"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                      {"WorldSpace", RenderMode::WorldSpace})

void Canvas::Fields(FieldSet<Canvas>& f) {
    f.Add("renderMode", &Canvas::renderMode);
    f.Add("referenceResolution", &Canvas::referenceResolution);
    f.Add("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    f.Add("sortingOrder", &Canvas::sortingOrder);
    f.Add("navigation", &Canvas::navigation);
    f.Add("firstSelected", &Canvas::firstSelected);
}

std::vector<Canvas*> Canvas::allCanvases() {
    auto& all = Registry();
    std::erase_if(all, [](const Ref<Canvas>& r) { return !r; });
    std::vector<Canvas*> out;
    out.reserve(all.size());
    // The result is a separate list, so canvases may be enabled or disabled while a caller walks
    // it.
    for (const Ref<Canvas>& r : all)
        out.push_back(r.get());
    return out;
}

void Canvas::OnEnable() {
    auto& all = Registry();
    // Keeps a canvas from being listed twice if it is enabled again while still registered.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.emplace_back(this);
}

void Canvas::OnDisable() {
    std::erase_if(Registry(), [this](const Ref<Canvas>& r) { return r.get() == this || !r; });
}

void Canvas::OnDestroy() {
    std::erase_if(Registry(), [this](const Ref<Canvas>& r) { return r.get() == this || !r; });
}

float Canvas::ScaleFactor(Vector2 screen) const {
    // Written as negated comparisons so that NaN also ends in the neutral scale 1, as zero and
    // negative sizes do.
    if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f) || !(screen.x > 0.0f) ||
        !(screen.y > 0.0f))
        return 1.0f;
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blends the ratios as logarithms, so doubling one side and halving the other cancel out. For
    // a 1000x1000 reference, a 2000x500 screen and a match of 0.5, lw is 1 and lh is -1, giving
    // 2^0 = 1, where a plain average would give 1.25. A match of 0 follows the width, 1 the
    // height.
    float lw = std::log2(screen.x / referenceResolution.x), lh = std::log2(screen.y / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}

} // namespace crumple
