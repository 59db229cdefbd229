#pragma once
// The engine's quality levels: what a frame may cost. Each level sets the sun's shadow (map size, cascade
// count, reach), multisampling, how far objects are drawn and how dense effects are. The renderer reads the
// current level every frame, so a change applies at once. Level 0 is the cheapest.
#include "engine/core/Action.h"
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crumple {

struct QualityLevel {
    std::string name;
    int shadowMapSize = 0;       // texels per side of each cascade; 0 switches sun shadows off
    int shadowCascades = 1;      // 1..4 slices of the view, each with its own map
    float shadowDistance = 0.0f; // metres from the camera the cascades cover together
    int shadowFilterTaps = 1;    // filtered lookups per shadowed pixel: 1, 4 or 9
    int msaaSamples = 0;         // 0 draws straight to the window
    float drawDistance = 0.0f;   // metres; farther objects (by their bounds) are not drawn
    float effectsDensity = 1.0f; // share of particles emitted, 0..1
};

class QualitySettings {
public:
    static constexpr int kLow = 0, kMedium = 1, kHigh = 2;
    static constexpr int kDefaultLevel = kMedium;

    static int levelCount();
    static std::vector<std::string> names();
    static const QualityLevel& level(int index); // clamped into the list
    static const QualityLevel& current() { return level(GetQualityLevel()); }
    static int GetQualityLevel();
    // Clamped into 0..levelCount()-1; raises OnChanged when the level changes.
    static void SetQualityLevel(int index);
    // "low", "medium", "high" (any case) or a level number; none when it names no level.
    static std::optional<int> Parse(std::string_view text);

    static Action<int> OnChanged;
};

} // namespace crumple
