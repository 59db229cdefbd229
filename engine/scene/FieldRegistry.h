#pragma once
// Registry of the types that scenes, templates and configuration assets can name: components (created by
// type name from JSON) and configuration records, each with its authored fields. The loader sets fields by
// name and reports unknown names and bad values; cloning remaps the reference fields.
//
// Registering a component — in the header, a static `Fields` listing the authored members:
//
//     class Rigidbody : public Component {
//         CRUMPLE_COMPONENT(Rigidbody)
//     public:
//         float mass = 1.0f;            // the constructor's value is the default
//         float drag = 0.0f;
//         Ref<Transform> target;        // "#id" in JSON: an object or component with that id in the file
//         static void Fields(FieldSet<Rigidbody>& f) {
//             f.Add("mass", &Rigidbody::mass);
//             f.Add("drag", &Rigidbody::drag);
//             f.Add("target", &Rigidbody::target);
//         }
//     };
//
// and in the .cpp, at namespace scope inside `namespace crumple`:
//
//     CRUMPLE_REGISTER_COMPONENT(Rigidbody)
//
// More:
//   - Subclass: start its Fields with `f.Base<VehicleController>();` to include the base's fields. A
//     component with no authored fields needs no Fields function.
//   - Configuration record (plain struct, e.g. EngineConfig): the same static Fields; a member of that type
//     in a component is then a nested JSON object. Add `CRUMPLE_REGISTER_RECORD(EngineConfig)` in its .cpp
//     when it should also load by name (a configuration asset file).
//   - Enum: `CRUMPLE_REGISTER_ENUM(MeasurementSystem, {"KM", MeasurementSystem::KM}, {"Mile",
//     MeasurementSystem::Mile})` in a .cpp; JSON gives the name or the number.
//   - Layers: `f.AddLayer("layer", &X::layer)` / `f.AddLayerMask("mask", &X::mask)` for int members; a
//     struct with `int value` and `using FieldForm = LayerField;` (or `LayerMaskField`) is read as one.
//   - Property with a getter and a setter: `f.AddProperty("mass", &Rigidbody::GetMass, &Rigidbody::SetMass);`
//     (value types only; the setter runs while loading, before the component is attached).
//   - Shared assets: `std::shared_ptr<const T>` with "@path/under/assets.json" — a record file when T has
//     Fields, else a loader registered with `RegisterAssetLoader<T>` (clips, meshes ...).
//
// Field types: bool, integers (range-checked), float/double (finite, in range), std::string, registered
// enums, Vector2/3/4 ([x,y(,z(,w))] or {"x":..}), Color ([r,g,b(,a)], {"r":..} or "#RRGGBB(AA)"),
// Quaternion (Euler degrees [x,y,z] or {"x","y","z","w"}), layers, layer masks, AnimationCurve, records,
// std::vector and std::array of any of these, Ref<GameObject> and Ref<T> of components ("#id", or
// "@templates/x.json" for a template's root object / its T), and shared assets.
#include "engine/scene/FieldSet.h"
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace crumple {

struct TypeInfo {
    std::string name;
    std::type_index type;
    const TypeFields& (*fields)() = nullptr;
    // Components: a fresh instance and the conversion from Component* to the owner address fields use.
    std::unique_ptr<Component> (*createComponent)() = nullptr;
    void* (*componentAddress)(Component*) = nullptr;
    // Records: a fresh instance behind a shared pointer.
    std::shared_ptr<void> (*createRecord)() = nullptr;

    bool isComponent() const { return createComponent != nullptr; }
};

class FieldRegistry {
public:
    static FieldRegistry& Instance();

    // Called by the registration macros at static initialisation; a second type with the same name is
    // reported and ignored.
    void Register(TypeInfo info);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    // Fields of a component's concrete type, or null when the type is not registered.
    const TypeInfo* FindFor(const Component& component) const;
    std::vector<const TypeInfo*> types() const;

private:
    FieldRegistry() = default;
    std::map<std::string, TypeInfo, std::less<>> byName_;
    std::map<std::type_index, std::string> nameByType_;
};

namespace detail {
template <typename T> struct ComponentRegistrar {
    explicit ComponentRegistrar(const char* name) {
        TypeInfo info{name, std::type_index(typeid(T))};
        info.fields = &FieldsOf<T>;
        info.createComponent = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        info.componentAddress = [](Component* c) -> void* { return static_cast<T*>(c); };
        FieldRegistry::Instance().Register(std::move(info));
    }
};
template <typename T> struct RecordRegistrar {
    explicit RecordRegistrar(const char* name) {
        TypeInfo info{name, std::type_index(typeid(T))};
        info.fields = &FieldsOf<T>;
        info.createRecord = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
        FieldRegistry::Instance().Register(std::move(info));
    }
};
template <typename E> struct EnumRegistrar {
    struct Entry {
        const char* name;
        E value;
    };
    EnumRegistrar(const char* typeName, std::initializer_list<Entry> entries) {
        fieldio::EnumTable table;
        for (const Entry& e : entries)
            table.push_back({e.name, static_cast<long long>(e.value)});
        fieldio::RegisterEnum(std::type_index(typeid(E)), typeName, std::move(table));
    }
};
} // namespace detail

#define CRUMPLE_REGISTRAR_NAME2(a, b) a##b
#define CRUMPLE_REGISTRAR_NAME(a, b) CRUMPLE_REGISTRAR_NAME2(a, b)

// Registers a component type under its class name (use inside namespace crumple, in the type's .cpp).
#define CRUMPLE_REGISTER_COMPONENT(Type)                                                                     \
    [[maybe_unused]] static const ::crumple::detail::ComponentRegistrar<Type> CRUMPLE_REGISTRAR_NAME(        \
        crumpleComponentRegistrar_, __LINE__)(#Type);

// Registers a configuration record so it can be loaded by name (nesting it needs only its Fields).
#define CRUMPLE_REGISTER_RECORD(Type)                                                                        \
    [[maybe_unused]] static const ::crumple::detail::RecordRegistrar<Type> CRUMPLE_REGISTRAR_NAME(           \
        crumpleRecordRegistrar_, __LINE__)(#Type);

// Registers the names of an enum's values: CRUMPLE_REGISTER_ENUM(E, {"A", E::A}, {"B", E::B}).
#define CRUMPLE_REGISTER_ENUM(Type, ...)                                                                     \
    [[maybe_unused]] static const ::crumple::detail::EnumRegistrar<Type> CRUMPLE_REGISTRAR_NAME(             \
        crumpleEnumRegistrar_, __LINE__)(#Type, {__VA_ARGS__});

} // namespace crumple
