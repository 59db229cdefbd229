/*
 * Turns a mesh file's JSON into a Mesh, either from explicit vertex and triangle arrays or by
 * handing the object to a generator looked up by name. Load reads the file and FromJson picks the
 * route; the built-in generators check their parameters with the small helpers and then call
 * MeshFactory. On failure a helper returns false or null with `error` filled, and its callers pass
 * that up unchanged. Lookup, registration and error messages share one generator table.
 */
#include "engine/render/MeshAsset.h"
#include "engine/render/MeshFactory.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/JsonValues.h"
#include <cmath>
#include <fmt/format.h>
#include <map>
#include <nlohmann/json.hpp>

namespace crumple {

namespace {
// Initialised for its side effect: the Mesh loader gets registered during static initialisation,
// without an explicit setup call.
[[maybe_unused]] const bool kRegistered = [] {
    RegisterAssetLoader<Mesh>(&MeshAsset::Load);
    return true;
}();

// What a mesh file may ask a generator for. Beyond these a typo, not a wish, is the likelier cause, and the
// mesh would cost more memory or time than a level can spend on one object.
constexpr float kMaxSizeMetres = 10000.0f;
constexpr int kMaxSegments = 256;   // around a sphere or a cylinder
constexpr int kMaxRings = 256;      // from pole to pole of a sphere
constexpr int kMaxPlaneCells = 512; // per side: 512² quads is already half a million triangles

// Number is given 0 as its lower bound, so the test on `out` is what turns exactly 0 away, with a
// message of its own.
bool Positive(const nlohmann::json& j, const char* key, float fallback, float& out, std::string& error) {
    if (!JsonValues::Number(j, key, fallback, 0.0f, kMaxSizeMetres, out, error)) return false;
    if (out > 0.0f) return true;
    error = std::string("/") + key + " must be above 0";
    return false;
}

// `n` sizes above 0 at `key` (kept as they are when absent).
bool Sizes(const nlohmann::json& j, const char* key, int n, std::array<float, 3>& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    // The flag guards each read, so a non-array or a wrong length is not indexed. A bad element
    // can leave earlier slots of `out` written; the callers then return null and drop them.
    bool ok = it->is_array() && static_cast<int>(it->size()) == n;
    for (int i = 0; ok && i < n; ++i) {
        ok = (*it)[i].is_number() && (*it)[i].get<double>() > 0.0 && (*it)[i].get<double>() <= kMaxSizeMetres;
        if (ok) out[i] = (*it)[i].get<float>();
    }
    if (!ok) error = fmt::format("/{} must be {} numbers above 0 and at most {}", key, n, kMaxSizeMetres);
    return ok;
}

bool Cells(const nlohmann::json& j, std::array<int, 2>& out, std::string& error) {
    auto it = j.find("cells");
    if (it == j.end()) return true;
    // Size is tested first so that both elements exist when read. [4, 2] gives 4 cells along X and
    // 2 along Z; [0, 2] or [600, 2] is refused.
    bool ok = it->is_array() && it->size() == 2 && JsonValues::ToCount((*it)[0], 1, kMaxPlaneCells, out[0]) &&
              JsonValues::ToCount((*it)[1], 1, kMaxPlaneCells, out[1]);
    if (!ok) error = fmt::format("/cells must be 2 whole numbers from 1 to {}", kMaxPlaneCells);
    return ok;
}

// All checks run before the mesh is filled, so a bad file yields null and not a half-built mesh.
// The key "vertices" must exist, since at() throws otherwise; FromJson tests for it first.
MeshPtr Explicit(const nlohmann::json& j, std::string& error) {
    auto mesh = std::make_shared<Mesh>("Mesh");
    std::vector<Vector3> verts;
    const auto& jv = j.at("vertices");
    if (!jv.is_array()) {
        error = "\"vertices\" must be an array of [x, y, z]";
        return nullptr;
    }
    for (size_t i = 0; i < jv.size(); ++i) {
        const auto& v = jv[i];
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
            error = "\"vertices\"[" + std::to_string(i) + "] must be [x, y, z]";
            return nullptr;
        }
        verts.push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
        // Checked after the conversion to float, because a number that fits a double may be out of
        // range for a float.
        if (!verts.back().IsFinite()) {
            error = "\"vertices\"[" + std::to_string(i) + "] is not finite";
            return nullptr;
        }
    }
    std::vector<uint32_t> tris;
    auto jt = j.find("triangles");
    if (jt == j.end() || !jt->is_array()) {
        error = "\"triangles\" must be an array of vertex indices";
        return nullptr;
    }
    for (size_t i = 0; i < jt->size(); ++i) {
        const auto& t = (*jt)[i];
        // Negative numbers and fractions fail the first test. The comparison is done in 64 bits,
        // so a huge index cannot wrap into a valid one when cut to 32 bits below. With 4 vertices,
        // 3 passes and 4 is refused.
        if (!t.is_number_unsigned() || t.get<uint64_t>() >= verts.size()) {
            error = "\"triangles\"[" + std::to_string(i) + "] is not an index of a vertex";
            return nullptr;
        }
        tris.push_back(t.get<uint32_t>());
    }
    if (tris.size() % 3 != 0) {
        error = "\"triangles\" must hold whole triangles (a multiple of 3 indices)";
        return nullptr;
    }
    // Positions go in first because SetTriangles refuses indices beyond the vertex count; the
    // normals then need both positions and triangles.
    mesh->SetVertices(std::move(verts));
    mesh->SetTriangles(std::move(tris));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

// The engine's own shapes; the game adds its generators (car bodies) through RegisterGenerator.
std::map<std::string, MeshAsset::Generator> BuiltInGenerators() {
    std::map<std::string, MeshAsset::Generator> g;
    g["Box"] = [](const nlohmann::json& j, std::string& error) -> MeshPtr {
        std::array<float, 3> size{1, 1, 1};
        if (!Sizes(j, "size", 3, size, error)) return nullptr;
        return MeshFactory::Box({size[0], size[1], size[2]});
    };
    g["Sphere"] = [](const nlohmann::json& j, std::string& error) -> MeshPtr {
        float radius = 0;
        int segments = 0, rings = 0;
        // The chain stops at the first failing parameter, so `error` describes that one. The
        // minimums of 3 and 2 match the clamps in MeshFactory::Sphere.
        if (!Positive(j, "radius", 0.5f, radius, error) ||
            !JsonValues::Count(j, "segments", 16, 3, kMaxSegments, segments, error) ||
            !JsonValues::Count(j, "rings", 10, 2, kMaxRings, rings, error))
            return nullptr;
        return MeshFactory::Sphere(radius, segments, rings);
    };
    g["Cylinder"] = [](const nlohmann::json& j, std::string& error) -> MeshPtr {
        float radius = 0, width = 0;
        int segments = 0;
        if (!Positive(j, "radius", 0.5f, radius, error) || !Positive(j, "width", 1, width, error) ||
            !JsonValues::Count(j, "segments", 20, 3, kMaxSegments, segments, error))
            return nullptr;
        return MeshFactory::Cylinder(radius, width, segments);
    };
    g["Plane"] = [](const nlohmann::json& j, std::string& error) -> MeshPtr {
        std::array<float, 3> size{10, 10, 1};
        std::array<int, 2> cells{1, 1};
        if (!Sizes(j, "size", 2, size, error) || !Cells(j, cells, error)) return nullptr;
        return MeshFactory::Plane(size[0], size[1], cells[0], cells[1]);
    };
    g["Ramp"] = [](const nlohmann::json& j, std::string& error) -> MeshPtr {
        float a = 0, b = 0, c = 0;
        if (!Positive(j, "width", 4, a, error) || !Positive(j, "length", 6, b, error) ||
            !Positive(j, "height", 1, c, error))
            return nullptr;
        return MeshFactory::Ramp(a, b, c);
    };
    return g;
}
} // namespace

MeshPtr MeshAsset::Load(const std::string& path, std::string& error) {
    std::optional<nlohmann::json> j = JsonFile::Read(path, error);
    if (!j) return nullptr;
    MeshPtr mesh = FromJson(*j, error);
    // Without a '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole path becomes
    // the name. "meshes/crate.json" gives "crate.json".
    if (mesh) mesh->name = path.substr(path.find_last_of('/') + 1);
    return mesh;
}

MeshPtr MeshAsset::FromJson(const nlohmann::json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a mesh file must be a JSON object";
        return nullptr;
    }
    // Explicit arrays win when both keys are present; "generator" is then not looked at.
    if (j.contains("vertices")) return Explicit(j, error);
    auto g = j.find("generator");
    if (g == j.end() || !g->is_string()) {
        error = "needs \"generator\" (" + GeneratorNames() + ") or \"vertices\"";
        return nullptr;
    }
    const std::string name = g->get<std::string>();
    auto it = Generators().find(name);
    if (it != Generators().end()) return it->second(j, error);
    error = "\"generator\" \"" + name + "\" is unknown (" + GeneratorNames() + ")";
    return nullptr;
}

void MeshAsset::RegisterGenerator(const std::string& name, Generator generator) {
    // Assigning replaces an entry of the same name, built-ins included, because Generators() has
    // already put those in on its first call.
    Generators()[name] = std::move(generator);
}

bool MeshAsset::ReadPositive(const nlohmann::json& j, const char* key, float fallback, float& out,
                             std::string& error) {
    return Positive(j, key, fallback, out, error);
}

std::map<std::string, MeshAsset::Generator>& MeshAsset::Generators() {
    // Built on first use, so a registration from another file's static initialiser finds the table
    // ready, whatever order the initialisers run in.
    static std::map<std::string, Generator> generators = BuiltInGenerators();
    return generators;
}

std::string MeshAsset::GeneratorNames() {
    std::string names;
    for (const auto& [name, generator] : Generators())
        names += (names.empty() ? "" : ", ") + name;
    return names;
}

} // namespace crumple
