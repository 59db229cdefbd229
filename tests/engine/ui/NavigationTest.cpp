// Focus navigation by keyboard and pad: every button of a menu can be reached and pressed; a drop-down
// opens, moves and picks by keys; canvases without navigation never take the focus.
#include "UITestRig.h"
#include "engine/ui/Dropdown.h"
#include <gtest/gtest.h>
#include <set>

namespace crumple::testing {
namespace {

TEST(UINavigation, ArrowsReachEveryButtonOfAGridMenuAndEnterPressesIt) {
    UITestRig rig;
    Canvas* canvas = rig.MakeCanvas();
    std::vector<Button*> buttons;
    std::set<Button*> clicked;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            // Y grows upwards, so row 0 at 800 is the top row. Buttons are stored row by row: the
            // index is row * 2 + col.
            Button* b = rig.MakeButton(canvas, "B" + std::to_string(row) + std::to_string(col),
                                       {700.0f + col * 400.0f, 800.0f - row * 200.0f});
            // The button pointer is captured by value because the loop variable is gone by the
            // time the click runs.
            b->onClick.Add([&clicked, b]() { clicked.insert(b); });
            buttons.push_back(b);
        }
    // Enter before any arrow focuses the first button and presses nothing.
    rig.Key(KeyCode::Return);
    EXPECT_EQ(rig.ui->selected(), buttons[0]);
    EXPECT_TRUE(clicked.empty());
    // With no focus, the first arrow of the path lands on button 0 instead of moving away from it.
    // If button 0 kept the focus, the path would start at button 2 and never visit the top row.
    rig.ui->SetSelected(nullptr);
    // A snake through the grid: right, down, left, down, right.
    KeyCode path[] = {KeyCode::DownArrow, KeyCode::RightArrow, KeyCode::DownArrow,
                      KeyCode::LeftArrow, KeyCode::DownArrow,  KeyCode::RightArrow};
    std::set<Selectable*> visited;
    // The focus goes through buttons 0, 1, 3, 2, 4, 5: six keys for six buttons, so a key that
    // fails to move leaves the set one short.
    for (KeyCode k : path) {
        rig.Key(k);
        ASSERT_NE(rig.ui->selected(), nullptr);
        visited.insert(rig.ui->selected());
        rig.Key(KeyCode::Return);
    }
    EXPECT_EQ(visited.size(), buttons.size());
    EXPECT_EQ(clicked.size(), buttons.size());
    EXPECT_EQ(rig.ui->selected(), buttons[5]);
    // Pad: cross up moves, A presses.
    rig.Key(KeyCode::JoystickButton11);
    // One row up from button 5 is 5 - 2 = 3, in the same column.
    EXPECT_EQ(rig.ui->selected(), buttons[3]);
}

TEST(UINavigation, HudCanvasesNeverTakeTheFocus) {
    UITestRig rig;
    Canvas* hud = rig.MakeCanvas("Hud");
    hud->navigation = false;
    Button* b = rig.MakeButton(hud, "Pedal", {300, 300});
    int clicks = 0;
    b->onClick.Add([&]() { ++clicks; });
    // Both keys are tried because on a navigable canvas either an arrow or Enter can give the
    // first focus.
    rig.Key(KeyCode::UpArrow);
    rig.Key(KeyCode::Return);
    EXPECT_EQ(rig.ui->selected(), nullptr);
    EXPECT_EQ(clicks, 0);
}

TEST(UINavigation, DropdownOpensMovesAndPicksByKeys) {
    UITestRig rig;
    Canvas* canvas = rig.MakeCanvas();
    RectTransform* rt =
        rig.MakeRect(canvas, "Resolution", {0, 0}, {0, 0}, {0.5f, 0.5f}, {960, 700}, {400, 64});
    rt->gameObject()->AddComponent<Image>();
    auto* dd = rt->gameObject()->AddComponent<Dropdown>();
    RectTransform* caption = rig.MakeRect(rt, "Caption", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    dd->captionText = caption->gameObject()->AddComponent<Text>();
    dd->options = {"1280x720", "1920x1080", "2560x1440"};
    // No option has index -1, so a callback that never ran cannot be mistaken for a pick of the
    // first one.
    int changed = -1;
    dd->onValueChanged.Add([&](int v) { changed = v; });
    // The options and caption are assigned after the component was added, so the caption is read
    // only after a step.
    rig.Step();
    EXPECT_EQ(dd->captionText->text, "1280x720");
    rig.Key(KeyCode::DownArrow); // focus the drop-down
    ASSERT_EQ(rig.ui->selected(), dd);
    rig.Key(KeyCode::Return);
    ASSERT_TRUE(dd->isShown());
    // The list opens on the current value, 0, so two moves down reach index 2.
    rig.Key(KeyCode::DownArrow);
    rig.Key(KeyCode::DownArrow);
    rig.Key(KeyCode::Return);
    rig.Step();
    EXPECT_FALSE(dd->isShown());
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(dd->captionText->text, "2560x1440");
    // Closing the list hands the focus back to the drop-down, which lets the next Enter open it
    // again.
    EXPECT_EQ(rig.ui->selected(), dd);
    // Esc closes an open list unchanged.
    rig.Key(KeyCode::Return);
    ASSERT_TRUE(dd->isShown());
    // Moves the highlight off the current item first; otherwise a value of 2 at the end would not
    // show that Escape discards the move.
    rig.Key(KeyCode::UpArrow);
    rig.Key(KeyCode::Escape);
    rig.Step();
    EXPECT_FALSE(dd->isShown());
    EXPECT_EQ(dd->value, 2);
}

TEST(UINavigation, DropdownPicksByMouseAndClosesOnAPressBeside) {
    UITestRig rig;
    Canvas* canvas = rig.MakeCanvas();
    RectTransform* rt = rig.MakeRect(canvas, "Pads", {0, 0}, {0, 0}, {0.5f, 0.5f}, {960, 700}, {400, 64});
    rt->gameObject()->AddComponent<Image>();
    auto* dd = rt->gameObject()->AddComponent<Dropdown>();
    dd->options = {"None", "Pad 1"};
    dd->itemHeight = 64;
    rig.Step();
    rig.Click({960, 700});
    ASSERT_TRUE(dd->isShown());
    // The drop-down is 64 high around y 700, so its lower edge is at 668. The first item reaches
    // down to 604 and the middle of the second is at 572.
    rig.Click({960, 700 - 32 - 64 - 32}); // the second item, under the first
    rig.Step();
    EXPECT_EQ(dd->value, 1);
    rig.Click({960, 700});
    ASSERT_TRUE(dd->isShown());
    // Far from both the drop-down, which spans x 760 to 1160, and the list under it, so the press
    // can only dismiss.
    rig.Click({100, 100});
    rig.Step();
    EXPECT_FALSE(dd->isShown());
    EXPECT_EQ(dd->value, 1);
}

} // namespace
} // namespace crumple::testing
