#pragma once
// The one command-line interface of the game executable, shared by players, tests and tools.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace crumple {

struct CommandLine {
    std::optional<std::string> scene;       // --scene N|NAME
    bool headless = false;                  // --headless: no window, null audio
    std::optional<long> frames;             // --frames N
    std::optional<double> seconds;          // --seconds S (game seconds)
    std::optional<double> fixedFrame;       // --fixed-frame DT: every frame exactly DT seconds
    std::optional<std::string> screenshot;  // --screenshot FILE
    std::optional<std::string> drive;       // --drive FILE.json
    std::optional<std::string> input;       // --input FILE.json
    bool autopilot = false;                 // --autopilot
    std::optional<std::string> telemetry;   // --telemetry FILE.csv
    std::optional<std::string> record;      // --record FILE: the player's car's controls, step by step
    std::optional<std::string> replay;      // --replay FILE: drive the player's car from such a recording
    std::optional<std::string> recordAudio; // --record-audio FILE.wav: what the player hears, frame by frame
    std::optional<std::string> results;     // --results FILE.json: each scene's outcome, written at exit
    bool untilOutcome = false;              // --until-outcome: end the run once the scene is won or lost
    std::optional<std::pair<int, int>> window; // --window WxH: window (and headless screen) size in pixels
    bool mobile = false;                       // --mobile
    bool validate = false;                     // --validate
    bool demo = false;                       // --demo: the short headless demo ./play runs without a display
    std::optional<std::string> log;          // --log FILE
    std::optional<std::string> assets;       // --assets DIR (defaults to ./assets)
    std::optional<int> quality;              // --quality low|medium|high (or the level number)
    bool fpsReport = false;                  // --fps-report: draw every frame, print frame times at exit
    std::optional<std::string> telemetryAll; // --telemetry-all DIR: one CSV per car
    std::optional<int> aiCars;               // --ai-cars N: race cars driven by AI on the scene's route
    bool help = false;

    static constexpr int MaxAiCars = 64;

    // Turns a --quality value into a level index, none when it names no level. The renderer owns the
    // levels, so the caller hands its reader in; without one --quality is refused.
    using QualityReader = std::function<std::optional<int>(std::string_view)>;

    // Parses argv; on failure returns nullopt and sets `error` to a one-line message.
    static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string& error,
                                            const QualityReader& readQuality);
    static std::string Usage();

    // Files the run reads and writes, as (flag, path). A flag that names a file belongs in one of these, so
    // an output can never overwrite an input or be a pipe the game would block on.
    std::vector<std::pair<std::string, std::string>> InputFiles() const;
    std::vector<std::pair<std::string, std::string>> OutputFiles() const;
    // Outputs are regular files (or not there yet), distinct from each other and from every input.
    bool CheckFiles(std::string& error) const;
};

} // namespace crumple
