// Field codecs for layers and layer masks: by name or number.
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

// Converts int fields holding a layer index or a set of layer bits to and from JSON, preferring
// names over numbers. ReadLayerIndex turns one name or number into an index; the single-layer
// codec uses it directly, and the mask codec calls it for each list element and ORs the resulting
// bits together. Both writers ask LayerNames for names and fall back to a plain int when a layer
// has none.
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
        if (name.empty())
            out = layer;
        else
            out = name;
    }
};

// The int is treated as unsigned bits, one per layer: a list resolving to layers 0 and 3 gives 1 |
// 8 = 9. An empty list gives 0, and 0 is written back as an empty list.
class LayerMaskIntCodecT final : public FieldCodec {
public:
    FieldKind kind() const override { return FieldKind::LayerMask; }
    std::string typeName() const override { return "layer mask"; }
    bool Read(void* value, const json& j, ReadContext& ctx) const override {
        if (j.is_number()) {
            // Bits as an int; -1 (all layers, "Everything") is common, so allow the signed range too.
            long long v;
            // The upper limit admits masks written as unsigned: -1 and 4294967295 both end up as
            // the same 32 set bits.
            if (!fieldio::ReadInteger(j, ctx, std::numeric_limits<int>::min(), 0xFFFFFFFFull, v))
                return false;
            *static_cast<int*>(value) = static_cast<int>(static_cast<unsigned>(v));
            return true;
        }
        if (!Expect(j.is_array(), j, ctx, "a list of layer names or an int of layer bits")) return false;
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
        // False here does not mean the value is untouched: the mask was already stored, without
        // the bad entries.
        return ok;
    }
    void Write(const void* value, json& out) const override {
        unsigned bits = static_cast<unsigned>(*static_cast<const int*>(value));
        out = json::array();
        for (int i = 0; i < LayerNames::kCount; ++i) {
            if (!(bits & (1u << i))) continue;
            std::string name = LayerNames::LayerToName(i);
            // A list cannot express an unnamed layer, so the names gathered so far are dropped and
            // the whole mask is written as one int, which Read also takes.
            if (name.empty()) {
                out = static_cast<int>(bits);
                return;
            }
            out.push_back(name);
        }
    }
};

} // namespace

// FieldInfo stores the codec's address, so the instance must outlive every field set; a
// function-local static does, and it is ready even when first asked for during static
// initialisation.
const FieldCodec& LayerIntCodec() {
    static const LayerIntCodecT codec;
    return codec;
}
const FieldCodec& LayerMaskIntCodec() {
    static const LayerMaskIntCodecT codec;
    return codec;
}

} // namespace crumple
