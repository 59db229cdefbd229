#pragma once
// The SDL2 back-end: turns SDL events (forwarded by whoever pumps SDL's queue) into device state. Game pads
// go through SDL's GameController API and are opened and closed as they are plugged in and out; a phone's
// accelerometer through SDL's sensor API. SDL window coordinates (top-left origin) become screen pixels
// with the origin at the bottom-left.
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include <map>
#include <memory>

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace crumple {

class InputDevices;

class SdlInputBackend {
public:
    // `openDevices`: start SDL's game-controller and sensor subsystems and open what is attached. Off in
    // tests and headless runs, where events are still accepted but no device is opened.
    explicit SdlInputBackend(bool openDevices);
    ~SdlInputBackend();
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    void Handle(const SDL_Event& event, InputDevices& devices);

    // Rumbles every open game pad: `low` and `high` are the strengths (0..1) of its two motors.
    void Rumble(float low, float high, float seconds);

    // The window size in SDL window units; set from window events or by the window's owner.
    void SetScreenSize(int width, int height);
    Vector2 screenSize() const { return screen_; }

    // SDL's accelerometer reading (m/s², +Y towards the top of the device at rest) → g in the game's
    // convention, where a device standing upright reads (0, −1, 0) and one lying face up (0, 0, −1).
    static Vector3 AccelerationFromSensor(const float data[3]);

private:
    struct ControllerCloser {
        void operator()(_SDL_GameController* controller) const;
    };
    struct SensorCloser {
        void operator()(_SDL_Sensor* sensor) const;
    };

    void OpenController(int deviceIndex);
    void OpenSensors();
    void LearnScreenSize(unsigned windowId);
    Vector2 ToScreen(float x, float y) const { return {x, screen_.y - y}; }
    void HandleMouse(const SDL_Event& event, InputDevices& devices);
    void HandleFinger(const SDL_Event& event, InputDevices& devices);
    void HandlePad(const SDL_Event& event, InputDevices& devices);

    bool openDevices_ = false;
    bool screenKnown_ = false;
    Vector2 screen_{1280.0f, 720.0f};
    std::map<int, std::unique_ptr<_SDL_GameController, ControllerCloser>> controllers_; // by instance id
    std::map<int, std::unique_ptr<_SDL_Sensor, SensorCloser>> sensors_;                 // by instance id
};

} // namespace crumple
