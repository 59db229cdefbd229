// A car moved far in one go (a reset, a respawn, a test placing it) must land where it was put, not jump.
#include "ProvingGround.h"

namespace crumple::test {
namespace {

TEST(Teleport, ARestingCarMovedFarAwayLandsWithoutJumping) {
    ProvingGround pg;
    ASSERT_TRUE(pg.ok());
    struct Case {
        float distance;
    };
    for (Case c : {Case{10.0f}, Case{150.0f}, Case{350.0f}}) {
        SCOPED_TRACE(c.distance);
        pg.Place({-300.0f, 0.3f, 50.0f}, 0.0f, 2.0f); // at rest long enough to settle and sleep
        pg.body()->SetPosition({-300.0f, 0.3f, 50.0f + c.distance});
        float highest = 0.0f, fastestTurn = 0.0f;
        for (int i = 0; i < 100; ++i) {
            pg.Step();
            highest = std::max(highest, pg.position().y);
            fastestTurn = std::max(fastestTurn, pg.body()->angularVelocity().magnitude());
        }
        EXPECT_LT(highest, 0.35f) << "dropped from 0.3 m, it must not rise";
        EXPECT_LT(fastestTurn, 1.0f);
    }
}

} // namespace
} // namespace crumple::test
