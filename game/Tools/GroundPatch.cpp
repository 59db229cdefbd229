/*
 * Builds a flat mesh from Size and Cells when the object awakes and gives it to the collider for
 * contact and, if there is one, to the mesh filter for display.
 */
#include "game/Tools/GroundPatch.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshFilter.h"
#include <algorithm>
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(GroundPatch)

void GroundPatch::Awake() {
    // The !(x > 0) form also refuses NaN.
    if (!(Size.x > 0.0f) || !(Size.y > 0.0f) || !std::isfinite(Size.x) || !std::isfinite(Size.y)) {
        Log::Error("[{0}] GroundPatch with a size of {1} x {2} m builds nothing", name(), Size.x, Size.y);
        return;
    }
    // Cells below 1 count as 1. A size of 4 x 100 with 25 cells gives one row of 25 squares, 4 m
    // each.
    int cells = std::max(1, Cells);
    bool alongZ = Size.y >= Size.x;
    MeshPtr mesh = MeshFactory::Plane(Size.x, Size.y, alongZ ? 1 : cells, alongZ ? cells : 1);
    if (auto* collider = GetComponent<MeshCollider>()) {
        std::vector<int> triangles;
        for (uint32_t index : mesh->triangles())
            triangles.push_back(static_cast<int>(index));
        collider->SetMesh(mesh->vertices(), std::move(triangles));
    } else {
        Log::Error("[{0}] GroundPatch without MeshCollider", name());
    }
    if (auto* filter = GetComponent<MeshFilter>()) filter->SetSharedMesh(mesh);
}

} // namespace crumple
