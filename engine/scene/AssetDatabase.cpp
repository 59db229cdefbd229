/*
 * Resolves asset paths under one root and loads JSON, templates and shared assets through caches.
 * Construction makes the database current, reads the project file and applies its layer names;
 * destruction hands both roles back to the previous database. LoadTemplate and LoadAsset look in
 * their caches first, then resolve the path, read the file and store the result. Templates live in
 * a private scene owned here, so their pointers last only until Clear or destruction.
 */
#include "engine/scene/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/scene/AssetReadContext.h"
#include "engine/scene/FieldSet.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/JsonPlace.h"
#include "engine/scene/LayerNames.h"
#include "engine/scene/SceneLoader.h"
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace crumple {

namespace {

AssetDatabase* g_current = nullptr;

// Authored files are small; anything this big is a mistake, not a level.
constexpr std::size_t kMaxFileBytes = 64u << 20;
// Limits how many template loads may be in progress inside one another; it does not limit how many
// templates are cached.
constexpr std::size_t kMaxTemplateNesting = 16;

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Collects the valid layer entries into out and reports the bad ones one by one, so a single
// mistake does not lose the other names.
void ReadLayers(const nlohmann::json& j, ReadContext& ctx, std::vector<std::pair<int, std::string>>& out) {
    if (!j.is_object()) {
        ctx.Error("expected an object of layer numbers to names");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        PointerScope at(ctx, it.key());
        const std::string& key = it.key();
        int layer = -1;
        // The length check comes before stoi, so a long run of digits can't overflow it. "12"
        // becomes 12, while "123" or "x" leaves layer at -1 and fails the range test below.
        if (!key.empty() && key.size() <= 2 && std::all_of(key.begin(), key.end(), ::isdigit))
            layer = std::stoi(key);
        if (layer < 8 || layer >= LayerNames::kCount) {
            ctx.Error("game layers are numbered 8 to 31");
            continue;
        }
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            ctx.Error("a layer name must be a non-empty string");
            continue;
        }
        const std::string& name = it->get_ref<const std::string&>();
        // Only the built-in layers below 8 are checked in LayerNames. Its game layers may still
        // belong to the previous database, as this one's names are applied after reading, so
        // clashes among those are looked for in out.
        bool taken = LayerNames::NameToLayer(name) >= 0 && LayerNames::NameToLayer(name) < 8;
        for (const auto& [l, n] : out)
            taken = taken || n == name;
        if (taken) {
            ctx.Error("layer name \"" + name + "\" is used twice");
            continue;
        }
        out.emplace_back(layer, name);
    }
}

// Returns false only when the value is not a list. Bad entries are reported and stored as empty
// scenes; the paths are checked for form here, not for whether the file exists.
bool ReadSceneList(const nlohmann::json& j, ReadContext& ctx, const AssetDatabase& db,
                   std::vector<BuildScene>& out) {
    if (!j.is_array()) {
        ctx.Error("expected a list of scene paths");
        return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        PointerScope at(ctx, i);
        if (!j[i].is_string()) {
            ctx.Error("expected a scene path \"scenes/<name>.json\"");
            out.push_back({});
            continue;
        }
        std::string path = j[i].get<std::string>();
        std::string error;
        if (!db.Resolve(path, error)) {
            ctx.Error(error);
            out.push_back({});
            continue;
        }
        // Keep the index even for a bad entry, so later scenes keep their build indices.
        std::string name = path.substr(path.rfind('/') + 1);
        // Strips the ending only at the very end: in "main.json" the dot is at 4 and 4 + 5 is the
        // length 9, leaving "main". A name such as "a.json.bak" stays whole.
        if (auto dot = name.rfind(".json"); dot != std::string::npos && dot + 5 == name.size())
            name.resize(dot);
        out.push_back({name, path});
    }
    return true;
}

} // namespace

// previous_ takes the old current database before g_current is overwritten, which builds the chain
// the destructor walks back.
AssetDatabase::AssetDatabase(std::string root)
    : root_(std::move(root)), templates_(std::make_unique<Scene>("Templates", -1)), previous_(g_current) {
    // DisplayName and Resolve add their own slash, so "assets/" is cut to "assets". A lone "/" is
    // kept.
    while (root_.size() > 1 && root_.back() == '/')
        root_.pop_back();
    g_current = this;
    ReadProject();
    ApplyLayerNames();
}

// Only the current database restores anything, so nested databases must be destroyed in reverse
// order of creation. The layer names are process-wide and have to be put back along with the
// pointer.
AssetDatabase::~AssetDatabase() {
    if (g_current != this) return;
    g_current = previous_;
    if (previous_)
        previous_->ApplyLayerNames();
    else
        LayerNames::ResetGameLayers();
}

// Resets first, so names from another database don't linger on layers this one leaves unnamed.
void AssetDatabase::ApplyLayerNames() const {
    LayerNames::ResetGameLayers();
    for (const auto& [layer, name] : layerNames_)
        LayerNames::SetGameLayerName(layer, name);
}

// build.json: {"layers": {"8": "Vehicle", ...}, "scenes": ["scenes/main.json", ...]}
void AssetDatabase::ReadProject() {
    // The project file is optional; checking first avoids the "file not found" error that ReadJson
    // would log.
    if (!Exists(kProjectFile)) return;
    auto doc = ReadJson(kProjectFile);
    if (!doc) return;
    ReadContext ctx(DisplayName(kProjectFile));
    if (!doc->is_object()) {
        ctx.Error("expected an object with \"scenes\" and \"layers\"");
        return;
    }
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        PointerScope at(ctx, it.key());
        if (it.key() == "layers")
            ReadLayers(*it, ctx, layerNames_);
        else if (it.key() == "scenes")
            hasBuildList_ = ReadSceneList(*it, ctx, *this, buildScenes_);
        else if (it.key() != "comment")
            ctx.Error("unknown key \"" + it.key() + "\"");
    }
}

// The fallback is built on first need, and its constructor sets g_current, so later calls return
// at the first line. A database created afterwards stacks on top of it.
AssetDatabase& AssetDatabase::Current() {
    if (g_current) return *g_current;
    static AssetDatabase fallback("assets");
    return fallback;
}

// Checks the text of the path alone and does not touch the disk, so a missing file still resolves.
// On refusal, error says why and the result is empty.
std::optional<std::string> AssetDatabase::Resolve(std::string_view path, std::string& error) const {
    if (path.empty()) {
        error = "empty asset path";
        return std::nullopt;
    }
    if (path.front() == '/') {
        error = "absolute asset path \"" + std::string(path) + "\" (paths are relative to the assets folder)";
        return std::nullopt;
    }
    // File calls that take a C string stop at a NUL, so the path opened would differ from the path
    // checked.
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        error = "asset path \"" + std::string(path) + "\" has a backslash or NUL";
        return std::nullopt;
    }
    std::size_t start = 0;
    // The <= lets the loop see an empty last segment: for "scenes/" start reaches 7, the length,
    // and the trailing slash is refused.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            error = "asset path \"" + std::string(path) + "\" has an empty, \".\" or \"..\" step";
            return std::nullopt;
        }
        start = end + 1;
    }
    return root_ + "/" + std::string(path);
}

bool AssetDatabase::Exists(std::string_view assetPath) const {
    std::string error;
    auto file = Resolve(assetPath, error);
    return file && IsFile(*file);
}

std::string AssetDatabase::DisplayName(std::string_view assetPath) const {
    return root_ + "/" + std::string(assetPath);
}

std::optional<nlohmann::json> AssetDatabase::ParseJson(std::string_view text, const std::string& name) {
    JsonError problem;
    std::optional<nlohmann::json> parsed = JsonFile::Parse(text, problem);
    if (parsed) return parsed;
    if (problem.line)
        Log::Error("{0}:{1}:{2}: {3}", name, problem.line, problem.column, problem.detail);
    else
        Log::Error("{0}: {1}", name, problem.detail);
    return std::nullopt;
}

// Logs its own error on each failure, so callers need not repeat it. missing stays false for a
// refused path, an unreadable file or bad JSON.
std::optional<nlohmann::json> AssetDatabase::ReadJson(std::string_view assetPath, bool* missing) const {
    if (missing) *missing = false;
    std::string error;
    auto file = Resolve(assetPath, error);
    if (!file) {
        Log::Error("{0}: {1}", std::string(assetPath), error);
        return std::nullopt;
    }
    const std::string name = DisplayName(assetPath);
    if (!IsFile(*file)) {
        if (missing) *missing = true;
        Log::Error("{0}: file not found", name);
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        Log::Error("{0}: cannot be opened", name);
        return std::nullopt;
    }
    std::string text;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    // tellg gives -1 on failure; testing for that first keeps the cast from turning it into a huge
    // size.
    if (size < 0 || static_cast<std::size_t>(size) > kMaxFileBytes) {
        Log::Error("{0}: file is too large", name);
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(text.data(), size);
    return ParseJson(text, name);
}

// Both outcomes are remembered, so a broken template logs its errors once and later calls just
// return null with the same status, until Clear.
GameObject* AssetDatabase::LoadTemplate(std::string_view assetPath, TemplateStatus* status) {
    auto set = [status](TemplateStatus s) {
        if (status) *status = s;
    };
    // An entry whose Ref has become null does not count as cached, and the file is loaded again.
    if (auto it = templateRoots_.find(assetPath); it != templateRoots_.end() && it->second) {
        set(TemplateStatus::Loaded);
        return it->second.get();
    }
    if (auto it = templateFailures_.find(assetPath); it != templateFailures_.end()) {
        set(it->second);
        return nullptr;
    }
    std::string path(assetPath);
    // If a.json uses b.json and b.json uses a.json, loading_ holds both when a.json is asked for
    // again, and the log shows a.json -> b.json -> a.json.
    if (std::find(loading_.begin(), loading_.end(), path) != loading_.end() ||
        loading_.size() >= kMaxTemplateNesting) {
        std::string chain;
        for (const std::string& p : loading_)
            chain += p + " -> ";
        Log::Error("{0}: template nests itself or too deeply: {1}{2}", DisplayName(path), chain, path);
        set(TemplateStatus::Broken);
        return nullptr; // not cached: the outer load fails on its own and is cached there
    }
    // A missing file is reported once, by the caller, at the place that names it.
    std::string error;
    // A refused path is not handled here: it goes on to ReadJson, which resolves it again and logs
    // the reason, and it ends up cached as Broken.
    auto file = Resolve(path, error);
    if (file && !IsFile(*file)) {
        templateFailures_.emplace(path, TemplateStatus::Missing);
        set(TemplateStatus::Missing);
        return nullptr;
    }
    auto doc = ReadJson(path);
    if (!doc) {
        templateFailures_.emplace(path, TemplateStatus::Broken);
        set(TemplateStatus::Broken);
        return nullptr;
    }
    // The path must be on the stack while the template is read, because nested LoadTemplate calls
    // check it for cycles.
    loading_.push_back(path);
    GameObject* root = SceneLoader::ReadTemplate(*this, *doc, DisplayName(path), *templates_);
    loading_.pop_back();
    if (!root) {
        templateFailures_.emplace(path, TemplateStatus::Broken);
        set(TemplateStatus::Broken);
        return nullptr;
    }
    templateRoots_[path] = root;
    set(TemplateStatus::Loaded);
    return root;
}

namespace {
// A loader's fault in one asset must not stop the game: whatever it throws becomes that asset's error.
std::shared_ptr<void> GuardedLoad(const AssetLoader& loader, const std::string& file, std::string& error) {
    // Returns null with error filled in when the loader throws. A loader that returns null by
    // itself may leave error empty, which LoadAsset allows for in its message.
    try {
        return loader(file, error);
    } catch (const std::exception& e) {
        error = JsonPlace::ParseErrorDetail(e.what());
    } catch (...) {
        error = "the loader failed";
    }
    return nullptr;
}
} // namespace

// Records are created and filled from JSON by their field set; other types go through a registered
// loader. Failures are not cached, unlike those of templates, so each new request tries again and
// reports again.
std::shared_ptr<void> AssetDatabase::LoadAsset(std::string_view assetPath, const AssetType& type,
                                               ReadContext* from) {
    std::string path(assetPath);
    // The type is part of the key, so one file requested as two types gives two separate objects.
    auto key = std::make_pair(path, type.type);
    if (auto it = assets_.find(key); it != assets_.end()) return it->second;
    auto report = [&](const std::string& message) {
        if (from)
            from->Error(message);
        else
            Log::Error("{0}: {1}", DisplayName(path), message);
    };
    std::string error;
    auto file = Resolve(path, error);
    if (!file) {
        report(error);
        return nullptr;
    }
    std::shared_ptr<void> asset;
    if (type.record) {
        if (!IsFile(*file)) {
            report("missing asset \"" + path + "\"");
            return nullptr;
        }
        auto doc = ReadJson(path);
        if (!doc) {
            // ReadJson has already logged the cause under the asset's own name; this adds the
            // place that refers to it.
            if (from) from->Error("asset \"" + path + "\" could not be read");
            return nullptr;
        }
        asset = type.createRecord();
        // Field errors are located in the asset's own file, not in the file that refers to it. The
        // record is still cached and returned after them.
        AssetReadContext ctx(*this, DisplayName(path));
        type.record->Read(asset.get(), *doc, ctx);
    } else if (const AssetLoader* loader = FindAssetLoader(type.type)) {
        if (!IsFile(*file)) {
            report("missing asset \"" + path + "\"");
            return nullptr;
        }
        std::string loadError;
        asset = GuardedLoad(*loader, *file, loadError);
        if (!asset) {
            report("asset \"" + path + "\" could not be loaded" +
                   (loadError.empty() ? "" : ": " + loadError));
            return nullptr;
        }
    } else {
        report("no loader for assets of this type (\"" + path + "\")");
        return nullptr;
    }
    assets_[key] = asset;
    // Lookup is by address, which stays unique because assets_ keeps the object alive as long as
    // this entry exists.
    assetPaths_[asset.get()] = path;
    return asset;
}

std::string AssetDatabase::PathOf(const void* asset) const {
    auto it = assetPaths_.find(asset);
    return it == assetPaths_.end() ? std::string() : it->second;
}

// Template pointers and references to the template scene are invalid afterwards. Assets still held
// by callers live on, but PathOf no longer knows them, and the next load makes a new object. The
// scene list and layer names stay.
void AssetDatabase::Clear() {
    templateRoots_.clear();
    templateFailures_.clear();
    templates_->DestroyAll();
    templates_ = std::make_unique<Scene>("Templates", -1);
    assets_.clear();
    // Must be emptied together with assets_, or a new object at a reused address could be given an
    // old path.
    assetPaths_.clear();
}

// Testing for null first also avoids creating the fallback database just to answer with an empty
// string.
std::string AssetPathOf(const void* asset) {
    return asset ? AssetDatabase::Current().PathOf(asset) : std::string();
}

} // namespace crumple
