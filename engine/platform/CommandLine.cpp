#include "engine/platform/CommandLine.h"
#include <cmath>
#include <functional>
#include <map>

namespace crumple {
namespace {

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
        return used == text.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

} // namespace

std::string CommandLine::Usage() {
    return "usage: crumple [--scene N|NAME] [--headless] [--frames N] [--seconds S] [--fixed-frame DT]\n"
           "               [--screenshot FILE] [--drive FILE.json] [--input FILE.json] [--autopilot]\n"
           "               [--telemetry FILE.csv] [--telemetry-all DIR] [--ai-cars N] [--mobile] "
           "[--validate]\n"
           "               [--demo] [--log FILE] [--assets DIR]\n";
}

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    using Flag = std::function<bool()>;
    std::map<std::string, Flag> switches = {
        {"--headless", [&] { return cl.headless = true; }},
        {"--autopilot", [&] { return cl.autopilot = true; }},
        {"--mobile", [&] { return cl.mobile = true; }},
        {"--validate", [&] { return cl.validate = true; }},
        {"--demo", [&] { return cl.demo = true; }},
        {"--help", [&] { return cl.help = true; }},
        {"-h", [&] { return cl.help = true; }},
    };
    using Valued = std::function<bool(const std::string&)>;
    auto text = [](std::optional<std::string>& slot) {
        return Valued([&slot](const std::string& v) { return slot = v, !v.empty(); });
    };
    std::map<std::string, Valued> valued = {
        {"--scene", text(cl.scene)},
        {"--screenshot", text(cl.screenshot)},
        {"--drive", text(cl.drive)},
        {"--input", text(cl.input)},
        {"--telemetry", text(cl.telemetry)},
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
        {"--frames",
         [&](const std::string& v) {
             long n;
             if (!parseLong(v, n) || n < 0) return false;
             cl.frames = n;
             return true;
         }},
        {"--seconds",
         [&](const std::string& v) {
             double s;
             if (!parseDouble(v, s) || s < 0) return false;
             cl.seconds = s;
             return true;
         }},
        {"--fixed-frame",
         [&](const std::string& v) {
             double s;
             if (!parseDouble(v, s) || s <= 0 || s > 1) return false;
             cl.fixedFrame = s;
             return true;
         }},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (auto s = switches.find(a); s != switches.end()) {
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
        const std::string& value = args[++i];
        if (!v->second(value)) {
            error = "bad value '" + value + "' for option '" + a + "'";
            return std::nullopt;
        }
    }
    return cl;
}

} // namespace crumple
