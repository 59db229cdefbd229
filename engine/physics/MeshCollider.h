#pragma once
// Collision geometry from a triangle list. Convex: the hull of the vertices (works on dynamic bodies).
// Not convex: the exact triangles (static geometry; on a dynamic body it falls back to the hull).
// Assigning the mesh again rebuilds the shape, so bent car bodies collide as they look.
#include "engine/physics/Collider.h"
#include <memory>
#include <vector>

namespace crumple {

class MeshCollider final : public Collider {
    CRUMPLE_COMPONENT(MeshCollider)
public:
    static void Fields(FieldSet<MeshCollider>& f) {
        f.Base<Collider>();
        f.AddProperty("convex", &MeshCollider::convex, &MeshCollider::SetConvex);
    }
    using VertexList = std::shared_ptr<const std::vector<Vector3>>;
    using IndexList = std::shared_ptr<const std::vector<int>>;

    // Vertices in the object's local space; three indices per triangle. The lists are shared, not copied.
    void SetMesh(VertexList vertices, IndexList triangles);
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    void ClearMesh();
    bool hasMesh() const { return vertices_ && !vertices_->empty(); }
    const VertexList& vertices() const { return vertices_; }
    const IndexList& triangles() const { return triangles_; }

    bool convex() const { return convex_; }
    void SetConvex(bool value);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;

private:
    VertexList vertices_;
    IndexList triangles_;
    bool convex_ = false;
};

} // namespace crumple
