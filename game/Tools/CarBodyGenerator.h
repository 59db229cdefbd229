#pragma once
// The generated car body: a loft dense enough to dent, with its panels (doors, hood, trunk, bumpers) as
// separate meshes. Mesh files reach it as {"generator": "CarBody", "part": "Hood"}. Sizes in metres.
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

class CarBodyGenerator {
public:
    static CarBodyMeshes Build(const CarBodySettings& settings = {});
};

} // namespace crumple
