#pragma once
// A row of one repeated roadside prop (posts, boards, barriers, trees, cones), authored as one object
// instead of hundreds: at creation it places `count` copies of its mesh every `spacing` metres from its own
// position along its local forward axis, at each of the `lateral` offsets to its right (negative: left).
// Copies share the mesh and materials, so the renderer draws each row in a few instanced calls. Optional
// jitter (reproducible from `seed`) keeps rows of trees from looking planted by a machine; `solid` gives
// each copy a box collider of the mesh's size, so cars hit them.
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/FieldRegistry.h"
#include <vector>

namespace crumple {

class PropRow : public Behaviour {
    CRUMPLE_COMPONENT(PropRow)
public:
    MeshPtr mesh;
    std::vector<MaterialPtr> materials;
    int count = 10;
    float spacing = 10.0f;            // metres between copies along the row
    std::vector<float> lateral{0.0f}; // metres to the right of the row's line, one copy at each
    Vector3 offset;                   // local offset of every copy (e.g. its height)
    Vector3 rotation;                 // Euler degrees of every copy before its yaw (upright cylinders)
    Vector3 scale = Vector3::one();   // size of every copy before the jitter
    float jitter = 0.0f;              // metres of random shift along and across
    float yawJitter = 0.0f;           // degrees of random turn
    float scaleJitter = 0.0f;         // share of random size change (0.2: 0.8..1.2)
    bool facesRow = false;            // copies on the left turn round to face the row's line
    bool solid = false;
    bool castShadows = true;
    int seed = 1;

    static constexpr int kMaxCopies = 4000;

    void Awake() override;
    int placed() const { return placed_; }

    static void Fields(FieldSet<PropRow>& f) {
        f.Add("mesh", &PropRow::mesh);
        f.Add("materials", &PropRow::materials);
        f.Add("count", &PropRow::count);
        f.Add("spacing", &PropRow::spacing);
        f.Add("lateral", &PropRow::lateral);
        f.Add("offset", &PropRow::offset);
        f.Add("rotation", &PropRow::rotation);
        f.Add("scale", &PropRow::scale);
        f.Add("jitter", &PropRow::jitter);
        f.Add("yawJitter", &PropRow::yawJitter);
        f.Add("scaleJitter", &PropRow::scaleJitter);
        f.Add("facesRow", &PropRow::facesRow);
        f.Add("solid", &PropRow::solid);
        f.Add("castShadows", &PropRow::castShadows);
        f.Add("seed", &PropRow::seed);
    }

private:
    int placed_ = 0;
};

} // namespace crumple
