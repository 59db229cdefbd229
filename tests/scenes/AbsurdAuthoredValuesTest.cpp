// Absurd physics values in a car's files, read the way the scene loader reads them: each is reported with
// its place and the default kept, and the car still drives at a finite speed.
#include "engine/core/Log.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/ReadContext.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/AerodynamicForce.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include "tests/scenes/ProvingGround.h"
#include <cmath>
#include <nlohmann/json.hpp>

namespace crumple::test {
namespace {

// Feeds out-of-range numbers to the field readers of a car's wheels and aerodynamics, then drives
// that same car. ReadAs does one read under the file name sedan.json, expects an error naming the
// file and field, and returns whether the value was taken. The test compares the wheel values
// before and after, and finally checks the top speed for a plausible range.
template <typename T>
bool ReadAs(T* component, const char* field, const nlohmann::json& value, LogCapture& log) {
    ReadContext ctx("sedan.json");
    bool read = FieldsOf<T>().ReadField(component, field, value, ctx);
    EXPECT_TRUE(log.Contains(std::string("sedan.json: /") + field, LogLevel::Error)) << field;
    return read;
}

TEST(AbsurdAuthoredValues, AreReportedWithTheirPlaceAndTheCarStillDrives) {
    ProvingGround pg;
    ASSERT_TRUE(pg.ok());
    LogCapture log;
    for (WheelCollider* wheel : pg.car->GetComponentsInChildren<WheelCollider>()) {
        // Kept from before the bad reads, to show afterwards that they left the values alone.
        const float radius = wheel->radius(), travel = wheel->suspensionDistance();
        const float spring = wheel->suspensionSpring().spring;
        EXPECT_FALSE(ReadAs(wheel, "radius", 2147483648.0, log));
        EXPECT_FALSE(ReadAs(wheel, "suspensionDistance", 1e9, log));
        EXPECT_FALSE(ReadAs(wheel, "mass", -5, log));
        ReadContext ctx("sedan.json");
        // The bad number sits one level down, inside the spring object, so the kept value is what
        // gets checked. 3.4e38 still fits a float: only a range check can turn it down.
        FieldsOf<WheelCollider>().ReadField(wheel, "suspensionSpring", {{"spring", 3.4e38}}, ctx);
        EXPECT_EQ(wheel->radius(), radius);
        EXPECT_EQ(wheel->suspensionDistance(), travel);
        EXPECT_EQ(wheel->suspensionSpring().spring, spring);
    }
    for (Wheel* wheel : pg.car->GetComponentsInChildren<Wheel>())
        EXPECT_FALSE(ReadAs(wheel, "AntiRollBar", 1e30, log));
    for (AerodynamicForce* aero : pg.car->GetComponentsInChildren<AerodynamicForce>())
        EXPECT_FALSE(ReadAs(aero, "MaxUpForce", -1e30, log));
    EXPECT_TRUE(log.Contains("is outside the sensible range", LogLevel::Error));

    pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    pg.control->values.Acceleration = 1.0f;
    float top = 0.0f;
    // std::max keeps top when the speed is NaN, so a car broken from the start ends at 0 and fails
    // the lower bound; an infinite speed fails isfinite.
    pg.Run(6.0f, {}, [&] { top = std::max(top, pg.car->CurrentSpeed()); });
    EXPECT_TRUE(std::isfinite(top));
    EXPECT_GT(top, 10.0f) << "the defaults kept drive the car";
    EXPECT_LT(top, 100.0f);
}

} // namespace
} // namespace crumple::test
