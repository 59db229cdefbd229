// Engine checks: a failed one reaches the installed handler (the tests' fails the test); without a handler
// it is logged with its place and the program goes on.
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include <gtest/gtest.h>

namespace crumple {
namespace {

TEST(Assert, AFailedCheckReachesTheHandlerOrTheLog) {
    std::string seen;
    Assert::Handler tests =
        Assert::SetHandler([&](const char*, int, const char* condition, const std::string& message) {
            seen = std::string(condition) + " / " + message;
        });
    int wheels = 3;
    CRUMPLE_ASSERT(wheels == 4, "a car has four wheels");
    CRUMPLE_ASSERT(wheels == 3, "never reported");
    EXPECT_EQ(seen, "wheels == 4 / a car has four wheels");

    Assert::SetHandler({});
    {
        LogCapture log;
        CRUMPLE_ASSERT(wheels > 5, "logged");
        EXPECT_TRUE(log.Contains("AssertTest.cpp", LogLevel::Error));
        EXPECT_TRUE(log.Contains("check failed: wheels > 5 (logged)", LogLevel::Error));
    }
    Assert::SetHandler(std::move(tests));
}

} // namespace
} // namespace crumple
