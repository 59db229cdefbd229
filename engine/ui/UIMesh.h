#pragma once
// What a graphic draws into during batching: quads in its own rectangle's space (canvas units), mapped
// to screen pixels and appended to the frame's overlay batch with the UI atlas as texture.
#include "engine/render/OverlayBatch.h"
#include "engine/ui/Affine2D.h"
#include <array>

namespace crumple {

class UIMesh {
public:
    UIMesh(OverlayBatch* batch, TexturePtr atlas) : batch_(batch), atlas_(std::move(atlas)) {}

    void SetTransform(const Affine2D& toScreen) { toScreen_ = toScreen; }
    const Affine2D& toScreen() const { return toScreen_; }
    // Screen pixels per local unit (for rasterising text at the size it shows).
    float pixelsPerUnit() const { return toScreen_.scaleY(); }

    // An axis-aligned rectangle in local space showing `uv` of the atlas.
    void AddRect(const Rect& local, const Rect& uv, Color color);
    // Free corners (bottom-left, top-left, top-right, bottom-right) in local space.
    void AddQuad(const std::array<Vector2, 4>& local, const std::array<Vector2, 4>& uvs, Color color);

    int quadsAdded() const { return added_; }

private:
    OverlayBatch* batch_;
    TexturePtr atlas_;
    Affine2D toScreen_;
    int added_ = 0;
};

} // namespace crumple
