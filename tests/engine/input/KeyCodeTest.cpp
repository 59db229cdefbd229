/*
 * Checks the key table in both directions, between codes and SDL scancodes and between codes and
 * names. The loops walk the codes from 1 up to kKeyCodeCount, so a newly added code is covered
 * without changing the tests.
 */
#include "engine/input/KeyCode.h"
#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

namespace crumple {
namespace {

// Bindings and scripts name keys as SDL does; a typo in our table would make a key unbindable.
TEST(KeyCodeTest, KeyboardNamesAreSdlScancodeNames) {
    for (int i = 1; i < kKeyCodeCount; ++i) {
        KeyCode key = static_cast<KeyCode>(i);
        int scancode = KeyCodeToScancode(key);
        // Scancode 0 is SDL's unknown key, so codes without a keyboard key have no SDL name to
        // compare with.
        if (scancode == 0) continue;
        EXPECT_EQ(KeyCodeName(key), SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode))) << i;
        // The way back also shows that no two codes share a scancode, since the lookup can return
        // only one of them.
        EXPECT_EQ(KeyCodeFromScancode(scancode), key) << KeyCodeName(key);
    }
}

TEST(KeyCodeTest, EveryNameReadsBackToItsCode) {
    for (int i = 1; i < kKeyCodeCount; ++i) {
        KeyCode key = static_cast<KeyCode>(i);
        ASSERT_FALSE(KeyCodeName(key).empty()) << i;
        // Two codes with the same name would fail here, because the lookup could find only one.
        EXPECT_EQ(KeyCodeFromName(KeyCodeName(key)), key) << KeyCodeName(key);
    }
}

TEST(KeyCodeTest, LookupByNameIgnoresCaseAndRejectsUnknown) {
    EXPECT_EQ(KeyCodeFromName("W"), KeyCode::W);
    EXPECT_EQ(KeyCodeFromName("left shift"), KeyCode::LeftShift);
    EXPECT_EQ(KeyCodeFromName("Space"), KeyCode::Space);
    EXPECT_EQ(KeyCodeFromName("F2"), KeyCode::F2);
    EXPECT_EQ(KeyCodeFromName("Keypad 8"), KeyCode::Keypad8);
    EXPECT_EQ(KeyCodeFromName("Joystick Button 3"), KeyCode::JoystickButton3);
    // Case is ignored but spaces are not: the key is called "Left Shift", and the enumerator's
    // spelling is no substitute.
    EXPECT_EQ(KeyCodeFromName("LeftShift"), std::nullopt);
    EXPECT_EQ(KeyCodeFromName(""), std::nullopt);
    // A real SDL key that has no code here maps to None.
    EXPECT_EQ(KeyCodeFromScancode(SDL_SCANCODE_APPLICATION), KeyCode::None);
}

} // namespace
} // namespace crumple
