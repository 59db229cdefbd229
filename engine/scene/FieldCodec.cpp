// The field codecs' common ground: kind names, booleans and strings, numbers, lists, records,
// references and assets. Each other type family has its own FieldCodec*.cpp.
#include "engine/scene/FieldCodec.h"
#include "engine/scene/FieldCodecShared.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/LayerNames.h"
#include <cmath>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

namespace crumple {

using nlohmann::json;
using namespace fieldcodec;

namespace {

// Accepts JSON true and false alone: 0, 1 or "true" are refused and the field keeps its value. The
// codec has no data members, so one shared instance can serve every bool field.
class BoolCodecT final : public FieldCodec {
public:
    FieldKind kind() const override { return FieldKind::Bool; }
    std::string typeName() const override { return "bool"; }
    bool Read(void* value, const json& j, ReadContext& ctx) const override {
        if (!Expect(j.is_boolean(), j, ctx, "true or false")) return false;
        *static_cast<bool*>(value) = j.get<bool>();
        return true;
    }
    void Write(const void* value, json& out) const override { out = *static_cast<const bool*>(value); }
};

// Numbers and null are not turned into text: anything but a JSON string is refused before the
// field is touched.
class StringCodecT final : public FieldCodec {
public:
    FieldKind kind() const override { return FieldKind::String; }
    std::string typeName() const override { return "string"; }
    bool Read(void* value, const json& j, ReadContext& ctx) const override {
        if (!Expect(j.is_string(), j, ctx, "a string")) return false;
        *static_cast<std::string*>(value) = j.get<std::string>();
        return true;
    }
    void Write(const void* value, json& out) const override { out = *static_cast<const std::string*>(value); }
};

// The map sits inside a function so that it is built on first use. Loaders may then be registered
// from static initialisers in other source files, whatever order those run in.
std::map<std::type_index, AssetLoader>& Loaders() {
    static std::map<std::type_index, AssetLoader> loaders;
    return loaders;
}

} // namespace

// The switch has no default, so compilers that warn about unhandled enumerators point here when a
// FieldKind is added without a name. The final "?" is reached only by a value outside the
// enumerators.
const char* FieldKindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Bool:
        return "bool";
    case FieldKind::Int:
        return "int";
    case FieldKind::Float:
        return "float";
    case FieldKind::String:
        return "string";
    case FieldKind::Enum:
        return "enum";
    case FieldKind::Vector2:
        return "Vector2";
    case FieldKind::Vector3:
        return "Vector3";
    case FieldKind::Vector4:
        return "Vector4";
    case FieldKind::Color:
        return "Color";
    case FieldKind::Rotation:
        return "rotation";
    case FieldKind::Layer:
        return "layer";
    case FieldKind::LayerMask:
        return "layer mask";
    case FieldKind::Curve:
        return "curve";
    case FieldKind::Record:
        return "record";
    case FieldKind::List:
        return "list";
    case FieldKind::ObjectRef:
        return "object reference";
    case FieldKind::ComponentRef:
        return "component reference";
    case FieldKind::Asset:
        return "asset";
    }
    return "?";
}

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const FieldCodec& BoolCodec() {
    static const BoolCodecT codec;
    return codec;
}
const FieldCodec& StringCodec() {
    static const StringCodecT codec;
    return codec;
}

// Registering a type a second time replaces its earlier loader.
void RegisterAssetLoaderFor(std::type_index type, AssetLoader loader) {
    Loaders()[type] = std::move(loader);
}
// Null means no loader is registered for the type. Otherwise the pointer leads into the map, whose
// nodes stay put when other types are registered; registering the same type again changes the
// function behind it.
const AssetLoader* FindAssetLoader(std::type_index type) {
    auto it = Loaders().find(type);
    return it == Loaders().end() ? nullptr : &it->second;
}

namespace fieldio {

// A JSON number is held as unsigned, signed or floating point, and each form gets its own range
// test. For a byte field the limits are 0 and 255: 300 fails the first test, -1 the second, and
// 12.0 passes the last part as 12 while 12.5 is refused. `out` is set only on success.
bool ReadInteger(const json& j, ReadContext& ctx, long long min, unsigned long long max, long long& out) {
    if (!Expect(j.is_number(), j, ctx, "an integer")) return false;
    // is_number_integer() is also true for unsigned numbers, so this test has to come first.
    // Otherwise a number above the long long range would be fetched as a signed one.
    if (j.is_number_unsigned()) {
        auto v = j.get<unsigned long long>();
        if (v > max) {
            ctx.Error("integer " + std::to_string(v) + " is out of range (at most " + std::to_string(max) +
                      ")");
            return false;
        }
        out = static_cast<long long>(v);
        return true;
    }
    if (j.is_number_integer()) {
        auto v = j.get<long long>();
        // The v >= 0 test guards the cast: -1 turned unsigned would be the largest unsigned long
        // long.
        if (v < min || (v >= 0 && static_cast<unsigned long long>(v) > max)) {
            ctx.Error("integer " + std::to_string(v) + " is out of range (" + std::to_string(min) + " to " +
                      std::to_string(max) + ")");
            return false;
        }
        out = v;
        return true;
    }
    double d = j.get<double>();
    if (!std::isfinite(d) || d != std::floor(d)) {
        ctx.Error("expected an integer, got " + j.dump());
        return false;
    }
    if (d < static_cast<double>(min) || d > static_cast<double>(max)) {
        ctx.Error("integer " + j.dump() + " is out of range");
        return false;
    }
    out = static_cast<long long>(d);
    return true;
}

bool ReadFloat(const json& j, ReadContext& ctx, double max, double& out) {
    if (!Expect(j.is_number(), j, ctx, "a number")) return false;
    double d = j.get<double>();
    // NaN would slip through the size test below, because comparing it with max gives false.
    if (!std::isfinite(d)) {
        ctx.Error("number is not finite");
        return false;
    }
    // Stops a value such as 1e39, a valid double, from overflowing when FloatCodec<float> narrows
    // it; the largest float is about 3.4e38.
    if (std::fabs(d) > max) {
        ctx.Error("number " + j.dump() + " is too large for a float");
        return false;
    }
    out = d;
    return true;
}

void WriteInteger(long long value, json& out) {
    out = value;
}
void WriteFloat(double value, json& out) {
    // Non-finite values have no JSON form; write null so the file stays parseable.
    if (std::isfinite(value))
        out = value;
    else
        out = nullptr;
}

// A false result does not mean the list is unchanged: once the shape and count are accepted, the
// list has its new length and the good elements are stored. An empty JSON list empties a growable
// list and succeeds.
bool ReadList(void* list, const json& j, ReadContext& ctx, const ListAccess& access,
              const FieldCodec& element) {
    if (!Expect(j.is_array(), j, ctx, "a list")) return false;
    // Tested before anything is changed, so a wrong count leaves every element of a fixed-size
    // list alone.
    if (access.fixedSize != 0 && j.size() != access.fixedSize) {
        ctx.Error("expected a list of " + std::to_string(access.fixedSize) + " values, got " +
                  std::to_string(j.size()));
        return false;
    }
    // Size first, then read in place, so deferred references point into stable storage. A bad element
    // keeps its default (the list keeps its length and every good element).
    if (std::size_t old = access.size(list); old > 0 && access.fixedSize == 0) {
        // Deferred references may still point at slots in the old elements, which the resize can
        // free or move, so those are dropped first. The range runs to the end of the last element:
        // with 3 elements of 16 bytes it covers 32 + 16 = 48 bytes.
        const char* begin = static_cast<const char*>(access.constElement(list, 0));
        ctx.ForgetReferencesIn(begin, static_cast<const char*>(access.constElement(list, old - 1)) +
                                          access.elementSize);
    }
    access.resize(list, j.size());
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
        PointerScope at(ctx, i);
        // Read stands left of && so that it runs for each element, also after one has failed. With
        // the operands swapped, the first bad element would stop the rest from being read.
        ok = element.Read(access.element(list, i), j[i], ctx) && ok;
    }
    return ok;
}

void WriteList(const void* list, json& out, const ListAccess& access, const FieldCodec& element) {
    out = json::array();
    for (std::size_t i = 0, n = access.size(list); i < n; ++i) {
        json e;
        element.Write(access.constElement(list, i), e);
        out.push_back(std::move(e));
    }
}

// FieldCodec.h only declares TypeFields, so the templates there cannot call its members. This
// function and the record helpers after it make those calls for them.
bool ReadRecord(void* record, const json& j, ReadContext& ctx, const TypeFields& fields) {
    if (!Expect(j.is_object(), j, ctx, "an object")) return false;
    return fields.Read(record, j, ctx);
}

void WriteRecord(const void* record, json& out, const TypeFields& fields) {
    fields.Write(record, out);
}
void RemapRecord(void* record, const CloneMap& map, const TypeFields& fields) {
    fields.Remap(record, map);
}
bool RecordHasReferences(const TypeFields& fields) {
    return fields.hasReferences();
}

bool RecordHasCheck(const TypeFields& fields) {
    return fields.hasCheck();
}

std::string CheckRecord(const void* record, const TypeFields& fields) {
    return fields.Check(record);
}

// `bind` stores the target in the field and tells whether it fits. Null and "@path" are bound
// before this returns; for "#id", true means only that the reference was handed to ctx for later.
// A lone "#" or "@" falls through to the final error.
bool ReadReference(const json& j, ReadContext& ctx, const char* wanted, const void* slot,
                   ReadContext::Binder bind, bool allowTemplates) {
    if (j.is_null()) {
        bind(nullptr, nullptr);
        return true;
    }
    if (!j.is_string()) return Expect(false, j, ctx, "a reference \"#id\", \"@path\" or null");
    const std::string s = j.get<std::string>();
    if (s.size() > 1 && s[0] == '#') {
        // The id may belong to something that has not been read yet, so binding waits. `slot` goes
        // along so that ForgetReferencesIn can find the entry by address.
        ctx.DeferReference(s.substr(1), slot, std::move(bind));
        return true;
    }
    if (s.size() > 1 && s[0] == '@' && allowTemplates) {
        GameObject* root = ctx.LoadTemplate(s.substr(1));
        if (!root) return false;
        if (!bind(root, nullptr)) {
            ctx.Error(std::string("template \"") + s + "\" has no " + wanted +
                      " of the wanted type on its root");
            return false;
        }
        return true;
    }
    ctx.Error("expected a reference \"#id\" or \"@path\", got \"" + s + "\"");
    return false;
}

void WriteNull(json& out) {
    out = nullptr;
}

// `out` changes in two cases only: null clears it and a successful load replaces it. Every failure
// leaves the asset in force.
bool ReadAsset(const json& j, ReadContext& ctx, const AssetType& type, std::shared_ptr<void>& out) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    // The size test runs before [0] is looked at, which covers the empty string and also refuses a
    // bare "@" with no path behind it.
    if (!j.is_string() || j.get_ref<const std::string&>().size() < 2 ||
        j.get_ref<const std::string&>()[0] != '@') {
        ctx.Error("expected an asset path \"@path\" or null, " +
                  (j.is_string() ? "got \"" + j.get<std::string>() + "\"" : Got(j)));
        return false;
    }
    std::shared_ptr<void> loaded = ctx.LoadAsset(j.get<std::string>().substr(1), type);
    if (!loaded) return false;
    out = std::move(loaded);
    return true;
}

// The inverse of ReadAsset: the "@" it strips is put back, and an asset with no known path becomes
// null.
void WriteAsset(const std::string& path, json& out) {
    if (path.empty())
        out = nullptr;
    else
        out = "@" + path;
}

} // namespace fieldio

} // namespace crumple
