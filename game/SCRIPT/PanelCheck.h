#pragma once
// For the asset validator: every panel a flow script shows must be assigned in its scene (the scripts
// themselves only log a missing one when it is needed).
#include <string>

namespace crumple {

class Scene;

class PanelCheck {
public:
    // Logs one error per empty panel field, naming the file, the object's path and the field; returns the
    // number of errors.
    static int Report(const Scene& scene, const std::string& file);
};

} // namespace crumple
