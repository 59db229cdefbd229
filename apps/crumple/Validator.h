#pragma once
// `crumple --validate`: loads every scene and template under the assets root headless and reports every
// error; the status is non-zero when there was any.
#include <string>

namespace crumple {

class Validator {
public:
    explicit Validator(std::string assetsRoot) : root_(std::move(assetsRoot)) {}
    // Returns the process status: 0 when everything loaded cleanly, 1 otherwise.
    int Run();

private:
    void CheckBuildList();
    void LoadScenes();
    void LoadTemplates();
    void LoadSettingsAssets();
    void LoadBindings();

    std::string root_;
    int scenes_ = 0;
    int templates_ = 0;
    int records_ = 0;
};

} // namespace crumple
