#include "engine/scene/JsonFile.h"
#include "engine/core/FloatTraps.h"
#include "engine/core/StoredFile.h"
#include "engine/scene/JsonPlace.h"
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace crumple {
namespace {

using nlohmann::json;

// Authored files are shallow; a limit keeps a hostile file from exhausting the stack of whatever walks the
// document afterwards.
constexpr std::size_t kMaxDepth = 256;
constexpr int kNumberOverflow = 406; // nlohmann's out_of_range id for a number too large for a double

// Builds the document like the library's own parser, but keeps the place of the first fault instead of
// throwing: the library reports number overflow without a position when it throws.
class PlaceKeepingSax {
public:
    explicit PlaceKeepingSax(json& result) : dom_(result, false) {}

    bool null() { return Value(), dom_.null(); }
    bool boolean(bool v) { return Value(), dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return Value(), dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Value(), dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const std::string& s) {
        return Value(), dom_.number_float(v, s);
    }
    bool string(std::string& v) { return Value(), dom_.string(v); }
    bool binary(json::binary_t& v) { return Value(), dom_.binary(v); }
    bool start_object(std::size_t n) { return Value(), Deeper() && Open(false) && dom_.start_object(n); }
    bool key(std::string& v) { return Key(v) && dom_.key(v); }
    bool end_object() { return --depth_, frames_.pop_back(), dom_.end_object(); }
    bool start_array(std::size_t n) { return Value(), Deeper() && Open(true) && dom_.start_array(n); }
    bool end_array() { return --depth_, frames_.pop_back(), dom_.end_array(); }

    bool parse_error(std::size_t position, const std::string& token, const json::exception& e) {
        failed_ = true;
        // A number too large is reported after its last character; point at its first instead.
        byte_ = e.id == kNumberOverflow && position >= token.size() ? position - token.size() + 1 : position;
        detail_ = JsonPlace::ParseErrorDetail(e.what());
        return false;
    }

    bool failed() const { return failed_; }
    // The second use of a key in one object (the library would keep the last silently); empty when none.
    const std::string& duplicate() const { return duplicate_; }
    std::size_t byte() const { return byte_; }
    const std::string& detail() const { return detail_; }
    bool tooDeep() const { return tooDeep_; }

private:
    // Where the parser is, kept as a JSON pointer, so a repeated key can be named.
    struct Frame {
        bool array = false;
        std::size_t index = 0; // of the next element of an array
        std::string key;       // the current member of an object
        std::set<std::string> keys;
    };

    void Value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    }
    bool Open(bool array) {
        frames_.push_back(Frame{array});
        return true;
    }
    std::string Pointer() const {
        std::string pointer;
        for (std::size_t i = 0; i + 1 < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            pointer = f.array ? JsonPlace::Child(pointer, f.index - 1) : JsonPlace::Child(pointer, f.key);
        }
        return pointer;
    }
    bool Key(const std::string& name) {
        Frame& f = frames_.back();
        f.key = name;
        if (f.keys.insert(name).second) return true;
        failed_ = true;
        duplicate_ = JsonPlace::Child(Pointer(), name) + ": the key \"" + name + "\" appears twice";
        return false;
    }

    bool Deeper() {
        if (++depth_ <= kMaxDepth) return true;
        tooDeep_ = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::size_t depth_ = 0;
    bool failed_ = false, tooDeep_ = false;
    std::vector<Frame> frames_;
    std::string duplicate_;
    std::size_t byte_ = 0;
    std::string detail_;
};

} // namespace

std::optional<std::string> JsonFile::ReadText(const std::string& path) {
    std::string problem;
    return ReadText(path, problem);
}

std::optional<std::string> JsonFile::ReadText(const std::string& path, std::string& problem,
                                              std::uintmax_t maxBytes) {
    StoredFile::Result r = StoredFile::Read(path, maxBytes);
    if (r.status == StoredFile::Status::Read) return std::move(r.text);
    problem = r.status == StoredFile::Status::Missing ? "is missing" : r.problem;
    return std::nullopt;
}

std::string JsonError::ToString() const {
    if (!line) return "not valid JSON (" + detail + ")";
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": not valid JSON (" +
           detail + ")";
}

std::optional<nlohmann::json> JsonFile::Parse(std::string_view text, std::string& error) {
    JsonError e;
    std::optional<nlohmann::json> result = Parse(text, e);
    if (!result) error = e.ToString();
    return result;
}

std::optional<nlohmann::json> JsonFile::Parse(std::string_view text, JsonError& error) {
    json result;
    PlaceKeepingSax sax(result);
    try {
        FloatTrapsPaused traps; // the number parser meets "1e400" on purpose; the reader reports it
        bool ok = json::sax_parse(text.begin(), text.end(), &sax, json::input_format_t::json, true, false);
        if (ok && !sax.failed()) return result;
    } catch (const std::exception& e) {
        // Nothing the library throws may escape a loader; keep its message.
        error.detail = JsonPlace::ParseErrorDetail(e.what());
        return std::nullopt;
    }
    if (!sax.duplicate().empty()) {
        error.detail = sax.duplicate();
        return std::nullopt;
    }
    if (sax.tooDeep()) {
        error.detail = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    JsonPlace::LineColumn(text, sax.byte(), error.line, error.column);
    error.detail = sax.detail();
    return std::nullopt;
}

std::optional<nlohmann::json> JsonFile::Read(const std::string& path, std::string& error) {
    std::string problem;
    std::optional<std::string> text = ReadText(path, problem);
    if (!text) {
        error = "cannot be read: it " + problem;
        return std::nullopt;
    }
    return Parse(*text, error);
}

} // namespace crumple
