/*
 * Generates a car body by lofting: CarProfile computes a closed cross-section for a position along
 * the car, and Build joins neighbouring sections with quads and caps both ends. Hood, trunk and
 * doors are cut from the same profile as thin shells, so they follow the body's shape; bumpers are
 * plain boxes. Everything relies on point k meaning the same place in each section, whatever its
 * z. X is right, Y up and Z forward, and `u` is z divided by half the length, from -1 at the tail
 * to 1 at the nose. Mesh files reach single parts through the generator registered as "CarBody".
 */
#include "game/Tools/CarBodyGenerator.h"
#include "engine/core/Mathf.h"
#include "engine/render/MeshAsset.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFactory.h"
#include "engine/scene/JsonValues.h"
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace crumple {
namespace {

// Eases from 0 to 1 with no slope at either end: 0.25 gives about 0.16, 0.5 gives 0.5.
float Smooth(float t) {
    t = Mathf::Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

// Piecewise-linear lookup in (u, value) pairs sorted by u.
float Piecewise(std::initializer_list<std::pair<float, float>> pts, float u) {
    // Values between two points are eased with Smooth, so the curve levels out at each point;
    // beyond the ends the end values hold. The list needs at least one point, and no two may share
    // a `u`.
    auto it = pts.begin();
    if (u <= it->first) return it->second;
    // `prev = it++` keeps `prev` exactly one point behind `it`.
    for (auto prev = it++; it != pts.end(); prev = it++) {
        if (u <= it->first)
            return Mathf::LerpUnclamped(prev->second, it->second,
                                        Smooth((u - prev->first) / (it->first - prev->first)));
    }
    return (pts.end() - 1)->second;
}

// The car body as a loft of cross-sections along Z: each section is a closed profile in X/Y that depends
// on the position along the car (nose, hood, cabin, trunk, wheel arches).
class CarProfile {
public:
    explicit CarProfile(const CarBodySettings& s) : s_(s), halfLength_(s.length * 0.5f) {}

    // `points` and `stretch` have equal length; the last edge runs from the last point back to
    // point 0.
    struct Section {
        std::vector<Vector2> points; // closed loop: right half bottom to roof, then left half roof to bottom
        std::vector<int> stretch;    // which stretch of the profile each edge k -> k+1 belongs to
        float cabin;                 // 0 over hood and trunk, 1 under the roof
        float centerY;
    };

    float U(float z) const { return z / halfLength_; }

    float Belt(float u) const {
        float b = s_.beltHeight;
        return Piecewise(
            {{-1.0f, b - 0.12f}, {-0.8f, b + 0.02f}, {0.0f, b}, {0.55f, b - 0.03f}, {1.0f, b - 0.24f}}, u);
    }
    // The roof is nearly flat from u = -0.42 to 0.16, drops to the belt line at 0.52 (windshield)
    // and at -0.74 (rear window), and equals the belt line beyond. There the cabin has no height.
    float Roof(float u) const {
        float b = Belt(u);
        float r = s_.roofHeight;
        if (u > 0.52f || u < -0.74f) return b;
        if (u > 0.16f) return Mathf::LerpUnclamped(r, b, std::pow((u - 0.16f) / 0.36f, 1.3f));
        if (u < -0.42f) return Mathf::LerpUnclamped(r, b, std::pow((-0.42f - u) / 0.32f, 1.2f));
        return r - 0.02f * std::fabs(u + 0.13f);
    }
    // Full width up to |u| = 0.8, then narrowing with the square of the distance: 3.5% less at 0.9
    // and 14% less at the ends.
    float HalfWidth(float u) const {
        float e = std::max(0.0f, (std::fabs(u) - 0.8f) / 0.2f);
        return s_.width * 0.5f * (1.0f - 0.14f * e * e);
    }
    float Bottom(float z) const {
        float bottom = s_.groundClearance;
        float archR = s_.wheelRadius + 0.07f;
        for (float axle : {s_.wheelBase * 0.5f, -s_.wheelBase * 0.5f}) {
            float d = std::fabs(z - axle);
            // Inside an arch the underside follows a circle around the wheel centre, 7 cm larger
            // than the wheel. With a radius of 0.33 it reaches 0.33 + 0.40 = 0.73 above the axle.
            if (d < archR) bottom = std::max(bottom, s_.wheelRadius + std::sqrt(archR * archR - d * d));
        }
        float u = std::fabs(U(z));
        if (u > 0.9f) bottom += (u - 0.9f) * 0.6f; // nose and tail tuck up
        return bottom;
    }

    Section At(float z) const {
        float u = U(z);
        // The cap on `bot` keeps the underside at least 12 cm below the belt line, even where a
        // wheel arch would rise higher.
        float hw = HalfWidth(u), belt = Belt(u), roof = Roof(u), bot = std::min(Bottom(z), belt - 0.12f);
        // 0 where the roof meets the belt line, 1 once it is 15 cm or more above it; a 6 cm gap
        // gives 0.4.
        float cab = Mathf::Clamp01((roof - belt) / 0.15f);
        float cw = hw * 0.78f;
        // Hood and trunk bulge 3 cm in the middle; the bulge fades out as the cabin rises.
        float crown = 0.03f * (1.0f - cab);
        // Eight corners of the right half bound seven stretches: 0 underside, 1 lower corner, 2
        // side, 3 shoulder, 4 cabin side, 5 roof edge, 6 top. IsGlass and the panel cuts in Build
        // use these numbers, so a new corner means changing them too.
        std::vector<Vector2> key = {
            {0.0f, bot},
            {hw - 0.06f, bot},
            {hw, bot + 0.07f},
            {hw, belt - 0.06f},
            {hw - 0.04f, belt},
            {Mathf::LerpUnclamped(hw - 0.04f, cw, cab), belt + (roof - belt) * 0.94f},
            {Mathf::LerpUnclamped(hw - 0.06f, cw - 0.1f, cab), roof + crown * 0.5f},
            {0.0f, roof + crown},
        };
        // Subdivision per stretch: long stretches get `profileDetail` pieces, the rounded corners one.
        const int detail = std::max(1, s_.profileDetail);
        // Build repeats this table in firstEdgeOf and its sum, 4 * detail + 3, in edgesHalf; all
        // three must change together.
        const int pieces[7] = {detail, 1, detail, 1, detail, 1, detail};
        Section out;
        out.cabin = cab;
        out.centerY = (bot + std::max(roof, belt)) * 0.5f;
        std::vector<Vector2> right;
        std::vector<int> rightStretch;
        for (int k = 0; k < 7; ++k) {
            for (int i = 0; i < pieces[k]; ++i) {
                // `t` stops short of 1 because the next stretch begins with that corner, which
                // avoids double points. The final corner is added after the loop.
                float t = static_cast<float>(i) / pieces[k];
                right.push_back(key[k] + (key[k + 1] - key[k]) * t);
                rightStretch.push_back(k);
            }
        }
        right.push_back(key[7]);
        // Right half from the bottom centre up to the roof centre, then the mirror back down.
        out.points = right;
        out.stretch = rightStretch;
        // The two centre points, first and last, belong to both halves and are not mirrored. With
        // detail 1, 8 points on the right and 6 mirrored ones make 14.
        for (int i = static_cast<int>(right.size()) - 2; i >= 1; --i)
            out.points.push_back({-right[i].x, right[i].y});
        // Mirrored edges keep their stretch number in reverse order, so a window on the right also
        // appears on the left.
        for (int i = static_cast<int>(rightStretch.size()) - 1; i >= 0; --i)
            out.stretch.push_back(rightStretch[i]);
        return out;
    }

    int PointCount() const { return static_cast<int>(At(0.0f).points.size()); }
    int HalfEdgeCount() const { return PointCount() / 2; }

private:
    CarBodySettings s_;
    float halfLength_;
};

Vector3 Point3(const CarProfile::Section& s, int k, float z) {
    // The wrap lets callers ask for k + 1 on the last edge and get point 0, closing the loop.
    const Vector2& p = s.points[static_cast<size_t>(k) % s.points.size()];
    return {p.x, p.y, z};
}

// Glass where the side windows, windshield and rear window are.
bool IsGlass(const CarProfile& profile, const CarProfile::Section& s, int stretch, float z) {
    // 0.6 means the roof stands at least 9 cm above the belt line; lower sections get no windows.
    if (s.cabin < 0.6f) return false;
    float u = profile.U(z);
    if (stretch == 4) return u < 0.5f && u > -0.72f;
    // The top and its edges are glass only on the two slopes; between u = -0.44 and 0.18 they stay
    // a painted roof.
    if (stretch == 6 || stretch == 5) return (u > 0.18f && u < 0.5f) || (u < -0.44f && u > -0.72f);
    return false;
}

std::vector<float> Slices(float z0, float z1, float spacing) {
    // `spacing` is an upper limit, and both ends are included. A length of 1 with spacing 0.3
    // gives 5 slices, 0.25 apart.
    int n = std::max(2, static_cast<int>(std::ceil((z1 - z0) / spacing)) + 1);
    std::vector<float> out;
    for (int i = 0; i < n; ++i)
        out.push_back(z0 + (z1 - z0) * i / (n - 1));
    return out;
}

// A shell over part of the loft: the profile edges [k0, k1) between z0 and z1, lifted off the body by
// `lift` and given `thickness`, expressed relative to `origin`.
MeshPtr Panel(const CarProfile& profile, const std::string& name, int k0, int k1, float z0, float z1,
              float spacing, Vector3 origin) {
    MeshBuilder b(name);
    // The outer skin sits 12 mm above the body and the inner one 13 mm below its surface.
    const float lift = 0.012f, thickness = 0.025f;
    // Moves a profile point away from the section's centre by `amount`, then makes it relative to
    // the hinge.
    auto offset = [&](const CarProfile::Section& s, int k, float z, float amount) {
        Vector3 p = Point3(s, k, z);
        Vector3 dir = Vector3(p.x, p.y - s.centerY, 0.0f).normalized();
        return p + dir * amount - origin;
    };
    std::vector<float> zs = Slices(z0, z1, spacing);
    for (size_t i = 0; i + 1 < zs.size(); ++i) {
        CarProfile::Section sa = profile.At(zs[i]), sb = profile.At(zs[i + 1]);
        for (int k = k0; k < k1; ++k) {
            Vector3 mid = Point3(sa, k, zs[i]);
            Vector3 out = Vector3(mid.x, mid.y - sa.centerY, 0.0f);
            b.Quad(offset(sa, k, zs[i], lift), offset(sa, k + 1, zs[i], lift),
                   offset(sb, k + 1, zs[i + 1], lift), offset(sb, k, zs[i + 1], lift), out);
            // The inner skin faces the other way, so an opened panel is visible from behind. No
            // quads join the two skins along their edges.
            b.Quad(offset(sa, k, zs[i], lift - thickness), offset(sa, k + 1, zs[i], lift - thickness),
                   offset(sb, k + 1, zs[i + 1], lift - thickness), offset(sb, k, zs[i + 1], lift - thickness),
                   -out);
        }
    }
    return b.Finish();
}

// Mesh files name one part of a generated body: {"generator": "CarBody", "part": "Hood", "length": 4.2}.
MeshPtr CarPartFromJson(const nlohmann::json& j, std::string& error) {
    CarBodySettings s;
    if (!MeshAsset::ReadPositive(j, "length", s.length, s.length, error)) return nullptr;
    if (!MeshAsset::ReadPositive(j, "width", s.width, s.width, error)) return nullptr;
    std::string part;
    if (!JsonValues::Text(j, "part", "Body", part, error)) return nullptr;
    // The whole car is built even for one part, since the parts share one profile.
    CarBodyMeshes car = CarBodyGenerator::Build(s);
    if (part == "Body") return car.body;
    for (auto& p : car.panels)
        if (p.name == part) return p.mesh;
    // This list repeats the panel names used in Build and must be kept in step with them.
    error = "\"part\" \"" + part + "\" is not one of Body, Hood, Trunk, DoorFrontLeft, DoorFrontRight, " +
            "DoorRearLeft, DoorRearRight, BumperFront, BumperRear";
    return nullptr;
}

// Initialising this constant registers the generator during static initialisation; its value is
// not used.
[[maybe_unused]] const bool kRegistered = [] {
    MeshAsset::RegisterGenerator("CarBody", &CarPartFromJson);
    return true;
}();

} // namespace

CarBodyMeshes CarBodyGenerator::Build(const CarBodySettings& s) {
    CarProfile profile(s);
    CarBodyMeshes out;
    MeshBuilder body("CarBody");
    body.ReserveSubMeshes(2);
    float half = s.length * 0.5f;
    // At least 4 sections, which also keeps the division below away from zero.
    int sections = std::max(s.sections, 4);
    float spacing = s.length / (sections - 1);
    std::vector<float> zs = Slices(-half, half, spacing);
    for (size_t i = 0; i + 1 < zs.size(); ++i) {
        CarProfile::Section a = profile.At(zs[i]), b = profile.At(zs[i + 1]);
        int n = static_cast<int>(a.points.size());
        for (int k = 0; k < n; ++k) {
            Vector3 p0 = Point3(a, k, zs[i]), p1 = Point3(a, k + 1, zs[i]);
            Vector3 p2 = Point3(b, k + 1, zs[i + 1]), p3 = Point3(b, k, zs[i + 1]);
            Vector3 mid = (p0 + p1 + p2 + p3) * 0.25f;
            // Direction from the middle of the two sections to the middle of the quad, telling the
            // builder which side is outside.
            Vector3 outward(mid.x, mid.y - (a.centerY + b.centerY) * 0.5f, 0.0f);
            int stretch = a.stretch[static_cast<size_t>(k)];
            // The window test uses the middle of the slice, so window edges fall on slice borders
            // and follow `sections`.
            bool glass = IsGlass(profile, a, stretch, (zs[i] + zs[i + 1]) * 0.5f);
            body.Quad(p0, p1, p2, p3, outward, glass ? 1 : 0);
        }
    }
    // Nose and tail caps: fans from the centre of the end profile.
    for (float z : {-half, half}) {
        CarProfile::Section sec = profile.At(z);
        Vector3 centre(0.0f, sec.centerY, z);
        Vector3 outward = z > 0 ? Vector3::forward() : Vector3::back();
        for (size_t k = 0; k < sec.points.size(); ++k)
            body.Tri(centre, Point3(sec, static_cast<int>(k), z), Point3(sec, static_cast<int>(k) + 1, z),
                     outward);
    }
    out.body = body.Finish();

    // Panels. Profile edge indices: stretches 0..6 on the right half (edges [0, h)), mirrored on the left.
    const int detail = std::max(1, s.profileDetail);
    // Edges in one half: with detail 3 there are 15, and 30 in the full loop.
    const int edgesHalf = 4 * detail + 3;
    auto firstEdgeOf = [detail](int stretch) {
        const int pieces[7] = {detail, 1, detail, 1, detail, 1, detail};
        int e = 0;
        for (int k = 0; k < stretch; ++k)
            e += pieces[k];
        return e;
    };
    // With detail 3, stretch 4 starts at edge 3 + 1 + 3 + 1 = 8, so the top runs over edges 8 to
    // 21.
    const int topStart = firstEdgeOf(4);         // from the belt line over the top…
    const int topEnd = 2 * edgesHalf - topStart; // …to the belt line on the other side
    auto zAt = [half](float u) { return u * half; };
    float beltFront = profile.Belt(0.55f);
    // The hood hinges at its rear edge, near the windshield; the trunk lid below hinges at its
    // front edge.
    Vector3 hoodHinge(0.0f, beltFront, zAt(0.55f));
    out.panels.push_back(
        {"Hood", Panel(profile, "Hood", topStart, topEnd, zAt(0.56f), zAt(0.95f), spacing, hoodHinge),
         hoodHinge, Vector3::right()});
    Vector3 trunkHinge(0.0f, profile.Belt(-0.75f), zAt(-0.75f));
    out.panels.push_back(
        {"Trunk", Panel(profile, "Trunk", topStart, topEnd, zAt(-0.96f), zAt(-0.76f), spacing, trunkHinge),
         trunkHinge, Vector3::right()});
    const int sideStart = firstEdgeOf(2), sideEnd = firstEdgeOf(4);
    struct DoorSpec {
        const char* name;
        bool left;
        float u0, u1;
    };
    for (DoorSpec d :
         {DoorSpec{"DoorFrontLeft", true, 0.03f, 0.48f}, DoorSpec{"DoorFrontRight", false, 0.03f, 0.48f},
          DoorSpec{"DoorRearLeft", true, -0.44f, -0.01f}, DoorSpec{"DoorRearRight", false, -0.44f, -0.01f}}) {
        // Doors hinge at their front edge, the larger `u`, and turn about the vertical axis.
        float zHinge = zAt(d.u1);
        CarProfile::Section sec = profile.At(zHinge);
        float hw = profile.HalfWidth(d.u1);
        float y = (profile.Belt(d.u1) + s.groundClearance) * 0.5f + 0.05f;
        Vector3 hinge(d.left ? -hw : hw, y, zHinge);
        // Edges [a, b) on the right mirror to [2 * edgesHalf - b, 2 * edgesHalf - a) on the left.
        // With detail 3 the side [4, 8) becomes [22, 26).
        int k0 = d.left ? 2 * edgesHalf - sideEnd : sideStart;
        int k1 = d.left ? 2 * edgesHalf - sideStart : sideEnd;
        out.panels.push_back({d.name,
                              Panel(profile, d.name, k0, k1, zAt(d.u0), zAt(d.u1), spacing * 0.5f, hinge),
                              hinge, Vector3::up()});
        (void)sec;
    }
    // Bumpers have a zero hinge axis, unlike the panels above that swing open.
    Vector3 bumperSize(s.width * 0.94f, 0.22f, 0.22f);
    float bumperY = s.groundClearance + 0.14f;
    out.panels.push_back(
        {"BumperFront", MeshFactory::Box(bumperSize), Vector3(0.0f, bumperY, half - 0.02f), Vector3::zero()});
    out.panels.push_back(
        {"BumperRear", MeshFactory::Box(bumperSize), Vector3(0.0f, bumperY, -half + 0.02f), Vector3::zero()});
    for (auto& p : out.panels)
        p.mesh->name = p.name;

    // Wheel centres sit 12 cm inside the body's sides, at a height of one radius, so the tyres
    // touch y = 0.
    float wx = s.width * 0.5f - 0.12f, wz = s.wheelBase * 0.5f;
    out.wheelPositions = {{-wx, s.wheelRadius, wz},
                          {wx, s.wheelRadius, wz},
                          {-wx, s.wheelRadius, -wz},
                          {wx, s.wheelRadius, -wz}};
    return out;
}

} // namespace crumple
