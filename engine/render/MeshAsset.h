#pragma once
// Mesh files under assets/meshes/: a generated shape ({"generator": "Box", "size": [1, 2, 1]}, "Sphere",
// "Cylinder", "Plane", "Ramp", or a generator the game registers, such as "CarBody") or explicit
// "vertices"/"triangles" arrays.
// Scenes name them as "@meshes/crate.json"; each file is loaded once and shared.
#include "engine/render/Mesh.h"
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace crumple {

class MeshAsset {
public:
    // Null with `error` saying what is wrong (the key and the value) when the file cannot make a mesh.
    static MeshPtr Load(const std::string& path, std::string& error);
    static MeshPtr FromJson(const nlohmann::json& j, std::string& error);

    // A named generator reads its parameters from the mesh file's object; null with `error` on a bad one.
    // Registered from static initialisers, so the table is filled before any scene loads.
    using Generator = std::function<MeshPtr(const nlohmann::json& j, std::string& error)>;
    static void RegisterGenerator(const std::string& name, Generator generator);
    // A positive finite number at `key`, `fallback` when absent; the checks and messages built-ins use.
    static bool ReadPositive(const nlohmann::json& j, const char* key, float fallback, float& out,
                             std::string& error);

private:
    static std::map<std::string, Generator>& Generators();
    static std::string GeneratorNames();
};

} // namespace crumple
