/*
 * Turns parsed JSON into a scene's objects and components, reporting bad values and carrying on
 * with the rest. One reader walks the tree depth first: it creates an object before reading its
 * components and children, or clones a template and then applies the file's changes to the clone.
 * Fields naming an object or component by id are queued during the walk, since the target may come
 * later in the document. The entry points therefore empty the queue after the walk and take the
 * error count last, so unresolved references are counted too.
 */
#include "engine/scene/SceneLoader.h"
#include "engine/core/WorldLimits.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/AssetReadContext.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/FieldSet.h"
#include "engine/scene/Transform.h"
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>

namespace crumple {

using nlohmann::json;

namespace {

// Children deeper than this are refused: real hierarchies are a handful deep, and the reader recurses.
constexpr int kMaxDepth = 64;

bool KnownKey(const std::string& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}

// One file being read into a scene: ids of its objects and components, references waiting for them.
class ObjectReader final : public AssetReadContext {
public:
    ObjectReader(AssetDatabase& db, Scene& scene, std::string displayName)
        : AssetReadContext(db, std::move(displayName)), scene_(scene) {}

    // Stores the current pointer with the reference, because by the time it is resolved the reader
    // has left the field and an error must still name it.
    void DeferReference(const std::string& id, const void* slot, Binder bind) override {
        pending_.push_back({id, pointer(), slot, std::move(bind)});
    }

    // Drops waiting references whose slot lies in the half-open range from begin to end, so they
    // are not bound later: a slot equal to begin goes, one equal to end stays. std::less is used
    // because the built-in < gives no guaranteed order for pointers into unrelated objects.
    void ForgetReferencesIn(const void* begin, const void* end) override {
        std::less<const void*> before;
        std::erase_if(pending_,
                      [&](const Pending& p) { return !before(p.slot, begin) && before(p.slot, end); });
    }

    // The depth passed in is that of the listed objects, so it goes on unchanged; callers add one
    // when they step down to children. A bad item is reported and its siblings are still read.
    void ReadObjects(const json& list, Transform* parent, int depth) {
        if (!list.is_array()) {
            Error(std::string("expected a list of objects, got ") + list.type_name());
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            PointerScope at(*this, i);
            ReadObject(list[i], parent, depth);
        }
    }

    GameObject* ReadObject(const json& j, Transform* parent, int depth) {
        if (!j.is_object()) {
            Error(std::string("expected an object, got ") + j.type_name());
            return nullptr;
        }
        // Roots have depth 0, so depth 64 is accepted and depth 65 refused, along with everything
        // below it. The test comes before the template branch so that instances are limited as
        // well.
        if (depth > kMaxDepth) {
            Error("objects nest more than " + std::to_string(kMaxDepth) + " deep");
            return nullptr;
        }
        if (j.contains("template")) return ReadInstance(j, parent, depth);
        // An unknown key is reported under its own name but does not stop the object from being
        // built.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!KnownKey(it.key(), {"id", "name", "tag", "layer", "active", "transform", "components",
                                     "children", "comment"})) {
                PointerScope at(*this, it.key());
                Error("unknown key \"" + it.key() + "\"");
            }
        GameObject* go = scene_.CreateGameObject("GameObject", parent);
        ReadObjectProperties(j, *go);
        if (auto it = j.find("transform"); it != j.end()) ReadTransform(*it, *go->transform());
        if (auto it = j.find("components"); it != j.end()) ReadComponents(*it, *go);
        if (auto it = j.find("children"); it != j.end()) {
            PointerScope at(*this, "children");
            ReadObjects(*it, go->transform(), depth + 1);
        }
        // Runs after the children are read, so if a descendant uses the same id, the descendant
        // keeps it and this object gets the duplicate error.
        RegisterObjectId(j, go);
        // Applied last, when the components and children are already in place under an object that
        // was created active.
        ReadActive(j, *go);
        return go;
    }

    // Binds every waiting reference; ids are known once the whole file is read.
    void ResolveReferences() {
        // The bind callbacks must not add or drop waiting references, because this loop holds a
        // reference into the vector they would change. A failed lookup or bind is reported and the
        // remaining references are still tried.
        for (Pending& p : pending_) {
            GameObject* object = nullptr;
            Component* component = nullptr;
            std::string problem = Lookup(p.id, object, component);
            if (!problem.empty()) {
                ErrorAt(p.pointer, problem);
                continue;
            }
            if (!p.bind(object, component))
                ErrorAt(p.pointer, "\"#" + p.id + "\" has no component of the type this field wants");
        }
        pending_.clear();
    }

private:
    // The slot serves as an address to compare when references are forgotten; this reader never
    // dereferences it. Writing the target is left to bind.
    struct Pending {
        std::string id;
        std::string pointer;
        const void* slot;
        Binder bind;
    };
    // An object's id leaves component null; a component's id fills both, with object being its
    // owner.
    struct Target {
        GameObject* object = nullptr;
        Component* component = nullptr;
    };

    // Returns an empty string on success, otherwise the message to report. The text is split at
    // the first slash: "door/hinge/bolt" looks up id "door" and then the child path "hinge/bolt".
    // With "door/" the path is empty, so the result is the target of "door" itself.
    std::string Lookup(const std::string& ref, GameObject*& object, Component*& component) const {
        std::string id = ref, path;
        if (auto slash = ref.find('/'); slash != std::string::npos) {
            id = ref.substr(0, slash);
            path = ref.substr(slash + 1);
        }
        auto it = ids_.find(id);
        if (it == ids_.end())
            return "dangling reference \"#" + ref + "\" (no object or component has that id)";
        object = it->second.object;
        component = it->second.component;
        if (path.empty()) return {};
        // Both outputs are already set here and in the failure below, so a caller must check the
        // message before using them.
        if (component) return "\"#" + id + "\" is a component; a child path needs an object id";
        Transform* child = object->transform()->Find(path);
        if (!child) return "dangling reference \"#" + ref + "\" (no child \"" + path + "\")";
        object = child->gameObject();
        return {};
    }

    // Having no id is fine and reports nothing. Objects and components share one set of ids, so a
    // component cannot reuse the id of an object in the same document.
    void RegisterId(const json& j, GameObject* object, Component* component) {
        auto it = j.find("id");
        if (it == j.end()) return;
        PointerScope at(*this, "id");
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            Error("an id must be a non-empty string");
            return;
        }
        const std::string& id = it->get_ref<const std::string&>();
        // A slash would make the id unreachable, since Lookup treats everything after the first
        // slash as a child path.
        if (id.find('/') != std::string::npos) {
            Error("id \"" + id + "\" contains '/'");
            return;
        }
        // emplace does not overwrite: the first holder keeps the id and references go on resolving
        // to it, while the later one stays in the scene without an id.
        if (!ids_.emplace(id, Target{object, component}).second) Error("duplicate id \"" + id + "\"");
    }
    void RegisterObjectId(const json& j, GameObject* object) { RegisterId(j, object, nullptr); }

    // Shared by plain objects, instances and overrides. An absent key leaves the current value
    // alone, which is how a clone keeps its template's name, tag and layer.
    void ReadObjectProperties(const json& j, GameObject& go) {
        if (auto it = j.find("name"); it != j.end()) {
            PointerScope at(*this, "name");
            CodecFor<std::string>().Read(&go.name, *it, *this);
        }
        if (auto it = j.find("tag"); it != j.end()) {
            PointerScope at(*this, "tag");
            // Read into a copy so that an empty tag can be refused before it reaches the object.
            std::string tag = go.tag;
            if (CodecFor<std::string>().Read(&tag, *it, *this)) {
                if (tag.empty())
                    Error("a tag cannot be empty (\"Untagged\" is the default)");
                else
                    go.tag = tag;
            }
        }
        if (auto it = j.find("layer"); it != j.end()) {
            PointerScope at(*this, "layer");
            int layer = go.layer();
            if (LayerIntCodec().Read(&layer, *it, *this)) go.SetLayer(layer);
        }
    }

    // Accepts JSON booleans alone; 1 or "true" is an error. On failure out is untouched, so the
    // caller's value stands.
    bool ReadFlag(const json& j, bool& out) {
        if (!j.is_boolean()) {
            Error(std::string("expected true or false, got ") + j.type_name());
            return false;
        }
        out = j.get<bool>();
        return true;
    }

    void ReadActive(const json& j, GameObject& go) {
        auto it = j.find("active");
        if (it == j.end()) return;
        PointerScope at(*this, "active");
        bool active = go.activeSelf();
        if (ReadFlag(*it, active)) go.SetActive(active);
    }

    // Values are local to the parent. The three parts are independent: one that is absent,
    // unreadable or out of range keeps its present value, which for an instance is the template's,
    // while the others are still applied.
    void ReadTransform(const json& j, Transform& t) {
        PointerScope at(*this, "transform");
        if (!j.is_object()) {
            Error(std::string("expected an object with position, rotation and scale, got ") + j.type_name());
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            PointerScope key(*this, it.key());
            if (it.key() == "position") {
                Vector3 p = t.localPosition();
                if (Vector3Codec().Read(&p, *it, *this) &&
                    detail::InRange(p, {-WorldLimits::kMaxCoordinateM, WorldLimits::kMaxCoordinateM}, *this))
                    t.SetLocalPosition(p);
            } else if (it.key() == "rotation") {
                Quaternion q = t.localRotation();
                if (RotationCodec().Read(&q, *it, *this)) t.SetLocalRotation(q);
            } else if (it.key() == "scale") {
                Vector3 s = t.localScale();
                if (Vector3Codec().Read(&s, *it, *this) &&
                    detail::InRange(s, {-WorldLimits::kMaxScale, WorldLimits::kMaxScale}, *this))
                    t.SetLocalScale(s);
            } else {
                Error("unknown key \"" + it.key() + "\" (a transform has position, rotation and scale)");
            }
        }
    }

    void ReadComponents(const json& list, GameObject& go) {
        PointerScope at(*this, "components");
        if (!list.is_array()) {
            Error(std::string("expected a list of components, got ") + list.type_name());
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            PointerScope item(*this, i);
            ReadComponent(list[i], go);
        }
    }

    // Reports its own errors, so the caller can simply stop on null. A missing type is reported at
    // the component, a wrong name at its "type" key.
    const TypeInfo* ComponentType(const json& j) {
        auto it = j.find("type");
        if (it == j.end() || !it->is_string()) {
            Error("a component needs a \"type\" naming its class");
            return nullptr;
        }
        PointerScope at(*this, "type");
        const std::string& type = it->get_ref<const std::string&>();
        if (type == "Transform") {
            Error("the transform is set by the object's \"transform\", not as a component");
            return nullptr;
        }
        const TypeInfo* info = FieldRegistry::Instance().Find(type);
        // A registered type that is not a component is refused here too, since the caller goes on
        // to create a component from the result.
        if (!info || !info->isComponent()) {
            Error("unknown component type \"" + type + "\"");
            return nullptr;
        }
        return info;
    }

    void ReadComponent(const json& j, GameObject& go) {
        if (!j.is_object()) {
            Error(std::string("expected a component object, got ") + j.type_name());
            return;
        }
        const TypeInfo* info = ComponentType(j);
        if (!info) return;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!KnownKey(it.key(), {"type", "id", "enabled", "fields", "comment"})) {
                PointerScope at(*this, it.key());
                Error("unknown key \"" + it.key() + "\" (component fields go under \"fields\")");
            }
        // Reading the fields may queue slots that lie inside this component. Moving the unique_ptr
        // into the object later passes on ownership without changing the component's address, so
        // those slots stay valid.
        std::unique_ptr<Component> component = info->createComponent();
        if (auto it = j.find("enabled"); it != j.end()) {
            PointerScope at(*this, "enabled");
            bool enabled = true;
            if (ReadFlag(*it, enabled)) component->SetEnabled(enabled);
        }
        // Fields are set before attaching, so the component's attach step already sees the authored values.
        if (auto it = j.find("fields"); it != j.end()) {
            PointerScope at(*this, "fields");
            info->fields().Read(info->componentAddress(component.get()), *it, *this);
        }
        Component* attached = go.AttachComponent(std::move(component));
        RegisterId(j, &go, attached);
    }

    // Order matters: clone, redirect internal references, then the file's properties, transform,
    // overrides, added components and children.
    GameObject* ReadInstance(const json& j, Transform* parent, int depth) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!KnownKey(it.key(), {"template", "id", "name", "tag", "layer", "active", "transform",
                                     "overrides", "components", "children", "comment"})) {
                PointerScope at(*this, it.key());
                Error("unknown key \"" + it.key() + "\"");
            }
        GameObject* source = nullptr;
        {
            PointerScope at(*this, "template");
            // ReadObject has already checked that the key exists; operator[] on a const json
            // requires that.
            const json& t = j["template"];
            // The tests run left to right: get_ref needs a string, and the length must be known
            // before the first character is read. A lone "@" is refused because no path would
            // remain once the first character is cut off.
            if (!t.is_string() || t.get_ref<const std::string&>().size() < 2 ||
                t.get_ref<const std::string&>()[0] != '@') {
                Error("expected a template path \"@templates/...json\"");
                return nullptr;
            }
            source = LoadTemplate(t.get<std::string>().substr(1));
        }
        // Nothing has been created yet, so the whole instance is dropped, including its overrides
        // and children.
        if (!source) return nullptr;
        CloneMap map;
        GameObject* go = scene_.CloneTree(*source, parent, map);
        // Runs after the full tree is cloned, when the map can lead a reference from an original
        // to its clone. The map also holds entries that are not components; the cast skips them.
        for (auto& [from, to] : map)
            if (auto* c = dynamic_cast<Component*>(to)) c->RemapReferences(map);
        ReadObjectProperties(j, *go);
        if (auto it = j.find("transform"); it != j.end()) ReadTransform(*it, *go->transform());
        // Done before the file's own components and children are added, so an override's path and
        // index count what came from the template and do not shift when the instance gains
        // additions.
        if (auto it = j.find("overrides"); it != j.end()) ReadOverrides(*it, *go);
        if (auto it = j.find("components"); it != j.end()) ReadComponents(*it, *go);
        if (auto it = j.find("children"); it != j.end()) {
            PointerScope at(*this, "children");
            // Depth continues from the instance itself; levels inside the cloned template are not
            // counted.
            ReadObjects(*it, go->transform(), depth + 1);
        }
        // Gives an id to the clone's root. Cloned children get none from this reader, but a
        // reference can reach them as the root's id followed by a child path.
        RegisterObjectId(j, go);
        ReadActive(j, *go);
        return go;
    }

    void ReadOverrides(const json& list, GameObject& root) {
        PointerScope at(*this, "overrides");
        if (!list.is_array()) {
            Error(std::string("expected a list of overrides, got ") + list.type_name());
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            PointerScope item(*this, i);
            ReadOverride(list[i], root);
        }
    }

    void ReadOverride(const json& j, GameObject& root) {
        if (!j.is_object()) {
            Error(std::string("expected an override object, got ") + j.type_name());
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!KnownKey(it.key(), {"path", "component", "index", "fields", "name", "tag", "layer", "active",
                                     "comment"})) {
                PointerScope at(*this, it.key());
                Error("unknown key \"" + it.key() + "\"");
            }
        GameObject* target = OverrideTarget(j, root);
        if (!target) return;
        // Object properties are applied before the component is looked up, so they stay in effect
        // even if the component part then fails.
        ReadObjectProperties(j, *target);
        ReadActive(j, *target);
        auto fields = j.find("fields");
        if (!j.contains("component")) {
            if (fields != j.end()) Error("\"fields\" needs a \"component\" to set them on");
            return;
        }
        const json& type = j["component"];
        const TypeInfo* info =
            type.is_string() ? FieldRegistry::Instance().Find(type.get<std::string>()) : nullptr;
        if (!info || !info->isComponent()) {
            PointerScope at(*this, "component");
            Error("unknown component type " + type.dump());
            return;
        }
        // Counts from zero among the target's components of that type, so leaving it out means the
        // first. An unreadable index abandons the field changes instead of falling back to the
        // first component.
        int index = 0;
        if (auto it = j.find("index"); it != j.end()) {
            PointerScope idx(*this, "index");
            if (!CodecFor<int>().Read(&index, *it, *this)) return;
        }
        Component* component = NthOfType(*target, *info, index);
        if (!component) {
            Error("\"" + target->name + "\" has no " + info->name + " number " + std::to_string(index));
            return;
        }
        if (fields == j.end()) return;
        PointerScope f(*this, "fields");
        info->fields().Read(info->componentAddress(component), *fields, *this);
    }

    // Null means the error has been reported. A missing or empty path selects the clone's root.
    GameObject* OverrideTarget(const json& j, GameObject& root) {
        auto it = j.find("path");
        if (it == j.end()) return &root;
        PointerScope at(*this, "path");
        if (!it->is_string()) {
            Error("expected a child path \"a/b\"");
            return nullptr;
        }
        const std::string& path = it->get_ref<const std::string&>();
        if (path.empty()) return &root;
        Transform* child = root.transform()->Find(path);
        if (!child) {
            Error("the template has no child \"" + path + "\"");
            return nullptr;
        }
        return child->gameObject();
    }

    // The index drops only on a type match, because && skips the decrement otherwise. With
    // components A, B, B and index 1 for B, the first B lowers it to 0 and the second is returned.
    // Null covers a negative index and one past the last match.
    static Component* NthOfType(GameObject& go, const TypeInfo& info, int index) {
        if (index < 0) return nullptr;
        for (const auto& c : go.components())
            if (FieldRegistry::Instance().FindFor(*c) == &info && index-- == 0) return c.get();
        return nullptr;
    }

    Scene& scene_;
    // Holds plain pointers to things the scene owns, and belongs to one reader, so two documents
    // read into the same library may use the same ids.
    std::map<std::string, Target, std::less<>> ids_;
    std::vector<Pending> pending_;
};

} // namespace

std::unique_ptr<Scene> SceneLoader::LoadScene(AssetDatabase& db, std::string_view assetPath, std::string name,
                                              int buildIndex, int* errorCount) {
    // Set at once so the count is defined on each path; a document that cannot be read counts as
    // one error.
    if (errorCount) *errorCount = 0;
    auto doc = db.ReadJson(assetPath);
    if (!doc) {
        if (errorCount) *errorCount = 1;
        return nullptr;
    }
    auto scene = ReadScene(db, *doc, db.DisplayName(assetPath), std::move(name), buildIndex, errorCount);
    if (scene) scene->SetPath(std::string(assetPath));
    return scene;
}

std::unique_ptr<Scene> SceneLoader::ReadScene(AssetDatabase& db, const json& doc,
                                              const std::string& displayName, std::string name,
                                              int buildIndex, int* errorCount) {
    auto scene = std::make_unique<Scene>(std::move(name), buildIndex);
    ObjectReader reader(db, *scene, displayName);
    // Ends both outcomes. The count is taken here, so call it after the last step that can report.
    // On failure the scene stays in the local pointer and is destroyed on return. The explicit
    // move is needed because the lambda captures that pointer by reference.
    auto finish = [&](bool ok) -> std::unique_ptr<Scene> {
        if (errorCount) *errorCount = reader.errorCount();
        if (ok) return std::move(scene);
        return nullptr;
    };
    if (!doc.is_object()) {
        reader.Error(std::string("a scene file holds an object with \"objects\", got ") + doc.type_name());
        return finish(false);
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (!KnownKey(it.key(), {"objects", "comment"})) {
            PointerScope at(reader, it.key());
            reader.Error("unknown key \"" + it.key() + "\"");
        }
    // A document without "objects" gives an empty scene and no error.
    if (auto it = doc.find("objects"); it != doc.end()) {
        PointerScope at(reader, "objects");
        reader.ReadObjects(*it, nullptr, 0);
    }
    reader.ResolveReferences();
    // Succeeds even when errors were reported; callers who care must look at the count.
    return finish(true);
}

// The document itself is the root object, so it may in turn be an instance of another template.
// The library owns the result, and the count is written even when the root is null.
GameObject* SceneLoader::ReadTemplate(AssetDatabase& db, const json& doc, const std::string& displayName,
                                      Scene& library, int* errorCount) {
    ObjectReader reader(db, library, displayName);
    GameObject* root = reader.ReadObject(doc, nullptr, 0);
    reader.ResolveReferences();
    if (errorCount) *errorCount = reader.errorCount();
    return root;
}

} // namespace crumple
