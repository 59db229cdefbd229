/*
 * Turns single field values into JSON and back, one codec per kind of field. A codec reads through
 * an untyped pointer, reports bad input to the ReadContext and returns false; the readers for
 * numbers, enums, lists, records, references and assets in fieldio follow the same pattern and are
 * shared by the codecs. Most checks run before the target is written, but lists and layer masks
 * keep their good entries even when the result is false. Enum names and asset loaders sit in two
 * maps keyed by type, which must be filled before a read or write can use them. References to
 * objects by id are handed to the context and bound later, so the address of their slot matters
 * after the read returns.
 */
#include "engine/scene/FieldCodec.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/LayerNames.h"
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

namespace crumple {

using nlohmann::json;

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a FieldKind is added.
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
    // Reached only by a value that matches no case, such as an integer cast to FieldKind; callers
    // still get a printable, non-null string.
    return "?";
}

namespace {

std::string Got(const json& j) {
    return std::string("got ") + j.type_name();
}

// Passes ok through so that a caller can test and report in one expression; the message is built
// only on failure, for example "expected a string, got number". Calling it with false reports the
// mismatch and gives the caller its return value.
bool Expect(bool ok, const json& j, ReadContext& ctx, const char* what) {
    if (!ok) ctx.Error(std::string("expected ") + what + ", " + Got(j));
    return ok;
}

// Reads a fixed number of floats from [a, b, ...] or {"x": a, ...} (all keys required).
bool ReadFloats(const json& j, ReadContext& ctx, const char* const* keys, std::size_t minCount,
                std::size_t count, float* out, const char* what) {
    // Work happens in tmp, which starts with the caller's values. Optional components that the
    // JSON leaves out therefore keep what the caller put in out, and a failure halfway leaves out
    // untouched. Four slots is the limit, so count must not exceed 4.
    float tmp[4] = {out[0], count > 1 ? out[1] : 0, count > 2 ? out[2] : 0, count > 3 ? out[3] : 0};
    if (j.is_array()) {
        if (j.size() < minCount || j.size() > count) {
            ctx.Error(std::string("expected ") + what + " with " + std::to_string(count) + " numbers, got " +
                      std::to_string(j.size()));
            return false;
        }
        for (std::size_t i = 0; i < j.size(); ++i) {
            PointerScope at(ctx, i);
            double v;
            if (!fieldio::ReadFloat(j[i], ctx, std::numeric_limits<float>::max(), v)) return false;
            tmp[i] = static_cast<float>(v);
        }
    } else if (j.is_object()) {
        // Unknown keys are refused before any value is read, so a misspelt optional key is an
        // error and not silently replaced by its preset. Only the first count names are compared:
        // for a Vector2, "z" is unknown even though the key table holds it.
        for (auto it = j.begin(); it != j.end(); ++it) {
            std::size_t k = 0;
            while (k < count && it.key() != keys[k])
                ++k;
            if (k == count) {
                ctx.Error(std::string("unknown key '") + it.key() + "' in " + what);
                return false;
            }
        }
        for (std::size_t k = 0; k < count; ++k) {
            auto it = j.find(keys[k]);
            if (it == j.end()) {
                // Keys from minCount on are optional. With minCount 3 and count 4, as for colours,
                // a missing "g" fails while a missing "a" keeps the preset in tmp[3].
                if (k < minCount) {
                    ctx.Error(std::string(what) + " is missing '" + keys[k] + "'");
                    return false;
                }
                continue;
            }
            PointerScope at(ctx, keys[k]);
            double v;
            if (!fieldio::ReadFloat(*it, ctx, std::numeric_limits<float>::max(), v)) return false;
            tmp[k] = static_cast<float>(v);
        }
    } else {
        return Expect(false, j, ctx, what);
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = tmp[i];
    return true;
}

// Always writes the array form, whichever form was read. Widening a float to double is exact, so
// casting back on the next read gives the same float.
void WriteFloats(const float* v, std::size_t count, json& out) {
    out = json::array();
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(static_cast<double>(v[i]));
}

// As in the other codecs, value must point to an object of exactly the type the codec casts to;
// nothing checks this at run time. The read is strict: 0, 1 and "true" are refused, and the old
// value stays.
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

// V must begin with N tightly packed floats in x, y, z, w order, since values move by memcpy and
// not by member. Any other layout, or padding between the components, would mix them up.
template <typename V, std::size_t N> class VectorCodecT final : public FieldCodec {
public:
    VectorCodecT(FieldKind kind, const char* name) : kind_(kind), name_(name) {}
    FieldKind kind() const override { return kind_; }
    std::string typeName() const override { return name_; }
    bool Read(void* value, const json& j, ReadContext& ctx) const override {
        static const char* const keys[] = {"x", "y", "z", "w"};
        float f[4] = {};
        V* v = static_cast<V*>(value);
        std::memcpy(f, v, sizeof(float) * N);
        // The minimum and the maximum are both N, so no component may be left out. The copy back
        // to the value comes after this check, so a failed read changes nothing.
        if (!ReadFloats(j, ctx, keys, N, N, f, name_)) return false;
        std::memcpy(v, f, sizeof(float) * N);
        return true;
    }
    void Write(const void* value, json& out) const override {
        float f[4] = {};
        std::memcpy(f, value, sizeof(float) * N);
        WriteFloats(f, N, out);
    }

private:
    FieldKind kind_;
    const char* name_;
};

// Returns 0 to 15, or -1 for a character that is not a hex digit; callers must test for the
// negative result before combining digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class ColorCodecT final : public FieldCodec {
public:
    FieldKind kind() const override { return FieldKind::Color; }
    std::string typeName() const override { return "Color"; }
    bool Read(void* value, const json& j, ReadContext& ctx) const override {
        Color* c = static_cast<Color*>(value);
        if (j.is_string()) return ReadHex(j.get<std::string>(), *c, ctx);
        static const char* const keys[] = {"r", "g", "b", "a"};
        // Alpha is preset to 1 and not to the current alpha, so [r, g, b] gives an opaque colour
        // whatever the field held before. The other three are required, so their presets never
        // survive a successful read.
        float f[4] = {c->r, c->g, c->b, 1.0f};
        if (!ReadFloats(j, ctx, keys, 3, 4, f, "Color")) return false;
        *c = Color(f[0], f[1], f[2], f[3]);
        return true;
    }
    void Write(const void* value, json& out) const override {
        const Color* c = static_cast<const Color*>(value);
        float f[4] = {c->r, c->g, c->b, c->a};
        WriteFloats(f, 4, out);
    }

private:
    static bool ReadHex(const std::string& s, Color& c, ReadContext& ctx) {
        // The length check also protects the indexing below: only 7 or 9 characters pass, so the
        // digits come in full pairs after the '#'.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
            ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
            return false;
        }
        float parts[4] = {0, 0, 0, 1};
        // Runs three times for 7 characters and four times for 9; with three, parts[3] stays 1.
        // For "#FF8000", i = 1 reads '8' and '0', giving 8 * 16 + 0 = 128 and 128 / 255, about
        // 0.502.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) {
                ctx.Error("bad hex digit in colour \"" + s + "\"");
                return false;
            }
            parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        c = Color(parts[0], parts[1], parts[2], parts[3]);
        return true;
    }
};

class RotationCodecT final : public FieldCodec {
public:
    FieldKind kind() const override { return FieldKind::Rotation; }
    std::string typeName() const override { return "rotation"; }
    bool Read(void* value, const json& j, ReadContext& ctx) const override {
        Quaternion* q = static_cast<Quaternion*>(value);
        // The JSON shape selects the meaning: an array is three Euler angles, an object is a
        // quaternion with all four components. An array of four numbers is therefore an error and
        // is not taken as a quaternion.
        if (j.is_array()) {
            static const char* const keys[] = {"x", "y", "z"};
            float e[4] = {};
            if (!ReadFloats(j, ctx, keys, 3, 3, e, "Euler angles [x, y, z]")) return false;
            *q = Quaternion::Euler(Vector3(e[0], e[1], e[2]));
            return true;
        }
        if (!j.is_object())
            return Expect(false, j, ctx, "Euler angles [x, y, z] or a quaternion {x, y, z, w}");
        static const char* const keys[] = {"x", "y", "z", "w"};
        float f[4] = {};
        if (!ReadFloats(j, ctx, keys, 4, 4, f, "quaternion")) return false;
        // The sum is done in double because squaring a large float could overflow float range. The
        // stored quaternion is then scaled to unit length: {0, 0, 0, 2} has length 2 and becomes
        // {0, 0, 0, 1}.
        double len =
            std::sqrt(double(f[0]) * f[0] + double(f[1]) * f[1] + double(f[2]) * f[2] + double(f[3]) * f[3]);
        // Written as a negated comparison so that a NaN length fails too. A length near zero gives
        // no direction to normalise, and dividing by it would produce huge or non-finite
        // components.
        if (!(len > 1e-6) || !std::isfinite(len)) {
            ctx.Error("quaternion has no length");
            return false;
        }
        *q = Quaternion(static_cast<float>(f[0] / len), static_cast<float>(f[1] / len),
                        static_cast<float>(f[2] / len), static_cast<float>(f[3] / len));
        return true;
    }
    // Writes Euler angles, which Read takes through its array branch. A rotation that was read as
    // a quaternion object is thus saved in the other form.
    void Write(const void* value, json& out) const override {
        Vector3 e = static_cast<const Quaternion*>(value)->eulerAngles();
        float f[3] = {e.x, e.y, e.z};
        WriteFloats(f, 3, out);
    }
};

// A string is always looked up as a name, so "3" is not the same as 3. On success out is between 0
// and kCount - 1 for a number, which the mask codec relies on when it shifts by it; on failure out
// is left alone.
bool ReadLayerIndex(const json& j, ReadContext& ctx, int& out) {
    if (j.is_string()) {
        int layer = LayerNames::NameToLayer(j.get<std::string>());
        if (layer < 0) {
            ctx.Error("unknown layer name \"" + j.get<std::string>() + "\"");
            return false;
        }
        out = layer;
        return true;
    }
    if (!j.is_number()) return Expect(false, j, ctx, "a layer name or number");
    long long v;
    if (!fieldio::ReadInteger(j, ctx, 0, LayerNames::kCount - 1, v)) return false;
    out = static_cast<int>(v);
    return true;
}

class LayerIntCodecT final : public FieldCodec {
public:
    FieldKind kind() const override { return FieldKind::Layer; }
    std::string typeName() const override { return "layer"; }
    bool Read(void* value, const json& j, ReadContext& ctx) const override {
        return ReadLayerIndex(j, ctx, *static_cast<int*>(value));
    }
    void Write(const void* value, json& out) const override {
        int layer = *static_cast<const int*>(value);
        std::string name = LayerNames::LayerToName(layer);
        // A layer without a name is written as its number, the other form that ReadLayerIndex
        // accepts.
        if (name.empty())
            out = layer;
        else
            out = name;
    }
};

class LayerMaskIntCodecT final : public FieldCodec {
public:
    FieldKind kind() const override { return FieldKind::LayerMask; }
    std::string typeName() const override { return "layer mask"; }
    bool Read(void* value, const json& j, ReadContext& ctx) const override {
        if (j.is_number()) {
            // Bits as an int; -1 (all layers, "Everything") is common, so allow the signed range too.
            long long v;
            // Signed and unsigned spellings of the same bits end up equal: -1 is converted to
            // unsigned 4294967295 and then to int -1, and an input of 4294967295 takes the same
            // last step.
            if (!fieldio::ReadInteger(j, ctx, std::numeric_limits<int>::min(), 0xFFFFFFFFull, v))
                return false;
            *static_cast<int*>(value) = static_cast<int>(static_cast<unsigned>(v));
            return true;
        }
        if (!Expect(j.is_array(), j, ctx, "a list of layer names or an int of layer bits")) return false;
        // Each entry sets one bit, so order and duplicates do not matter: layers 0 and 5 give 1 +
        // 32 = 33. An empty list gives 0, a mask with no layers.
        unsigned bits = 0;
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            PointerScope at(ctx, i);
            int layer;
            if (ReadLayerIndex(j[i], ctx, layer))
                bits |= 1u << layer;
            else
                ok = false;
        }
        // Good names still count when one is bad: the rest of the mask is kept.
        *static_cast<int*>(value) = static_cast<int>(bits);
        return ok;
    }
    void Write(const void* value, json& out) const override {
        unsigned bits = static_cast<unsigned>(*static_cast<const int*>(value));
        out = json::array();
        for (int i = 0; i < LayerNames::kCount; ++i) {
            if (!(bits & (1u << i))) continue;
            std::string name = LayerNames::LayerToName(i);
            // One unnamed layer switches the whole mask to its number, replacing the names
            // collected so far. A list of only the named layers would lose that bit: with 33 and
            // no name for layer 5, the output is 33.
            if (name.empty()) {
                out = static_cast<int>(bits);
                return;
            }
            out.push_back(name);
        }
    }
};

// Keys as [time, value(, inTangent, outTangent(, inWeight, outWeight))] or {"time", "value", "inTangent",
// "outTangent", "inWeight", "outWeight", "weightedMode"}; the curve as that list or {"keys": list}.
class CurveCodecT final : public FieldCodec {
public:
    FieldKind kind() const override { return FieldKind::Curve; }
    std::string typeName() const override { return "curve"; }
    bool Read(void* value, const json& j, ReadContext& ctx) const override {
        const json* keys = &j;
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end(); ++it)
                if (it.key() != "keys") {
                    // Puts the offending key on the context's path while the error is raised.
                    PointerScope at(ctx, it.key());
                    ctx.Error("unknown key \"" + it.key() + "\" in a curve (it has \"keys\")");
                    return false;
                }
            auto it = j.find("keys");
            if (it == j.end()) {
                ctx.Error("a curve object needs \"keys\"");
                return false;
            }
            ctx.Push("keys");
            // The result is held in ok so that Pop runs after a failed read as well; returning
            // directly would leave "keys" on the path for later errors.
            bool ok = ReadKeys(value, *it, ctx);
            ctx.Pop();
            return ok;
        }
        return ReadKeys(value, *keys, ctx);
    }
    void Write(const void* value, json& out) const override {
        out = json::array();
        for (const Keyframe& k : static_cast<const AnimationCurve*>(value)->keys()) {
            json key = {{"time", k.time},
                        {"value", k.value},
                        {"inTangent", k.inTangent},
                        {"outTangent", k.outTangent}};
            // Weights are written only for a weighted key; without them the reader leaves the
            // weights and the mode at the Keyframe defaults.
            if (k.weightedMode != WeightedMode::None) {
                key["inWeight"] = k.inWeight;
                key["outWeight"] = k.outWeight;
                fieldio::WriteEnum(typeid(WeightedMode), static_cast<long long>(k.weightedMode),
                                   key["weightedMode"]);
            }
            out.push_back(std::move(key));
        }
    }

private:
    static bool ReadKeys(void* value, const json& j, ReadContext& ctx) {
        if (!Expect(j.is_array(), j, ctx, "a list of curve keys")) return false;
        // Keys are gathered in a separate vector and handed over only when each one has been read,
        // so one bad key leaves the old curve whole. An empty list is valid and sets a curve
        // without keys.
        std::vector<Keyframe> keys;
        for (std::size_t i = 0; i < j.size(); ++i) {
            PointerScope at(ctx, i);
            Keyframe k;
            if (!ReadKey(j[i], ctx, k)) return false;
            keys.push_back(k);
        }
        static_cast<AnimationCurve*>(value)->SetKeys(std::move(keys));
        return true;
    }
    static bool ReadKey(const json& j, ReadContext& ctx, Keyframe& k) {
        // slots and names must stay in the same order, because the index found in names selects
        // the slot. The same order defines the positions in the array form, so changing it would
        // change how saved arrays are read.
        float* slots[] = {&k.time, &k.value, &k.inTangent, &k.outTangent, &k.inWeight, &k.outWeight};
        static const char* const names[] = {"time",       "value",    "inTangent",
                                            "outTangent", "inWeight", "outWeight"};
        if (j.is_array()) {
            if (j.size() < 2 || j.size() > 6 || j.size() == 5) {
                ctx.Error(
                    "a curve key is [time, value], [time, value, inTangent, outTangent] or with the two "
                    "weights after those");
                return false;
            }
            for (std::size_t i = 0; i < j.size(); ++i) {
                PointerScope at(ctx, i);
                double v;
                if (!fieldio::ReadFloat(j[i], ctx, std::numeric_limits<float>::max(), v)) return false;
                *slots[i] = static_cast<float>(v);
            }
            // The array form has no place for a mode, so giving both weights turns both on. In the
            // object form the mode comes only from "weightedMode"; weights alone do not change it.
            if (j.size() == 6) k.weightedMode = WeightedMode::Both;
            return true;
        }
        if (!Expect(j.is_object(), j, ctx, "a curve key")) return false;
        // Only these two are required. Tangents, weights and mode keep the Keyframe defaults when
        // absent.
        if (!j.contains("time") || !j.contains("value")) {
            ctx.Error("a curve key needs \"time\" and \"value\"");
            return false;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            PointerScope at(ctx, it.key());
            // Handled before the search through names because its value is an enum name or number,
            // not a float.
            if (it.key() == "weightedMode") {
                long long mode;
                if (!fieldio::ReadEnum(*it, ctx, typeid(WeightedMode), mode)) return false;
                k.weightedMode = static_cast<WeightedMode>(mode);
                continue;
            }
            std::size_t n = 0;
            while (n < 6 && it.key() != names[n])
                ++n;
            if (n == 6) {
                ctx.Error("unknown key \"" + it.key() + "\" in a curve key");
                return false;
            }
            double v;
            if (!fieldio::ReadFloat(*it, ctx, std::numeric_limits<float>::max(), v)) return false;
            *slots[n] = static_cast<float>(v);
        }
        return true;
    }
};

struct EnumInfo {
    std::string name;
    fieldio::EnumTable table;
};
// The map is built on the first call, so enums can be registered from static initialisers in any
// source file without depending on their order. Nothing locks it or the loader map, so
// registration should be finished before other threads do lookups.
std::map<std::type_index, EnumInfo>& Enums() {
    static std::map<std::type_index, EnumInfo> enums;
    return enums;
}
std::map<std::type_index, AssetLoader>& Loaders() {
    static std::map<std::type_index, AssetLoader> loaders;
    return loaders;
}

} // namespace

// This and the accessors below each return one shared instance, built on first use. The codecs
// have no state that changes, so one object can serve every field of its kind and callers may keep
// the reference.
const FieldCodec& BoolCodec() {
    static const BoolCodecT codec;
    return codec;
}
const FieldCodec& StringCodec() {
    static const StringCodecT codec;
    return codec;
}
const FieldCodec& Vector2Codec() {
    static const VectorCodecT<Vector2, 2> codec(FieldKind::Vector2, "Vector2");
    return codec;
}
const FieldCodec& Vector3Codec() {
    static const VectorCodecT<Vector3, 3> codec(FieldKind::Vector3, "Vector3");
    return codec;
}
const FieldCodec& Vector4Codec() {
    static const VectorCodecT<Vector4, 4> codec(FieldKind::Vector4, "Vector4");
    return codec;
}
const FieldCodec& ColorCodec() {
    static const ColorCodecT codec;
    return codec;
}
const FieldCodec& RotationCodec() {
    static const RotationCodecT codec;
    return codec;
}
const FieldCodec& CurveCodec() {
    static const CurveCodecT codec;
    return codec;
}
const FieldCodec& LayerIntCodec() {
    static const LayerIntCodecT codec;
    return codec;
}
const FieldCodec& LayerMaskIntCodec() {
    static const LayerMaskIntCodecT codec;
    return codec;
}

// Registering a type again replaces its earlier loader.
void RegisterAssetLoaderFor(std::type_index type, AssetLoader loader) {
    Loaders()[type] = std::move(loader);
}
// Returns null for an unregistered type. The pointer leads into a std::map node, so registering
// further types does not invalidate it.
const AssetLoader* FindAssetLoader(std::type_index type) {
    auto it = Loaders().find(type);
    return it == Loaders().end() ? nullptr : &it->second;
}

namespace fieldio {

// Accepts whole numbers however JSON stores them: unsigned, signed or floating point, so 3.0 reads
// as 3 and 3.5 is refused. The unsigned test has to come first, because is_number_integer is also
// true for unsigned values.
bool ReadInteger(const json& j, ReadContext& ctx, long long min, unsigned long long max, long long& out) {
    if (!Expect(j.is_number(), j, ctx, "an integer")) return false;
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
        // The sign is tested before the cast, since a negative v converted to unsigned would
        // become huge and fail the upper limit.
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

// max is the limit of the type the caller stores into. With the float maximum, 1e39 is refused
// here, where a cast to float would go out of range.
bool ReadFloat(const json& j, ReadContext& ctx, double max, double& out) {
    if (!Expect(j.is_number(), j, ctx, "a number")) return false;
    double d = j.get<double>();
    if (!std::isfinite(d)) {
        ctx.Error("number is not finite");
        return false;
    }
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

void RegisterEnum(std::type_index type, std::string typeName, EnumTable table) {
    Enums()[type] = EnumInfo{std::move(typeName), std::move(table)};
}

// The result is null when the type was never registered; ReadEnum and WriteEnum both go on without
// a table in that case.
const EnumTable* FindEnum(std::type_index type) {
    auto it = Enums().find(type);
    return it == Enums().end() ? nullptr : &it->second.table;
}

std::string EnumTypeName(std::type_index type, const char* fallback) {
    auto it = Enums().find(type);
    return it == Enums().end() ? fallback : it->second.name;
}

// Accepts a name or a number. With a table, the number must be one of its values; without one, any
// number in int range passes but no name can match.
bool ReadEnum(const json& j, ReadContext& ctx, std::type_index type, long long& out) {
    const EnumTable* table = FindEnum(type);
    std::string typeName = EnumTypeName(type, "enum");
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        if (table)
            for (const EnumEntry& e : *table)
                if (e.name == name) {
                    out = e.value;
                    return true;
                }
        // Collects the valid names for the message, so a wrong curve mode is answered with "(one
        // of None, In, Out, Both)". Without a table the hint is left out.
        std::string known;
        if (table)
            for (const EnumEntry& e : *table)
                known += (known.empty() ? "" : ", ") + e.name;
        ctx.Error("unknown " + typeName + " value \"" + name + "\"" +
                  (known.empty() ? "" : " (one of " + known + ")"));
        return false;
    }
    if (!Expect(j.is_number(), j, ctx, (typeName + " name or number").c_str())) return false;
    long long v;
    if (!ReadInteger(j, ctx, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
        return false;
    if (table) {
        bool found = false;
        for (const EnumEntry& e : *table)
            found = found || e.value == v;
        if (!found) {
            ctx.Error(std::to_string(v) + " is not a " + typeName + " value");
            return false;
        }
    }
    out = v;
    return true;
}

// If two names share a value, the one listed first in the table is written. A value with no name
// falls through to its number.
void WriteEnum(std::type_index type, long long value, json& out) {
    if (const EnumTable* table = FindEnum(type))
        for (const EnumEntry& e : *table)
            if (e.value == value) {
                out = e.name;
                return;
            }
    out = value;
}

bool ReadList(void* list, const json& j, ReadContext& ctx, const ListAccess& access,
              const FieldCodec& element) {
    if (!Expect(j.is_array(), j, ctx, "a list")) return false;
    if (access.fixedSize != 0 && j.size() != access.fixedSize) {
        ctx.Error("expected a list of " + std::to_string(access.fixedSize) + " values, got " +
                  std::to_string(j.size()));
        return false;
    }
    // Size first, then read in place, so deferred references point into stable storage. A bad element
    // keeps its default (the list keeps its length and every good element).
    if (std::size_t old = access.size(list); old > 0 && access.fixedSize == 0) {
        // References deferred by an earlier read may still point into this storage, which the
        // resize can move or free, so they are dropped first. The range runs from the first
        // element to the end of the last: three elements of 8 bytes cover 16 + 8 = 24 bytes. This
        // relies on contiguous elements.
        const char* begin = static_cast<const char*>(access.constElement(list, 0));
        ctx.ForgetReferencesIn(begin, static_cast<const char*>(access.constElement(list, old - 1)) +
                                          access.elementSize);
    }
    access.resize(list, j.size());
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
        PointerScope at(ctx, i);
        // The read stands left of && on purpose: with ok first, one failure would skip reading all
        // the elements after it.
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

// Only the object check is done here; the fields themselves are read by TypeFields, whose result
// is passed on.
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

// null binds at once and clears the target. "#id" is queued, as the object it names may not exist
// yet; success then only means the text was well formed, and slot must stay valid until the
// context binds it. "@path" loads a template and binds its root immediately.
bool ReadReference(const json& j, ReadContext& ctx, const char* wanted, const void* slot,
                   ReadContext::Binder bind, bool allowTemplates) {
    if (j.is_null()) {
        bind(nullptr, nullptr);
        return true;
    }
    if (!j.is_string()) return Expect(false, j, ctx, "a reference \"#id\", \"@path\" or null");
    const std::string s = j.get<std::string>();
    if (s.size() > 1 && s[0] == '#') {
        ctx.DeferReference(s.substr(1), slot, std::move(bind));
        return true;
    }
    // Where templates are not allowed, an "@path" falls through to the error at the end. A lone
    // "#" or "@" ends there too, having no name after the sign.
    if (s.size() > 1 && s[0] == '@' && allowTemplates) {
        GameObject* root = ctx.LoadTemplate(s.substr(1));
        if (!root) return false;
        // bind returns false when the root does not offer what the field wants, such as a missing
        // component.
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

// null clears out, while a malformed path or a failed load leaves the previous asset in place. The
// '@' is stripped before loading, so LoadAsset gets the bare path.
bool ReadAsset(const json& j, ReadContext& ctx, const AssetType& type, std::shared_ptr<void>& out) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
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

// The counterpart of ReadAsset: it puts the '@' back, and an empty path becomes null, which reads
// back as no asset.
void WriteAsset(const std::string& path, json& out) {
    if (path.empty())
        out = nullptr;
    else
        out = "@" + path;
}

} // namespace fieldio

// The curve codec looks this table up for "weightedMode". Without it, mode names in saved curves
// would be refused and modes would be written as numbers.
CRUMPLE_REGISTER_ENUM(WeightedMode, {"None", WeightedMode::None}, {"In", WeightedMode::In},
                      {"Out", WeightedMode::Out}, {"Both", WeightedMode::Both})

} // namespace crumple
