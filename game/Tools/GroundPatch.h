#pragma once
// A flat rectangle of ground built at creation: a triangle-mesh collider (and the visible mesh when the
// object has a mesh filter) of Size metres on the object's local x/z plane, centred on its origin. Tilt
// the object for slopes; pair it with a ground entity for its surface. Level geometry is made of these and
// planes, never of huge boxes (ray tests against those lose precision far from their centre).
#include "engine/core/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldRegistry.h"

namespace crumple {

class GroundPatch : public Behaviour {
    CRUMPLE_COMPONENT(GroundPatch)
public:
    Vector2 Size{10.0f, 10.0f}; // width (local x) and length (local z), metres
    int Cells = 1;              // grid cells along the longer side, so long strips keep small triangles

    void Awake() override;

    static void Fields(FieldSet<GroundPatch>& f) {
        f.Add("Size", &GroundPatch::Size);
        f.Add("Cells", &GroundPatch::Cells);
    }
};

} // namespace crumple
