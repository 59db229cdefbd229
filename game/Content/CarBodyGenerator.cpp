#include "game/Content/CarBodyGenerator.h"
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

float Smooth(float t) {
    t = Mathf::Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

// Piecewise-linear lookup in (u, value) pairs sorted by u.
float Piecewise(std::initializer_list<std::pair<float, float>> pts, float u) {
    auto it = pts.begin();
    if (u <= it->first) return it->second;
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
    float Roof(float u) const {
        float b = Belt(u);
        float r = s_.roofHeight;
        const float roofRear = RoofRear(), glassRear = RearGlassBase();
        if (u > 0.52f || u < glassRear) return b;
        if (u > 0.16f) return Mathf::LerpUnclamped(r, b, std::pow((u - 0.16f) / 0.36f, 1.3f));
        if (u < roofRear)
            return Mathf::LerpUnclamped(r, b, std::pow((roofRear - u) / (roofRear - glassRear), 1.2f));
        return r - 0.02f * std::fabs(u + 0.13f);
    }
    bool HasBed() const { return s_.bedDepth > 0.0f; }
    // Where the roof starts falling towards the rear window, and where the rear window meets the belt; a
    // pickup's cab ends just behind the front doors with an upright window.
    float RoofRear() const { return HasBed() ? -0.12f : -0.42f; }
    float RearGlassBase() const { return HasBed() ? -0.18f : -0.74f; }
    bool InBed(float u) const { return HasBed() && u < RearGlassBase() && u > -0.94f; }

    float HalfWidth(float u) const {
        float e = std::max(0.0f, (std::fabs(u) - 0.8f) / 0.2f);
        return s_.width * 0.5f * (1.0f - 0.14f * e * e);
    }
    float Bottom(float z) const {
        float bottom = s_.groundClearance;
        float archR = s_.wheelRadius + 0.07f;
        for (float axle : {s_.wheelBase * 0.5f, -s_.wheelBase * 0.5f}) {
            float d = std::fabs(z - axle);
            if (d < archR) bottom = std::max(bottom, s_.wheelRadius + std::sqrt(archR * archR - d * d));
        }
        float u = std::fabs(U(z));
        if (u > 0.9f) bottom += (u - 0.9f) * 0.6f; // nose and tail tuck up
        return bottom;
    }

    Section At(float z) const {
        float u = U(z);
        float hw = HalfWidth(u), belt = Belt(u), roof = Roof(u), bot = std::min(Bottom(z), belt - 0.12f);
        float cab = Mathf::Clamp01((roof - belt) / 0.15f);
        float cw = hw * 0.78f;
        float crown = 0.03f * (1.0f - cab);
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
        if (InBed(u)) {
            // The bed: the side rail's inner face drops to a flat floor.
            const float floor = std::max(bot + 0.08f, belt - s_.bedDepth);
            key[5] = {hw - 0.1f, belt};
            key[6] = {hw - 0.12f, floor};
            key[7] = {0.0f, floor};
        }
        // Subdivision per stretch: long stretches get `profileDetail` pieces, the rounded corners one.
        const int detail = std::max(1, s_.profileDetail);
        const int pieces[7] = {detail, 1, detail, 1, detail, 1, detail};
        Section out;
        out.cabin = cab;
        out.centerY = (bot + std::max(roof, belt)) * 0.5f;
        std::vector<Vector2> right;
        std::vector<int> rightStretch;
        for (int k = 0; k < 7; ++k) {
            for (int i = 0; i < pieces[k]; ++i) {
                float t = static_cast<float>(i) / pieces[k];
                right.push_back(key[k] + (key[k + 1] - key[k]) * t);
                rightStretch.push_back(k);
            }
        }
        right.push_back(key[7]);
        // Right half from the bottom centre up to the roof centre, then the mirror back down.
        out.points = right;
        out.stretch = rightStretch;
        for (int i = static_cast<int>(right.size()) - 2; i >= 1; --i)
            out.points.push_back({-right[i].x, right[i].y});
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
    const Vector2& p = s.points[static_cast<size_t>(k) % s.points.size()];
    return {p.x, p.y, z};
}

// Glass where the side windows, windshield and rear window are.
bool IsGlass(const CarProfile& profile, const CarProfile::Section& s, int stretch, float z) {
    if (s.cabin < 0.6f) return false;
    float u = profile.U(z);
    const float rearTop = profile.RoofRear() - 0.02f, rearBottom = profile.RearGlassBase() + 0.02f;
    // A pickup's cab has side windows in its front doors only.
    const float sideRear = profile.HasBed() ? 0.04f : rearBottom;
    if (stretch == 4) return u < 0.5f && u > sideRear;
    if (stretch == 6 || stretch == 5) return (u > 0.18f && u < 0.5f) || (u < rearTop && u > rearBottom);
    return false;
}

std::vector<float> Slices(float z0, float z1, float spacing) {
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
    const float lift = 0.012f, thickness = 0.025f;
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
    // Bounded so a typing slip cannot ask for millions of vertices.
    if (!JsonValues::Count(j, "sections", s.sections, 4, 400, s.sections, error)) return nullptr;
    if (!JsonValues::Count(j, "profileDetail", s.profileDetail, 1, 16, s.profileDetail, error))
        return nullptr;
    if (!JsonValues::Number(j, "endDensity", s.endDensity, 0.0f, 1.0f, s.endDensity, error)) return nullptr;
    // The shape's heights, bounded to what still makes a car: a roof above the belt, wheels under the body.
    if (!JsonValues::Number(j, "roofHeight", s.roofHeight, 0.8f, 3.0f, s.roofHeight, error)) return nullptr;
    if (!JsonValues::Number(j, "beltHeight", s.beltHeight, 0.5f, s.roofHeight - 0.15f, s.beltHeight, error))
        return nullptr;
    if (!JsonValues::Number(j, "groundClearance", s.groundClearance, 0.1f, s.beltHeight - 0.2f,
                            s.groundClearance, error))
        return nullptr;
    if (!JsonValues::Number(j, "wheelRadius", s.wheelRadius, 0.2f, 0.8f, s.wheelRadius, error))
        return nullptr;
    if (!JsonValues::Number(j, "wheelBase", s.wheelBase, 1.0f, s.length * 0.9f, s.wheelBase, error))
        return nullptr;
    if (!JsonValues::Number(j, "bedDepth", s.bedDepth, 0.0f, 1.0f, s.bedDepth, error)) return nullptr;
    if (j.contains("separateGlass")) {
        if (!j["separateGlass"].is_boolean()) {
            error = "/separateGlass must be true or false";
            return nullptr;
        }
        s.separateGlass = j["separateGlass"].get<bool>();
    }
    std::string part;
    if (!JsonValues::Text(j, "part", "Body", part, error)) return nullptr;
    if (MeshPtr mesh = CarBodyGenerator::BuildPart(s, part)) return mesh;
    std::string names;
    for (const std::string& n : CarBodyGenerator::PartNames(s))
        names += (names.empty() ? "" : ", ") + n;
    error = "\"part\" \"" + part + "\" is not one of " + names;
    return nullptr;
}

[[maybe_unused]] const bool kRegistered = [] {
    MeshAsset::RegisterGenerator("CarBody", &CarPartFromJson);
    return true;
}();

// Slices along the car, drawn towards both ends by `endDensity`: z = half × ((1 − b)·t + b·sin(πt/2)).
std::vector<float> BodySlices(const CarBodySettings& s) {
    const int n = std::max(s.sections, 4);
    const float half = s.length * 0.5f, b = Mathf::Clamp01(s.endDensity);
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
        float t = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(n - 1);
        out.push_back(half * ((1.0f - b) * t + b * std::sin(0.5f * Mathf::PI * t)));
    }
    out.front() = -half;
    out.back() = half;
    return out;
}

struct DoorSpec {
    const char* name;
    const char* glass;
    bool left;
    float u0, u1;
};
constexpr DoorSpec kDoors[4] = {{"DoorFrontLeft", "GlassDoorFrontLeft", true, 0.03f, 0.48f},
                                {"DoorFrontRight", "GlassDoorFrontRight", false, 0.03f, 0.48f},
                                {"DoorRearLeft", "GlassDoorRearLeft", true, -0.44f, -0.01f},
                                {"DoorRearRight", "GlassDoorRearRight", false, -0.44f, -0.01f}};

Vector3 DoorHinge(const CarProfile& profile, const CarBodySettings& s, const DoorSpec& d) {
    float half = s.length * 0.5f;
    float hw = profile.HalfWidth(d.u1);
    float y = (profile.Belt(d.u1) + s.groundClearance) * 0.5f + 0.05f;
    return {d.left ? -hw : hw, y, d.u1 * half};
}

// Which pane a glass face of the body belongs to; "" leaves it painted (pillars between the windows).
std::string PaneOf(const CarProfile& profile, int stretch, float z, bool leftSide) {
    float u = profile.U(z);
    if (stretch == 5 || stretch == 6) return u > 0.0f ? "GlassFront" : "GlassRear";
    for (const DoorSpec& d : kDoors)
        if (d.left == leftSide && u > d.u0 && u < d.u1) return d.glass;
    return "";
}

struct Shell {
    MeshPtr body;
    std::vector<CarGlass> glass;
};

Shell BuildShell(const CarProfile& profile, const CarBodySettings& s) {
    MeshBuilder body("CarBody");
    body.ReserveSubMeshes(s.separateGlass ? 1 : 2);
    std::vector<std::pair<std::string, MeshBuilder>> panes;
    auto paneBuilder = [&](const std::string& name) -> MeshBuilder& {
        for (auto& [n, b] : panes)
            if (n == name) return b;
        return panes.emplace_back(name, MeshBuilder(name)).second;
    };
    const float half = s.length * 0.5f;
    const std::vector<float> zs = BodySlices(s);
    for (size_t i = 0; i + 1 < zs.size(); ++i) {
        CarProfile::Section a = profile.At(zs[i]), b = profile.At(zs[i + 1]);
        int n = static_cast<int>(a.points.size());
        const float zMid = (zs[i] + zs[i + 1]) * 0.5f;
        for (int k = 0; k < n; ++k) {
            Vector3 p0 = Point3(a, k, zs[i]), p1 = Point3(a, k + 1, zs[i]);
            Vector3 p2 = Point3(b, k + 1, zs[i + 1]), p3 = Point3(b, k, zs[i + 1]);
            Vector3 mid = (p0 + p1 + p2 + p3) * 0.25f;
            Vector3 outward(mid.x, mid.y - (a.centerY + b.centerY) * 0.5f, 0.0f);
            int stretch = a.stretch[static_cast<size_t>(k)];
            bool glass = IsGlass(profile, a, stretch, zMid);
            if (!glass || !s.separateGlass) {
                body.Quad(p0, p1, p2, p3, outward, glass ? 1 : 0);
                continue;
            }
            std::string pane = PaneOf(profile, stretch, zMid, k >= n / 2);
            if (pane.empty()) {
                body.Quad(p0, p1, p2, p3, outward, 0);
                continue;
            }
            paneBuilder(pane).Quad(p0, p1, p2, p3, outward);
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
    Shell out;
    out.body = body.Finish();
    for (auto& [name, builder] : panes) {
        MeshPtr mesh = builder.Finish();
        CarGlass pane{name, "", mesh, Vector3::zero()};
        for (const DoorSpec& d : kDoors) {
            if (name != d.glass) continue;
            // A door window travels with its door: expressed from the door's hinge.
            pane.parent = d.name;
            pane.localPosition = -DoorHinge(profile, s, d);
        }
        std::vector<Vector3> verts = mesh->vertices();
        for (Vector3& v : verts)
            v += pane.localPosition;
        mesh->SetVertices(std::move(verts));
        mesh->RecalculateBounds();
        pane.localPosition = Vector3::zero();
        out.glass.push_back(std::move(pane));
    }
    return out;
}

// A box whose faces are grids of cells no larger than `cell`, so it bends where it is hit.
MeshPtr GridBox(const std::string& name, Vector3 size, float cell) {
    MeshBuilder b(name);
    Vector3 h = size * 0.5f;
    auto cells = [cell](float length) { return std::max(1, static_cast<int>(std::ceil(length / cell))); };
    // One face: origin corner o, spanning edges e1 and e2, looking along `normal`.
    auto face = [&](Vector3 o, Vector3 e1, Vector3 e2, Vector3 normal) {
        int n1 = cells(e1.magnitude()), n2 = cells(e2.magnitude());
        for (int i = 0; i < n1; ++i)
            for (int j = 0; j < n2; ++j) {
                Vector3 a = o + e1 * (static_cast<float>(i) / n1) + e2 * (static_cast<float>(j) / n2);
                Vector3 d1 = e1 / static_cast<float>(n1), d2 = e2 / static_cast<float>(n2);
                b.Quad(a, a + d1, a + d1 + d2, a + d2, normal);
            }
    };
    Vector3 x(size.x, 0, 0), y(0, size.y, 0), z(0, 0, size.z);
    Vector3 lo = -h;
    face(lo + z, x, y, Vector3::forward());
    face(lo, x, y, Vector3::back());
    face(lo + y, x, z, Vector3::up());
    face(lo, x, z, Vector3::down());
    face(lo + x, y, z, Vector3::right());
    face(lo, y, z, Vector3::left());
    return b.Finish();
}

// The coarse hull: a few slices of the plain profile, corners shared between neighbouring faces.
MeshPtr BuildCollision(const CarBodySettings& s) {
    CarBodySettings coarse = s;
    coarse.profileDetail = 1;
    CarProfile profile(coarse);
    const float half = s.length * 0.5f;
    const std::vector<float> zs = Slices(-half, half, s.length / 11.0f);
    auto mesh = std::make_shared<Mesh>("CarCollision");
    std::vector<Vector3> verts;
    std::vector<uint32_t> tris;
    size_t ring = 0;
    for (float z : zs) {
        CarProfile::Section sec = profile.At(z);
        ring = sec.points.size();
        const float bottom = sec.points.front().y;
        // A flat floor from nose to tail: a nose that tucks up would ramp the car over what it hits.
        for (const Vector2& p : sec.points)
            verts.push_back({p.x, p.y <= bottom + 0.01f ? s.groundClearance : p.y, z});
    }
    auto at = [ring](size_t slice, size_t k) { return static_cast<uint32_t>(slice * ring + k % ring); };
    for (size_t i = 0; i + 1 < zs.size(); ++i)
        for (size_t k = 0; k < ring; ++k)
            tris.insert(tris.end(),
                        {at(i, k), at(i + 1, k), at(i + 1, k + 1), at(i, k), at(i + 1, k + 1), at(i, k + 1)});
    for (size_t end : {size_t{0}, zs.size() - 1}) {
        Vector3 centre;
        for (size_t k = 0; k < ring; ++k)
            centre += verts[at(end, k)];
        verts.push_back(centre / static_cast<float>(ring));
        uint32_t c = static_cast<uint32_t>(verts.size() - 1);
        for (size_t k = 0; k < ring; ++k)
            tris.insert(tris.end(), {c, at(end, k + 1), at(end, k)});
    }
    mesh->SetVertices(std::move(verts));
    mesh->SetTriangles(std::move(tris));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

std::vector<CarPanel> BuildPanels(const CarProfile& profile, const CarBodySettings& s) {
    std::vector<CarPanel> panels;
    const float half = s.length * 0.5f;
    const float spacing = s.length / static_cast<float>(std::max(s.sections, 4) - 1);
    // Panels dent first: they get the slice spacing of the body's dense ends.
    const float panelSpacing = spacing * (1.0f - 0.6f * Mathf::Clamp01(s.endDensity));
    // Profile edge indices: stretches 0..6 on the right half (edges [0, h)), mirrored on the left.
    const int detail = std::max(1, s.profileDetail);
    const int edgesHalf = 4 * detail + 3;
    auto firstEdgeOf = [detail](int stretch) {
        const int pieces[7] = {detail, 1, detail, 1, detail, 1, detail};
        int e = 0;
        for (int k = 0; k < stretch; ++k)
            e += pieces[k];
        return e;
    };
    const int topStart = firstEdgeOf(4);         // from the belt line over the top…
    const int topEnd = 2 * edgesHalf - topStart; // …to the belt line on the other side
    auto zAt = [half](float u) { return u * half; };
    Vector3 hoodHinge(0.0f, profile.Belt(0.55f), zAt(0.55f));
    panels.push_back(
        {"Hood", Panel(profile, "Hood", topStart, topEnd, zAt(0.56f), zAt(0.95f), panelSpacing, hoodHinge),
         hoodHinge, Vector3::right()});
    Vector3 trunkHinge(0.0f, profile.Belt(-0.75f), zAt(-0.75f));
    panels.push_back(
        {"Trunk",
         Panel(profile, "Trunk", topStart, topEnd, zAt(-0.96f), zAt(-0.76f), panelSpacing, trunkHinge),
         trunkHinge, Vector3::right()});
    const int sideStart = firstEdgeOf(2), sideEnd = firstEdgeOf(4);
    for (const DoorSpec& d : kDoors) {
        Vector3 hinge = DoorHinge(profile, s, d);
        int k0 = d.left ? 2 * edgesHalf - sideEnd : sideStart;
        int k1 = d.left ? 2 * edgesHalf - sideStart : sideEnd;
        panels.push_back({d.name,
                          Panel(profile, d.name, k0, k1, zAt(d.u0), zAt(d.u1), panelSpacing * 0.5f, hinge),
                          hinge, Vector3::up()});
    }
    Vector3 bumperSize(s.width * 0.94f, 0.22f, 0.22f);
    float bumperY = s.groundClearance + 0.14f;
    // Plain boxes unless the body is dense: then bumpers are grids fine enough to crumple.
    auto bumper = [&](const char* name) {
        return s.endDensity > 0.0f ? GridBox(name, bumperSize, 0.045f) : MeshFactory::Box(bumperSize);
    };
    panels.push_back(
        {"BumperFront", bumper("BumperFront"), Vector3(0.0f, bumperY, half - 0.02f), Vector3::zero()});
    panels.push_back(
        {"BumperRear", bumper("BumperRear"), Vector3(0.0f, bumperY, -half + 0.02f), Vector3::zero()});
    for (auto& p : panels)
        p.mesh->name = p.name;
    return panels;
}

} // namespace

CarBodyMeshes CarBodyGenerator::Build(const CarBodySettings& s) {
    CarProfile profile(s);
    CarBodyMeshes out;
    Shell shell = BuildShell(profile, s);
    out.body = shell.body;
    out.glass = std::move(shell.glass);
    out.panels = BuildPanels(profile, s);
    out.collision = BuildCollision(s);
    float wx = s.width * 0.5f - 0.12f, wz = s.wheelBase * 0.5f;
    out.wheelPositions = {{-wx, s.wheelRadius, wz},
                          {wx, s.wheelRadius, wz},
                          {-wx, s.wheelRadius, -wz},
                          {wx, s.wheelRadius, -wz}};
    return out;
}

MeshPtr CarBodyGenerator::BuildPart(const CarBodySettings& s, const std::string& part) {
    CarProfile profile(s);
    if (part == "Collision") return BuildCollision(s);
    if (part.rfind("Glass", 0) == 0 || part == "Body") {
        Shell shell = BuildShell(profile, s);
        if (part == "Body") return shell.body;
        for (CarGlass& g : shell.glass)
            if (g.name == part) return g.mesh;
        return nullptr;
    }
    for (CarPanel& p : BuildPanels(profile, s))
        if (p.name == part) return p.mesh;
    return nullptr;
}

std::vector<std::string> CarBodyGenerator::PartNames(const CarBodySettings& s) {
    std::vector<std::string> names = {"Body"};
    CarProfile profile(s);
    for (CarPanel& p : BuildPanels(profile, s))
        names.push_back(p.name);
    if (s.separateGlass)
        for (const char* g : {"GlassFront", "GlassRear", "GlassDoorFrontLeft", "GlassDoorFrontRight",
                              "GlassDoorRearLeft", "GlassDoorRearRight"})
            if (!profile.HasBed() || std::string(g).rfind("GlassDoorRear", 0) != 0) names.push_back(g);
    names.push_back("Collision");
    return names;
}

} // namespace crumple
