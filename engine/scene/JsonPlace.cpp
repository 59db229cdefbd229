/*
 * Turns parser offsets and exception texts into readable places and messages, and builds JSON
 * pointers one token at a time. It keeps no state.
 */
#include "engine/scene/JsonPlace.h"
#include <algorithm>
#include <fmt/format.h>

namespace crumple {

void JsonPlace::LineColumn(std::string_view text, std::size_t byte, std::size_t& line, std::size_t& column) {
    std::size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
    line = 1;
    column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

std::string JsonPlace::LineColumn(std::string_view text, std::size_t byte) {
    std::size_t line, column;
    LineColumn(text, byte, line, column);
    return fmt::format("line {}, column {}", line, column);
}

std::string JsonPlace::ParseErrorDetail(std::string_view what) {
    std::size_t column = what.find("column ");
    // With a position present, the detail follows the first ": " after it; otherwise it follows
    // the "]" of the prefix. Text with neither is returned whole.
    std::size_t colon = column == std::string_view::npos ? what.find("]") : what.find(": ", column);
    if (colon == std::string_view::npos) return std::string(what);
    std::size_t start = what[colon] == ']' ? colon + 1 : colon + 2;
    while (start < what.size() && what[start] == ' ')
        ++start;
    return std::string(what.substr(start));
}

std::string JsonPlace::Escape(std::string_view token) {
    std::string out;
    out.reserve(token.size());
    // A single pass never escapes its own output: "a/b~" becomes "a~1b~0".
    for (char c : token) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string JsonPlace::Child(const std::string& pointer, std::string_view key) {
    return pointer + "/" + Escape(key);
}

std::string JsonPlace::Child(const std::string& pointer, std::size_t index) {
    return pointer + "/" + std::to_string(index);
}

} // namespace crumple
