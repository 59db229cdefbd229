#pragma once
// Base of everything drawn: an enabled flag, a material per sub-mesh slot, a per-renderer property block,
// a world-space box and its visibility. `isVisible` is worked out when asked, from the cameras as they are
// then, so it gives the same answer in a headless run (which culls nothing) as in a drawn one; the
// back-end draws from the flag that culling sets each drawn frame.
#include "engine/core/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldRegistry.h"
#include <memory>
#include <vector>

namespace crumple {

class RenderRegistry;

class Renderer : public Component {
public:
    Renderer() = default;
    Renderer(const Renderer& other);
    ~Renderer() override;

    // World-space box (the local box carried through the object's full transform).
    Bounds bounds() const;
    // Box in the object's local space; empty (zero size at the origin) when there is nothing to draw.
    virtual Bounds localBounds() const { return {}; }
    // True when the renderer is on and inside the view of some enabled camera whose mask has its layer.
    bool isVisible() const;
    // What the last drawn frame's culling found (false in headless runs, which cull nothing).
    bool inDrawnView() const { return visible_; }

    // The shared material array (assets, possibly used by other renderers too).
    const std::vector<MaterialPtr>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<MaterialPtr> materials);
    MaterialPtr sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void SetSharedMaterial(MaterialPtr material);
    // This renderer's own copies: the first call replaces each shared material by a private copy.
    const std::vector<MaterialPtr>& materials();
    void SetMaterials(std::vector<MaterialPtr> materials) { SetSharedMaterials(std::move(materials)); }
    MaterialPtr material();

    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }
    bool HasPropertyBlock() const { return !block_.isEmpty(); }

    bool castShadows = true;
    bool receiveShadows = true;

    // Authored fields shared by every renderer ("materials": ["@materials/paint.json", …]).
    static void Fields(FieldSet<Renderer>& f) {
        f.AddProperty("materials", &Renderer::sharedMaterials, &Renderer::SetSharedMaterials);
        f.Add("castShadows", &Renderer::castShadows);
        f.Add("receiveShadows", &Renderer::receiveShadows);
    }

    // Engine use: culling writes the drawn-view flag.
    void SetVisible(bool value) { visible_ = value; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderRegistry;
    std::vector<MaterialPtr> materials_;
    bool materialsInstanced_ = false;
    MaterialPropertyBlock block_;
    bool visible_ = false;
    std::weak_ptr<RenderRegistry> registry_;
    // The world transform of the last bounds() call, kept while no transform up the chain changed: culling
    // asks for every renderer's box every frame, and most of them never move.
    mutable unsigned worldSignature_ = 0;
    mutable bool hasWorld_ = false;
    mutable float world_[12] = {};
    int registryIndex_ = -1;
};

} // namespace crumple
