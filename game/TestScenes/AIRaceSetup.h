#pragma once
// Headless AI runs: --ai-cars N sets how many race cars the AI drives on the scene's race route (the
// scene's own first, more spawned in rows behind the rearmost car with the route's configuration, surplus
// ones removed), --telemetry-all
// DIR records every car into DIR/<car name>.csv.
#include <string>

namespace crumple {

class AIPath;
class CarController;

class AIRaceSetup {
public:
    // The route of the scene's first race driver, else the default route, or none.
    static AIPath* RaceRoute();
    // Makes the number of AI race cars on the race route `count` (`reserved` of them driven by other means,
    // e.g. the autopilot's car). False with `error` set when the scene has no route or no car to copy.
    static bool SetRaceCars(int count, int reserved, std::string& error);
    // One telemetry recorder per car of the scene, each writing DIR/<name>.csv (names made file-safe and
    // unique). False with `error` set when the folder or a file cannot be written.
    static bool RecordEveryCar(const std::string& dir, std::string& error);

    // Spacing of spawned cars: rows this far apart (m) along the route, columns this far off the line.
    static constexpr float RowSpacing = 8.0f;
    static constexpr float ColumnOffset = 2.5f;
    // Height (m) above the route a spawned car is placed at.
    static constexpr float SpawnLift = 0.05f;
};

} // namespace crumple
