// Enums in fields: the registered name tables, read by name or number and written by name.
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

// Keeps one process-wide table of enum names, keyed by C++ type, and converts enum values between
// JSON and integers with it. Registration fills the table, FindEnum and EnumTypeName look types up
// in it, and ReadEnum and WriteEnum go through those lookups. A type must be registered before its
// names can be read; until then only numbers work.
struct EnumInfo {
    std::string name;
    fieldio::EnumTable table;
};
// Built on first call, since registrars in other source files run during static initialisation in
// no fixed order.
std::map<std::type_index, EnumInfo>& Enums() {
    static std::map<std::type_index, EnumInfo> enums;
    return enums;
}

} // namespace

namespace fieldio {

// Registering the same type again replaces its name and table.
void RegisterEnum(std::type_index type, std::string typeName, EnumTable table) {
    Enums()[type] = EnumInfo{std::move(typeName), std::move(table)};
}

const EnumTable* FindEnum(std::type_index type) {
    auto it = Enums().find(type);
    return it == Enums().end() ? nullptr : &it->second.table;
}

std::string EnumTypeName(std::type_index type, const char* fallback) {
    auto it = Enums().find(type);
    return it == Enums().end() ? fallback : it->second.name;
}

bool ReadEnum(const json& j, ReadContext& ctx, std::type_index type, long long& out) {
    const EnumTable* table = FindEnum(type);
    std::string typeName = EnumTypeName(type, "enum");
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        // The match is exact, including case, and the output is written only on a match.
        if (table)
            for (const EnumEntry& e : *table)
                if (e.name == name) {
                    out = e.value;
                    return true;
                }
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
    // An unregistered enum has no table to check against, so any number in int range passes.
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

void WriteEnum(std::type_index type, long long value, json& out) {
    if (const EnumTable* table = FindEnum(type))
        for (const EnumEntry& e : *table)
            if (e.value == value) {
                out = e.name;
                return;
            }
    // Reached when the type is unregistered or no entry has this value; for entries sharing a
    // value, the first one's name was written.
    out = value;
}

} // namespace fieldio

} // namespace crumple
