#include "apps/crumple/Validator.h"
#include "engine/core/Log.h"
#include "engine/input/InputBindings.h"
#include "engine/render/Mesh.h"
#include "engine/render/TerrainData.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/SceneLoader.h"
#include "game/RunHarness/DriveScript.h"
#include "game/SCRIPT/PanelCheck.h"
#include "game/Scripts/Balance/AIConfigs/BaseAIConfigAsset.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>
#include <typeindex>

namespace crumple {

namespace {

// The game opens its scenes by these build indices.
constexpr std::size_t kBuildSceneCount = 25;

// Asset paths ("templates/cars/sedan.json") of the JSON files under `folder`, sorted.
std::vector<std::string> JsonFilesUnder(const std::string& root, const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    std::filesystem::path base(root);
    for (auto it = std::filesystem::recursive_directory_iterator(base / folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        out.push_back(std::filesystem::relative(it->path(), base).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

int Validator::Run() {
    int errors = 0;
    int sink = Log::AddSink([&errors](const LogLine& line) {
        if (line.level == LogLevel::Error) ++errors;
    });
    {
        AssetDatabase db(root_);
        CheckBuildList();
        LoadScenes();
        LoadTemplates();
        LoadSettingsAssets();
        LoadBindings();
        LoadFolderAssets();
    }
    Log::RemoveSink(sink);
    std::printf("validate: %d scenes, %d templates, %d settings assets, %d other files, %d errors\n", scenes_,
                templates_, records_, files_, errors);
    return errors == 0 ? 0 : 1;
}

void Validator::CheckBuildList() {
    AssetDatabase& db = AssetDatabase::Current();
    if (!db.hasBuildList()) {
        Log::Error("{0}: no build list (\"scenes\")", db.DisplayName(AssetDatabase::kProjectFile));
        return;
    }
    if (db.buildScenes().size() != kBuildSceneCount)
        Log::Error("{0}: the build lists {1} scenes; the game needs {2}",
                   db.DisplayName(AssetDatabase::kProjectFile), db.buildScenes().size(), kBuildSceneCount);
}

void Validator::LoadScenes() {
    AssetDatabase& db = AssetDatabase::Current();
    std::set<std::string> done;
    for (std::size_t i = 0; i < db.buildScenes().size(); ++i) {
        const BuildScene& entry = db.buildScenes()[i];
        if (entry.path.empty() || !done.insert(entry.path).second) continue;
        Check(SceneLoader::LoadScene(db, entry.path, entry.name, static_cast<int>(i)), entry.path);
        ++scenes_;
    }
    // Scenes outside the build list load by name; check them too.
    for (const std::string& path : JsonFilesUnder(db.root(), "scenes")) {
        if (!done.insert(path).second) continue;
        Check(SceneLoader::LoadScene(db, path, path, -1), path);
        ++scenes_;
    }
}

// What loading alone cannot see: references the game needs but the file left empty.
void Validator::Check(const std::unique_ptr<Scene>& scene, const std::string& path) {
    if (scene) PanelCheck::Report(*scene, AssetDatabase::Current().DisplayName(path));
}

void Validator::LoadTemplates() {
    AssetDatabase& db = AssetDatabase::Current();
    for (const std::string& path : JsonFilesUnder(db.root(), "templates")) {
        AssetDatabase::TemplateStatus status;
        db.LoadTemplate(path, &status);
        ++templates_;
    }
}

// A top-level "<Name>.json" whose name is a registered record type is that record (e.g. Settings.json).
void Validator::LoadSettingsAssets() {
    AssetDatabase& db = AssetDatabase::Current();
    std::error_code ec;
    std::vector<std::string> files;
    for (auto& entry : std::filesystem::directory_iterator(db.root(), ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    // Every scene needs the settings asset; the game has no fallback for it.
    if (std::find(files.begin(), files.end(), "Settings.json") == files.end())
        Log::Error("{0}: file not found (the game needs its settings)", db.DisplayName("Settings.json"));
    for (const std::string& file : files) {
        const TypeInfo* info = FieldRegistry::Instance().Find(file.substr(0, file.size() - 5));
        if (!info || !info->createRecord) continue;
        AssetType type{info->type, info->name, &info->fields(), info->createRecord};
        db.LoadAsset(file, type);
        ++records_;
    }
}

// The engine binds no names itself: the game drives only through its bindings file.
void Validator::LoadBindings() {
    InputBindings::Load(AssetDatabase::Current().root() + "/input/bindings.json");
}

} // namespace crumple

namespace crumple {

namespace {
// An asset type made by a registered loader (not a record file).
template <typename T> AssetType LoadedType() {
    return AssetType{std::type_index(typeid(T)), typeid(T).name()};
}
} // namespace

// The files the game reads on demand, each through the loader the game uses for it, so a folder that
// validates clean cannot fail when a scene asks for one of its files.
void Validator::LoadFolderAssets() {
    AssetDatabase& db = AssetDatabase::Current();
    for (const std::string& path : JsonFilesUnder(db.root(), "meshes")) {
        db.LoadAsset(path, LoadedType<Mesh>());
        ++files_;
    }
    for (const std::string& path : JsonFilesUnder(db.root(), "terrains")) {
        db.LoadAsset(path, LoadedType<TerrainData>());
        ++files_;
    }
    // AI configurations, also those no scene names yet (levels choose among them).
    for (const std::string& path : JsonFilesUnder(db.root(), "AIConfigs")) {
        if (!BaseAIConfigAsset::LoadNamed(path.substr(0, path.size() - 5)))
            Log::Error("{0}: not an AI configuration", db.DisplayName(path));
        ++files_;
    }
    for (const std::string& path : JsonFilesUnder(db.root(), "drives")) {
        std::string error;
        if (!DriveScript::Load(db.root() + "/" + path, error)) Log::Error("{0}", error);
        ++files_;
    }
}

} // namespace crumple
