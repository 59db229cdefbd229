#pragma once
// Turns finger down/move/up reports into the per-frame touch list: small finger ids (lowest free, like a
// phone), phases Began → Moved/Stationary → Ended/Canceled, and deltas since the previous frame.
// A finger that goes down and up between two frames is still reported: Began in one frame, Ended in the
// next, so a quick tap is never lost.
#include "engine/input/Touch.h"
#include <cstdint>
#include <vector>

namespace crumple {

class TouchTracker {
public:
    // A finger is identified by the device that reports it and that device's own id for it.
    struct Source {
        std::int64_t device = 0;
        std::int64_t finger = 0;
        bool operator==(const Source&) const = default;
    };

    void Down(Source source, Vector2 position);
    void Move(Source source, Vector2 position);
    void Up(Source source, bool canceled);
    void Clear();
    bool IsDown(Source source) const;

    std::vector<Touch> Sample();

private:
    struct Finger {
        Source source;
        int fingerId;
        Vector2 position;
        Vector2 sampledPosition;
        bool reported = false; // Began has been sampled
        bool lifted = false;
        bool canceled = false;
    };
    Finger* Find(Source source);
    int FreeId() const;

    std::vector<Finger> fingers_; // in the order they went down
};

} // namespace crumple
