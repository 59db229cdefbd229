#include "engine/scene/JsonFile.h"
#include "engine/scene/JsonPlace.h"
#include <fstream>
#include <sstream>

namespace crumple {

std::optional<std::string> JsonFile::ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<nlohmann::json> JsonFile::Parse(std::string_view text, std::string& error) {
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        error = JsonPlace::LineColumn(text, e.byte) + ": " + JsonPlace::ParseErrorDetail(e.what());
    } catch (const nlohmann::json::exception& e) {
        error = JsonPlace::ParseErrorDetail(e.what());
    }
    return std::nullopt;
}

std::optional<nlohmann::json> JsonFile::Read(const std::string& path, std::string& error) {
    std::optional<std::string> text = ReadText(path);
    if (!text) {
        error = "cannot be read";
        return std::nullopt;
    }
    return Parse(*text, error);
}

} // namespace crumple
