#pragma once
// What the field codecs of every type family share: the wording of a value of the wrong JSON type.
// Only the FieldCodec*.cpp files include it.
#include "engine/scene/FieldCodec.h"
#include <nlohmann/json.hpp>
#include <string>

namespace crumple::fieldcodec {

inline std::string Got(const nlohmann::json& j) {
    return std::string("got ") + j.type_name();
}

inline bool Expect(bool ok, const nlohmann::json& j, ReadContext& ctx, const char* what) {
    if (!ok) ctx.Error(std::string("expected ") + what + ", " + Got(j));
    return ok;
}

} // namespace crumple::fieldcodec
