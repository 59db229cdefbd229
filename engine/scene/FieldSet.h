#pragma once
// The authored fields of one type: name, codec (kind and JSON form) and how to reach the value in an
// owner. `FieldSet<T>` is the typed builder handed to `T::Fields`; `TypeFields` is the type-erased result.
#include "engine/core/Vector3.h"
#include "engine/scene/FieldCodec.h"
#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace crumple {

struct FieldInfo {
    std::string name;
    const FieldCodec* codec = nullptr;
    // Address of the value inside an owner (the owner's most-derived address, as a void*).
    std::function<void*(void* owner)> access;
    // Properties (a getter and setter instead of a member): read through a temporary, then set.
    std::function<bool(void* owner, const nlohmann::json& j, ReadContext& ctx)> readProperty;
    std::function<void(const void* owner, nlohmann::json& out)> writeProperty;

    FieldKind kind() const { return codec->kind(); }
    bool isProperty() const { return static_cast<bool>(readProperty); }
};

class TypeFields {
public:
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const FieldInfo* Find(std::string_view name) const;
    bool hasReferences() const;

    // Sets every key of the JSON object on `owner`; unknown names and bad values are reported and skipped.
    bool Read(void* owner, const nlohmann::json& object, ReadContext& ctx) const;
    // Reads one field by name; false (with an error) when unknown or bad.
    bool ReadField(void* owner, std::string_view name, const nlohmann::json& value, ReadContext& ctx) const;
    void Write(const void* owner, nlohmann::json& out) const;
    // Points references held by `owner` at clones (objects and components missing from `map` are kept).
    void Remap(void* owner, const CloneMap& map) const;

    void Add(FieldInfo info);
    FieldInfo& LastAdded() { return fields_.back(); }

    // A whole-value check run after a record of this type is read: an empty string when the value is
    // usable, else what is wrong (the value is then refused and the one in force kept).
    void SetCheck(std::function<std::string(const void* owner)> check) { check_ = std::move(check); }
    std::string Check(const void* owner) const { return check_ ? check_(owner) : std::string(); }
    bool hasCheck() const { return static_cast<bool>(check_); }

private:
    std::vector<FieldInfo> fields_;
    std::function<std::string(const void* owner)> check_;
};

// The physically sensible span of an authored number (both ends included). A value outside it is reported
// with its place and not set, so the constructor's fallback stays: an absurd value in a file can make a
// body infinitely fast, which is worse than a wrong one.
struct FieldRange {
    double min, max;
};

namespace detail {
template <typename V> bool InRange(const V& value, FieldRange range, ReadContext& ctx) {
    double v = static_cast<double>(value);
    if (v >= range.min && v <= range.max) return true;
    ctx.Error(fmt::format("{:.6g} is outside the sensible range {:g} to {:g}; the default is kept", v,
                          range.min, range.max));
    return false;
}
// A vector's every component must lie in the range.
inline bool InRange(const Vector3& value, FieldRange range, ReadContext& ctx) {
    const float parts[] = {value.x, value.y, value.z};
    for (int i = 0; i < 3; ++i) {
        double v = parts[i];
        if (v >= range.min && v <= range.max) continue;
        ctx.Error(fmt::format("{} = {:.6g} is outside the sensible range {:g} to {:g}; the default is kept",
                              "xyz"[i], v, range.min, range.max));
        return false;
    }
    return true;
}
template <typename V> constexpr bool kRanged = std::is_arithmetic_v<V> || std::is_same_v<V, Vector3>;
} // namespace detail

template <typename T> class FieldSet {
public:
    explicit FieldSet(TypeFields& out) : out_(out) {}

    // An authored member of any supported type (see FieldRegistry.h).
    template <typename M, typename C> void Add(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "member of another type");
        AddWith(std::move(name), member, CodecFor<M>());
    }
    // A number member that must lie in `range` (see FieldRange).
    template <typename M, typename C> void Add(std::string name, M C::*member, FieldRange range) {
        static_assert(detail::kRanged<M>, "a range needs a number or a vector");
        AddWith(std::move(name), member, CodecFor<M>());
        out_.LastAdded().readProperty = [member, range](void* owner, const nlohmann::json& j,
                                                        ReadContext& ctx) {
            C* self = static_cast<T*>(owner);
            M value = self->*member;
            if (!CodecFor<M>().Read(&value, j, ctx) || !detail::InRange(value, range, ctx)) return false;
            self->*member = value;
            return true;
        };
    }
    // An int member that holds one layer index (a layer name or number in JSON).
    template <typename C> void AddLayer(std::string name, int C::*member) {
        AddWith(std::move(name), member, LayerIntCodec());
    }
    // An int member that holds layer bits (a list of layer names or an int in JSON).
    template <typename C> void AddLayerMask(std::string name, int C::*member) {
        AddWith(std::move(name), member, LayerMaskIntCodec());
    }
    // A value with a getter and a setter (e.g. a physics property that syncs the back-end when set).
    template <typename C, typename G, typename S>
    void AddProperty(std::string name, G (C::*getter)() const, void (C::*setter)(S)) {
        using V = std::decay_t<G>;
        static_assert(std::is_base_of_v<C, T>, "property of another type");
        static_assert(!detail::IsRef<V>::value, "a reference field must be a member, not a property");
        FieldInfo info;
        info.name = std::move(name);
        info.codec = &CodecFor<V>();
        info.readProperty = [getter, setter](void* owner, const nlohmann::json& j, ReadContext& ctx) {
            // The value is read into a temporary: references bound after the file is read would dangle.
            if (CodecFor<V>().hasReferences()) {
                ctx.Error("this property cannot hold references");
                return false;
            }
            C* self = static_cast<T*>(owner);
            V value = (self->*getter)();
            if (!CodecFor<V>().Read(&value, j, ctx)) return false;
            (self->*setter)(value);
            return true;
        };
        info.writeProperty = [getter](const void* owner, nlohmann::json& out) {
            const C* self = static_cast<const T*>(owner);
            V value = (self->*getter)();
            CodecFor<V>().Write(&value, out);
        };
        out_.Add(std::move(info));
    }
    // A number property that must lie in `range` (see FieldRange).
    template <typename C, typename G, typename S>
    void AddProperty(std::string name, G (C::*getter)() const, void (C::*setter)(S), FieldRange range) {
        using V = std::decay_t<G>;
        static_assert(detail::kRanged<V>, "a range needs a number or a vector");
        AddProperty(std::move(name), getter, setter);
        out_.LastAdded().readProperty = [getter, setter, range](void* owner, const nlohmann::json& j,
                                                                ReadContext& ctx) {
            C* self = static_cast<T*>(owner);
            V value = (self->*getter)();
            if (!CodecFor<V>().Read(&value, j, ctx) || !detail::InRange(value, range, ctx)) return false;
            (self->*setter)(value);
            return true;
        };
    }
    // The record's own validation (see TypeFields::SetCheck), e.g. `f.Check(&WheelFrictionCurve::Validate)`.
    void Check(std::string (T::*validate)() const) {
        out_.SetCheck([validate](const void* owner) { return (static_cast<const T*>(owner)->*validate)(); });
    }
    // Includes the fields a base class registers (call first, so base fields come first).
    template <typename B> void Base() {
        static_assert(std::is_base_of_v<B, T>, "not a base");
        for (const FieldInfo& base : FieldsOf<B>().fields()) {
            FieldInfo info = base;
            auto up = [](void* owner) -> void* { return static_cast<B*>(static_cast<T*>(owner)); };
            auto cup = [](const void* owner) -> const void* {
                return static_cast<const B*>(static_cast<const T*>(owner));
            };
            if (base.access) info.access = [a = base.access, up](void* o) { return a(up(o)); };
            if (base.readProperty)
                info.readProperty = [r = base.readProperty, up](void* o, const nlohmann::json& j,
                                                                ReadContext& c) { return r(up(o), j, c); };
            if (base.writeProperty)
                info.writeProperty = [w = base.writeProperty, cup](const void* o, nlohmann::json& out) {
                    w(cup(o), out);
                };
            out_.Add(std::move(info));
        }
    }

private:
    template <typename M, typename C> void AddWith(std::string name, M C::*member, const FieldCodec& codec) {
        FieldInfo info;
        info.name = std::move(name);
        info.codec = &codec;
        info.access = [member](void* owner) -> void* {
            return &(static_cast<C*>(static_cast<T*>(owner))->*member);
        };
        out_.Add(std::move(info));
    }

    TypeFields& out_;
};

// The fields of T, built once from `T::Fields` (empty for a type that registers none).
template <typename T> const TypeFields& FieldsOf() {
    static const TypeFields fields = [] {
        TypeFields f;
        if constexpr (detail::HasFields<T>) {
            FieldSet<T> set(f);
            T::Fields(set);
        }
        return f;
    }();
    return fields;
}

} // namespace crumple
