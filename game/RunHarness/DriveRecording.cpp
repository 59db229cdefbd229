/*
 * Turns a drive into text and back, one JSON object per line: a header, then steps that count up
 * by one. FormatHeader() and FormatStep() build the lines; Load() reads a file and passes its text
 * to Parse(), which gives the first line that is not blank to ReadHeader() and later ones to
 * ReadStep(). These readers describe a problem without saying where it is, and Parse() adds the
 * file and line. One bad line rejects the whole recording.
 */
#include "game/RunHarness/DriveRecording.h"
#include "engine/core/FloatTraps.h"
#include "engine/core/WorldLimits.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/JsonValues.h"
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace crumple {
namespace {

using nlohmann::json;

// 9 significant digits for a float and 17 for a double: the text reads back as the same number.
std::string Num(float v) {
    // For example, 0.02f is written as 0.0199999996, which reads back as the same float.
    return fmt::format("{:.9g}", v);
}
std::string Num(double v) {
    return fmt::format("{:.17g}", v);
}

// Demands exactly n entries, so callers can index the result without further checks. After a
// failure out may hold only part of the array.
bool Numbers(const json& j, const char* key, size_t n, std::vector<double>& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != n) {
        error = fmt::format("\"{}\" must be an array of {} numbers", key, n);
        return false;
    }
    out.clear();
    for (const json& v : *it) {
        if (!v.is_number() || !std::isfinite(v.get<double>())) {
            error = fmt::format("\"{}\" must hold finite numbers", key);
            return false;
        }
        out.push_back(v.get<double>());
    }
    return true;
}

bool ReadHeader(const json& j, DriveRecordingHeader& h, std::string& error) {
    std::string format, car;
    int version = 0;
    // The format comes first, so an unrelated JSON file is reported as the wrong kind of file and
    // not as one lacking some field. Whatever Text() reported is replaced by that message.
    if (!j.is_object() || !JsonValues::Text(j, "format", "", format, error) ||
        format != DriveRecording::kFormat) {
        error = fmt::format("not a drive recording (the first line must have \"format\": \"{}\")",
                            DriveRecording::kFormat);
        return false;
    }
    if (!JsonValues::Count(j, "version", 0, 0, 1 << 30, version, error)) return false;
    if (version != DriveRecording::kVersion) {
        error = fmt::format("version {} is not supported (this build reads {})", version,
                            DriveRecording::kVersion);
        return false;
    }
    if (!j.contains("scene") || !j["scene"].is_string() || j["scene"].get<std::string>().empty()) {
        error = "\"scene\" must name the scene";
        return false;
    }
    h.scene = j["scene"].get<std::string>();
    if (!j.contains("fixedDeltaTime") || !j["fixedDeltaTime"].is_number() ||
        !(j["fixedDeltaTime"].get<double>() > 0.0)) {
        error = "\"fixedDeltaTime\" must be a number above 0";
        return false;
    }
    h.fixedDeltaTime = j["fixedDeltaTime"].get<float>();
    // Absent and null mean the same: the header's fixedFrame is left as it was. FormatHeader()
    // writes null when there is no value.
    if (j.contains("fixedFrame") && !j["fixedFrame"].is_null()) {
        if (!j["fixedFrame"].is_number() || !(j["fixedFrame"].get<double>() > 0.0)) {
            error = "\"fixedFrame\" must be a number above 0 or null";
            return false;
        }
        h.fixedFrame = j["fixedFrame"].get<double>();
    }
    if (!JsonValues::Text(j, "car", "", car, error)) return false;
    h.car = car;
    return true;
}

// Rotations are written with 9 significant digits; anything further from unit length was not written by us.
constexpr double kRotationNormTolerance = 1e-3;

// Fills the step in stages, so after a failure it may be partly set; Parse() then drops it.
bool ReadStep(const json& j, DriveRecordingStep& s, std::string& error) {
    if (!j.is_object() || !j.contains("step") || !j["step"].is_number_integer()) {
        error = "a step line needs \"step\" (a whole number)";
        return false;
    }
    s.step = j["step"].get<long>();
    auto t = j.find("t");
    // A missing time is accepted and becomes 0, but one that is present must be a finite number,
    // so null is refused.
    if (t != j.end() && !(t->is_number() && std::isfinite(t->get<double>()))) {
        error = "\"t\" must be a finite number";
        return false;
    }
    s.t = t == j.end() ? 0.0 : t->get<double>();
    std::vector<double> c, p, q;
    if (!Numbers(j, "controls", 6, c, error) || !Numbers(j, "position", 3, p, error) ||
        !Numbers(j, "rotation", 4, q, error))
        return false;
    // A pose must be one a car can have: within the world, and a rotation (a unit quaternion, give or
    // take rounding), not a zero that turns every point into the origin.
    for (double v : p)
        if (std::fabs(v) > WorldLimits::kMaxCoordinateM) {
            error = fmt::format("\"position\" {:g} m is beyond the {:g} m any level reaches", v,
                                WorldLimits::kMaxCoordinateM);
            return false;
        }
    const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // A length of 0.9995 passes as rounding, while 0.99 or an all-zero rotation is refused. An
    // accepted rotation is stored as read, without being normalised.
    if (std::fabs(norm - 1.0) > kRotationNormTolerance) {
        error = fmt::format("\"rotation\" has length {:g}; a rotation has length 1", norm);
        return false;
    }
    // Filled by position, so the array order has to match both the fields of CarControls and the
    // order FormatStep() writes: acceleration, brake, horizontal, pitch, hand brake, boost. For
    // the last two, anything but 0 means on.
    s.controls = {static_cast<float>(c[0]),
                  static_cast<float>(c[1]),
                  static_cast<float>(c[2]),
                  static_cast<float>(c[3]),
                  c[4] != 0.0,
                  c[5] != 0.0};
    s.position = Vector3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    s.rotation = Quaternion(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
                            static_cast<float>(q[3]));
    return true;
}

} // namespace

// Dumping the names through json quotes and escapes them, so a quote or line break in a scene or
// car name cannot break the one-line header. Doubled braces are fmt's way of writing a literal
// one.
std::string DriveRecording::FormatHeader(const DriveRecordingHeader& h) {
    return fmt::format(
               R"({{"format": "{}", "version": {}, "scene": {}, "fixedDeltaTime": {}, "fixedFrame": {}, "car": {}}})",
               kFormat, kVersion, json(h.scene).dump(), Num(h.fixedDeltaTime),
               h.fixedFrame ? Num(*h.fixedFrame) : "null", json(h.car).dump()) +
           "\n";
}

// The two switches are written as 1 or 0 because Numbers() refuses true and false inside the
// controls array.
std::string DriveRecording::FormatStep(const DriveRecordingStep& s) {
    const CarControls& c = s.controls;
    return fmt::format(
               R"({{"step": {}, "t": {}, "controls": [{}, {}, {}, {}, {}, {}], "position": [{}, {}, {}], "rotation": [{}, {}, {}, {}]}})",
               s.step, Num(s.t), Num(c.Acceleration), Num(c.BrakeReverse), Num(c.Horizontal), Num(c.Pitch),
               c.HandBrake ? 1 : 0, c.Boost ? 1 : 0, Num(s.position.x), Num(s.position.y), Num(s.position.z),
               Num(s.rotation.x), Num(s.rotation.y), Num(s.rotation.z), Num(s.rotation.w)) +
           "\n";
}

std::optional<DriveRecording> DriveRecording::Load(const std::string& path, std::string& error) {
    std::string problem;
    std::optional<std::string> text = JsonFile::ReadText(path, problem);
    if (!text) {
        error = path + ": cannot be read: it " + problem;
        return std::nullopt;
    }
    return Parse(*text, path, error);
}

std::optional<DriveRecording> DriveRecording::Parse(const std::string& text, const std::string& file,
                                                    std::string& error) {
    DriveRecording r;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool haveHeader = false;
    while (std::getline(in, line)) {
        // Blank lines are counted too, so the number in an error matches what a text editor shows.
        ++number;
        // The carriage return is in the set so that an empty line in a file with Windows line ends
        // still counts as blank.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        json j;
        {
            FloatTrapsPaused traps; // an overflowing number is reported below as not finite
            // With exceptions turned off, bad text yields a discarded value, which is tested
            // below. The enclosing block ends the pause of the float traps as soon as the parse is
            // done.
            j = json::parse(line, nullptr, false);
        }
        // Doubles as the failure flag: any text left in it after the branches ends the parse. A
        // header that fails leaves haveHeader false, so its line is not tried as a step.
        std::string what;
        if (j.is_discarded())
            what = "not valid JSON";
        else if (!haveHeader && ReadHeader(j, r.header, what))
            haveHeader = true;
        else if (haveHeader) {
            DriveRecordingStep step;
            if (ReadStep(j, step, what)) {
                // The first step may carry any number; after step 41 only 42 is accepted, so gaps,
                // repeats and reordered lines are refused.
                if (!r.steps.empty() && step.step != r.steps.back().step + 1)
                    what = fmt::format("step {} follows step {}: steps must count up by one", step.step,
                                       r.steps.back().step);
                else
                    r.steps.push_back(step);
            }
        }
        if (!what.empty()) {
            error = fmt::format("{}: line {}: {}", file, number, what);
            return std::nullopt;
        }
    }
    // Reached only when there was no line but blank ones, since a bad header has already returned
    // above.
    if (!haveHeader) {
        error = file + ": line 1: the file is empty (no header)";
        return std::nullopt;
    }
    // A header without any steps is a valid recording, so callers must expect an empty list.
    return r;
}

} // namespace crumple
