/*
 * Turns SDL events into calls on InputDevices, converting SDL's device ids, units and top-left
 * origin into the engine's as it goes. Handle sorts each event by type and passes mouse, finger
 * and pad events to their own helpers; nothing is queued here, so the devices change as soon as an
 * event is handled. Pads and accelerometers are opened only when the constructor was asked to and
 * SDL could start them; keyboard, mouse and finger events need neither. Open handles are kept
 * under SDL's instance ids, which later events carry, and the screen size is kept to scale finger
 * positions.
 */
#include "engine/input/SdlInputBackend.h"
#include "engine/core/Log.h"
#include "engine/input/GamePadMap.h"
#include "engine/input/InputDevices.h"
#include "engine/input/KeyCode.h"
#include <SDL2/SDL.h>
#include <algorithm>

namespace crumple {
namespace {

// Shared by the init and quit calls, because SDL counts users per subsystem and the two must
// match.
constexpr Uint32 kDeviceSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;

// Right comes before middle here, while SDL numbers middle 2 and right 3, so the value cannot be
// computed by subtraction. -1 means a button the engine has no code for.
int MouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    case SDL_BUTTON_X2:
        return 4;
    default:
        return -1;
    }
}

} // namespace

void SdlInputBackend::ControllerCloser::operator()(_SDL_GameController* controller) const {
    // After SDL_Quit the handle is already gone; closing it again would touch freed memory.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(controller);
}

void SdlInputBackend::SensorCloser::operator()(_SDL_Sensor* sensor) const {
    if (SDL_WasInit(SDL_INIT_SENSOR)) SDL_SensorClose(sensor);
}

SdlInputBackend::SdlInputBackend(bool openDevices) {
    if (!openDevices) return;
    if (SDL_InitSubSystem(kDeviceSubsystems) != 0) {
        Log::Warning("Input: game pads and sensors unavailable ({0})", SDL_GetError());
        return;
    }
    // Set only after SDL started the subsystems: the destructor then quits just what was begun
    // here, and OpenController does nothing without it.
    openDevices_ = true;
    OpenSensors();
    // Pads already attached arrive as SDL_CONTROLLERDEVICEADDED events, like later ones.
}

SdlInputBackend::~SdlInputBackend() {
    // Handles go before the subsystems do, since the closers skip their work once SDL reports the
    // subsystem down.
    controllers_.clear();
    sensors_.clear();
    if (openDevices_) SDL_QuitSubSystem(kDeviceSubsystems);
}

void SdlInputBackend::OpenSensors() {
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        SDL_Sensor* sensor = SDL_SensorOpen(i);
        if (!sensor) continue;
        // The loop index is only good for opening; sensor updates name the instance id, so that is
        // the key.
        sensors_[SDL_SensorGetInstanceID(sensor)].reset(sensor);
        Log::Info("Input: accelerometer {0} opened",
                  SDL_SensorGetName(sensor) ? SDL_SensorGetName(sensor) : "?");
    }
}

// Takes the device index an added event carries, not the instance id that later pad events use.
void SdlInputBackend::OpenController(int deviceIndex) {
    if (!openDevices_) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Log::Warning("Input: game pad {0} could not be opened ({1})", deviceIndex, SDL_GetError());
        return;
    }
    int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (controllers_.count(id)) {
        SDL_GameControllerClose(controller); // already open: SDL counts opens, so give this one back
        return;
    }
    controllers_[id].reset(controller);
    const char* name = SDL_GameControllerName(controller);
    Log::Info("Input: game pad connected: {0}", name ? name : "?");
}

void SdlInputBackend::Rumble(float low, float high, float seconds) {
    // Rounds a 0..1 strength to SDL's 16-bit range: 0.5 gives 32768, and anything above 1 gives
    // 65535.
    auto motor = [](float strength) {
        return static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f + 0.5f);
    };
    // Whole milliseconds, capped at five seconds: 0.25 becomes 250, and a negative duration
    // becomes 0.
    Uint32 ms = static_cast<Uint32>(std::clamp(seconds, 0.0f, 5.0f) * 1000.0f + 0.5f);
    // A pad without motors says so and is left alone.
    for (auto& [id, controller] : controllers_)
        SDL_GameControllerRumble(controller.get(), motor(low), motor(high), ms);
}

// An empty size is ignored, so the last usable one stays in force for scaling fingers.
void SdlInputBackend::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    screen_ = {static_cast<float>(width), static_cast<float>(height)};
    screenKnown_ = true;
}

// Fallback for when no size has been set yet: the window named by a mouse event is asked for its
// size. Once any size is known this returns at once, and resize events keep it current.
void SdlInputBackend::LearnScreenSize(unsigned windowId) {
    if (screenKnown_ || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    SetScreenSize(w, h);
}

// SDL reports metres per second squared, with a resting device reading upwards; the engine wants g
// pointing down. A reading of (0, 9.80665, 0) becomes (0, -1, 0).
Vector3 SdlInputBackend::AccelerationFromSensor(const float data[3]) {
    return Vector3(data[0], data[1], data[2]) * (-1.0f / SDL_STANDARD_GRAVITY);
}

void SdlInputBackend::Handle(const SDL_Event& event, InputDevices& devices) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Auto-repeat sends more key-down events while a key is held; they are not new presses.
        if (event.key.repeat) return;
        devices.SetKey(KeyCodeFromScancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
        return;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        HandleMouse(event, devices);
        return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        HandleFinger(event, devices);
        return;
    case SDL_CONTROLLERDEVICEADDED:
        OpenController(event.cdevice.which);
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        HandlePad(event, devices);
        return;
    case SDL_SENSORUPDATE:
        // Only accelerometers are in the map, so readings from another kind of sensor are never
        // taken for acceleration.
        if (sensors_.count(event.sensor.which))
            devices.SetSensorAcceleration(AccelerationFromSensor(event.sensor.data));
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESIZED)
            SetScreenSize(event.window.data1, event.window.data2);
        return;
    default:
        return;
    }
}

void SdlInputBackend::HandleMouse(const SDL_Event& event, InputDevices& devices) {
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        LearnScreenSize(event.motion.windowID);
        bool fromTouch = event.motion.which == SDL_TOUCH_MOUSEID;
        Vector2 position = ToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        // SDL's y grows downwards, so a yrel of 5 becomes a delta of -5.
        Vector2 delta(static_cast<float>(event.motion.xrel), -static_cast<float>(event.motion.yrel));
        devices.MoveMouse(position, delta, fromTouch);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        LearnScreenSize(event.button.windowID);
        int button = MouseButtonIndex(event.button.button);
        if (button < 0) return;
        bool fromTouch = event.button.which == SDL_TOUCH_MOUSEID;
        Vector2 position = ToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        // The press carries its own position, so the pointer is moved there before the button
        // changes. The delta is measured from the last known position: from (100, 200) to a click
        // at (103, 200) it is (3, 0).
        devices.MoveMouse(position, position - devices.mousePosition(), fromTouch);
        devices.SetMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN, fromTouch);
        return;
    }
    case SDL_MOUSEWHEEL: {
        // With reversed scrolling SDL delivers negated values; multiplying by -1 turns them back.
        float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        devices.ScrollMouse(Vector2(event.wheel.preciseX, event.wheel.preciseY) * flip);
        return;
    }
    default:
        return;
    }
}

void SdlInputBackend::HandleFinger(const SDL_Event& event, InputDevices& devices) {
    const SDL_TouchFingerEvent& f = event.tfinger;
    // SDL's own mouse-made fingers would double the mouse finger mobile mode already makes.
    if (f.touchId == SDL_MOUSE_TOUCHID) return;
    TouchTracker::Source source{f.touchId, f.fingerId};
    // Finger coordinates run from 0 to 1 with y down. On a 1280 by 720 screen, (0.25, 0.25)
    // becomes (320, 540).
    Vector2 position(f.x * screen_.x, (1.0f - f.y) * screen_.y);
    if (event.type == SDL_FINGERDOWN) devices.FingerDown(source, position);
    if (event.type == SDL_FINGERMOTION) devices.FingerMove(source, position);
    if (event.type == SDL_FINGERUP) {
        // The lift may report a newer position than the last motion, so it is applied while the
        // finger still exists.
        devices.FingerMove(source, position);
        devices.FingerUp(source, false);
    }
}

void SdlInputBackend::HandlePad(const SDL_Event& event, InputDevices& devices) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEREMOVED:
        // Here the id is the instance id, unlike in the added event. The devices let go of the
        // pad's input even if no handle was open for it.
        devices.RemovePad(event.cdevice.which);
        if (controllers_.erase(event.cdevice.which)) Log::Info("Input: game pad disconnected");
        return;
    case SDL_CONTROLLERAXISMOTION:
        // Axes without a counterpart in the engine's layout are dropped.
        if (auto axis = GamePadMap::AxisFromSdl(event.caxis.axis))
            devices.SetPadAxis(event.caxis.which, *axis, GamePadMap::NormaliseAxis(event.caxis.value));
        return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        devices.SetPadButton(event.cbutton.which, GamePadMap::ButtonFromSdl(event.cbutton.button),
                             event.type == SDL_CONTROLLERBUTTONDOWN);
        return;
    default:
        return;
    }
}

} // namespace crumple
