#pragma once
// Mesh files under assets/meshes/: a generated shape ({"generator": "Box", "size": [1, 2, 1]}, "Sphere",
// "Cylinder", "Plane", "Ramp", "CarBody" with a "part") or explicit "vertices"/"triangles" arrays.
// Scenes name them as "@meshes/crate.json"; each file is loaded once and shared.
#include "engine/render/Mesh.h"
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace crumple {

class MeshAsset {
public:
    // Null with `error` saying what is wrong (the key and the value) when the file cannot make a mesh.
    static MeshPtr Load(const std::string& path, std::string& error);
    static MeshPtr FromJson(const nlohmann::json& j, std::string& error);
};

} // namespace crumple
