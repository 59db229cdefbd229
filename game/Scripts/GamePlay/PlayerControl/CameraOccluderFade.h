#pragma once
// Moving bodies between the chase camera and the car (crates, other cars) are not allowed to pull the
// camera in, which would make it jump as they pass; they are drawn see-through instead while they stand
// in the way, and get their own materials back once they are clear.
#include "engine/render/Material.h"
#include "engine/scene/Object.h"
#include <span>
#include <vector>

namespace crumple {

class GameObject;
class Renderer;

class CameraOccluderFade {
public:
    static constexpr float kFadedOpacity = 0.25f; // what is left of a body in the way

    // Fades every renderer of `occluders` (scene objects, each with its children) and restores the rest.
    void Update(std::span<GameObject* const> occluders);
    // Gives every faded renderer its own materials back.
    void RestoreAll();
    bool IsFaded(const Renderer& renderer) const;
    size_t fadedCount() const { return faded_.size(); }

private:
    struct Faded {
        Ref<Renderer> renderer;
        std::vector<MaterialPtr> original;
        bool inTheWay = false;
    };
    void Fade(Renderer& renderer);

    std::vector<Faded> faded_;
};

} // namespace crumple
