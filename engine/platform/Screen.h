#pragma once
// The device's display: how long it may stay idle before it dims and sleeps.
namespace crumple {

class Screen {
public:
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    // Seconds of idleness before the display sleeps, NeverSleep or SystemSetting (the default).
    static int sleepTimeout();
    // NeverSleep keeps the display (and the desktop's screen saver) off while the game runs; any other
    // value hands the choice back to the system.
    static void SetSleepTimeout(int value);
};

} // namespace crumple
