#pragma once
// A car's coupling for trailers. The trailer component that lands later implements it on the car's object;
// the player's input couples through it and the camera frames the car and its trailer through it. A car
// without one has nothing to couple.
#include "engine/core/Action.h"
#include "engine/scene/GameObject.h"

namespace crumple {

class ITrailerHitch {
public:
    virtual ~ITrailerHitch() = default;

    // Couples the trailer in reach, or uncouples the one coupled.
    virtual void TryConnectDisconnectTrailer() = 0;
    // Length (m) of the coupled trailer, 0 when none.
    virtual float ConnectedTrailerSize() const = 0;

    // Raised when a trailer couples or uncouples.
    Action<> OnConnectTrailer;

    // The hitch on a car's object, or none.
    static ITrailerHitch* Of(const GameObject& car) { return car.GetComponent<ITrailerHitch>(); }
};

} // namespace crumple
