#pragma once
// Reading small authored JSON files: the whole text, then a parse whose error names the line and column.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace crumple {

class JsonFile {
public:
    // The file's bytes, or none when it cannot be opened.
    static std::optional<std::string> ReadText(const std::string& path);
    // The parsed document, or none with `error` set to "line L, column C: what is wrong".
    static std::optional<nlohmann::json> Parse(std::string_view text, std::string& error);
    // Both: `error` is "cannot be read" or the parse error.
    static std::optional<nlohmann::json> Read(const std::string& path, std::string& error);
};

} // namespace crumple
