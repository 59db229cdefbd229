/*
 * Swaps the materials of renderers in the way for fainter copies and puts the originals back
 * later. Each Update clears the inTheWay marks, lets Fade set them again for what is still listed,
 * then restores and drops the unmarked entries. The originals wait in faded_ meanwhile.
 */
#include "game/Scripts/GamePlay/PlayerControl/CameraOccluderFade.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include <algorithm>

namespace crumple {

bool CameraOccluderFade::IsFaded(const Renderer& renderer) const {
    return std::any_of(faded_.begin(), faded_.end(),
                       [&](const Faded& f) { return f.renderer.get() == &renderer; });
}

void CameraOccluderFade::Update(std::span<GameObject* const> occluders) {
    for (Faded& f : faded_)
        f.inTheWay = false;
    for (GameObject* occluder : occluders) {
        if (!occluder) continue;
        for (Renderer* renderer : occluder->GetComponentsInChildren<Renderer>())
            Fade(*renderer);
    }
    for (Faded& f : faded_)
        if (!f.inTheWay && f.renderer) f.renderer->SetSharedMaterials(std::move(f.original));
    // Runs after the restore, which has moved the originals out of these entries; entries whose
    // renderer is gone leave too.
    std::erase_if(faded_, [](const Faded& f) { return !f.inTheWay || !f.renderer; });
}

void CameraOccluderFade::Fade(Renderer& renderer) {
    for (Faded& f : faded_)
        if (f.renderer.get() == &renderer) {
            // Fading twice would store the faint copies as originals and cut alpha again, 0.25 to
            // 0.0625.
            f.inTheWay = true;
            return;
        }
    Faded f{Ref<Renderer>(&renderer), renderer.sharedMaterials(), true};
    std::vector<MaterialPtr> seeThrough;
    for (const MaterialPtr& material : f.original) {
        // Copied because other renderers may share the material; an empty slot gets a new one,
        // keeping slots aligned.
        auto copy = std::make_shared<Material>(material ? *material : Material("Faded"));
        // Already see-through (glass, ghosts) stays as it is, only fainter.
        if (copy->blendMode == BlendMode::Opaque) copy->blendMode = BlendMode::Transparent;
        copy->color.a *= kFadedOpacity;
        seeThrough.push_back(std::move(copy));
    }
    renderer.SetSharedMaterials(std::move(seeThrough));
    faded_.push_back(std::move(f));
}

void CameraOccluderFade::RestoreAll() {
    for (Faded& f : faded_)
        if (f.renderer) f.renderer->SetSharedMaterials(std::move(f.original));
    faded_.clear();
}

} // namespace crumple
