// Every test runs with floating-point traps on (invalid operation, division by zero, overflow): a NaN or an
// infinity born in the simulation stops the test where it is made, not three systems later. A failed engine
// check (CRUMPLE_ASSERT) fails the test that ran into it.
#include "engine/core/Assert.h"
#include <cfenv>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    crumple::Assert::SetHandler(
        [](const char* file, int line, const char* condition, const std::string& message) {
            ADD_FAILURE_AT(file, line) << "check failed: " << condition << " (" << message << ")";
        });
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    return RUN_ALL_TESTS();
}
