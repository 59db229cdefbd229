/*
 * Translates between key codes, their text names and SDL scancodes, all from the single table
 * kKeys. Two lookup arrays are derived from it: one, fixed at compile time, leads from a code to
 * its row, and the other, built on first use, leads from a scancode to its code. Lookups by name
 * have no index and walk the table. Nothing changes once built, so the lookups can be called in
 * any order, and unknown input gives an empty result, zero or None rather than an error. A new key
 * needs both an enumerator and a row.
 */
#include "engine/input/KeyCode.h"
#include <SDL2/SDL_scancode.h>
#include <array>
#include <cctype>

namespace crumple {
namespace {

// Each key must have exactly one row, since the arrays built below keep a single entry per key and
// per scancode.
struct KeyInfo {
    KeyCode key;
    // Points at a string literal, so the views KeyCodeName hands out stay valid for the whole run.
    const char* name;
    // Zero for mouse and joystick buttons, which have no scancode. SDL reserves 0 for its unknown
    // scancode, so this cannot clash with a real key.
    int scancode;
};

// Keyboard names match SDL_GetScancodeName, so a file written from SDL's key names reads back.
constexpr KeyInfo kKeys[] = {
    {KeyCode::A, "A", SDL_SCANCODE_A},
    {KeyCode::B, "B", SDL_SCANCODE_B},
    {KeyCode::C, "C", SDL_SCANCODE_C},
    {KeyCode::D, "D", SDL_SCANCODE_D},
    {KeyCode::E, "E", SDL_SCANCODE_E},
    {KeyCode::F, "F", SDL_SCANCODE_F},
    {KeyCode::G, "G", SDL_SCANCODE_G},
    {KeyCode::H, "H", SDL_SCANCODE_H},
    {KeyCode::I, "I", SDL_SCANCODE_I},
    {KeyCode::J, "J", SDL_SCANCODE_J},
    {KeyCode::K, "K", SDL_SCANCODE_K},
    {KeyCode::L, "L", SDL_SCANCODE_L},
    {KeyCode::M, "M", SDL_SCANCODE_M},
    {KeyCode::N, "N", SDL_SCANCODE_N},
    {KeyCode::O, "O", SDL_SCANCODE_O},
    {KeyCode::P, "P", SDL_SCANCODE_P},
    {KeyCode::Q, "Q", SDL_SCANCODE_Q},
    {KeyCode::R, "R", SDL_SCANCODE_R},
    {KeyCode::S, "S", SDL_SCANCODE_S},
    {KeyCode::T, "T", SDL_SCANCODE_T},
    {KeyCode::U, "U", SDL_SCANCODE_U},
    {KeyCode::V, "V", SDL_SCANCODE_V},
    {KeyCode::W, "W", SDL_SCANCODE_W},
    {KeyCode::X, "X", SDL_SCANCODE_X},
    {KeyCode::Y, "Y", SDL_SCANCODE_Y},
    {KeyCode::Z, "Z", SDL_SCANCODE_Z},
    {KeyCode::Alpha0, "0", SDL_SCANCODE_0},
    {KeyCode::Alpha1, "1", SDL_SCANCODE_1},
    {KeyCode::Alpha2, "2", SDL_SCANCODE_2},
    {KeyCode::Alpha3, "3", SDL_SCANCODE_3},
    {KeyCode::Alpha4, "4", SDL_SCANCODE_4},
    {KeyCode::Alpha5, "5", SDL_SCANCODE_5},
    {KeyCode::Alpha6, "6", SDL_SCANCODE_6},
    {KeyCode::Alpha7, "7", SDL_SCANCODE_7},
    {KeyCode::Alpha8, "8", SDL_SCANCODE_8},
    {KeyCode::Alpha9, "9", SDL_SCANCODE_9},
    {KeyCode::F1, "F1", SDL_SCANCODE_F1},
    {KeyCode::F2, "F2", SDL_SCANCODE_F2},
    {KeyCode::F3, "F3", SDL_SCANCODE_F3},
    {KeyCode::F4, "F4", SDL_SCANCODE_F4},
    {KeyCode::F5, "F5", SDL_SCANCODE_F5},
    {KeyCode::F6, "F6", SDL_SCANCODE_F6},
    {KeyCode::F7, "F7", SDL_SCANCODE_F7},
    {KeyCode::F8, "F8", SDL_SCANCODE_F8},
    {KeyCode::F9, "F9", SDL_SCANCODE_F9},
    {KeyCode::F10, "F10", SDL_SCANCODE_F10},
    {KeyCode::F11, "F11", SDL_SCANCODE_F11},
    {KeyCode::F12, "F12", SDL_SCANCODE_F12},
    {KeyCode::UpArrow, "Up", SDL_SCANCODE_UP},
    {KeyCode::DownArrow, "Down", SDL_SCANCODE_DOWN},
    {KeyCode::LeftArrow, "Left", SDL_SCANCODE_LEFT},
    {KeyCode::RightArrow, "Right", SDL_SCANCODE_RIGHT},
    {KeyCode::Space, "Space", SDL_SCANCODE_SPACE},
    {KeyCode::Return, "Return", SDL_SCANCODE_RETURN},
    {KeyCode::Escape, "Escape", SDL_SCANCODE_ESCAPE},
    {KeyCode::Tab, "Tab", SDL_SCANCODE_TAB},
    {KeyCode::Backspace, "Backspace", SDL_SCANCODE_BACKSPACE},
    {KeyCode::Delete, "Delete", SDL_SCANCODE_DELETE},
    {KeyCode::Insert, "Insert", SDL_SCANCODE_INSERT},
    {KeyCode::Home, "Home", SDL_SCANCODE_HOME},
    {KeyCode::End, "End", SDL_SCANCODE_END},
    {KeyCode::PageUp, "PageUp", SDL_SCANCODE_PAGEUP},
    {KeyCode::PageDown, "PageDown", SDL_SCANCODE_PAGEDOWN},
    {KeyCode::CapsLock, "CapsLock", SDL_SCANCODE_CAPSLOCK},
    {KeyCode::LeftShift, "Left Shift", SDL_SCANCODE_LSHIFT},
    {KeyCode::RightShift, "Right Shift", SDL_SCANCODE_RSHIFT},
    {KeyCode::LeftControl, "Left Ctrl", SDL_SCANCODE_LCTRL},
    {KeyCode::RightControl, "Right Ctrl", SDL_SCANCODE_RCTRL},
    {KeyCode::LeftAlt, "Left Alt", SDL_SCANCODE_LALT},
    {KeyCode::RightAlt, "Right Alt", SDL_SCANCODE_RALT},
    {KeyCode::Minus, "-", SDL_SCANCODE_MINUS},
    {KeyCode::Equals, "=", SDL_SCANCODE_EQUALS},
    {KeyCode::LeftBracket, "[", SDL_SCANCODE_LEFTBRACKET},
    {KeyCode::RightBracket, "]", SDL_SCANCODE_RIGHTBRACKET},
    {KeyCode::Backslash, "\\", SDL_SCANCODE_BACKSLASH},
    {KeyCode::Semicolon, ";", SDL_SCANCODE_SEMICOLON},
    {KeyCode::Quote, "'", SDL_SCANCODE_APOSTROPHE},
    {KeyCode::BackQuote, "`", SDL_SCANCODE_GRAVE},
    {KeyCode::Comma, ",", SDL_SCANCODE_COMMA},
    {KeyCode::Period, ".", SDL_SCANCODE_PERIOD},
    {KeyCode::Slash, "/", SDL_SCANCODE_SLASH},
    {KeyCode::Keypad0, "Keypad 0", SDL_SCANCODE_KP_0},
    {KeyCode::Keypad1, "Keypad 1", SDL_SCANCODE_KP_1},
    {KeyCode::Keypad2, "Keypad 2", SDL_SCANCODE_KP_2},
    {KeyCode::Keypad3, "Keypad 3", SDL_SCANCODE_KP_3},
    {KeyCode::Keypad4, "Keypad 4", SDL_SCANCODE_KP_4},
    {KeyCode::Keypad5, "Keypad 5", SDL_SCANCODE_KP_5},
    {KeyCode::Keypad6, "Keypad 6", SDL_SCANCODE_KP_6},
    {KeyCode::Keypad7, "Keypad 7", SDL_SCANCODE_KP_7},
    {KeyCode::Keypad8, "Keypad 8", SDL_SCANCODE_KP_8},
    {KeyCode::Keypad9, "Keypad 9", SDL_SCANCODE_KP_9},
    {KeyCode::KeypadPlus, "Keypad +", SDL_SCANCODE_KP_PLUS},
    {KeyCode::KeypadMinus, "Keypad -", SDL_SCANCODE_KP_MINUS},
    {KeyCode::KeypadMultiply, "Keypad *", SDL_SCANCODE_KP_MULTIPLY},
    {KeyCode::KeypadDivide, "Keypad /", SDL_SCANCODE_KP_DIVIDE},
    {KeyCode::KeypadPeriod, "Keypad .", SDL_SCANCODE_KP_PERIOD},
    {KeyCode::KeypadEnter, "Keypad Enter", SDL_SCANCODE_KP_ENTER},
    {KeyCode::Mouse0, "Mouse 0", 0},
    {KeyCode::Mouse1, "Mouse 1", 0},
    {KeyCode::Mouse2, "Mouse 2", 0},
    {KeyCode::Mouse3, "Mouse 3", 0},
    {KeyCode::Mouse4, "Mouse 4", 0},
    {KeyCode::JoystickButton0, "Joystick Button 0", 0},
    {KeyCode::JoystickButton1, "Joystick Button 1", 0},
    {KeyCode::JoystickButton2, "Joystick Button 2", 0},
    {KeyCode::JoystickButton3, "Joystick Button 3", 0},
    {KeyCode::JoystickButton4, "Joystick Button 4", 0},
    {KeyCode::JoystickButton5, "Joystick Button 5", 0},
    {KeyCode::JoystickButton6, "Joystick Button 6", 0},
    {KeyCode::JoystickButton7, "Joystick Button 7", 0},
    {KeyCode::JoystickButton8, "Joystick Button 8", 0},
    {KeyCode::JoystickButton9, "Joystick Button 9", 0},
    {KeyCode::JoystickButton10, "Joystick Button 10", 0},
    {KeyCode::JoystickButton11, "Joystick Button 11", 0},
    {KeyCode::JoystickButton12, "Joystick Button 12", 0},
    {KeyCode::JoystickButton13, "Joystick Button 13", 0},
    {KeyCode::JoystickButton14, "Joystick Button 14", 0},
    {KeyCode::JoystickButton15, "Joystick Button 15", 0},
    {KeyCode::JoystickButton16, "Joystick Button 16", 0},
    {KeyCode::JoystickButton17, "Joystick Button 17", 0},
    {KeyCode::JoystickButton18, "Joystick Button 18", 0},
    {KeyCode::JoystickButton19, "Joystick Button 19", 0},
};

// None has no row and Count equals the number of enumerators before it, None included, hence the
// minus one. Adding a key to the enum alone stops the build here. Only the totals are compared, so
// this relies on no key being listed twice.
static_assert(std::size(kKeys) == kKeyCodeCount - 1, "every key code has a name");

// Puts the address of each row in the slot of its key, so rows need not follow the order of the
// enum. With A equal to 1, index[1] points at the row named "A". Slot 0, for None, stays null,
// which is why callers must refuse 0 before reading through the pointer.
constexpr std::array<const KeyInfo*, kKeyCodeCount> BuildIndex() {
    std::array<const KeyInfo*, kKeyCodeCount> index{};
    for (const KeyInfo& info : kKeys)
        index[static_cast<int>(info.key)] = &info;
    return index;
}
// Being constexpr, it is ready before any dynamic initialiser runs, so static objects elsewhere
// can already look names up.
constexpr auto kIndex = BuildIndex();

// Turns the scancode column around. Scancodes without a row keep None. Rows with scancode 0 are
// passed over, because otherwise the mouse and joystick rows would all write slot 0 and the last
// of them would stay there.
std::array<KeyCode, SDL_NUM_SCANCODES> BuildScancodeIndex() {
    std::array<KeyCode, SDL_NUM_SCANCODES> index{};
    index.fill(KeyCode::None);
    for (const KeyInfo& info : kKeys)
        if (info.scancode > 0) index[info.scancode] = info.key;
    return index;
}

// The lengths must match before the loop, as one index reads both views. Bytes go through unsigned
// char because std::tolower is undefined for negative values other than EOF, which a signed char
// gives for non-ASCII text.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::string_view KeyCodeName(KeyCode key) {
    int i = static_cast<int>(key);
    // Refuses None, whose slot is null, and Count or anything beyond it, which lies outside the
    // array.
    if (i <= 0 || i >= kKeyCodeCount) return {};
    return kIndex[i]->name;
}

// Returns the first row that matches whatever the case, so "left shift" gives LeftShift. "0" is
// the digit Alpha0, while the keypad digit needs "Keypad 0". No row has an empty name, so the ""
// that KeyCodeName gives for None comes back as nullopt, not as None.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (const KeyInfo& info : kKeys)
        if (EqualsIgnoreCase(info.name, name)) return info.key;
    return std::nullopt;
}

int KeyCodeToScancode(KeyCode key) {
    int i = static_cast<int>(key);
    // Mouse and joystick codes pass this check and return the 0 stored in their row, the same
    // answer as for None.
    if (i <= 0 || i >= kKeyCodeCount) return 0;
    return kIndex[i]->scancode;
}

KeyCode KeyCodeFromScancode(int scancode) {
    // Built by the first call and then kept; C++ runs this initialiser once even if several
    // threads arrive together.
    static const auto index = BuildScancodeIndex();
    // SDL_NUM_SCANCODES is one past the last slot, so it is refused along with larger values.
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return KeyCode::None;
    return index[scancode];
}

} // namespace crumple
