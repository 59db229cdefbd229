#pragma once
// Keys, mouse buttons and game-pad buttons under one code, so bindings can name any of them.
// Names are those SDL gives its scancodes ("W", "Left Shift", "Space", "F2"); game-pad buttons are
// "Joystick Button N" with N numbered like the common pad layout (0 south/A, 1 east/B, 2 west/X, 3 north/Y,
// 4/5 shoulders, 6 back, 7 start, 8/9 stick clicks, 10 guide, 11..14 cross up/down/left/right).
#include <optional>
#include <string>
#include <string_view>

namespace crumple {

enum class KeyCode {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    CapsLock,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Minus,
    Equals,
    LeftBracket,
    RightBracket,
    Backslash,
    Semicolon,
    Quote,
    BackQuote,
    Comma,
    Period,
    Slash,
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadPlus,
    KeypadMinus,
    KeypadMultiply,
    KeypadDivide,
    KeypadPeriod,
    KeypadEnter,
    Mouse0,
    Mouse1,
    Mouse2,
    Mouse3,
    Mouse4,
    JoystickButton0,
    JoystickButton1,
    JoystickButton2,
    JoystickButton3,
    JoystickButton4,
    JoystickButton5,
    JoystickButton6,
    JoystickButton7,
    JoystickButton8,
    JoystickButton9,
    JoystickButton10,
    JoystickButton11,
    JoystickButton12,
    JoystickButton13,
    JoystickButton14,
    JoystickButton15,
    JoystickButton16,
    JoystickButton17,
    JoystickButton18,
    JoystickButton19,
    Count
};

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);
inline constexpr int kJoystickButtonCount = 20;

// "" for None and out-of-range codes.
std::string_view KeyCodeName(KeyCode key);
// Case-insensitive lookup of a name as KeyCodeName writes it; nullopt when unknown.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
// The SDL scancode of a keyboard key (0 when the code is not a keyboard key), and back.
int KeyCodeToScancode(KeyCode key);
KeyCode KeyCodeFromScancode(int scancode);
inline KeyCode JoystickButton(int index) {
    if (index < 0 || index >= kJoystickButtonCount) return KeyCode::None;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + index);
}
inline KeyCode MouseButtonKey(int index) {
    if (index < 0 || index > 4) return KeyCode::None;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + index);
}

} // namespace crumple
