// Pointer events as players produce them: mouse clicks, fingers sliding across buttons, drags, presses
// that leave the button before release; and buttons' authored calls.
#include "UITestRig.h"
#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UIMessageTarget.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace crumple::testing {
namespace {

// Records the events that reach its object.
class EventProbe : public Behaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
    CRUMPLE_COMPONENT(EventProbe)
public:
    // Kept in order of arrival, so tests can compare the whole sequence and catch extra or missing
    // events as well as misplaced ones.
    std::vector<std::string> events;
    void OnPointerEnter(const PointerEventData&) override { events.push_back("enter"); }
    void OnPointerExit(const PointerEventData&) override { events.push_back("exit"); }
    void OnPointerDown(const PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(const PointerEventData&) override { events.push_back("up"); }
};

// Also a drag target.
class DragProbe : public EventProbe, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
    CRUMPLE_COMPONENT(DragProbe)
public:
    // Sum of all drag deltas. Movement is added up here and not written to the event list, so the
    // expected list does not depend on how many drag events a gesture produces.
    Vector2 dragged;
    // Uses the inherited list, so drag events and press events share one order.
    void OnBeginDrag(const PointerEventData&) override { events.push_back("begin"); }
    void OnDrag(const PointerEventData& e) override { dragged += e.delta; }
    void OnEndDrag(const PointerEventData&) override { events.push_back("end"); }
};

TEST(UIPointer, ClickNeedsPressAndReleaseOnTheSameButton) {
    UITestRig rig;
    Canvas* canvas = rig.MakeCanvas();
    Button* a = rig.MakeButton(canvas, "A", {300, 300});
    Button* b = rig.MakeButton(canvas, "B", {700, 300});
    int clicksA = 0, clicksB = 0;
    a->onClick.Add([&]() { ++clicksA; });
    b->onClick.Add([&]() { ++clicksB; });
    rig.Click({300, 300});
    EXPECT_EQ(clicksA, 1);
    // Pressed on A, released over B: neither clicks.
    rig.MouseTo({300, 300});
    // Each change gets its own step, so the move, the press and the release are handled one after
    // another and not merged into one frame.
    rig.Step();
    rig.MouseButton(true);
    rig.Step();
    rig.MouseTo({700, 300});
    rig.Step();
    rig.MouseButton(false);
    rig.Step();
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
    // The count is already 1, so it must stay there: the same click that worked at the start now
    // has no effect.
    a->SetInteractable(false);
    rig.Click({300, 300});
    EXPECT_EQ(clicksA, 1) << "a button that is not interactable does not click";
}

TEST(UIPointer, FingerSlidingAcrossButtonsExitsOneAndEntersTheNext) {
    UITestRig rig({1920, 1080}, true);
    Canvas* canvas = rig.MakeCanvas();
    // Left covers x 200 to 400 and Right 420 to 620, so the two never overlap and the finger is
    // over one of them at a time.
    RectTransform* left = rig.MakeRect(canvas, "Left", {0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {200, 200});
    RectTransform* right =
        rig.MakeRect(canvas, "Right", {0, 0}, {0, 0}, {0.5f, 0.5f}, {520, 300}, {200, 200});
    for (RectTransform* rt : {left, right})
        rt->gameObject()->AddComponent<Image>();
    auto* pl = left->gameObject()->AddComponent<EventProbe>();
    auto* pr = right->gameObject()->AddComponent<EventProbe>();
    auto& dev = rig.input->devices();
    dev.FingerDown(UITestRig::Finger(1), {300, 300});
    rig.Step();
    dev.FingerMove(UITestRig::Finger(1), {520, 300});
    rig.Step();
    dev.FingerUp(UITestRig::Finger(1), false);
    rig.Step();
    rig.Step();
    // The release goes to the object that took the press, even though the finger has left it, so a
    // held control still learns that it was let go.
    EXPECT_EQ(pl->events, (std::vector<std::string>{"enter", "down", "exit", "up"}));
    // Right gets no down or up because the press did not begin there; lifting the finger still
    // ends its hover with an exit.
    EXPECT_EQ(pr->events, (std::vector<std::string>{"enter", "exit"}));
}

TEST(UIPointer, DragStartsPastTheThresholdAndReportsMovement) {
    UITestRig rig({1920, 1080}, true);
    Canvas* canvas = rig.MakeCanvas();
    RectTransform* pad = rig.MakeRect(canvas, "Pad", {0, 0}, {0, 0}, {0.5f, 0.5f}, {400, 400}, {300, 300});
    pad->gameObject()->AddComponent<Image>();
    auto* probe = pad->gameObject()->AddComponent<DragProbe>();
    auto& dev = rig.input->devices();
    dev.FingerDown(UITestRig::Finger(0), {400, 400});
    rig.Step();
    dev.FingerMove(UITestRig::Finger(0), {405, 400}); // under the threshold
    rig.Step();
    // Five pixels are not enough to begin a drag, so no movement may have been reported yet.
    EXPECT_EQ(probe->dragged.x, 0.0f);
    dev.FingerMove(UITestRig::Finger(0), {450, 400});
    rig.Step();
    // The pad spans x 250 to 550, so at 600 the finger has left it. The pad gets its exit but goes
    // on receiving the drag.
    dev.FingerMove(UITestRig::Finger(0), {600, 400}); // off the pad: a drag keeps going
    rig.Step();
    dev.FingerUp(UITestRig::Finger(0), false);
    rig.Step();
    // Counted from 405, where the finger was when the drag began: 45 to reach 450 and 150 more to
    // reach 600. The first 5 pixels, made under the threshold, are not included.
    EXPECT_FLOAT_EQ(probe->dragged.x, 195.0f);
    // Exit comes before up because the finger left the pad while still down, and the drag ends
    // only after the release.
    EXPECT_EQ(probe->events, (std::vector<std::string>{"enter", "down", "begin", "exit", "up", "end"}));
}

TEST(UIPointer, PointerOverUIAnswersThroughTheInputLayer) {
    UITestRig rig;
    Canvas* canvas = rig.MakeCanvas();
    rig.MakeButton(canvas, "A", {300, 300});
    rig.Step();
    // Asks the input object and not the UI directly, so the link between the two is covered as
    // well.
    EXPECT_TRUE(rig.input->IsPointerOverUIObject({300, 300}));
    EXPECT_FALSE(rig.input->IsPointerOverUIObject({900, 900}));
}

class Receiver : public Behaviour, public UIMessageTarget {
    CRUMPLE_COMPONENT(Receiver)
public:
    std::vector<std::string> got;
    // The result tells the caller whether the method was known. Any name but "Open" returns false
    // and records nothing.
    bool OnUIMessage(const std::string& method, const std::string& argument) override {
        if (method != "Open") return false;
        got.push_back(argument);
        return true;
    }
};

TEST(UIPointer, AuthoredButtonCallsReachTargetsAndReportUnknownMethods) {
    AssetDatabase db(CRUMPLE_SOURCE_DIR "/tests/fixtures/assets");
    UITestRig rig;
    // The button refers to the panel by its id, written as "#panel". Its two calls run in order:
    // the first switches the panel off, the second names a method that nothing there offers.
    auto doc = AssetDatabase::ParseJson(R"({"objects": [
      {"name": "Panel", "id": "panel"},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Close", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [300, 300], "sizeDelta": [200, 80]}},
          {"type": "Image", "fields": {"color": "#204080"}},
          {"type": "Button", "fields": {"onClick": [
            {"target": "#panel", "method": "SetActive", "argument": "false"},
            {"target": "#panel", "method": "Explode"}]}}]}]}]})",
                                        "mem.json");
    // A failed ASSERT leaves the test, so the dereference below never meets an empty result.
    ASSERT_TRUE(doc);
    LogCapture log;
    auto scene = SceneLoader::ReadScene(db, *doc, "mem.json", "mem", -1);
    ASSERT_NE(scene, nullptr);
    // An unknown method is no error while loading; it is reported only once the button is clicked.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // Ownership moves to the engine here and the local pointer is empty afterwards, so the panel
    // is looked up through the active scene.
    rig.engine.ReplaceActiveScene(std::move(scene));
    // The panel is the first entry in the document's object list, hence index 0.
    GameObject* panel = rig.engine.activeScene().rootObjects()[0];
    rig.Click({300, 300});
    EXPECT_FALSE(panel->activeSelf());
    // The first call has already made the panel inactive, yet the second is still attempted and
    // reported with the object's name and the method.
    EXPECT_TRUE(log.Contains("nothing on Panel answers \"Explode\"", LogLevel::Error));
}

TEST(UIPointer, MessageTargetsTakeTheirMethods) {
    UITestRig rig;
    Canvas* canvas = rig.MakeCanvas();
    Button* b = rig.MakeButton(canvas, "Go", {300, 300});
    GameObject* target = rig.engine.activeScene().CreateGameObject("Target");
    auto* receiver = target->AddComponent<Receiver>();
    // Target, method name and argument, built in code in place of the authored form used in the
    // test above.
    b->onClickCalls.push_back({target, "Open", "Map"});
    rig.Click({300, 300});
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"Map"}));
    // The call went to the receiver alone and left the object's active state as it was.
    EXPECT_TRUE(target->activeSelf());
}

} // namespace
} // namespace crumple::testing
