#pragma once
// The cabin a driver sits in, as its own meshes beside the car body (the body is a shell seen from
// outside): dashboard with an instrument binnacle and two dial faces, seats, floor, door cards, pillars,
// roof lining and mirrors in one mesh, and a steering wheel in another that the car turns with its
// steering. Sized from the same settings as the body so the two fit. Mesh files reach it as
// {"generator": "Cockpit", "part": "Interior" | "SteeringWheel", "length": 4.6, "width": 1.8}.
#include "engine/core/Vector3.h"
#include "engine/render/Mesh.h"

namespace crumple {

struct CockpitSettings {
    float length = 4.6f; // the body's length and width, metres
    float width = 1.8f;
    float roofHeight = 1.42f; // as the body's
    float beltHeight = 0.95f;
    float driverX = -0.36f; // the driver's seat centre across the car (left-hand drive)
    float floorHeight = 0.45f;
    float wheelRadius = 0.18f; // steering-wheel rim
};

// Sub-meshes of the interior, one material slot each.
enum class CockpitSlot { Trim = 0, Seat = 1, Lining = 2, Mirror = 3, Dial = 4 };

struct CockpitLayout {
    Vector3 speedDial; // centres of the two dial faces, in the car's frame; the faces look back at the driver
    Vector3 revDial;
    float dialRadius;
};

class CockpitGenerator {
public:
    static MeshPtr Interior(const CockpitSettings& settings = {});
    // In the steering wheel's own frame: the rim lies in the local X/Y plane around the Z axis (the axis
    // the car turns it about), the driver on the -Z side.
    static MeshPtr SteeringWheel(const CockpitSettings& settings = {});
    static CockpitLayout Layout(const CockpitSettings& settings = {});
};

} // namespace crumple
