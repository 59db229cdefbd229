#include "engine/platform/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include <algorithm>
#include <charconv>
#include <filesystem>

namespace crumple {

namespace {

std::string ScenePathFor(const std::string& name) {
    return "scenes/" + name + ".json";
}

bool ParseIndex(const std::string& s, int& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole string must be a number: "12" parses, but "12a" stops early and is then treated as
    // a scene name. A number too large for int is also rejected.
    return ec == std::errc() && end == s.data() + s.size();
}

} // namespace

SceneManager& SceneManager::Get() {
    Engine& engine = Engine::Current();
    if (auto* manager = engine.GetSystem<SceneManager>()) return *manager;
    return *engine.AddSystem(std::make_unique<SceneManager>());
}

void SceneManager::LoadScene(int buildIndex) {
    Get().Request(buildIndex);
}
void SceneManager::LoadScene(const std::string& name) {
    Get().Request(name);
}
Scene& SceneManager::GetActiveScene() {
    return Engine::Current().activeScene();
}
void SceneManager::ReloadActiveScene() {
    Scene& active = GetActiveScene();
    // Scenes outside the build list are read with index -1, so they can only be asked for by name.
    if (active.buildIndex() >= 0)
        LoadScene(active.buildIndex());
    else
        LoadScene(active.name());
}
int SceneManager::sceneCountInBuildSettings() {
    return Get().sceneCount();
}

int SceneManager::sceneCount() const {
    return static_cast<int>(AssetDatabase::Current().buildScenes().size());
}

int SceneManager::BuildIndexOf(std::string_view name) const {
    const auto& scenes = AssetDatabase::Current().buildScenes();
    // Unnamed entries are passed over, so an empty name finds nothing; of two entries with the
    // same name the first wins.
    for (std::size_t i = 0; i < scenes.size(); ++i)
        if (!scenes[i].name.empty() && scenes[i].name == name) return static_cast<int>(i);
    return -1;
}

bool SceneManager::Exists(const std::string& spec) const {
    int index = 0;
    // A number is taken as a build index only: with 5 scenes "7" is false, even if scenes/7.json
    // is there.
    if (ParseIndex(spec, index)) return index >= 0 && index < sceneCount();
    if (BuildIndexOf(spec) >= 0) return true;
    std::string error;
    return AssetDatabase::Current().Resolve(ScenePathFor(spec), error) &&
           AssetDatabase::Current().Exists(ScenePathFor(spec));
}

std::vector<std::string> SceneManager::SceneNames() const {
    std::vector<std::string> out;
    const auto& scenes = AssetDatabase::Current().buildScenes();
    for (std::size_t i = 0; i < scenes.size(); ++i)
        out.push_back(std::to_string(i) + " " + scenes[i].name);
    std::string error;
    auto dir = AssetDatabase::Current().Resolve("scenes", error);
    std::vector<std::string> extra;
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code ec;
    if (dir)
        for (const auto& entry : std::filesystem::directory_iterator(*dir, ec)) {
            std::string name = entry.path().stem().string();
            // Files whose name is in the build list were added above and would otherwise appear
            // twice.
            if (entry.path().extension() == ".json" && BuildIndexOf(name) < 0) extra.push_back(name);
        }
    // Directory order is unspecified, so sorting keeps the list the same from run to run.
    std::sort(extra.begin(), extra.end());
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

// Checks the range only and logs a miss; whether the entry has a path is left to Read.
bool SceneManager::Known(int buildIndex) const {
    if (buildIndex >= 0 && buildIndex < sceneCount()) return true;
    Log::Error("Scene with build index {0} is not in the build settings ({1} scenes)", buildIndex,
               sceneCount());
    return false;
}

bool SceneManager::Known(const std::string& name) const {
    if (BuildIndexOf(name) >= 0) return true;
    std::string error;
    if (AssetDatabase::Current().Resolve(ScenePathFor(name), error) &&
        AssetDatabase::Current().Exists(ScenePathFor(name)))
        return true;
    Log::Error("Scene \"{0}\" is not in the build settings and has no file {1}", name,
               AssetDatabase::Current().DisplayName(ScenePathFor(name)));
    return false;
}

std::unique_ptr<Scene> SceneManager::Read(int buildIndex, int* errorCount) const {
    if (!Known(buildIndex)) return nullptr;
    const BuildScene& entry = AssetDatabase::Current().buildScenes()[static_cast<std::size_t>(buildIndex)];
    if (entry.path.empty()) {
        Log::Error("Scene with build index {0} has no usable path in the build settings", buildIndex);
        return nullptr;
    }
    return SceneLoader::LoadScene(AssetDatabase::Current(), entry.path, entry.name, buildIndex, errorCount);
}

std::unique_ptr<Scene> SceneManager::Read(const std::string& name, int* errorCount) const {
    int index = BuildIndexOf(name);
    // Going through the index uses the path given in the build list, which need not be
    // scenes/<name>.json.
    if (index >= 0) return Read(index, errorCount);
    // The list has already been searched, so this is the file check, and it logs why the name is
    // refused.
    if (!Known(name)) return nullptr;
    // -1 marks the scene as not in the build list; ReloadActiveScene depends on that.
    return SceneLoader::LoadScene(AssetDatabase::Current(), ScenePathFor(name), name, -1, errorCount);
}

bool SceneManager::Open(std::unique_ptr<Scene> scene) {
    // Guards the replacement: the active scene is given up only when there is another to take its
    // place.
    if (!scene) return false;
    Engine::Current().ReplaceActiveScene(std::move(scene));
    return true;
}

bool SceneManager::OpenNow(int buildIndex) {
    std::unique_ptr<Scene> scene = Read(buildIndex);
    if (!scene) {
        Log::Error("Scene {0} could not be loaded; staying on \"{1}\"", buildIndex, GetActiveScene().name());
        return false;
    }
    return Open(std::move(scene));
}

bool SceneManager::OpenNow(const std::string& name) {
    std::unique_ptr<Scene> scene = Read(name);
    if (!scene) {
        Log::Error("Scene \"{0}\" could not be loaded; staying on \"{1}\"", name, GetActiveScene().name());
        return false;
    }
    return Open(std::move(scene));
}

bool SceneManager::OpenStartScene(const std::string& spec) {
    int index = 0;
    // No other scene in its place: a run that asked for this one would report what it never ran.
    return ParseIndex(spec, index) ? OpenNow(index) : OpenNow(spec);
}

bool SceneManager::Request(int buildIndex) {
    // Refused here, the caller learns at once; a file that turns out unreadable shows up only when
    // the function below runs.
    if (!Known(buildIndex)) return false;
    // The function holds this manager's address, so the manager must still exist when the engine
    // calls it.
    Engine::Current().RequestSceneLoad([this, buildIndex]() -> std::unique_ptr<Scene> {
        std::unique_ptr<Scene> scene = Read(buildIndex);
        if (!scene)
            Log::Error("Scene {0} could not be loaded; staying on \"{1}\"", buildIndex,
                       GetActiveScene().name());
        return scene;
    });
    return true;
}

bool SceneManager::Request(const std::string& name) {
    if (!Known(name)) return false;
    // The name is captured by value, because the caller's string may be gone when the load runs.
    Engine::Current().RequestSceneLoad([this, name]() -> std::unique_ptr<Scene> {
        std::unique_ptr<Scene> scene = Read(name);
        if (!scene)
            Log::Error("Scene \"{0}\" could not be loaded; staying on \"{1}\"", name,
                       GetActiveScene().name());
        return scene;
    });
    return true;
}

} // namespace crumple
