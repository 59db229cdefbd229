#pragma once
// Typed reads of optional members of an authored JSON object, with the ranges a file may ask for. A wrong
// type, a value out of range or a float that is not a whole number where a count is expected is an error
// "/member must be …" naming the member; absent members take the fallback. Nothing here throws.
#include <nlohmann/json.hpp>
#include <string>

namespace crumple {

class JsonValues {
public:
    // A finite number in [min, max].
    static bool Number(const nlohmann::json& object, const char* key, float fallback, float min, float max,
                       float& out, std::string& error);
    // A whole number in [min, max]; the only safe way from an authored double to an int.
    static bool Count(const nlohmann::json& object, const char* key, int fallback, int min, int max, int& out,
                      std::string& error);
    static bool Text(const nlohmann::json& object, const char* key, const std::string& fallback,
                     std::string& out, std::string& error);
    // `value` as an int when it is a whole number in [min, max].
    static bool ToCount(const nlohmann::json& value, int min, int max, int& out);
};

} // namespace crumple
