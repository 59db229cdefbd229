/*
 * Keeps a flat list of graphics in paint order and serves hit tests, pointer events and drawing
 * from it. Layout rebuilds that list and the list of focusable elements by walking the canvases,
 * parents before children, so a backward scan meets the topmost graphic first. BeginFrame lays out
 * before it handles pointers and navigation because both read those lists, and Batch lays out
 * again because handlers may have changed the hierarchy meanwhile. Pointer state survives between
 * frames per pointer id, with its targets held as Refs since their objects can go away during a
 * press.
 */
#include "engine/ui/UISystem.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIMesh.h"
#include <algorithm>
#include <cmath>

namespace crumple {
namespace {
constexpr Vector2 kFallbackScreen{1280.0f, 720.0f};

template <typename I> std::vector<Ref<Component>> HandlersOn(GameObject* object) {
    std::vector<Ref<Component>> out;
    if (!object) return out;
    for (const auto& c : object->components())
        if (dynamic_cast<I*>(c.get()) && c->isActiveAndEnabled()) out.emplace_back(c.get());
    return out;
}

// The first object from `object` up through its parents with an active handler of I.
template <typename I> GameObject* FindHandler(GameObject* object) {
    for (GameObject* o = object; o; o = o->parent())
        if (!HandlersOn<I>(o).empty()) return o;
    return nullptr;
}

// Handlers are collected before the first call, so callbacks may add or remove components without
// disturbing the loop; a Ref that has become null is skipped. The result says whether handlers
// were found, not whether they did anything.
template <typename I, typename F> bool Execute(GameObject* object, F&& call) {
    auto handlers = HandlersOn<I>(object);
    for (const Ref<Component>& h : handlers)
        if (Component* c = h.get()) call(*dynamic_cast<I*>(c));
    return !handlers.empty();
}

// Innermost object first, root last. A null object gives an empty chain, which the hover and
// release code reads as "over nothing".
std::vector<GameObject*> ChainOf(GameObject* object) {
    std::vector<GameObject*> chain;
    for (GameObject* o = object; o; o = o->parent())
        chain.push_back(o);
    return chain;
}

bool Contains(const std::vector<GameObject*>& chain, const GameObject* o) {
    return std::find(chain.begin(), chain.end(), o) != chain.end();
}

// The search starts at the parent so that a canvas isn't taken for its own ancestor.
bool HasCanvasAbove(const Canvas& canvas) {
    GameObject* p = canvas.gameObject()->parent();
    return p && p->GetComponentInParent<Canvas>() != nullptr;
}
} // namespace

UISystem::UISystem() = default;
UISystem::~UISystem() = default;

UISystem* UISystem::Current() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetSystem<UISystem>() : nullptr;
}

Vector2 UISystem::screenSize() const {
    // Both components must be positive to count: a fixed size of (800, 0) falls through to the
    // back-end, or to the fallback size when there is no render system.
    if (fixedScreen_.x > 0.0f && fixedScreen_.y > 0.0f) return fixedScreen_;
    if (render_) return Vector2(float(render_->backend().width()), float(render_->backend().height()));
    return kFallbackScreen;
}

// Called from BeginFrame until an engine is current, then latched. The render and input systems
// must be registered by that first call, as the lookup isn't repeated.
void UISystem::Connect() {
    if (connected_) return;
    Engine* e = Engine::TryCurrent();
    if (!e) return;
    connected_ = true;
    if ((render_ = e->GetSystem<RenderSystem>()))
        render_->AddOverlayPass([this](OverlayBatch& batch, int, int) { Batch(batch); });
    if (InputSystem* input = e->GetSystem<InputSystem>())
        input->SetPointerOverUIHook([this](Vector2 p) { return IsPointerOverUI(p); });
}

void UISystem::BeginFrame() {
    Connect();
    Layout();
    ProcessPointers();
    ProcessNavigation();
}

// Draw items hold plain Graphic pointers, so they are dropped with the scene. Pressed and hovered
// objects get no up or exit event here.
void UISystem::OnSceneUnloading(Scene&) {
    pointers_.clear();
    items_.clear();
    navigables_.clear();
}

// ---- Layout ----

void UISystem::Layout() {
    items_.clear();
    navigables_.clear();
    std::vector<Canvas*> roots;
    // Nested canvases are left out because Walk reaches them through their parent canvas; listing
    // them here would draw them twice.
    for (Canvas* c : Canvas::allCanvases())
        if (c->isActiveAndEnabled() && !HasCanvasAbove(*c)) roots.push_back(c);
    // Higher sortingOrder comes later and so paints on top; the stable sort keeps canvases of
    // equal order in their listed sequence.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    Vector2 screen = screenSize();
    for (Canvas* c : roots)
        LayoutCanvas(*c, screen);
}

void UISystem::LayoutCanvas(Canvas& canvas, Vector2 screen) {
    GameObject* root = canvas.gameObject();
    if (canvas.renderMode == RenderMode::ScreenSpaceOverlay) {
        float scale = canvas.ScaleFactor(screen);
        // On a 1280x720 screen with a scale of 2, the canvas is 640x360 units and toScreen doubles
        // them back to pixels.
        Rect rect(0, 0, screen.x / scale, screen.y / scale);
        Affine2D toScreen = Affine2D::Scale({scale, scale});
        if (auto* rt = root->GetComponent<RectTransform>()) rt->SetLayout(rect, toScreen);
        Walk(root, rect, toScreen, canvas.navigation);
        return;
    }
    // World space: the canvas's pivot sits where its object projects; one canvas unit spans the object's
    // scale in world units at that distance.
    Camera* cam = Camera::main();
    if (!cam) return;
    Vector3 p = cam->WorldToScreenPoint(root->transform()->position());
    // A canvas at or behind the near plane is skipped, and so is one whose depth is NaN, before
    // the depth is used as a divisor.
    if (!(p.z > cam->nearClipPlane)) return;
    // The view is 2 * tan(fov / 2) * depth world units tall. With 720 pixels, 90 degrees and depth
    // 10 that is 20 units, so 36 pixels per world unit; a root scale of 0.01 then gives 0.36
    // pixels per canvas unit.
    float pixelsPerWorldUnit =
        cam->targetHeight() / (2.0f * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad) * p.z);
    float scale = pixelsPerWorldUnit * root->transform()->lossyScale().x;
    auto* rt = root->GetComponent<RectTransform>();
    Vector2 size = rt ? rt->sizeDelta : Vector2(100, 100);
    Vector2 pivot = rt ? rt->pivot : Vector2(0.5f, 0.5f);
    // Places the pivot at local (0, 0), which the translation below moves to the projected point.
    // A 100x100 canvas with a centred pivot spans -50 to 50 on both axes. The root's rotation
    // isn't applied, so the canvas stays parallel to the screen.
    Rect rect(-size.x * pivot.x, -size.y * pivot.y, size.x, size.y);
    Affine2D toScreen = Affine2D::Translate({p.x, p.y}) * Affine2D::Scale({scale, scale});
    if (rt) rt->SetLayout(rect, toScreen);
    // The root's own graphics are queued before its children so that the children paint over them.
    for (auto& c : root->components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled())
            items_.push_back({g, rect, toScreen});
    for (Transform* child : root->transform()->children())
        Walk(child->gameObject(), rect, toScreen, canvas.navigation);
}

// Depth-first, with an object's graphics queued before those of its children. An inactive or dying
// object takes its whole subtree out of the lists. The navigable flag comes from the root canvas
// and is handed down unchanged.
void UISystem::Walk(GameObject* object, const Rect& parent, const Affine2D& parentToScreen, bool navigable) {
    if (!object->activeSelf() || object->pendingDestroy()) return;
    Rect rect = parent;
    Affine2D toScreen = parentToScreen;
    // The canvas root was placed by its canvas; every other object is placed inside its parent.
    if (!object->GetComponent<Canvas>() || HasCanvasAbove(*object->GetComponent<Canvas>())) {
        Transform* t = object->transform();
        Vector3 offset = t->localPosition();
        auto* rt = object->GetComponent<RectTransform>();
        Vector2 pivot = rt ? rt->pivot : Vector2(0.5f, 0.5f);
        // Without a RectTransform the object takes its parent's size, shifted by its local
        // position, so plain grouping objects still pass a usable rectangle to their children.
        rect = rt ? rt->Place(parent, {offset.x, offset.y})
                  : Rect(parent.x + offset.x, parent.y + offset.y, parent.width, parent.height);
        Vector2 p{rect.x + rect.width * pivot.x, rect.y + rect.height * pivot.y};
        Vector3 scale = t->localScale();
        float angle = t->localEulerAngles().z;
        // Rotation and scale act around the pivot: the product, read right to left, moves the
        // pivot to the origin, scales, rotates and moves back. With pivot (50, 50) and scale 2,
        // the point (60, 50) lands on (70, 50). Otherwise the parent's transform serves as it is,
        // because rect already contains the offset.
        if (angle != 0.0f || scale.x != 1.0f || scale.y != 1.0f)
            toScreen = parentToScreen * Affine2D::Translate(p) * Affine2D::Rotate(angle) *
                       Affine2D::Scale({scale.x, scale.y}) * Affine2D::Translate(-p);
        if (rt) rt->SetLayout(rect, toScreen);
    }
    for (auto& c : object->components()) {
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            if (g->isActiveAndEnabled()) items_.push_back({g, rect, toScreen});
        } else if (auto* s = dynamic_cast<Selectable*>(c.get()); navigable && s) {
            // Interactability isn't checked here; navigables() tests it when asked, so a button
            // greyed out after layout is still left out.
            if (s->isActiveAndEnabled() && s->navigation != NavigationMode::None) navigables_.emplace_back(s);
        }
    }
    for (Transform* child : object->transform()->children())
        Walk(child->gameObject(), rect, toScreen, navigable);
}

void UISystem::Batch(OverlayBatch& batch) {
    Layout();
    UIMesh mesh(&batch, UIAtlas::Shared().texture());
    for (const DrawItem& item : items_) {
        // One mesh serves the whole frame, so the transform must be set before each Populate, and
        // the quad count adds up over all items.
        mesh.SetTransform(item.toScreen);
        item.graphic->Populate(mesh, item.rect);
    }
    lastQuads_ = mesh.quadsAdded();
}

// ---- Hit test ----

std::vector<Graphic*> UISystem::RaycastAll(Vector2 screen) const {
    std::vector<Graphic*> hits;
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        Graphic* g = it->graphic;
        // The list dates from the last layout, so a graphic that a handler has disabled since then
        // must be filtered out here.
        if (!g->raycastTarget || !g->IsAlive() || !g->isActiveAndEnabled()) continue;
        // Taking the point into local space lets rotated and scaled graphics use a plain rectangle
        // test with inclusive edges. At scale 2, screen point (100, 40) becomes (50, 20) and still
        // hits a rectangle whose right edge is at 50.
        Vector2 local = it->toScreen.Inverse().Apply(screen);
        const Rect& r = it->rect;
        if (local.x >= r.x && local.x <= r.xMax() && local.y >= r.y && local.y <= r.yMax()) hits.push_back(g);
    }
    return hits;
}

// Same test as RaycastAll, stopping at the first hit. Keep the two filters alike, or events and
// the full hit list will disagree about what is on top.
Graphic* UISystem::Raycast(Vector2 screen) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->raycastTarget || !g->IsAlive() || !g->isActiveAndEnabled()) continue;
        Vector2 local = it->toScreen.Inverse().Apply(screen);
        const Rect& r = it->rect;
        if (local.x >= r.x && local.x <= r.xMax() && local.y >= r.y && local.y <= r.yMax()) return g;
    }
    return nullptr;
}

// ---- Pointers ----

void UISystem::ProcessPointers() {
    Engine* e = Engine::TryCurrent();
    InputSystem* input = e ? e->GetSystem<InputSystem>() : nullptr;
    if (!input) return;
    // Clears the marks that ProcessPointer sets; pointers still unmarked after the samples are
    // released and erased below.
    for (auto& [id, p] : pointers_)
        p.seen = false;
    // In mobile mode the mouse already arrives as finger 0.
    if (!input->mobile()) {
        Sample m{PointerEventData::kMouse,   input->mousePosition(),   {},   Input::GetMouseButtonDown(0),
                 Input::GetMouseButtonUp(0), Input::GetMouseButton(0), false};
        auto it = pointers_.find(m.id);
        // The delta comes from the position stored last time, and is zero for a pointer not yet
        // known, so the first sample causes no jump.
        m.delta = it != pointers_.end() ? m.position - it->second.position : Vector2();
        ProcessPointer(m.id, m);
    }
    for (const Touch& t : input->touches()) {
        bool ends = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        ProcessPointer(t.fingerId, {t.fingerId, t.position, t.deltaPosition, t.phase == TouchPhase::Began,
                                    ends, !ends, ends});
    }
    // A finger that vanished without an end report is released.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        PointerEventData data;
        data.pointerId = it->first;
        data.position = it->second.position;
        // The empty chain means no click can fire: the press gets its up event and any drag its
        // end, then the hovered objects get their exit.
        ReleasePointer(it->second, {}, data);
        UpdateHover(it->second, {}, data);
        it = pointers_.erase(it);
    }
}

// Hover, press, drag and release run in this order, so a tap whose down and up edges share one
// sample still gets enter, down, up and click.
void UISystem::ProcessPointer(int id, const Sample& s) {
    Pointer& p = pointers_[id];
    p.seen = true;
    Graphic* hit = Raycast(s.position);
    GameObject* target = hit ? hit->gameObject() : nullptr;
    std::vector<GameObject*> chain = ChainOf(target);
    PointerEventData data;
    data.pointerId = id;
    data.position = s.position;
    data.delta = s.delta;
    data.pressPosition = p.pressPosition;
    UpdateHover(p, chain, data);
    if (s.downEdge && !p.down) {
        p.down = true;
        p.pressPosition = data.pressPosition = s.position;
        p.dragging = false;
        // Down, click and drag targets are searched separately, so a button can take the click
        // while an ancestor takes the drag.
        GameObject* down = FindHandler<IPointerDownHandler>(target);
        if (down) Execute<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
        p.clickTarget = FindHandler<IPointerClickHandler>(target);
        // The up event goes to whoever took the down; without a down handler it goes to the click
        // target.
        p.pressTarget = down ? down : p.clickTarget.get();
        p.dragTarget = FindHandler<IDragHandler>(target);
        // A press on a focusable element moves the focus there; a press beside every element clears it.
        Selectable* focus = nullptr;
        for (GameObject* o : chain)
            if (auto* sel = o->GetComponent<Selectable>(); sel && sel->navigation != NavigationMode::None) {
                focus = sel;
                break;
            }
        // A press on a graphic with no focusable object in its chain, such as a plain panel,
        // leaves the focus where it was.
        if (focus || !target) SetSelected(focus);
    }
    if (p.down && !s.downEdge && p.dragTarget) {
        // Distance is measured from the press point, not per frame: moving 6 pixels a frame in a
        // straight line starts the drag on the second frame, at 12. Moving back afterwards doesn't
        // end it.
        if (!p.dragging && Vector2::Distance(s.position, p.pressPosition) >= kDragThreshold) {
            p.dragging = true;
            data.dragging = true;
            if (GameObject* begin = FindHandler<IBeginDragHandler>(p.dragTarget.get()))
                Execute<IBeginDragHandler>(begin, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        }
        // The drag target is tested again because OnBeginDrag may have destroyed it. The first
        // OnDrag carries this frame's delta, not the whole distance since the press.
        if (p.dragging && (s.delta.x != 0.0f || s.delta.y != 0.0f) && p.dragTarget) {
            data.dragging = true;
            Execute<IDragHandler>(p.dragTarget.get(), [&](IDragHandler& h) { h.OnDrag(data); });
        }
    }
    p.position = s.position;
    // The second condition releases a press whose up edge was missed, once the button is no longer
    // held.
    if (s.upEdge || (p.down && !s.held)) ReleasePointer(p, chain, data);
    if (s.ends) {
        UpdateHover(p, {}, data);
        // Must stay last, since p refers into the map and dangles after the erase.
        pointers_.erase(id);
    }
}

void UISystem::ReleasePointer(Pointer& p, const std::vector<GameObject*>& chain, const PointerEventData& e) {
    if (!p.down) return;
    p.down = false;
    PointerEventData data = e;
    data.pressPosition = p.pressPosition;
    if (GameObject* press = p.pressTarget.get())
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // Sliding off the target cancels the click, while releasing over one of its children, such as
    // a button's label, still counts. Having dragged doesn't cancel it.
    if (GameObject* click = p.clickTarget.get(); click && Contains(chain, click))
        Execute<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    // Found by the same upward search from the drag target as the begin event.
    if (p.dragging)
        if (GameObject* end = FindHandler<IEndDragHandler>(p.dragTarget.get()))
            Execute<IEndDragHandler>(end, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    p.dragging = false;
    p.pressTarget.reset();
    p.clickTarget.reset();
    p.dragTarget.reset();
}

// Compares the previously hovered objects with the new chain. Moving between two buttons in one
// panel sends exit to the first and enter to the second; the panel is in both chains and hears
// nothing. An empty chain makes everything exit.
void UISystem::UpdateHover(Pointer& p, const std::vector<GameObject*>& chain, const PointerEventData& e) {
    // Leaving: the innermost first; entering: the outermost first.
    std::vector<Ref<GameObject>> kept;
    for (const Ref<GameObject>& h : p.hovered) {
        GameObject* o = h.get();
        if (!o) continue;
        if (Contains(chain, o)) {
            kept.push_back(h);
            continue;
        }
        Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& x) { x.OnPointerExit(e); });
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        GameObject* o = *it;
        bool already =
            std::any_of(kept.begin(), kept.end(), [o](const Ref<GameObject>& k) { return k.get() == o; });
        if (already) continue;
        kept.emplace_back(o);
        Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& x) { x.OnPointerEnter(e); });
    }
    p.hovered = std::move(kept);
}

// ---- Focus navigation ----

Selectable* UISystem::selected() const {
    // A disabled element reads as no focus, but selected_ keeps it, so the focus is back if the
    // element is enabled again.
    Selectable* s = selected_.get();
    return s && s->isActiveAndEnabled() ? s : nullptr;
}

void UISystem::SetSelected(Selectable* s) {
    Selectable* old = selected_.get();
    if (old == s) return;
    // Assigned before the refreshes, so that both elements see the new focus.
    selected_ = s;
    if (old) old->RefreshState();
    if (s) s->RefreshState();
}

std::vector<Selectable*> UISystem::navigables() const {
    std::vector<Selectable*> out;
    for (const Ref<Selectable>& s : navigables_)
        if (Selectable* live = s.get(); live && live->IsInteractable()) out.push_back(live);
    return out;
}

void UISystem::SelectFirst() {
    std::vector<Selectable*> all = navigables();
    if (all.empty()) return;
    // A canvas's firstSelected counts only while it is reachable; otherwise the first element in
    // draw order gets the focus.
    for (Canvas* c : Canvas::allCanvases())
        if (Selectable* first = c->firstSelected.get();
            first && std::find(all.begin(), all.end(), first) != all.end()) {
            SetSelected(first);
            return;
        }
    SetSelected(all.front());
}

void UISystem::Navigate(Vector2 direction) {
    std::vector<Selectable*> all = navigables();
    Selectable* from = selected();
    if (from) {
        bool used = false;
        // The focused element may use the move itself, as a slider would; once one handler has
        // used it, the others aren't asked.
        Execute<IMoveHandler>(from->gameObject(),
                              [&](IMoveHandler& h) { used = used || h.OnMove(direction); });
        if (used) return;
    }
    // Focus on something no longer reachable can't serve as a starting point, so navigation starts
    // afresh.
    if (!from || std::find(all.begin(), all.end(), from) == all.end()) {
        SelectFirst();
        return;
    }
    auto* fromRt = from->GetComponent<RectTransform>();
    if (!fromRt) return;
    Vector2 origin = fromRt->screenPivot();
    Vector2 dir = direction.normalized();
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (Selectable* s : all) {
        if (s == from) continue;
        auto* rt = s->GetComponent<RectTransform>();
        if (!rt) continue;
        Vector2 v = rt->screenPivot() - origin;
        float along = Vector2::Dot(dir, v);
        // Drops elements behind or exactly sideways, and those sharing the origin, which would
        // otherwise divide by zero below.
        if (!(along > 0.0f)) continue;
        // Straight ahead and near beats far or off to the side.
        float score = along / v.sqrMagnitude();
        // Moving right, an element at (100, 0) scores 100 / 10000 = 0.01, one at (200, 0) scores
        // 0.005 and one at (50, 50) scores 50 / 5000 = 0.01. On a tie the earlier in draw order
        // stays.
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    if (best) SetSelected(best);
}

void UISystem::Submit() {
    // Enter / pad A on a menu nobody has moved through yet: focus its first button, press nothing.
    if (!selected()) {
        SelectFirst();
        return;
    }
    // A focused element that isn't interactable keeps the focus but swallows the submit.
    if (Selectable* s = selected(); s && s->IsInteractable())
        Execute<ISubmitHandler>(s->gameObject(), [](ISubmitHandler& h) { h.OnSubmit(); });
}

void UISystem::Cancel() {
    GameObject* from = selected() ? selected()->gameObject() : nullptr;
    // Climbs from the focused object until a handler answers true; without focus nothing happens.
    for (GameObject* o = from; o; o = o->parent()) {
        bool handled = false;
        Execute<ICancelHandler>(o, [&](ICancelHandler& h) { handled = handled || h.OnCancel(); });
        if (handled) return;
    }
}

void UISystem::ProcessNavigation() {
    // With nothing focusable on screen, no key is read here.
    if (navigables_.empty() || navigationSuspended_) return;
    Vector2 dir;
    if (Input::GetKeyDown(KeyCode::UpArrow) || Input::GetKeyDown(KeyCode::JoystickButton11)) dir = {0, 1};
    if (Input::GetKeyDown(KeyCode::DownArrow) || Input::GetKeyDown(KeyCode::JoystickButton12)) dir = {0, -1};
    if (Input::GetKeyDown(KeyCode::LeftArrow) || Input::GetKeyDown(KeyCode::JoystickButton13)) dir = {-1, 0};
    if (Input::GetKeyDown(KeyCode::RightArrow) || Input::GetKeyDown(KeyCode::JoystickButton14)) dir = {1, 0};
    // At most one move per frame: when several keys go down together the last test above wins, so
    // Up with Right moves right.
    if (dir.x != 0.0f || dir.y != 0.0f) Navigate(dir);
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter) ||
        Input::GetKeyDown(KeyCode::JoystickButton0))
        Submit();
    if (selected() && (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickButton1)))
        Cancel();
}

} // namespace crumple
