// The field codec for animation curves: their keys as lists or objects.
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

// Keys as [time, value(, inTangent, outTangent(, inWeight, outWeight))] or {"time", "value", "inTangent",
// "outTangent", "inWeight", "outWeight", "weightedMode"}; the curve as that list or {"keys": list}.
class CurveCodecT final : public FieldCodec {
public:
    FieldKind kind() const override { return FieldKind::Curve; }
    std::string typeName() const override { return "curve"; }
    // Both shapes of a curve end in ReadKeys, and a failure in either leaves the old curve in
    // place.
    bool Read(void* value, const json& j, ReadContext& ctx) const override {
        const json* keys = &j;
        if (j.is_object()) {
            // Unknown keys are looked for before "keys" is asked for, so {"key": []} is reported
            // under the misspelt name and not as a missing "keys".
            for (auto it = j.begin(); it != j.end(); ++it)
                if (it.key() != "keys") {
                    PointerScope at(ctx, it.key());
                    ctx.Error("unknown key \"" + it.key() + "\" in a curve (it has \"keys\")");
                    return false;
                }
            auto it = j.find("keys");
            if (it == j.end()) {
                ctx.Error("a curve object needs \"keys\"");
                return false;
            }
            // Push and Pop must stay paired, or later messages would carry a wrong position. The
            // result is held in `ok` so that Pop runs on failure too.
            ctx.Push("keys");
            bool ok = ReadKeys(value, *it, ctx);
            ctx.Pop();
            return ok;
        }
        return ReadKeys(value, *keys, ctx);
    }
    // Uses the object form for each key, whichever form the curve was read from.
    void Write(const void* value, json& out) const override {
        out = json::array();
        for (const Keyframe& k : static_cast<const AnimationCurve*>(value)->keys()) {
            json key = {{"time", k.time},
                        {"value", k.value},
                        {"inTangent", k.inTangent},
                        {"outTangent", k.outTangent}};
            // The weights and the mode are written together or not at all. The list form could not
            // hold a mode such as In, because six values there mean Both.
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
    // Keys are gathered aside and handed over in one go, so one bad key refuses the whole curve.
    // This is stricter than fieldio::ReadList, which keeps the good elements. An empty list is
    // accepted and gives a curve without keys.
    static bool ReadKeys(void* value, const json& j, ReadContext& ctx) {
        if (!Expect(j.is_array(), j, ctx, "a list of curve keys")) return false;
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
    // May leave `k` half filled when it fails; ReadKeys then throws it away.
    static bool ReadKey(const json& j, ReadContext& ctx, Keyframe& k) {
        // `slots` and `names` run in parallel: index 3 is outTangent in both. The list form uses
        // the same order, so a reordering has to be made in both arrays and would change how
        // existing lists are read.
        float* slots[] = {&k.time, &k.value, &k.inTangent, &k.outTangent, &k.inWeight, &k.outWeight};
        static const char* const names[] = {"time",       "value",    "inTangent",
                                            "outTangent", "inWeight", "outWeight"};
        if (j.is_array()) {
            // Five values would give inWeight without outWeight, so that count is refused.
            if (j.size() < 2 || j.size() > 6 || j.size() == 5) {
                ctx.Error(
                    "a curve key is [time, value], [time, value, inTangent, outTangent] or with the two "
                    "weights after those");
                return false;
            }
            for (std::size_t i = 0; i < j.size(); ++i) {
                PointerScope at(ctx, i);
                double v;
                // The float limit makes the narrowing cast on the next line free of overflow.
                if (!fieldio::ReadFloat(j[i], ctx, std::numeric_limits<float>::max(), v)) return false;
                *slots[i] = static_cast<float>(v);
            }
            // The list form has no place for a mode, so the presence of both weights sets it. With
            // fewer values the mode keeps its Keyframe default.
            if (j.size() == 6) k.weightedMode = WeightedMode::Both;
            return true;
        }
        if (!Expect(j.is_object(), j, ctx, "a curve key")) return false;
        // Only these two are required; an absent tangent, weight or mode keeps its Keyframe
        // default. Unlike in the list form, giving weights here does not change the mode.
        if (!j.contains("time") || !j.contains("value")) {
            ctx.Error("a curve key needs \"time\" and \"value\"");
            return false;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            PointerScope at(ctx, it.key());
            // Handled before the name search because its value is an enum and not a number.
            if (it.key() == "weightedMode") {
                long long mode;
                if (!fieldio::ReadEnum(*it, ctx, typeid(WeightedMode), mode)) return false;
                k.weightedMode = static_cast<WeightedMode>(mode);
                continue;
            }
            // Finds the slot by name: "inTangent" stops at n = 2 and fills k.inTangent, while n =
            // 6 means that no name matched.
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

} // namespace

const FieldCodec& CurveCodec() {
    static const CurveCodecT codec;
    return codec;
}

// The codec above reads and writes "weightedMode" through typeid(WeightedMode), so it depends on
// this registration. A mode added to the enum needs an entry here as well.
CRUMPLE_REGISTER_ENUM(WeightedMode, {"None", WeightedMode::None}, {"In", WeightedMode::In},
                      {"Out", WeightedMode::Out}, {"Both", WeightedMode::Both})

} // namespace crumple
