#pragma once
// Procedural meshes for test scenes and generated content: low-poly primitives with flat normals and a
// car body that is dense enough to dent, with its panels (doors, hood, trunk, bumpers) as separate meshes.
// Sizes in metres; every mesh is centred on its own origin unless stated.
#include "engine/render/Mesh.h"
#include <string>
#include <vector>

namespace crumple {

struct CarBodySettings {
    float length = 4.2f;
    float width = 1.8f;
    float roofHeight = 1.42f; // top of the roof above the ground
    float beltHeight = 0.95f; // where the side windows start
    float groundClearance = 0.42f;
    float wheelRadius = 0.36f;
    float wheelBase = 2.6f; // distance between the axles
    int sections = 48;      // slices along the length (vertex density)
    int profileDetail = 3;  // subdivisions of each stretch of the cross-section
};

// A panel mesh in its own frame: its origin is the hinge (or the centre when it has none), placed at
// `localPosition` in the body's frame. `hingeAxis` is zero for parts that simply fall off.
struct CarPanel {
    std::string name;
    MeshPtr mesh;
    Vector3 localPosition;
    Vector3 hingeAxis;
};

struct CarBodyMeshes {
    MeshPtr body;                        // sub-mesh 0 paint, sub-mesh 1 glass
    std::vector<CarPanel> panels;        // "Hood", "Trunk", "DoorFrontLeft", … "BumperFront", "BumperRear"
    std::vector<Vector3> wheelPositions; // front-left, front-right, rear-left, rear-right (wheel centres)
};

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
    static CarBodyMeshes CarBody(const CarBodySettings& settings = {});
};

} // namespace crumple
