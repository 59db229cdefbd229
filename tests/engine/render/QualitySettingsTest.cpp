/*
 * Checks that quality names and numbers parse to a level index, that no level costs less than the
 * one below it, and that a change of level is announced once. The current level and the OnChanged
 * listeners are static, so they outlive a test. The second test therefore saves the level it
 * finds, and removes its listener before putting that level back, which keeps the restoring call
 * out of the recorded events.
 */
#include "engine/render/QualitySettings.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

TEST(QualitySettings, ParsesNamesAndNumbers) {
    struct Case {
        const char* text;
        std::optional<int> level;
    } cases[] = {
        {"low", 0},         {"Medium", 1},        {"HIGH", 2},          {"0", 0},
        {"2", 2},           {"3", std::nullopt},  {"-1", std::nullopt}, {"ultra", std::nullopt},
        {"", std::nullopt}, {"lo", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QualitySettings::Parse(c.text), c.level) << c.text;
}

TEST(QualitySettings, LevelsCostMoreAsTheyRiseAndChangesAreAnnounced) {
    ASSERT_GE(QualitySettings::levelCount(), 3);
    for (int i = 1; i < QualitySettings::levelCount(); ++i) {
        const QualityLevel& lo = QualitySettings::level(i - 1);
        const QualityLevel& hi = QualitySettings::level(i);
        EXPECT_GE(hi.shadowMapSize * hi.shadowCascades, lo.shadowMapSize * lo.shadowCascades) << hi.name;
        EXPECT_GE(hi.msaaSamples, lo.msaaSamples) << hi.name;
        EXPECT_GT(hi.drawDistance, lo.drawDistance) << hi.name;
        EXPECT_GE(hi.effectsDensity, lo.effectsDensity) << hi.name;
    }
    int before = QualitySettings::GetQualityLevel();
    std::vector<int> seen;
    int token = QualitySettings::OnChanged.Add([&](int level) { seen.push_back(level); });
    QualitySettings::SetQualityLevel(0);
    QualitySettings::SetQualityLevel(0);  // no change, no event
    QualitySettings::SetQualityLevel(99); // clamped to the top level
    EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::levelCount() - 1);
    QualitySettings::OnChanged.Remove(token);
    QualitySettings::SetQualityLevel(before);
    std::vector<int> expected = {0, QualitySettings::levelCount() - 1};
    // Starting at level 0, the first SetQualityLevel(0) changes nothing and sends no event. With
    // three levels the record is then {2} instead of {0, 2}.
    if (before == 0) expected = {QualitySettings::levelCount() - 1};
    EXPECT_EQ(seen, expected);
}

} // namespace
} // namespace crumple::test
