#pragma once
// Scene loading by build index or name. Loads requested during a frame take effect at its end; a scene
// that cannot be read at all is reported and the game stays on the scene it is on. Objects kept across
// loads (DontDestroyOnLoad) survive. Scenes outside the build list load by name from scenes/<name>.json.
#include "engine/scene/EngineSystem.h"
#include "engine/scene/Scene.h"
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace crumple {

class Engine;

class SceneManager final : public EngineSystem {
public:
    // The running engine's scene manager, added to it on first use.
    static SceneManager& Get();

    // Game-facing calls on the running engine.
    static void LoadScene(int buildIndex);
    static void LoadScene(const std::string& name);
    static Scene& GetActiveScene();
    static int sceneCountInBuildSettings();
    // Loads the active scene again: by build index, or by name when it is not in the build list.
    static void ReloadActiveScene();

    // Requests a load at the end of the frame; false (nothing requested) when the scene is unknown.
    bool Request(int buildIndex);
    bool Request(const std::string& name);
    // Replaces the active scene now; false, with the active scene kept, when it cannot be read.
    bool OpenNow(int buildIndex);
    bool OpenNow(const std::string& name);
    // "N" or "NAME" as given on the command line; false (reported) when that scene cannot be loaded.
    bool OpenStartScene(const std::string& spec);

    // Reads a scene (not live) without switching to it; null when it cannot be read at all.
    std::unique_ptr<Scene> Read(int buildIndex, int* errorCount = nullptr) const;
    std::unique_ptr<Scene> Read(const std::string& name, int* errorCount = nullptr) const;

    int sceneCount() const;
    // Whether "N" or "NAME" names a scene that exists (in the build list or as scenes/NAME.json); silent.
    bool Exists(const std::string& spec) const;
    // Every scene that can be opened: "N Name" for the build list, then the other scene files by name.
    std::vector<std::string> SceneNames() const;
    // Build index of a scene in the build list by name, -1 when it is not in the list.
    int BuildIndexOf(std::string_view name) const;

private:
    bool Known(int buildIndex) const;
    bool Known(const std::string& name) const;
    bool Open(std::unique_ptr<Scene> scene);
};

} // namespace crumple
