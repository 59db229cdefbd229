/*
 * Reads optional JSON members into typed outputs. A missing member succeeds with the fallback,
 * which is not checked against the range. A present member must have the right type and range;
 * otherwise the read returns false, fills error and leaves out unchanged.
 */
#include "engine/scene/JsonValues.h"
#include <cmath>
#include <fmt/format.h>

namespace crumple {

namespace {
std::string Pointer(const char* key) {
    return std::string("/") + key;
}
} // namespace

bool JsonValues::Number(const nlohmann::json& object, const char* key, float fallback, float min, float max,
                        float& out, std::string& error) {
    auto it = object.find(key);
    if (it == object.end()) {
        out = fallback;
        return true;
    }
    // No NaN stands in for "not a number": comparing one raises the invalid-operation flag.
    if (!it->is_number() || !(it->get<double>() >= min && it->get<double>() <= max)) {
        error = fmt::format("{} must be a number from {} to {}", Pointer(key), min, max);
        return false;
    }
    out = static_cast<float>(it->get<double>());
    return true;
}

bool JsonValues::ToCount(const nlohmann::json& value, int min, int max, int& out) {
    if (!value.is_number()) return false;
    // Whole numbers written as floats are accepted: 3.0 gives 3, while 2.5 differs from its floor
    // of 2 and fails.
    double v = value.get<double>();
    // The range test comes first: converting a double outside int's range is undefined.
    if (!(v >= min && v <= max) || v != std::floor(v)) return false;
    out = static_cast<int>(v);
    return true;
}

bool JsonValues::Count(const nlohmann::json& object, const char* key, int fallback, int min, int max,
                       int& out, std::string& error) {
    auto it = object.find(key);
    if (it == object.end()) {
        out = fallback;
        return true;
    }
    if (ToCount(*it, min, max, out)) return true;
    error = fmt::format("{} must be a whole number from {} to {}", Pointer(key), min, max);
    return false;
}

bool JsonValues::Text(const nlohmann::json& object, const char* key, const std::string& fallback,
                      std::string& out, std::string& error) {
    auto it = object.find(key);
    if (it == object.end()) {
        out = fallback;
        return true;
    }
    // An explicit null counts as present, so it is an error and does not take the fallback.
    if (!it->is_string()) {
        error = Pointer(key) + " must be a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

} // namespace crumple
