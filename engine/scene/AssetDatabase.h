#pragma once
// The authored files under one assets root: path checks, JSON reading with located errors, the template
// library (each template file parsed once into a non-live scene to clone from) and shared assets (records
// and registered kinds) cached by path. One database is current at a time, like the engine: constructing
// one makes it current, destroying it restores the previous one.
#include "engine/scene/FieldSet.h"
#include "engine/scene/Scene.h"
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace crumple {

// A scene of the build list (assets/build.json): its name (the file's stem) and asset path.
struct BuildScene {
    std::string name;
    std::string path;
};

class AssetDatabase {
public:
    // Reads the project file (build.json: the build's scene list and the game's layer names) when the root
    // has one; its layer names apply while this database is current.
    explicit AssetDatabase(std::string root = "assets");
    ~AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    // The innermost live database; without one, a process default rooted at "assets".
    static AssetDatabase& Current();

    const std::string& root() const { return root_; }
    // The file path of an asset path ("scenes/map.json", '/'-separated, relative to the root). Absolute
    // paths, ".." steps, backslashes and empty segments are refused: authored data must not pick files
    // outside the assets root.
    std::optional<std::string> Resolve(std::string_view assetPath, std::string& error) const;
    bool Exists(std::string_view assetPath) const;
    // How an asset path is named in error lines (root included, e.g. "assets/scenes/map.json").
    std::string DisplayName(std::string_view assetPath) const;

    // Parses a JSON document. On failure logs one error naming the file (and line:column for a syntax
    // error) and returns nothing. `missing` is set when the file does not exist.
    std::optional<nlohmann::json> ReadJson(std::string_view assetPath, bool* missing = nullptr) const;
    // Parses JSON text; `displayName` names it in errors.
    static std::optional<nlohmann::json> ParseJson(std::string_view text, const std::string& displayName);

    enum class TemplateStatus { Loaded, Missing, Broken };
    // The root object of a template (loaded once; later calls return the cached one). Errors inside the
    // template are logged when it is first loaded. `status` tells a caller why it got null.
    GameObject* LoadTemplate(std::string_view assetPath, TemplateStatus* status = nullptr);
    Scene& templateLibrary() { return *templates_; }
    // Template files being loaded right now, outermost first (for cycle detection).
    const std::vector<std::string>& loadingTemplates() const { return loading_; }

    // A shared asset of `type` at `assetPath` (loaded once per path and type), or null after logging.
    // Errors are reported on `from` (the referencing file) when given, else on the asset's own file.
    std::shared_ptr<void> LoadAsset(std::string_view assetPath, const AssetType& type,
                                    ReadContext* from = nullptr);
    template <typename T> std::shared_ptr<T> LoadRecord(std::string_view assetPath) {
        return std::static_pointer_cast<T>(LoadAsset(assetPath, RecordType<T>()));
    }
    // The asset path a loaded shared asset came from, "" if none.
    std::string PathOf(const void* asset) const;

    // The build's scenes in build-index order; `hasBuildList` is false when the root has no build.json.
    const std::vector<BuildScene>& buildScenes() const { return buildScenes_; }
    bool hasBuildList() const { return hasBuildList_; }
    static constexpr const char* kProjectFile = "build.json";

    // Drops the cached templates and assets (hot reload, tests).
    void Clear();

    template <typename T> static const AssetType& RecordType() {
        static const AssetType type{std::type_index(typeid(T)), "record", &FieldsOf<T>(),
                                    []() -> std::shared_ptr<void> { return std::make_shared<T>(); }};
        return type;
    }

private:
    void ReadProject();
    void ApplyLayerNames() const;

    std::string root_;
    std::vector<BuildScene> buildScenes_;
    std::vector<std::pair<int, std::string>> layerNames_;
    bool hasBuildList_ = false;
    std::unique_ptr<Scene> templates_;
    std::map<std::string, Ref<GameObject>, std::less<>> templateRoots_;
    std::map<std::string, TemplateStatus, std::less<>> templateFailures_;
    std::vector<std::string> loading_;
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>> assets_;
    std::map<const void*, std::string> assetPaths_;
    AssetDatabase* previous_ = nullptr;
};

} // namespace crumple
