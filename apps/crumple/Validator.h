#pragma once
// `crumple --validate`: loads everything the game reads under the assets root (scenes, templates, settings,
// bindings, meshes, terrains, drive files) headless and reports every error; the status is non-zero when
// there was any. A new kind of asset file gets its loader called here too.
#include <memory>
#include <string>

namespace crumple {

class Scene;

class Validator {
public:
    explicit Validator(std::string assetsRoot) : root_(std::move(assetsRoot)) {}
    // Returns the process status: 0 when everything loaded cleanly, 1 otherwise.
    int Run();

private:
    void CheckBuildList();
    void LoadScenes();
    void Check(const std::unique_ptr<Scene>& scene, const std::string& path);
    void LoadTemplates();
    void LoadSettingsAssets();
    void LoadBindings();
    void LoadFolderAssets(); // meshes, terrains, drive files

    std::string root_;
    int scenes_ = 0;
    int templates_ = 0;
    int records_ = 0;
    int files_ = 0;
};

} // namespace crumple
