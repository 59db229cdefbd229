#pragma once
// Reading small authored JSON files: the whole text, then a parse whose error names the line and column.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace crumple {

// Why a text is not a JSON document: the place (1-based; line 0 when there is none) and what is wrong.
struct JsonError {
    std::size_t line = 0, column = 0;
    std::string detail;
    // "line L, column C: not valid JSON (detail)", without the place when there is none.
    std::string ToString() const;
};

// Every authored or saved JSON file is read through here: no library exception escapes, numbers too large
// for a double and over-deep nesting are errors with a place, and only regular files of sane size are read.
class JsonFile {
public:
    // The largest file read whole (a dense terrain's heights are a few MB).
    static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

    // The file's bytes, or none when it cannot be opened, is not a regular file or is too large.
    static std::optional<std::string> ReadText(const std::string& path);
    // The same, with `problem` saying why not ("is missing", "is a pipe, not a regular file", …), read
    // without blocking and never past `maxBytes` (StoredFile).
    static std::optional<std::string> ReadText(const std::string& path, std::string& problem,
                                               std::uintmax_t maxBytes = kMaxFileBytes);
    // The parsed document, or none with `error` set to JsonError::ToString().
    static std::optional<nlohmann::json> Parse(std::string_view text, std::string& error);
    static std::optional<nlohmann::json> Parse(std::string_view text, JsonError& error);
    // Both: `error` is "cannot be read" or the parse error.
    static std::optional<nlohmann::json> Read(const std::string& path, std::string& error);
};

} // namespace crumple
