#pragma once
// Procedural low-poly primitives with flat normals for test scenes and generated content. Sizes in metres;
// every mesh is centred on its own origin unless stated. Game-specific shapes (car bodies) live with the
// game and reach mesh files through MeshAsset::RegisterGenerator.
#include "engine/render/Mesh.h"

namespace crumple {

class MeshFactory {
public:
    static MeshPtr Box(Vector3 size);
    static MeshPtr Sphere(float radius, int segments = 16, int rings = 10);
    // Axis along X (a wheel rolling along Z); segments around the rim.
    static MeshPtr Cylinder(float radius, float width, int segments = 20);
    // Flat grid on y = 0 centred on the origin, cellsX × cellsZ quads.
    static MeshPtr Plane(float width, float depth, int cellsX = 1, int cellsZ = 1);
    // Wedge rising along +Z from 0 to `height`, base centred on the origin.
    static MeshPtr Ramp(float width, float length, float height);
};

} // namespace crumple
