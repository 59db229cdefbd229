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
    // Share of the slices drawn towards nose and tail, 0 (even) .. 1: the ends are where cars dent most.
    float endDensity = 0.0f;
    // Windows as their own meshes (breakable panes, door windows travelling with their doors) instead of the
    // body's second sub-mesh.
    bool separateGlass = false;
    // A pickup: the roof ends behind the front doors and the rear half is an open bed this deep (m) below
    // the belt line; 0 is a closed saloon.
    float bedDepth = 0.0f;
};

// A panel mesh in its own frame: its origin is the hinge (or the centre when it has none), placed at
// `localPosition` in the body's frame. `hingeAxis` is zero for parts that simply fall off.
struct CarPanel {
    std::string name;
    MeshPtr mesh;
    Vector3 localPosition;
    Vector3 hingeAxis;
};

// A window pane; `parent` names the panel it sits in ("" for the body), and `localPosition` is relative to
// that panel's origin.
struct CarGlass {
    std::string name;
    std::string parent;
    MeshPtr mesh;
    Vector3 localPosition;
};

struct CarBodyMeshes {
    MeshPtr body;                 // sub-mesh 0 paint, sub-mesh 1 glass (unless separateGlass)
    std::vector<CarPanel> panels; // "Hood", "Trunk", "DoorFrontLeft", … "BumperFront", "BumperRear"
    std::vector<CarGlass> glass;  // with separateGlass: "GlassFront", "GlassRear", "GlassDoorFrontLeft" …
    MeshPtr collision;            // a coarse closed hull of the body with shared corners, for colliders
    std::vector<Vector3> wheelPositions; // front-left, front-right, rear-left, rear-right (wheel centres)
};

class CarBodyGenerator {
public:
    static CarBodyMeshes Build(const CarBodySettings& settings = {});
    // One named piece ("Body", a panel, a pane or "Collision"), built alone; null for an unknown name.
    static MeshPtr BuildPart(const CarBodySettings& settings, const std::string& part);
    static std::vector<std::string> PartNames(const CarBodySettings& settings);
};

} // namespace crumple
