/*
 * Turns the stored vertex and index lists into a Bullet collision shape. The setters only swap the
 * shared lists or the convex flag and mark the shape dirty; CreateShape later validates the lists
 * and builds either a convex hull or a bounding-volume tree over the exact triangles. Scale is
 * baked into a fresh copy of the points, so the shared lists stay unscaled. A null shape means
 * there is no mesh or it was refused.
 */
#include "engine/physics/MeshCollider.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/FieldRegistry.h"
#include <LinearMath/btConvexHullComputer.h>
#include <cmath>

namespace crumple {

CRUMPLE_REGISTER_COMPONENT(MeshCollider)
namespace {

// Bullet's triangle mesh points into its vertex and index arrays: keep them with the shape.
struct TriangleData {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    btTriangleIndexVertexArray array;
};

// Listed as the first base so the data exists before btBvhTriangleMeshShape is constructed from
// it, and is destroyed after it. A plain member would be initialised too late.
struct TriangleDataHolder {
    std::unique_ptr<TriangleData> data;
};

class OwnedTriangleMeshShape : private TriangleDataHolder, public btBvhTriangleMeshShape {
public:
    explicit OwnedTriangleMeshShape(std::unique_ptr<TriangleData> d)
        : TriangleDataHolder{PrepareArray(std::move(d))}, btBvhTriangleMeshShape(&data->array, true) {}

private:
    // The raw pointers stored here survive the return: moving the unique_ptr does not move the
    // TriangleData. Its vectors must not be resized afterwards.
    static std::unique_ptr<TriangleData> PrepareArray(std::unique_ptr<TriangleData> d) {
        btIndexedMesh mesh;
        mesh.m_numTriangles = static_cast<int>(d->indices.size() / 3);
        mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(d->indices.data());
        // Strides are in bytes: three 4-byte indices make 12.
        mesh.m_triangleIndexStride = 3 * sizeof(int);
        mesh.m_numVertices = static_cast<int>(d->vertices.size() / 3);
        mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(d->vertices.data());
        mesh.m_vertexStride = 3 * sizeof(btScalar);
        d->array.addIndexedMesh(mesh, PHY_INTEGER);
        return d;
    }
};

// `triangles` may be null when `needTriangles` is false; a hull needs points only.
bool ValidMesh(const std::vector<Vector3>& vertices, const std::vector<int>* triangles, bool needTriangles,
               const std::string& name) {
    for (const Vector3& v : vertices)
        if (!v.IsFinite()) {
            Log::Error("[{0}] MeshCollider mesh has a vertex that is not finite", name);
            return false;
        }
    if (!needTriangles) return true;
    // A list of 7 indices is refused, since 7 % 3 leaves 1.
    if (!triangles || triangles->size() < 3 || triangles->size() % 3 != 0) {
        Log::Error("[{0}] MeshCollider mesh has no whole triangles", name);
        return false;
    }
    // Bullet looks vertices up by these indices without a range check; with 4 vertices only 0..3
    // pass.
    for (int i : *triangles)
        if (i < 0 || i >= static_cast<int>(vertices.size())) {
            Log::Error("[{0}] MeshCollider mesh has triangle index {1} outside its {2} vertices", name, i,
                       vertices.size());
            return false;
        }
    return true;
}

} // namespace

void MeshCollider::SetMesh(VertexList vertices, IndexList triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    MarkShapeDirty();
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    SetMesh(std::make_shared<const std::vector<Vector3>>(std::move(vertices)),
            std::make_shared<const std::vector<int>>(std::move(triangles)));
}

void MeshCollider::ClearMesh() {
    vertices_.reset();
    triangles_.reset();
    MarkShapeDirty();
}

void MeshCollider::SetConvex(bool value) {
    if (convex_ == value) return;
    convex_ = value;
    MarkShapeDirty();
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(Vector3 scale) const {
    if (!hasMesh()) return nullptr;
    // A body cannot carry exact triangles: its mesh collider collides as the hull.
    bool hull = convex_ || attachedRigidbody() != nullptr;
    if (!ValidMesh(*vertices_, triangles_.get(), !hull, name())) return nullptr;
    if (hull) {
        std::vector<btScalar> points;
        points.reserve(vertices_->size() * 3);
        for (const Vector3& v : *vertices_) {
            Vector3 p = Vector3::Scale(v, scale);
            points.insert(points.end(), {p.x, p.y, p.z});
        }
        // Only the hull's corners: many-vertex hulls are slow to collide.
        btConvexHullComputer computer;
        // The two zeros ask for no shrinking of the hull.
        computer.compute(points.data(), 3 * sizeof(btScalar), static_cast<int>(vertices_->size()), 0.0f,
                         0.0f);
        auto shape = std::make_unique<btConvexHullShape>();
        if (computer.vertices.size() > 0) {
            for (int i = 0; i < computer.vertices.size(); ++i)
                shape->addPoint(computer.vertices[i], false);
        } else {
            // When the computer returns no corners, every scaled input point goes into the shape
            // instead.
            for (size_t i = 0; i < vertices_->size(); ++i)
                shape->addPoint(btVector3(points[3 * i], points[3 * i + 1], points[3 * i + 2]), false);
        }
        // Bullet grows a hull by its margin: keep that small so the body rests on its vertices.
        shape->setMargin(0.005f);
        // addPoint was told not to update the bounds, and the cached box includes the margin, so
        // this comes after both.
        shape->recalcLocalAabb();
        return shape;
    }
    auto data = std::make_unique<TriangleData>();
    data->vertices.reserve(vertices_->size() * 3);
    for (const Vector3& v : *vertices_) {
        Vector3 s = Vector3::Scale(v, scale);
        data->vertices.insert(data->vertices.end(), {s.x, s.y, s.z});
    }
    // Copied because the shape keeps pointers into its own arrays, whatever happens to the shared
    // list.
    data->indices = *triangles_;
    return std::make_unique<OwnedTriangleMeshShape>(std::move(data));
}

} // namespace crumple
