/*
 * Brings the number of AI race cars on a scene's race route to a requested count, and gives each
 * car in the scene a telemetry recorder. SetRaceCars finds the route, gathers the drivers whose
 * route resolves to it, then either destroys the surplus or clones a model car into two-column
 * rows behind the rearmost car. RecordEveryCar sees just the cars that exist when it runs, so cars
 * to be recorded must be spawned first. Both report failure by returning false with `error` filled
 * in.
 */
#include "game/TestScenes/AIRaceSetup.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/RunHarness/CarTelemetry.h"
#include "game/Scripts/GamePlay/AI/AIPath/AIPath.h"
#include "game/Scripts/GamePlay/AI/RaceAIControl.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace crumple {
namespace {

std::vector<RaceAIControl*> DriversOn(AIPath* route) {
    std::vector<RaceAIControl*> out;
    for (RaceAIControl* driver : FindObjectsOfType<RaceAIControl>()) {
        // A driver with no route of its own counts as being on the first path, the same fallback
        // RaceRoute uses.
        AIPath* own = driver->AIPath ? driver->AIPath.get() : AIPath::FirstPath();
        if (own == route) out.push_back(driver);
    }
    return out;
}

// The rearmost route distance of the cars near the route (the grid ends there).
float RearmostProgress(AIPath& route) {
    float rear = Mathf::Infinity;
    for (CarController* car : FindObjectsOfType<CarController>()) {
        const Vector3 p = car->transform()->position();
        const float d = PositioningAIControl::NearestSampleDistance(route, p);
        // Cars more than 16 m (two rows) from their nearest route point are left out, so one
        // parked elsewhere does not move the grid.
        if ((route.GetRoutePoint(d).Position - p).magnitude() > AIRaceSetup::RowSpacing * 2.0f) continue;
        // Cars just behind the route's start count from the end of the loop.
        const float behind = route.LoopedPath && d > route.Length() * 0.5f ? d - route.Length() : d;
        // On a 1000 m loop a car at 990 counts as -10 and so ranks behind a car at 5.
        rear = std::min(rear, behind);
    }
    return rear == Mathf::Infinity ? 0.0f : rear;
}

// Characters other than letters, digits, '-' and '_' become '_', so "Car #1" gives "Car__1".
std::string FileSafe(const std::string& name) {
    std::string out;
    for (char c : name)
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return out.empty() ? std::string("car") : out;
}

} // namespace

AIPath* AIRaceSetup::RaceRoute() {
    for (RaceAIControl* driver : FindObjectsOfType<RaceAIControl>())
        if (driver->AIPath) return driver->AIPath.get();
    return AIPath::FirstPath();
}

bool AIRaceSetup::SetRaceCars(int count, int reserved, std::string& error) {
    AIPath* route = RaceRoute();
    if (!route || route->PointsCount() < 2) {
        error = "--ai-cars: the scene has no race route";
        return false;
    }
    std::vector<RaceAIControl*> drivers = DriversOn(route);
    // `count` includes the reserved cars: 8 with 1 reserved asks for 7 drivers here.
    const int wanted = std::max(count - reserved, 0);
    // Surplus cars leave from the back of the scene's list.
    while (static_cast<int>(drivers.size()) > wanted) {
        DestroyImmediate(drivers.back()->gameObject());
        drivers.pop_back();
    }
    if (static_cast<int>(drivers.size()) == wanted) return true;
    // The model is the first driver's car, then a CarController on that driver's own object, then
    // any car in the scene.
    CarController* model = drivers.empty() ? nullptr : drivers.front()->Car();
    if (!model) model = drivers.empty() ? nullptr : drivers.front()->GetComponent<CarController>();
    if (!model) model = FindObjectOfType<CarController>();
    if (!model) {
        error = "--ai-cars: the scene has no car to copy";
        return false;
    }
    // Spawned drivers take the route's own configuration (the first driver's when the route has none).
    std::shared_ptr<const BaseAIConfigAsset> config = route->AIConfigAsset;
    if (!config && !drivers.empty()) config = drivers.front()->AIConfigAsset;
    float row = RearmostProgress(*route);
    int spawned = 0;
    for (int k = static_cast<int>(drivers.size()); k < wanted; ++k, ++spawned) {
        // Two cars share a row: spawns 0 and 1 stand 8 m behind the rearmost car, 2 and 3 stand 16
        // m behind it.
        if (spawned % 2 == 0) row -= RowSpacing;
        // On a loop the distance may go below 0; on an open route it stops at the start.
        const float at = route->LoopedPath ? row : std::max(row, 0.0f);
        const RoutePoint point = route->GetRoutePoint(at);
        // Dropping the vertical part keeps the clone level where the route slopes.
        const Vector3 forward = Vector3(point.Direction.x, 0.0f, point.Direction.z).normalized();
        const Vector3 right = Vector3::Cross(Vector3::up(), forward);
        const float side = spawned % 2 == 0 ? -ColumnOffset : ColumnOffset;
        const Vector3 position = point.Position + right * side + Vector3(0.0f, SpawnLift, 0.0f);
        GameObject* clone = Instantiate(*model->gameObject(), position, Quaternion::LookRotation(forward));
        clone->name = "AI " + std::to_string(k + 1);
        // A copy would otherwise share the model's tag and could be taken for the model in a
        // search by tag.
        clone->tag = "Untagged";
        // The AI controls copied from the model go first, leaving the RaceAIControl added below as
        // the clone's one driver.
        for (auto* other : clone->GetComponents<BaseAIControl>())
            DestroyImmediate(other);
        auto* driver = clone->AddComponent<RaceAIControl>();
        driver->AIPath = route;
        driver->AIConfigAsset = config;
    }
    Log::Info("--ai-cars: {0} AI race cars on route {1} ({2} spawned)", wanted + reserved, route->name(),
              spawned);
    return true;
}

bool AIRaceSetup::RecordEveryCar(const std::string& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = dir + ": cannot create the telemetry folder (" + ec.message() + ")";
        return false;
    }
    std::set<std::string> used;
    for (CarController* car : FindObjectsOfType<CarController>()) {
        std::string base = FileSafe(car->name());
        std::string name = base;
        // Names are numbered from 2 on a clash: three cars called "Car" write Car, Car-2 and
        // Car-3.
        for (int n = 2; used.count(name); ++n)
            name = base + "-" + std::to_string(n);
        used.insert(name);
        auto* telemetry = car->gameObject()->AddComponent<CarTelemetry>();
        telemetry->SetCar(car);
        // The first file that fails ends the run; cars handled before it keep their recorders.
        if (!telemetry->Open((std::filesystem::path(dir) / (name + ".csv")).string(), error)) return false;
    }
    Log::Info("--telemetry-all: {0} cars recorded in {1}", used.size(), dir);
    return true;
}

} // namespace crumple
