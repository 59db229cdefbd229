/*
 * Keeps a record for each contact from its down until its end has been reported. Down, Move and Up
 * change the records as reports come in; Sample turns them into the frame's touch list, remembers
 * positions for the next deltas and drops what has ended. A lift only marks its record, so the id
 * stays taken until Sample has delivered the Ended or Canceled touch.
 */
#include "engine/input/TouchTracker.h"
#include <algorithm>

namespace crumple {

// Skips lifted records, so a source that comes down again before its end is sampled gets a new
// record and another id. The pointer goes into fingers_ and does not outlive a push or an erase.
TouchTracker::Finger* TouchTracker::Find(Source source) {
    for (Finger& f : fingers_)
        if (f.source == source && !f.lifted) return &f;
    return nullptr;
}

bool TouchTracker::IsDown(Source source) const {
    return std::any_of(fingers_.begin(), fingers_.end(),
                       [&](const Finger& f) { return f.source == source && !f.lifted; });
}

// Lifted records still count as holders. With ids 0 and 2 held, the result is 1.
int TouchTracker::FreeId() const {
    for (int id = 0;; ++id)
        if (std::none_of(fingers_.begin(), fingers_.end(),
                         [id](const Finger& f) { return f.fingerId == id; }))
            return id;
}

void TouchTracker::Down(Source source, Vector2 position) {
    // A repeated down for a finger we hold is just a move: devices do not lift in between.
    if (Finger* f = Find(source)) {
        f->position = position;
        return;
    }
    fingers_.push_back({source, FreeId(), position, position});
}

void TouchTracker::Move(Source source, Vector2 position) {
    if (Finger* f = Find(source)) f->position = position;
}

void TouchTracker::Up(Source source, bool canceled) {
    Finger* f = Find(source);
    if (!f) return;
    f->lifted = true;
    f->canceled = canceled;
}

void TouchTracker::Clear() {
    for (Finger& f : fingers_) {
        if (f.lifted) continue;
        f.lifted = true;
        f.canceled = true;
    }
}

std::vector<Touch> TouchTracker::Sample() {
    std::vector<Touch> touches;
    touches.reserve(fingers_.size());
    for (Finger& f : fingers_) {
        Touch t;
        t.fingerId = f.fingerId;
        t.position = f.position;
        // Began comes first even if the finger has already lifted, and its delta stays zero
        // although the finger may have moved since Down.
        if (!f.reported) {
            t.phase = TouchPhase::Began;
            f.reported = true;
        } else if (f.lifted) {
            t.deltaPosition = f.position - f.sampledPosition;
            t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        } else {
            t.deltaPosition = f.position - f.sampledPosition;
            bool moved = t.deltaPosition.x != 0.0f || t.deltaPosition.y != 0.0f;
            t.phase = moved ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        f.sampledPosition = f.position;
        touches.push_back(t);
    }
    // Ended and canceled fingers have had their frame; a lifted finger whose Began was only now reported
    // stays one more frame to report its end.
    std::erase_if(fingers_, [&](const Finger& f) {
        return f.lifted && std::any_of(touches.begin(), touches.end(), [&](const Touch& t) {
                   return t.fingerId == f.fingerId &&
                          (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled);
               });
    });
    return touches;
}

} // namespace crumple
