// Field codecs for the float families: Vector2/3/4, colours (numbers or "#RRGGBB(AA)") and rotations
// (Euler angles or a quaternion).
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

// Reads a fixed number of floats from [a, b, ...] or {"x": a, ...} (all keys required).
bool ReadFloats(const json& j, ReadContext& ctx, const char* const* keys, std::size_t minCount,
                std::size_t count, float* out, const char* what) {
    // Work happens on a copy seeded from the caller's values. An optional component left out of
    // the JSON therefore keeps its seed, and a failure halfway leaves the output untouched.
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
            // The float maximum is the limit because converting a double beyond it to float is
            // undefined.
            if (!fieldio::ReadFloat(j[i], ctx, std::numeric_limits<float>::max(), v)) return false;
            tmp[i] = static_cast<float>(v);
        }
    } else if (j.is_object()) {
        // Keys are checked before any value is read, so a misspelt key is reported by its own name
        // instead of as a missing component.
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
                // Only the components from minCount on may be left out; for a colour (3 of 4) that
                // is just "a".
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
    // Reached only when every given component was read, so the caller gets all the new values or
    // none.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = tmp[i];
    return true;
}

void WriteFloats(const float* v, std::size_t count, json& out) {
    out = json::array();
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(static_cast<double>(v[i]));
}

// V must begin with N contiguous floats in x, y, z, w order, because Read and Write copy it with
// memcpy. All N components are required, and only the first N keys are known: a "z" in a Vector2
// is an error.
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

// Returns 0 to 15, or -1 for a character that is not a hex digit; both letter cases are accepted.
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
        // Alpha starts at 1 rather than the field's present value, so [1, 0, 0] gives opaque red
        // even if the field held alpha 0.5.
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
        // Seven characters are '#' plus three digit pairs, nine are '#' plus four. The loop below
        // relies on this check to find both digits of each pair.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
            ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
            return false;
        }
        // The last entry is the alpha used when the string has only six digits.
        float parts[4] = {0, 0, 0, 1};
        // With size 7 the loop stops after i = 2, as 3 * 2 + 1 is not below 7; with size 9 it also
        // reads the alpha pair at positions 7 and 8.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) {
                ctx.Error("bad hex digit in colour \"" + s + "\"");
                return false;
            }
            // Maps a byte to 0..1: "80" is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
            parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        c = Color(parts[0], parts[1], parts[2], parts[3]);
        return true;
    }
};

// The JSON shape picks the meaning: an array is three Euler angles, an object is a quaternion with
// all four keys required. Write gives the Euler array, so a rotation authored as a quaternion
// comes back out as angles.
class RotationCodecT final : public FieldCodec {
public:
    FieldKind kind() const override { return FieldKind::Rotation; }
    std::string typeName() const override { return "rotation"; }
    bool Read(void* value, const json& j, ReadContext& ctx) const override {
        Quaternion* q = static_cast<Quaternion*>(value);
        if (j.is_array()) {
            static const char* const keys[] = {"x", "y", "z"};
            float e[4] = {};
            if (!ReadFloats(j, ctx, keys, 3, 3, e, "Euler angles [x, y, z]")) return false;
            *q = Quaternion::Euler(Vector3(e[0], e[1], e[2]));
            return true;
        }
        // Checked here so that a string or number gets a message naming both accepted forms;
        // ReadFloats would mention only the quaternion.
        if (!j.is_object())
            return Expect(false, j, ctx, "Euler angles [x, y, z] or a quaternion {x, y, z, w}");
        static const char* const keys[] = {"x", "y", "z", "w"};
        float f[4] = {};
        if (!ReadFloats(j, ctx, keys, 4, 4, f, "quaternion")) return false;
        // Summed in double because squares of large floats overflow a float: 1e30 squared is 1e60,
        // far above the float limit of about 3.4e38.
        double len =
            std::sqrt(double(f[0]) * f[0] + double(f[1]) * f[1] + double(f[2]) * f[2] + double(f[3]) * f[3]);
        // Dividing by a length near zero would give a meaningless rotation. The negated comparison
        // also catches NaN, for which every ordering test is false. Any other length is
        // normalised, so {0, 0, 0, 2} is stored as {0, 0, 0, 1}.
        if (!(len > 1e-6) || !std::isfinite(len)) {
            ctx.Error("quaternion has no length");
            return false;
        }
        *q = Quaternion(static_cast<float>(f[0] / len), static_cast<float>(f[1] / len),
                        static_cast<float>(f[2] / len), static_cast<float>(f[3] / len));
        return true;
    }
    void Write(const void* value, json& out) const override {
        Vector3 e = static_cast<const Quaternion*>(value)->eulerAngles();
        float f[3] = {e.x, e.y, e.z};
        WriteFloats(f, 3, out);
    }
};

} // namespace

// The number in the template arguments must match the float count of the vector type, since it
// sets how many bytes are copied in and out.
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
// The codec has no state of its own, so one const instance can serve every rotation field.
const FieldCodec& RotationCodec() {
    static const RotationCodecT codec;
    return codec;
}

} // namespace crumple
