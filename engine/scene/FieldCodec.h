/*
 * Turns C++ field types into codecs that work on untyped memory. CodecFor<T>() tests T at compile
 * time and returns one shared codec object, and container codecs call CodecFor again for their
 * elements, so nested types are built up from simple ones. Reading goes from a codec into a
 * fieldio helper that checks the JSON and reports problems through ReadContext. References to ids
 * are bound after Read has returned, so the slots they belong to must stay in place until then.
 * After cloning, Remap points copied references at the cloned targets.
 */
#pragma once
// How one C++ type of authored field is read from JSON, written back, and remapped after cloning.
// `CodecFor<T>()` picks the codec for a field type at compile time; FieldSet (FieldSet.h) uses it, so
// component authors rarely name a codec themselves. The JSON work sits in FieldCodec*.cpp (one per type
// family) behind small type-erased helpers, so this header needs only the JSON forward declarations.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/scene/Component.h"
#include "engine/scene/ReadContext.h"
#include <array>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace crumple {

// What a codec reports from kind(). It is coarser than the C++ type: IntCodec gives Int for every
// width, and FloatCodec gives Float for double as well. A new enumerator also needs a case in
// FieldKindName.
enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Enum,
    Vector2,
    Vector3,
    Vector4,
    Color,
    Rotation,
    Layer,
    LayerMask,
    Curve,
    Record,
    List,
    ObjectRef,
    ComponentRef,
    Asset,
};
const char* FieldKindName(FieldKind kind);

// Only declared here, so code in this header may pass it by reference but not call into it. That
// is why RecordCodec goes through the fieldio record helpers.
class TypeFields;

// `value` carries no type information, and nothing checks it at run time: it must point at an
// object of the very type the codec was chosen for. CodecFor<int>() given the address of a short
// would write past its end.
class FieldCodec {
public:
    virtual ~FieldCodec() = default;
    virtual FieldKind kind() const = 0;
    virtual std::string typeName() const = 0;
    // Reads `j` into `*value`. A bad value is reported through `ctx` and leaves `*value` as it was.
    virtual bool Read(void* value, const nlohmann::json& j, ReadContext& ctx) const = 0;
    // Replaces whatever `out` holds.
    virtual void Write(const void* value, nlohmann::json& out) const = 0;
    // True when values of this type can hold references to objects or components (remapped on clone).
    virtual bool hasReferences() const { return false; }
    // Does nothing by default, which suits codecs whose hasReferences() is false. A codec that can
    // hold references has to override both.
    virtual void Remap(void* value, const CloneMap& map) const {}
};

// Tags a type that stands for one layer index or a layer mask: give it an `int value` member and
// `using FieldForm = crumple::LayerField;` (or `LayerMaskField`). JSON: a layer name or number / a list of
// layer names or an int of bits.
struct LayerField {};
// Both tags are empty and serve only to be compared with T::FieldForm when CodecFor picks a
// branch.
struct LayerMaskField {};

// Leaf codecs (FieldCodec.cpp, FieldCodecVectors.cpp, FieldCodecLayers.cpp, FieldCodecCurve.cpp).
const FieldCodec& BoolCodec();
const FieldCodec& StringCodec();
const FieldCodec& Vector2Codec();
const FieldCodec& Vector3Codec();
const FieldCodec& Vector4Codec();
const FieldCodec& ColorCodec();
const FieldCodec& RotationCodec();
const FieldCodec& CurveCodec();        // AnimationCurve: a list of keys, or {"keys": [...]}
// This codec and the next work on a plain int, the type CodecFor<int>() already maps to IntCodec.
// They are therefore picked through a tagged struct and LayerValueCodec, or by calling these
// functions by name.
const FieldCodec& LayerIntCodec();     // an int holding one layer index
const FieldCodec& LayerMaskIntCodec(); // an int holding layer bits

// Type-erased helpers behind the template codecs.
namespace fieldio {
// The lower limit is signed and the upper one unsigned so that one function can take the limits of
// each integer type: the maximum of unsigned long long does not fit in a long long.
bool ReadInteger(const nlohmann::json& j, ReadContext& ctx, long long min, unsigned long long max,
                 long long& out);
// `max` limits the magnitude, so it holds for negative numbers too. The result stays a double and
// the caller narrows it.
bool ReadFloat(const nlohmann::json& j, ReadContext& ctx, double max, double& out);
void WriteInteger(long long value, nlohmann::json& out);
void WriteFloat(double value, nlohmann::json& out);

// The value is widened to long long so that one table type serves every enum; EnumCodec casts it
// back to E.
struct EnumEntry {
    std::string name;
    long long value;
};
using EnumTable = std::vector<EnumEntry>;
// Tables are keyed by the enum's type_index, the same key EnumCodec passes as typeid(E).
void RegisterEnum(std::type_index type, std::string typeName, EnumTable table);
const EnumTable* FindEnum(std::type_index type);
std::string EnumTypeName(std::type_index type, const char* fallback);
bool ReadEnum(const nlohmann::json& j, ReadContext& ctx, std::type_index type, long long& out);
void WriteEnum(std::type_index type, long long value, nlohmann::json& out);

// Lists: `resize(list, n)` sizes the container, `element(list, i)` addresses element i.
struct ListAccess {
    // Plain function pointers keep the container type out of ReadList and WriteList, which are
    // compiled once for all lists. Elements have to lie in one contiguous block, because ReadList
    // takes the address range from the first to the last as a whole.
    std::size_t (*size)(const void* list);
    void (*resize)(void* list, std::size_t n);
    void* (*element)(void* list, std::size_t i);
    const void* (*constElement)(const void* list, std::size_t i);
    std::size_t fixedSize; // 0 for growable lists
    // Added to the address of the last element to get the end of the list's storage.
    std::size_t elementSize;
};
bool ReadList(void* list, const nlohmann::json& j, ReadContext& ctx, const ListAccess& access,
              const FieldCodec& element);
void WriteList(const void* list, nlohmann::json& out, const ListAccess& access, const FieldCodec& element);

bool ReadRecord(void* record, const nlohmann::json& j, ReadContext& ctx, const TypeFields& fields);
void WriteRecord(const void* record, nlohmann::json& out, const TypeFields& fields);
void RemapRecord(void* record, const CloneMap& map, const TypeFields& fields);
bool RecordHasReferences(const TypeFields& fields);
bool RecordHasCheck(const TypeFields& fields);
std::string CheckRecord(const void* record, const TypeFields& fields); // empty when sound

// References: "#id" (an object or component with that id in the same file), "@path" (a template asset),
// or null. `fromTemplate` is called with the template's root for "@path".
bool ReadReference(const nlohmann::json& j, ReadContext& ctx, const char* wanted, const void* slot,
                   ReadContext::Binder bind, bool allowTemplates);
// Lets a template in this header write null while nlohmann::json is only forward declared.
void WriteNull(nlohmann::json& out);

// The result is untyped, and AssetCodec casts it without a check, so the object behind it must
// really be of the type named by `type`.
bool ReadAsset(const nlohmann::json& j, ReadContext& ctx, const AssetType& type, std::shared_ptr<void>& out);
void WriteAsset(const std::string& path, nlohmann::json& out);
} // namespace fieldio

// How a shared asset of one C++ type is made: a record file read through its fields, or a loader
// registered for the type (clips, meshes ...: `RegisterAssetLoader<T>`).
struct AssetType {
    // AssetCodec sets `record` and `createRecord` together or leaves both null. They are set for
    // types with a Fields function; other types depend on a registered loader.
    std::type_index type;
    std::string name;
    const TypeFields* record = nullptr;
    std::shared_ptr<void> (*createRecord)() = nullptr;
};
using AssetLoader = std::function<std::shared_ptr<void>(const std::string& resolvedPath, std::string& error)>;
void RegisterAssetLoaderFor(std::type_index type, AssetLoader loader);
const AssetLoader* FindAssetLoader(std::type_index type);
// Wraps a typed loader so that the map key and the type of the loaded object come from the same T,
// which the unchecked cast in AssetCodec::Read relies on. Converting to shared_ptr<void> keeps the
// original deleter, so the asset is still destroyed as a T. A lambda does not let the compiler
// deduce T, so callers passing one have to name it.
template <typename T>
void RegisterAssetLoader(
    std::function<std::shared_ptr<T>(const std::string& resolvedPath, std::string& error)> load) {
    RegisterAssetLoaderFor(
        std::type_index(typeid(T)),
        [load](const std::string& p, std::string& e) -> std::shared_ptr<void> { return load(p, e); });
}
// The asset path a loaded asset came from ("" when not loaded from a file); kept for writing back.
std::string AssetPathOf(const void* asset);

template <typename T> class FieldSet;
template <typename T> const TypeFields& FieldsOf();
// Declared ahead of its definition because the two depend on each other: ListCodec calls CodecFor
// for its element type, and CodecFor creates ListCodec objects.
template <typename T> const FieldCodec& CodecFor();

namespace detail {
// `Element`, `Target` and `size` exist only in the matching specialisations. They may be named
// only after `value` has been found true, which the if constexpr branches of CodecFor ensure.
template <typename T> struct IsVector : std::false_type {};
template <typename U, typename A> struct IsVector<std::vector<U, A>> : std::true_type { using Element = U; };
template <typename T> struct IsArray : std::false_type {};
template <typename U, std::size_t N> struct IsArray<std::array<U, N>> : std::true_type {
    using Element = U;
    static constexpr std::size_t size = N;
};
template <typename T> struct IsRef : std::false_type {};
template <typename U> struct IsRef<Ref<U>> : std::true_type { using Target = U; };
template <typename T> struct IsShared : std::false_type {};
// Const is removed so that shared_ptr<const T> and shared_ptr<T> use the same fields, loader and
// type key.
template <typename U> struct IsShared<std::shared_ptr<U>> : std::true_type {
    using Target = std::remove_const_t<U>;
};
// True when T has a static Fields function that accepts a FieldSet<T>&.
template <typename T>
concept HasFields = requires(FieldSet<T>& set) {
    T::Fields(set);
};
// A type without FieldForm makes this false and is no compile error. `value` has to be an int
// itself, not merely something that takes 1, since LayerValueCodec hands its address to a codec
// for int.
template <typename T>
concept LayerForm = std::is_same_v<typename T::FieldForm, LayerField> && requires(T t) {
    t.value = 1;
};
template <typename T>
concept LayerMaskForm = std::is_same_v<typename T::FieldForm, LayerMaskField> && requires(T t) {
    t.value = 1;
};
// Depends on T so that the static_assert in CodecFor fires only when that branch is instantiated.
// A plain false could stop the build for every type.
template <typename T> struct AlwaysFalse : std::false_type {};
} // namespace detail

// The limits come from numeric_limits<T>, so a number T cannot hold is refused and not cut down by
// the cast. For unsigned char they are 0 and 255: 300 is an error, where a bare cast would give
// 44.
template <typename T> class IntCodec final : public FieldCodec {
public:
    FieldKind kind() const override { return FieldKind::Int; }
    std::string typeName() const override { return std::is_same_v<T, unsigned char> ? "byte" : "int"; }
    bool Read(void* value, const nlohmann::json& j, ReadContext& ctx) const override {
        long long v = 0;
        if (!fieldio::ReadInteger(j, ctx, static_cast<long long>(std::numeric_limits<T>::min()),
                                  static_cast<unsigned long long>(std::numeric_limits<T>::max()), v))
            return false;
        *static_cast<T*>(value) = static_cast<T>(v);
        return true;
    }
    void Write(const void* value, nlohmann::json& out) const override {
        fieldio::WriteInteger(static_cast<long long>(*static_cast<const T*>(value)), out);
    }
};

// Reads into a local double and narrows it only after ReadFloat has accepted it, so a refused
// number leaves the field alone. The limit follows T: 1e39 is too large for a float field but fits
// a double one.
template <typename T> class FloatCodec final : public FieldCodec {
public:
    FieldKind kind() const override { return FieldKind::Float; }
    std::string typeName() const override { return "float"; }
    bool Read(void* value, const nlohmann::json& j, ReadContext& ctx) const override {
        double v = 0;
        if (!fieldio::ReadFloat(j, ctx, static_cast<double>(std::numeric_limits<T>::max()), v)) return false;
        *static_cast<T*>(value) = static_cast<T>(v);
        return true;
    }
    void Write(const void* value, nlohmann::json& out) const override {
        fieldio::WriteFloat(static_cast<double>(*static_cast<const T*>(value)), out);
    }
};

// Has no name table of its own: typeid(E) selects the one given to RegisterEnum. The long long in
// between lets the same helpers serve enums of different underlying types.
template <typename E> class EnumCodec final : public FieldCodec {
public:
    FieldKind kind() const override { return FieldKind::Enum; }
    std::string typeName() const override { return fieldio::EnumTypeName(typeid(E), "enum"); }
    bool Read(void* value, const nlohmann::json& j, ReadContext& ctx) const override {
        long long v = 0;
        if (!fieldio::ReadEnum(j, ctx, typeid(E), v)) return false;
        *static_cast<E*>(value) = static_cast<E>(v);
        return true;
    }
    void Write(const void* value, nlohmann::json& out) const override {
        fieldio::WriteEnum(typeid(E), static_cast<long long>(*static_cast<const E*>(value)), out);
    }
};

// A struct with an `int value` read as one layer or a layer mask.
template <typename T> class LayerValueCodec final : public FieldCodec {
public:
    // Keeps a reference and no copy, so `inner` must outlive this codec, which CodecFor holds in a
    // static.
    explicit LayerValueCodec(const FieldCodec& inner) : inner_(inner) {}
    // Passed on from the inner codec, so the struct shows up as whatever that codec stands for and
    // not as a record.
    FieldKind kind() const override { return inner_.kind(); }
    std::string typeName() const override { return inner_.typeName(); }
    bool Read(void* value, const nlohmann::json& j, ReadContext& ctx) const override {
        // Gives the inner codec the address of the int member, since it knows nothing of the
        // struct around it.
        return inner_.Read(&static_cast<T*>(value)->value, j, ctx);
    }
    void Write(const void* value, nlohmann::json& out) const override {
        inner_.Write(&static_cast<const T*>(value)->value, out);
    }

private:
    const FieldCodec& inner_;
};

// The copy and the assignment in Read are compiled for each T, so a record type must be copyable
// even when it has no check.
template <typename T> class RecordCodec final : public FieldCodec {
public:
    FieldKind kind() const override { return FieldKind::Record; }
    std::string typeName() const override { return "record"; }
    bool Read(void* value, const nlohmann::json& j, ReadContext& ctx) const override {
        const TypeFields& fields = FieldsOf<T>();
        // Without a check the record is read straight into the field.
        if (!fieldio::RecordHasCheck(fields)) return fieldio::ReadRecord(value, j, ctx, fields);
        // A record with its own check is read aside and kept only when the whole of it is sound.
        T candidate = *static_cast<const T*>(value);
        bool ok = fieldio::ReadRecord(&candidate, j, ctx, fields);
        std::string wrong = fieldio::CheckRecord(&candidate, fields);
        if (!wrong.empty()) {
            ctx.Error(wrong + "; the value in force is kept");
            return false;
        }
        *static_cast<T*>(value) = candidate;
        return ok;
    }
    void Write(const void* value, nlohmann::json& out) const override {
        fieldio::WriteRecord(value, out, FieldsOf<T>());
    }
    bool hasReferences() const override { return fieldio::RecordHasReferences(FieldsOf<T>()); }
    void Remap(void* value, const CloneMap& map) const override {
        fieldio::RemapRecord(value, map, FieldsOf<T>());
    }
};

// L is the container and U its element type. One template covers std::vector and std::array; the
// difference lies in FixedSize() and in the resize function of Access().
template <typename L, typename U> class ListCodec final : public FieldCodec {
public:
    FieldKind kind() const override { return FieldKind::List; }
    // Nested lists build their name step by step: a vector of vectors of int gives "list of list
    // of int".
    std::string typeName() const override { return "list of " + CodecFor<U>().typeName(); }
    bool Read(void* value, const nlohmann::json& j, ReadContext& ctx) const override {
        return fieldio::ReadList(value, j, ctx, Access(), CodecFor<U>());
    }
    void Write(const void* value, nlohmann::json& out) const override {
        fieldio::WriteList(value, out, Access(), CodecFor<U>());
    }
    // Asks the element codec, so a list of records counts as holding references when the record
    // type does.
    bool hasReferences() const override { return CodecFor<U>().hasReferences(); }
    void Remap(void* value, const CloneMap& map) const override {
        for (auto& element : *static_cast<L*>(value))
            CodecFor<U>().Remap(&element, map);
    }

private:
    // Zero stands for a list that can grow. An std::array<float, 3> gives 3, and ReadList then
    // insists on exactly 3 values.
    static constexpr std::size_t FixedSize() {
        if constexpr (detail::IsArray<L>::value)
            return detail::IsArray<L>::size;
        else
            return 0;
    }
    static const fieldio::ListAccess& Access() {
        // The lambdas capture nothing, which is what lets them become the plain function pointers
        // ListAccess holds. There is one table for each pair of L and U.
        static const fieldio::ListAccess access{
            [](const void* l) { return static_cast<const L*>(l)->size(); },
            [](void* l, std::size_t n) {
                // An std::array has no resize, so nothing happens for it; ReadList has by then
                // compared the JSON count with the fixed size.
                if constexpr (detail::IsVector<L>::value) static_cast<L*>(l)->resize(n);
            },
            [](void* l, std::size_t i) -> void* { return &(*static_cast<L*>(l))[i]; },
            [](const void* l, std::size_t i) -> const void* { return &(*static_cast<const L*>(l))[i]; },
            FixedSize(),
            sizeof(U)};
        return access;
    }
};

// Handles Ref<T> for objects and components alike. Pick turns what was found into a T, and the
// binder in Read stores it.
template <typename T> class RefCodec final : public FieldCodec {
public:
    FieldKind kind() const override {
        return std::is_same_v<T, GameObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
    }
    std::string typeName() const override { return "reference"; }
    bool Read(void* value, const nlohmann::json& j, ReadContext& ctx) const override {
        // The binder keeps this raw pointer and may run long after Read has returned, so the slot
        // must still be at the same address then.
        auto* slot = static_cast<Ref<T>*>(value);
        return fieldio::ReadReference(
            j, ctx, std::is_same_v<T, GameObject> ? "object" : "component", slot,
            [slot](GameObject* object, Component* component) {
                T* target = Pick(object, component);
                *slot = target;
                // Null for both arguments is a request to clear the reference and counts as
                // success. A target that was found but has no matching T gives false, which
                // ReadReference reports for templates.
                return target != nullptr || (!object && !component);
            },
            true);
    }
    void Write(const void*, nlohmann::json& out) const override { fieldio::WriteNull(out); }
    bool hasReferences() const override { return true; }
    void Remap(void* value, const CloneMap& map) const override {
        auto* slot = static_cast<Ref<T>*>(value);
        auto it = map.find(slot->unchecked());
        // A target missing from the map was not part of the cloned set, so the reference goes on
        // pointing at the original.
        if (it == map.end()) return;
        *slot = dynamic_cast<T*>(it->second);
    }

private:
    // An object slot takes the object and ignores the component. A component slot prefers the
    // component it is given, which becomes null if it is of another type, and only without one
    // searches the object for a T.
    static T* Pick(GameObject* object, Component* component) {
        if constexpr (std::is_same_v<T, GameObject>) {
            return object;
        } else {
            if (component) return dynamic_cast<T*>(component);
            return object ? object->GetComponent<T>() : nullptr;
        }
    }
};

// A shared asset (`std::shared_ptr<T>`): "@path" loads (once) and shares it, null clears it.
template <typename P> class AssetCodec final : public FieldCodec {
    using T = typename detail::IsShared<P>::Target;

public:
    FieldKind kind() const override { return FieldKind::Asset; }
    std::string typeName() const override { return "asset"; }
    // Loads into a local pointer first, so a failed load leaves the current asset in the field.
    // The cast back to T is unchecked and relies on the loaded object having been made for this
    // same type.
    bool Read(void* value, const nlohmann::json& j, ReadContext& ctx) const override {
        std::shared_ptr<void> loaded;
        if (!fieldio::ReadAsset(j, ctx, Type(), loaded)) return false;
        *static_cast<P*>(value) = std::static_pointer_cast<T>(loaded);
        return true;
    }
    void Write(const void* value, nlohmann::json& out) const override {
        // Finds the path through the address of the loaded object. An asset that did not come from
        // a file has the path "" and is written as null.
        fieldio::WriteAsset(AssetPathOf(static_cast<const P*>(value)->get()), out);
    }

private:
    static const AssetType& Type() {
        // Filled once for each asset type. The factory makes an empty T with its proper deleter,
        // for the record's fields to be read into.
        static const AssetType type = [] {
            AssetType t{std::type_index(typeid(T)), "asset"};
            if constexpr (detail::HasFields<T>) {
                t.record = &FieldsOf<T>();
                t.createRecord = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
            }
            return t;
        }();
        return type;
    }
};

// The order of the tests matters where a type passes several. Bool comes first because it also
// counts as integral, and the layer forms come before HasFields, so a tagged struct that also has
// Fields is read as a layer. Branches not taken are discarded, so T need not satisfy them. Each
// static codec exists once for its type.
template <typename T> const FieldCodec& CodecFor() {
    if constexpr (std::is_same_v<T, bool>) {
        return BoolCodec();
    } else if constexpr (std::is_integral_v<T>) {
        static const IntCodec<T> codec;
        return codec;
    } else if constexpr (std::is_floating_point_v<T>) {
        static const FloatCodec<T> codec;
        return codec;
    } else if constexpr (std::is_enum_v<T>) {
        static const EnumCodec<T> codec;
        return codec;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return StringCodec();
    } else if constexpr (std::is_same_v<T, Vector2>) {
        return Vector2Codec();
    } else if constexpr (std::is_same_v<T, Vector3>) {
        return Vector3Codec();
    } else if constexpr (std::is_same_v<T, Vector4>) {
        return Vector4Codec();
    } else if constexpr (std::is_same_v<T, Color>) {
        return ColorCodec();
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        return RotationCodec();
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        return CurveCodec();
    } else if constexpr (detail::LayerForm<T>) {
        // The same template serves layers and masks; only the inner codec given here and in the
        // next branch differs.
        static const LayerValueCodec<T> codec(LayerIntCodec());
        return codec;
    } else if constexpr (detail::LayerMaskForm<T>) {
        static const LayerValueCodec<T> codec(LayerMaskIntCodec());
        return codec;
    } else if constexpr (detail::IsVector<T>::value) {
        static const ListCodec<T, typename detail::IsVector<T>::Element> codec;
        return codec;
    } else if constexpr (detail::IsArray<T>::value) {
        static const ListCodec<T, typename detail::IsArray<T>::Element> codec;
        return codec;
    } else if constexpr (detail::IsRef<T>::value) {
        static const RefCodec<typename detail::IsRef<T>::Target> codec;
        return codec;
    } else if constexpr (detail::IsShared<T>::value) {
        static const AssetCodec<T> codec;
        return codec;
    } else if constexpr (detail::HasFields<T>) {
        static const RecordCodec<T> codec;
        return codec;
    } else {
        static_assert(
            detail::AlwaysFalse<T>::value,
            "no field codec for this type: give it `static void Fields(FieldSet<T>&)`, or a FieldForm");
    }
}

} // namespace crumple
