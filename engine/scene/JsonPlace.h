#pragma once
// Where in a JSON file something went wrong, for error messages that name the file and the place.
#include <cstddef>
#include <string>
#include <string_view>

namespace crumple {

class JsonPlace {
public:
    // Line and column (1-based) of a byte offset as nlohmann's parse errors report it (one past the fault).
    static void LineColumn(std::string_view text, std::size_t byte, std::size_t& line, std::size_t& column);
    // The same as "line L, column C".
    static std::string LineColumn(std::string_view text, std::size_t byte);
    // nlohmann's parse-error text without its own prefix and position ("syntax error while parsing ...").
    static std::string ParseErrorDetail(std::string_view what);
    // One JSON pointer reference token with '~' and '/' escaped.
    static std::string Escape(std::string_view token);
    // Appends one reference token to a JSON pointer, escaping '~' and '/'.
    static std::string Child(const std::string& pointer, std::string_view key);
    static std::string Child(const std::string& pointer, std::size_t index);
};

} // namespace crumple
