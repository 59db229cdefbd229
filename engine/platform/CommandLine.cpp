/*
 * Turns the argument list into a CommandLine value, or into nothing plus an error text for the
 * user. Parse looks each argument up in two tables, one of bare switches and one of options that
 * take the next argument; the handlers found there check the value and write it into the result.
 * Once the arguments are read, CheckFiles asks whether each listed output is usable and refuses
 * one that is also an input or another output. The first problem found ends the parse.
 */
#include "engine/platform/CommandLine.h"
#include "engine/core/OutputFile.h"
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

namespace crumple {
namespace {

// stol stops at the first character it cannot use, so the count must reach the end of the text:
// for "12x" it is 2 of 3, and the text is refused. Empty text and numbers too large for a long
// throw, which also ends as false.
bool parseLong(const std::string& text, long& out) {
    try {
        size_t used = 0;
        out = std::stol(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

bool parseDouble(const std::string& text, double& out) {
    try {
        size_t used = 0;
        out = std::stod(text, &used);
        // stod also reads "inf" and "nan"; a nan would pass the callers' range checks, since each
        // of their comparisons with it is false.
        return used == text.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

} // namespace

std::string CommandLine::Usage() {
    return "usage: crumple [--scene N|NAME] [--headless] [--frames N] [--seconds S] [--fixed-frame DT]\n"
           "               [--screenshot FILE] [--drive FILE.json] [--input FILE.json] [--autopilot]\n"
           "               [--telemetry FILE.csv] [--record-audio FILE.wav] [--results FILE.json]\n"
           "               [--until-outcome]\n"
           "               [--record FILE] [--replay FILE]\n"
           "               [--mobile] [--validate] [--demo]\n"
           "               [--log FILE] [--assets DIR] [--quality low|medium|high] [--fps-report]\n"
           "               [--telemetry-all DIR] [--ai-cars N] [--window WxH]\n";
}

namespace {
// A frame shorter than this would round to no time at all in a float game clock, so a run would never end;
// one longer than a second is not a frame.
constexpr double kMinFixedFrame = 1e-4, kMaxFixedFrame = 1.0;
// Bounds that keep a mistyped run from going on for ever: a day of frames at 1 kHz, a week of game time.
constexpr long kMaxFrames = 86'400'000;
constexpr double kMaxSeconds = 604'800.0;
// Added to the error after a bad value. The texts are written by hand, so a changed limit has to
// be changed here too.
const std::map<std::string, std::string> kRanges = {
    {"--fixed-frame", "seconds from 0.0001 to 1"},
    {"--frames", "a whole number from 0 to 86400000"},
    {"--seconds", "game seconds from 0 to 604800"},
    {"--ai-cars", "a whole number from 0 to 64"},
    {"--window", "WIDTHxHEIGHT in pixels, each from 160 to 8192"},
};
constexpr long kMinWindow = 160, kMaxWindow = 8192;
} // namespace

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string& error,
                                              const QualityReader& readQuality) {
    CommandLine cl;
    using Flag = std::function<bool()>;
    // The handlers in both tables hold references to cl, so they must not outlive this call.
    std::map<std::string, Flag> switches = {
        {"--headless", [&] { return cl.headless = true; }},
        {"--autopilot", [&] { return cl.autopilot = true; }},
        {"--until-outcome", [&] { return cl.untilOutcome = true; }},
        {"--mobile", [&] { return cl.mobile = true; }},
        {"--validate", [&] { return cl.validate = true; }},
        {"--demo", [&] { return cl.demo = true; }},
        {"--help", [&] { return cl.help = true; }},
        {"-h", [&] { return cl.help = true; }},
        {"--fps-report", [&] { return cl.fpsReport = true; }},
    };
    using Valued = std::function<bool(const std::string&)>;
    auto text = [](std::optional<std::string>& slot) {
        // The comma expression stores the value, then returns whether it was non-empty, so an
        // empty name or path is reported as a bad value.
        return Valued([&slot](const std::string& v) { return slot = v, !v.empty(); });
    };
    std::map<std::string, Valued> valued = {
        {"--scene", text(cl.scene)},
        {"--screenshot", text(cl.screenshot)},
        {"--drive", text(cl.drive)},
        {"--input", text(cl.input)},
        {"--telemetry", text(cl.telemetry)},
        {"--record", text(cl.record)},
        {"--replay", text(cl.replay)},
        {"--record-audio", text(cl.recordAudio)},
        {"--results", text(cl.results)},
        {"--telemetry-all", text(cl.telemetryAll)},
        {"--ai-cars",
         [&](const std::string& v) {
             long n;
             if (!parseLong(v, n) || n < 0 || n > CommandLine::MaxAiCars) return false;
             cl.aiCars = static_cast<int>(n);
             return true;
         }},
        {"--log", text(cl.log)},
        {"--assets", text(cl.assets)},
        {"--quality",
         [&](const std::string& v) {
             // Without a reader no quality name can be checked, so the option is refused; an empty
             // result from the reader refuses the name too.
             if (!readQuality) return false;
             cl.quality = readQuality(v);
             return cl.quality.has_value();
         }},
        {"--frames",
         [&](const std::string& v) {
             long n;
             // parseLong has to come first: n holds no value until it succeeds.
             if (!parseLong(v, n) || n < 0 || n > kMaxFrames) return false;
             cl.frames = n;
             return true;
         }},
        {"--seconds",
         [&](const std::string& v) {
             double s;
             if (!parseDouble(v, s) || s < 0 || s > kMaxSeconds) return false;
             cl.seconds = s;
             return true;
         }},
        {"--window",
         [&](const std::string& v) {
             // "1280x720" splits at index 4 into "1280" and "720". Only the first x splits, so
             // "1280x720x2" leaves "720x2", which parseLong refuses.
             auto x = v.find('x');
             long w, h;
             if (x == std::string::npos || !parseLong(v.substr(0, x), w) || !parseLong(v.substr(x + 1), h))
                 return false;
             if (w < kMinWindow || w > kMaxWindow || h < kMinWindow || h > kMaxWindow) return false;
             cl.window = std::make_pair(static_cast<int>(w), static_cast<int>(h));
             return true;
         }},
        {"--fixed-frame",
         [&](const std::string& v) {
             double s;
             if (!parseDouble(v, s) || s < kMinFixedFrame || s > kMaxFixedFrame) return false;
             cl.fixedFrame = s;
             return true;
         }},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (auto s = switches.find(a); s != switches.end()) {
            // The handler's result is not used, and --help does not end the loop: a bad option
            // after it is still an error.
            s->second();
            continue;
        }
        auto v = valued.find(a);
        if (v == valued.end()) {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = "option '" + a + "' needs a value";
            return std::nullopt;
        }
        // Steps past the value, so the next turn does not read it as an option, even if it begins
        // with dashes. A repeated option overwrites the earlier value.
        const std::string& value = args[++i];
        if (!v->second(value)) {
            error = "bad value '" + value + "' for option '" + a + "'";
            if (a == "--quality") error += " (low, medium or high)";
            if (auto range = kRanges.find(a); range != kRanges.end()) error += " (" + range->second + ")";
            return std::nullopt;
        }
    }
    // Waits until the loop is over because options come in any order, and a clash needs both paths
    // known.
    if (!cl.CheckFiles(error)) return std::nullopt;
    return cl;
}

std::vector<std::pair<std::string, std::string>> CommandLine::InputFiles() const {
    std::vector<std::pair<std::string, std::string>> files;
    if (drive) files.emplace_back("--drive", *drive);
    if (input) files.emplace_back("--input", *input);
    if (replay) files.emplace_back("--replay", *replay);
    return files;
}

// The order here, not the one on the command line, decides which clash is found first and which
// flag its message names first.
std::vector<std::pair<std::string, std::string>> CommandLine::OutputFiles() const {
    std::vector<std::pair<std::string, std::string>> files;
    if (screenshot) files.emplace_back("--screenshot", *screenshot);
    if (telemetry) files.emplace_back("--telemetry", *telemetry);
    if (record) files.emplace_back("--record", *record);
    if (log) files.emplace_back("--log", *log);
    if (recordAudio) files.emplace_back("--record-audio", *recordAudio);
    if (results) files.emplace_back("--results", *results);
    return files;
}

bool CommandLine::CheckFiles(std::string& error) const {
    namespace fs = std::filesystem;
    auto same = [](const std::string& a, const std::string& b) {
        std::error_code ec;
        // A file that does not exist yet, as is common for an output before the run, cannot match
        // here; the path comparison below is for that case.
        if (fs::equivalent(a, b, ec)) return true; // hard links and different spellings of one file
        return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec) && !ec;
    };
    const auto inputs = InputFiles(), outputs = OutputFiles();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [flag, path] = outputs[i];
        std::string unusable;
        if (!OutputFile::Usable(path, unusable)) {
            error = flag + " " + unusable;
            return false;
        }
        // Two inputs may be the same file; only a clash with an output is refused.
        for (const auto& [inFlag, inPath] : inputs)
            if (same(path, inPath)) {
                error =
                    flag + " '" + path + "' is the " + inFlag + " file of this run; it would be overwritten";
                return false;
            }
        // Looking only at earlier outputs tests each pair once. With --telemetry and --log both
        // set to out.csv, the message reads "--log and --telemetry name the same file 'out.csv'".
        for (std::size_t j = 0; j < i; ++j)
            if (same(path, outputs[j].second)) {
                error = flag + " and " + outputs[j].first + " name the same file '" + path + "'";
                return false;
            }
    }
    return true;
}

} // namespace crumple
