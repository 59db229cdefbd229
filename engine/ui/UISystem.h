#pragma once
// The UI plug-in of the player loop. At the start of each frame (after input sampling) it lays out every
// canvas, hit-tests the mouse and the fingers and sends pointer, drag and navigation events; when the
// frame is drawn it lays out again and batches every canvas into the overlay over the 3D frame, all from
// the one UI atlas. Without a GL context (headless, tests) it does the same layout, events and batching;
// only the drawing is skipped. Screen positions are pixels, origin bottom-left, y up.
#include "engine/core/Vector2.h"
#include "engine/render/OverlayBatch.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/Object.h"
#include "engine/ui/Affine2D.h"
#include "engine/ui/PointerEvents.h"
#include <map>
#include <vector>

namespace crumple {

class Canvas;
class Graphic;
class Selectable;
class GameObject;
class RenderSystem;
class InputSystem;

class UISystem final : public EngineSystem {
public:
    // Pixels a press must move before it becomes a drag.
    static constexpr float kDragThreshold = 10.0f;

    UISystem();
    ~UISystem() override;

    // The running engine's UI system, or null.
    static UISystem* Current();

    // A fixed screen size (headless runs, tests); without one the size follows the render back-end.
    void SetScreenSize(Vector2 size) { fixedScreen_ = size; }
    Vector2 screenSize() const;

    void BeginFrame() override;
    void OnSceneUnloading(Scene& scene) override;

    // Lays out every canvas for the current screen size (also done by BeginFrame and by batching).
    void Layout();
    // Lays out and appends every canvas's quads to `batch`.
    void Batch(OverlayBatch& batch);
    int lastQuadCount() const { return lastQuads_; }

    // Hit test: the raycast-target graphics under a screen point, topmost first.
    std::vector<Graphic*> RaycastAll(Vector2 screen) const;
    Graphic* Raycast(Vector2 screen) const;
    bool IsPointerOverUI(Vector2 screen) const { return Raycast(screen) != nullptr; }

    // Focus.
    Selectable* selected() const;
    void SetSelected(Selectable* s);
    // The buttons keyboard and pad focus can reach, in draw order.
    std::vector<Selectable*> navigables() const;
    void Navigate(Vector2 direction);
    // While set, arrows, Enter and Esc are left alone (a screen that is waiting for a key to bind).
    void SetNavigationSuspended(bool suspended) { navigationSuspended_ = suspended; }
    bool navigationSuspended() const { return navigationSuspended_; }
    void Submit();
    void Cancel();

private:
    struct DrawItem {
        Graphic* graphic;
        Rect rect;
        Affine2D toScreen;
    };
    struct Pointer {
        bool down = false;
        Vector2 position, pressPosition;
        std::vector<Ref<GameObject>> hovered;
        Ref<GameObject> pressTarget, clickTarget, dragTarget;
        bool dragging = false;
        bool seen = false;
    };
    struct Sample {
        int id;
        Vector2 position, delta;
        bool downEdge, upEdge, held, ends;
    };

    void Connect();
    void LayoutCanvas(Canvas& canvas, Vector2 screen);
    void Walk(GameObject* object, const Rect& parent, const Affine2D& parentToScreen, bool navigable);
    void ProcessPointers();
    void ProcessPointer(int id, const Sample& s);
    void UpdateHover(Pointer& p, const std::vector<GameObject*>& chain, const PointerEventData& e);
    void ReleasePointer(Pointer& p, const std::vector<GameObject*>& chain, const PointerEventData& e);
    void ProcessNavigation();
    void SelectFirst();

    Vector2 fixedScreen_;
    std::vector<DrawItem> items_;
    std::vector<Ref<Selectable>> navigables_;
    std::map<int, Pointer> pointers_;
    Ref<Selectable> selected_;
    OverlayBatch* batchTarget_ = nullptr;
    int lastQuads_ = 0;
    RenderSystem* render_ = nullptr;
    bool connected_ = false;
    bool navigationSuspended_ = false;
};

} // namespace crumple
