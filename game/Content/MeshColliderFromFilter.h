#pragma once
// Gives the mesh collider on this object the triangles of the mesh filter's mesh at creation, so level
// geometry authored as a mesh asset ("@meshes/...") collides as it is drawn. The physics layer knows no
// meshes of the renderer, so the hand-over happens here, in game code.
#include "engine/scene/Behaviour.h"

namespace crumple {

class MeshColliderFromFilter : public Behaviour {
    CRUMPLE_COMPONENT(MeshColliderFromFilter)
public:
    void Awake() override;
};

} // namespace crumple
