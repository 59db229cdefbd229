#include "game/Content/CockpitGenerator.h"
#include "engine/core/Mathf.h"
#include "engine/render/MeshAsset.h"
#include "engine/render/MeshBuilder.h"
#include "engine/scene/JsonValues.h"
#include <cmath>
#include <nlohmann/json.hpp>

namespace crumple {
namespace {

constexpr float kDoorThickness = 0.1f;   // from the body's side to the inside of the door card
constexpr float kPillarWidth = 0.09f;    // as seen from inside
constexpr float kInset = 0.035f;         // interior surfaces sit this far inside the body shell
constexpr float kWindshieldBaseU = 0.5f; // share of the half length where the body's glass meets the hood
constexpr float kWindshieldTopU = 0.18f; // … and the roof
constexpr float kRearWindowTopU = -0.44f;
constexpr float kRearWindowBaseU = -0.72f;

int Slot(CockpitSlot s) {
    return static_cast<int>(s);
}

// An axis-aligned box with its faces looking out.
void Box(MeshBuilder& b, Vector3 centre, Vector3 size, CockpitSlot slot) {
    Vector3 h = size * 0.5f;
    auto p = [&](float sx, float sy, float sz) { return centre + Vector3(sx * h.x, sy * h.y, sz * h.z); };
    int s = Slot(slot);
    b.Quad(p(-1, 1, -1), p(1, 1, -1), p(1, 1, 1), p(-1, 1, 1), Vector3::up(), s);
    b.Quad(p(-1, -1, -1), p(-1, -1, 1), p(1, -1, 1), p(1, -1, -1), Vector3::down(), s);
    b.Quad(p(-1, -1, -1), p(1, -1, -1), p(1, 1, -1), p(-1, 1, -1), Vector3::back(), s);
    b.Quad(p(-1, -1, 1), p(-1, 1, 1), p(1, 1, 1), p(1, -1, 1), Vector3::forward(), s);
    b.Quad(p(-1, -1, -1), p(-1, 1, -1), p(-1, 1, 1), p(-1, -1, 1), Vector3::left(), s);
    b.Quad(p(1, -1, -1), p(1, -1, 1), p(1, 1, 1), p(1, 1, -1), Vector3::right(), s);
}

// A flat disc (polygon) facing `facing`.
void Disc(MeshBuilder& b, Vector3 centre, Vector3 right, Vector3 up, float radius, Vector3 facing,
          CockpitSlot slot, int sides = 16) {
    for (int i = 0; i < sides; ++i) {
        float a0 = 2.0f * Mathf::PI * i / sides, a1 = 2.0f * Mathf::PI * (i + 1) / sides;
        Vector3 p0 = centre + (right * std::cos(a0) + up * std::sin(a0)) * radius;
        Vector3 p1 = centre + (right * std::cos(a1) + up * std::sin(a1)) * radius;
        b.Tri(centre, p0, p1, facing, Slot(slot));
    }
}

// A strip between two lines (a0-a1 and b0-b1) looking towards `inward`, in `pieces` quads.
void Strip(MeshBuilder& b, Vector3 a0, Vector3 a1, Vector3 b0, Vector3 b1, Vector3 inward, CockpitSlot slot) {
    b.Quad(a0, a1, b1, b0, inward, Slot(slot));
}

struct Cabin {
    explicit Cabin(const CockpitSettings& s) : s(s), half(s.length * 0.5f) {}
    const CockpitSettings& s;
    float half;
    float Z(float u) const { return u * half; }
    float Inner() const { return s.width * 0.5f - kDoorThickness; } // inside face of the doors
    float BeltAt(float u) const { return s.beltHeight - 0.03f * std::max(0.0f, u) / 0.55f; }
    float RoofIn() const { return s.roofHeight - kInset - 0.02f; }
    float RoofHalf() const { return s.width * 0.5f * 0.78f - 0.1f - kInset; } // the body's roof edge, inset
};

void Dashboard(MeshBuilder& b, const Cabin& c) {
    float zBack = 0.52f, zFront = c.Z(kWindshieldBaseU) - 0.02f;
    float inner = c.Inner() - 0.01f;
    float top = c.BeltAt(kWindshieldBaseU) + 0.04f;
    // The top slopes down to the windshield; the face towards the driver carries the dials.
    Vector3 bl(-inner, top, zBack), br(inner, top, zBack), fl(-inner, top - 0.06f, zFront),
        fr(inner, top - 0.06f, zFront);
    b.Quad(bl, br, fr, fl, Vector3::up(), Slot(CockpitSlot::Trim));
    float bottom = c.s.floorHeight + 0.2f;
    b.Quad(Vector3(-inner, bottom, zBack + 0.12f), Vector3(inner, bottom, zBack + 0.12f), br, bl,
           Vector3::back(), Slot(CockpitSlot::Trim));
    // Binnacle: a hood over the dials in front of the driver.
    float x = c.s.driverX;
    Box(b, Vector3(x, top + 0.045f, zBack + 0.06f), Vector3(0.46f, 0.09f, 0.14f), CockpitSlot::Trim);
    // Centre console down to the floor between the seats.
    Box(b, Vector3(0.0f, (c.s.floorHeight + bottom) * 0.5f + 0.05f, zBack + 0.05f),
        Vector3(0.26f, bottom - c.s.floorHeight + 0.1f, 0.45f), CockpitSlot::Trim);
    Box(b, Vector3(0.0f, c.s.floorHeight + 0.12f, -0.2f), Vector3(0.2f, 0.24f, 0.9f), CockpitSlot::Trim);
}

void Dials(MeshBuilder& b, const CockpitLayout& l) {
    for (Vector3 centre : {l.speedDial, l.revDial})
        Disc(b, centre, Vector3::right(), Vector3::up(), l.dialRadius, Vector3::back(), CockpitSlot::Dial);
}

void Seat(MeshBuilder& b, float x, float z, float floor) {
    Box(b, Vector3(x, floor + 0.18f, z + 0.1f), Vector3(0.5f, 0.14f, 0.5f), CockpitSlot::Seat);   // cushion
    Box(b, Vector3(x, floor + 0.55f, z - 0.2f), Vector3(0.5f, 0.62f, 0.12f), CockpitSlot::Seat);  // back
    Box(b, Vector3(x, floor + 0.95f, z - 0.22f), Vector3(0.26f, 0.18f, 0.1f), CockpitSlot::Seat); // head rest
    Box(b, Vector3(x, floor + 0.055f, z + 0.1f), Vector3(0.42f, 0.11f, 0.42f), CockpitSlot::Trim); // base
}

void Seats(MeshBuilder& b, const Cabin& c) {
    float floor = c.s.floorHeight;
    Seat(b, c.s.driverX, -0.15f, floor);
    Seat(b, -c.s.driverX, -0.15f, floor);
    // The rear bench, across the car.
    Box(b, Vector3(0.0f, floor + 0.18f, -0.95f), Vector3(c.Inner() * 2.0f - 0.1f, 0.14f, 0.5f),
        CockpitSlot::Seat);
    Box(b, Vector3(0.0f, floor + 0.5f, -1.25f), Vector3(c.Inner() * 2.0f - 0.1f, 0.6f, 0.14f),
        CockpitSlot::Seat);
}

void Shell(MeshBuilder& b, const Cabin& c) {
    float inner = c.Inner(), floor = c.s.floorHeight;
    float zFront = c.Z(kWindshieldBaseU), zRear = c.Z(kRearWindowBaseU);
    // Floor and the door cards up to the window sills.
    b.Quad(Vector3(-inner, floor, zRear), Vector3(inner, floor, zRear), Vector3(inner, floor, zFront),
           Vector3(-inner, floor, zFront), Vector3::up(), Slot(CockpitSlot::Trim));
    for (float side : {-1.0f, 1.0f}) {
        float x = side * inner;
        float belt0 = c.BeltAt(0.0f) - 0.02f;
        b.Quad(Vector3(x, floor, zRear), Vector3(x, belt0, zRear), Vector3(x, belt0, zFront),
               Vector3(x, floor, zFront), Vector3(-side, 0, 0), Slot(CockpitSlot::Trim));
        // The sill: a ledge from the door card out to the glass.
        float out = side * (c.s.width * 0.5f - kInset);
        b.Quad(Vector3(x, belt0, zRear), Vector3(out, belt0 + 0.02f, zRear),
               Vector3(out, belt0 + 0.02f, zFront), Vector3(x, belt0, zFront), Vector3::up(),
               Slot(CockpitSlot::Trim));
    }
    // Roof lining between the tops of the windshield and the rear window.
    float roof = c.RoofIn(), rh = c.RoofHalf();
    float zTop = c.Z(kWindshieldTopU), zBackTop = c.Z(kRearWindowTopU);
    b.Quad(Vector3(-rh, roof, zBackTop), Vector3(rh, roof, zBackTop), Vector3(rh, roof, zTop),
           Vector3(-rh, roof, zTop), Vector3::down(), Slot(CockpitSlot::Lining));
    // Pillars: A along the windshield's sides, B between the doors, C along the rear window's sides. Each is
    // a strip just inside the glass, looking into the cabin.
    float beltFront = c.BeltAt(kWindshieldBaseU), beltRear = c.BeltAt(kRearWindowBaseU) + 0.05f;
    float sideIn = c.s.width * 0.5f - kInset - 0.02f;
    for (float side : {-1.0f, 1.0f}) {
        Vector3 inward(-side, 0.0f, 0.0f);
        Vector3 aBase(side * sideIn, beltFront, zFront - 0.02f), aTop(side * rh, roof, zTop);
        Vector3 across = Vector3(-side * kPillarWidth, 0.0f, 0.0f);
        Strip(b, aBase, aTop, aBase + across, aTop + across, inward + Vector3(0, 0, -0.5f),
              CockpitSlot::Lining);
        Vector3 cBase(side * sideIn, beltRear, zRear + 0.02f), cTop(side * rh, roof, zBackTop);
        Strip(b, cBase, cTop, cBase + across * 1.8f, cTop + across * 1.8f, inward + Vector3(0, 0, 0.5f),
              CockpitSlot::Lining);
        float zB = c.Z(0.01f);
        Vector3 bBase(side * sideIn, c.BeltAt(0.0f), zB), bTop(side * rh, roof, zB);
        Vector3 along(0.0f, 0.0f, 0.12f);
        Strip(b, bBase - along * 0.5f, bTop - along * 0.5f, bBase + along * 0.5f, bTop + along * 0.5f, inward,
              CockpitSlot::Lining);
        // The roof rail along the top of the side windows.
        Strip(b, Vector3(side * rh, roof, zBackTop), Vector3(side * rh, roof, zTop),
              Vector3(side * (rh - 0.07f), roof + 0.005f, zBackTop),
              Vector3(side * (rh - 0.07f), roof + 0.005f, zTop), Vector3(-side * 0.3f, -1.0f, 0.0f),
              CockpitSlot::Lining);
    }
}

void Mirrors(MeshBuilder& b, const Cabin& c) {
    // Rear-view mirror hanging from the roof behind the windshield's top.
    float zMirror = c.Z(kWindshieldTopU) + 0.14f;
    float y = c.RoofIn() - 0.075f;
    Box(b, Vector3(0.0f, y, zMirror + 0.015f), Vector3(0.2f, 0.06f, 0.03f), CockpitSlot::Trim);
    b.Quad(Vector3(-0.09f, y - 0.024f, zMirror - 0.001f), Vector3(0.09f, y - 0.024f, zMirror - 0.001f),
           Vector3(0.09f, y + 0.024f, zMirror - 0.001f), Vector3(-0.09f, y + 0.024f, zMirror - 0.001f),
           Vector3::back(), Slot(CockpitSlot::Mirror));
    Box(b, Vector3(0.0f, (y + c.RoofIn()) * 0.5f, zMirror + 0.02f), Vector3(0.025f, c.RoofIn() - y, 0.025f),
        CockpitSlot::Trim);
    // Door mirrors outside the front of the side windows, glass looking back.
    float zDoor = c.Z(kWindshieldBaseU) - 0.12f, yDoor = c.BeltAt(0.4f) + 0.09f;
    for (float side : {-1.0f, 1.0f}) {
        float x = side * (c.s.width * 0.5f + 0.1f);
        Box(b, Vector3(x, yDoor, zDoor + 0.05f), Vector3(0.2f, 0.13f, 0.09f), CockpitSlot::Trim);
        Box(b, Vector3(side * (c.s.width * 0.5f + 0.0f), yDoor - 0.03f, zDoor + 0.06f),
            Vector3(0.08f, 0.04f, 0.05f), CockpitSlot::Trim);
        b.Quad(Vector3(x - 0.085f, yDoor - 0.05f, zDoor - 0.001f),
               Vector3(x + 0.085f, yDoor - 0.05f, zDoor - 0.001f),
               Vector3(x + 0.085f, yDoor + 0.05f, zDoor - 0.001f),
               Vector3(x - 0.085f, yDoor + 0.05f, zDoor - 0.001f), Vector3::back(),
               Slot(CockpitSlot::Mirror));
    }
}

// Sizes for the mesh files: the body's length and width, optional.
bool ReadSettings(const nlohmann::json& j, CockpitSettings& s, std::string& error) {
    return MeshAsset::ReadPositive(j, "length", s.length, s.length, error) &&
           MeshAsset::ReadPositive(j, "width", s.width, s.width, error);
}

MeshPtr CockpitFromJson(const nlohmann::json& j, std::string& error) {
    CockpitSettings s;
    if (!ReadSettings(j, s, error)) return nullptr;
    std::string part;
    if (!JsonValues::Text(j, "part", "Interior", part, error)) return nullptr;
    if (part == "Interior") return CockpitGenerator::Interior(s);
    if (part == "SteeringWheel") return CockpitGenerator::SteeringWheel(s);
    error = "\"part\" \"" + part + "\" is not one of Interior, SteeringWheel";
    return nullptr;
}

[[maybe_unused]] const bool kRegistered = [] {
    MeshAsset::RegisterGenerator("Cockpit", &CockpitFromJson);
    return true;
}();

} // namespace

CockpitLayout CockpitGenerator::Layout(const CockpitSettings& s) {
    Cabin c(s);
    float top = c.BeltAt(kWindshieldBaseU) + 0.04f;
    float y = top - 0.07f, z = 0.515f;
    return {Vector3(s.driverX - 0.11f, y, z), Vector3(s.driverX + 0.11f, y, z), 0.075f};
}

MeshPtr CockpitGenerator::Interior(const CockpitSettings& s) {
    Cabin c(s);
    MeshBuilder b("Cockpit");
    b.ReserveSubMeshes(5);
    Dashboard(b, c);
    Dials(b, Layout(s));
    Seats(b, c);
    Shell(b, c);
    Mirrors(b, c);
    return b.Finish();
}

MeshPtr CockpitGenerator::SteeringWheel(const CockpitSettings& s) {
    MeshBuilder b("SteeringWheel");
    const int around = 28, tube = 6;
    const float R = s.wheelRadius, r = 0.017f;
    // The rim: a torus about the Z axis.
    auto rim = [&](int i, int j) {
        float a = 2.0f * Mathf::PI * i / around, t = 2.0f * Mathf::PI * j / tube;
        Vector3 centre(std::cos(a) * R, std::sin(a) * R, 0.0f);
        Vector3 radial(std::cos(a), std::sin(a), 0.0f);
        return centre + (radial * std::cos(t) + Vector3(0, 0, std::sin(t))) * r;
    };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            Vector3 p0 = rim(i, j), p1 = rim(i + 1, j), p2 = rim(i + 1, j + 1), p3 = rim(i, j + 1);
            float a = 2.0f * Mathf::PI * (i + 0.5f) / around, t = 2.0f * Mathf::PI * (j + 0.5f) / tube;
            Vector3 outward =
                Vector3(std::cos(a), std::sin(a), 0.0f) * std::cos(t) + Vector3(0, 0, std::sin(t));
            b.Quad(p0, p1, p2, p3, outward, 0);
        }
    // Hub and three spokes (left, right, down), so a turn of the wheel shows.
    Box(b, Vector3(0.0f, 0.0f, 0.01f), Vector3(0.11f, 0.09f, 0.05f), CockpitSlot::Trim);
    Box(b, Vector3(-R * 0.5f, -0.005f, 0.01f), Vector3(R * 0.9f, 0.035f, 0.018f), CockpitSlot::Trim);
    Box(b, Vector3(R * 0.5f, -0.005f, 0.01f), Vector3(R * 0.9f, 0.035f, 0.018f), CockpitSlot::Trim);
    Box(b, Vector3(0.0f, -R * 0.5f, 0.01f), Vector3(0.04f, R * 0.9f, 0.018f), CockpitSlot::Trim);
    // A pale mark at the top of the rim: the straight-ahead position.
    Box(b, Vector3(0.0f, R, 0.0f), Vector3(0.03f, 0.04f, 0.04f), CockpitSlot::Seat);
    // The column, towards the dashboard.
    Box(b, Vector3(0.0f, 0.0f, 0.14f), Vector3(0.05f, 0.05f, 0.22f), CockpitSlot::Trim);
    return b.Finish();
}

} // namespace crumple
