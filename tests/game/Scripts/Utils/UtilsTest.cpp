// The shared helpers: scalar and vector helpers, masks, hierarchy helpers, events, Singleton, SoundHelper.
#include "engine/audio/AudioListener.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "game/Scripts/Utils/Exts/ActionExtentions.h"
#include "game/Scripts/Utils/Exts/MaskExtentions.h"
#include "game/Scripts/Utils/Exts/MathExtentions.h"
#include "game/Scripts/Utils/Exts/OtherExtentions.h"
#include "game/Scripts/Utils/Exts/TransformExtensions.h"
#include "game/Scripts/Utils/Exts/VectorExtentions.h"
#include "game/Scripts/Utils/Layer.h"
#include "game/Scripts/Utils/SceneField.h"
#include "game/Scripts/Utils/Singleton.h"
#include "game/Scripts/Utils/SoundHelper.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace crumple {
namespace {

using M = MathExtentions;

// Pins down the exact results of the shared helpers, mostly at the edges of their ranges. The
// number helpers are checked through tables in which each row holds a label, the computed value
// and the expected one. The hierarchy and Singleton tests build small scenes in an Engine of their
// own and use two tiny components, Marker and Director, to see what is found, kept or destroyed.
// Destruction through Destroy takes effect only in a later Step, so those tests look at objects
// both before and after stepping.
TEST(MathExtentions, Values) {
    struct IntCase {
        const char* what;
        int got, expected;
    };
    // The integer Repeat includes both ends, so 0 to 4 holds five values: 12 becomes 12 - 10 = 2
    // and -6 becomes -6 + 10 = 4. An empty range gives its lower end. The full int range has 2^32
    // values, a width that does not fit in an int. ToInt rounds halves to the even neighbour, so
    // 2.5 gives 2 and 3.5 gives 4.
    const IntCase ints[] = {
        {"Repeat(5, 0, 4)", M::Repeat(5, 0, 4), 0},
        {"Repeat(-1, 0, 4)", M::Repeat(-1, 0, 4), 4},
        {"Repeat(4, 0, 4)", M::Repeat(4, 0, 4), 4},
        {"Repeat(0, 0, 4)", M::Repeat(0, 0, 4), 0},
        {"Repeat(-6, 0, 4)", M::Repeat(-6, 0, 4), 4},
        {"Repeat(12, 0, 4)", M::Repeat(12, 0, 4), 2},
        {"Repeat(9, 3, 5)", M::Repeat(9, 3, 5), 3},
        {"Repeat(7, 2, 2)", M::Repeat(7, 2, 2), 2},
        {"Repeat(1, 4, 3) empty range", M::Repeat(1, 4, 3), 4},
        {"Repeat(INT_MAX, INT_MIN, INT_MAX)",
         M::Repeat(std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
                   std::numeric_limits<int>::max()),
         std::numeric_limits<int>::max()},
        {"ToInt(2.5)", M::ToInt(2.5f), 2},
        {"ToInt(3.5)", M::ToInt(3.5f), 4},
        {"ToInt(-2.5)", M::ToInt(-2.5f), -2},
        {"ToInt(-3.5)", M::ToInt(-3.5f), -4},
        {"ToInt(2.6)", M::ToInt(2.6f), 3},
        {"ToInt(-0.4)", M::ToInt(-0.4f), 0},
        {"Abs(-3)", M::Abs(-3), 3},
        {"Abs(3)", M::Abs(3), 3},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(c.got, c.expected) << c.what;

    struct FloatCase {
        const char* what;
        float got, expected;
    };
    // Unlike the integer form, the float Repeat excludes its upper end: 360 becomes 0, and 190 in
    // -180 to 180 becomes 190 - 360 = -170. Adding 1 to -1e-9 rounds to exactly 1 in a float, so
    // that result has to be folded back to 0. AbsClamp drops the sign first and clamps afterwards:
    // -5 becomes 5, then 3.
    const FloatCase floats[] = {
        {"Clamp(1.5)", M::Clamp(1.5f), 1.0f},
        {"Clamp(-0.5)", M::Clamp(-0.5f), 0.0f},
        {"Clamp(0.3)", M::Clamp(0.3f), 0.3f},
        {"Clamp(5, 1, 3)", M::Clamp(5.0f, 1.0f, 3.0f), 3.0f},
        {"Clamp(0, 1, 3)", M::Clamp(0.0f, 1.0f, 3.0f), 1.0f},
        {"Clamp(2, 1, 3)", M::Clamp(2.0f, 1.0f, 3.0f), 2.0f},
        {"Abs(-1.5)", M::Abs(-1.5f), 1.5f},
        {"AbsClamp(-0.4)", M::AbsClamp(-0.4f), 0.4f},
        {"AbsClamp(-3)", M::AbsClamp(-3.0f), 1.0f},
        {"AbsClamp(-5, 1, 3)", M::AbsClamp(-5.0f, 1.0f, 3.0f), 3.0f},
        {"AbsClamp(-0.5, 1, 3)", M::AbsClamp(-0.5f, 1.0f, 3.0f), 1.0f},
        {"AbsClamp(-2, 1, 3)", M::AbsClamp(-2.0f, 1.0f, 3.0f), 2.0f},
        {"Repeat(370, 0, 360)", M::Repeat(370.0f, 0.0f, 360.0f), 10.0f},
        {"Repeat(-10, 0, 360)", M::Repeat(-10.0f, 0.0f, 360.0f), 350.0f},
        {"Repeat(360, 0, 360) excludes the upper end", M::Repeat(360.0f, 0.0f, 360.0f), 0.0f},
        {"Repeat(-180, -180, 180)", M::Repeat(-180.0f, -180.0f, 180.0f), -180.0f},
        {"Repeat(190, -180, 180)", M::Repeat(190.0f, -180.0f, 180.0f), -170.0f},
        {"Repeat(2.5, 1, 2)", M::Repeat(2.5f, 1.0f, 2.0f), 1.5f},
        {"Repeat(-1e-9, 0, 1) rounds onto the excluded end", M::Repeat(-1e-9f, 0.0f, 1.0f), 0.0f},
        {"Repeat(5, 2, 2) empty range", M::Repeat(5.0f, 2.0f, 2.0f), 2.0f},
    };
    // The comparison allows a few units in the last place, since wrapping can leave a small
    // rounding error.
    for (const FloatCase& c : floats)
        EXPECT_FLOAT_EQ(c.got, c.expected) << c.what;
}

TEST(SmallHelpers, VectorsMasksLayersAndScenes) {
    EXPECT_EQ(VectorExtentions::ZeroHeight({1, 2, 3}), Vector3(1, 0, 3));

    struct MaskCase {
        int mask, layer;
        bool expected;
    };
    // A mask has one bit for each of the layers 0 to 31. Layers 32 and -1 must give false even
    // when all bits are set, and they need a range check, because shifting an int by such an
    // amount is undefined in C++.
    for (MaskCase c : {MaskCase{1 << 8, 8, true}, MaskCase{1 << 8, 9, false}, MaskCase{-1, 31, true},
                       MaskCase{0, 0, false}, MaskCase{-1, 32, false}, MaskCase{-1, -1, false}})
        EXPECT_EQ(MaskExtentions::LayerInMask(c.mask, c.layer), c.expected) << c.mask << " " << c.layer;

    Layer layer{12};
    // This line and the string reference below compile only because both wrappers convert
    // implicitly, which lets them stand in for a plain layer number or scene name.
    int asInt = layer;
    EXPECT_EQ(asInt, 12);
    SceneField scene{"Crash_1"};
    const std::string& name = scene;
    EXPECT_EQ(name, "Crash_1");
}

// Covers an event without subscribers, one with two arguments that must arrive in order, and one
// without arguments.
TEST(ActionExtentions, SafeInvokeCallsSubscribersOnly) {
    Action<int, float> changed;
    ActionExtentions::SafeInvoke(changed, 1, 2.0f); // no subscriber: nothing happens
    int gotInt = 0;
    float gotFloat = 0;
    changed.Add([&](int i, float f) {
        gotInt = i;
        gotFloat = f;
    });
    ActionExtentions::SafeInvoke(changed, 3, 4.5f);
    EXPECT_EQ(gotInt, 3);
    EXPECT_FLOAT_EQ(gotFloat, 4.5f);
    Action<> plain;
    int count = 0;
    plain.Add([&] { ++count; });
    ActionExtentions::SafeInvoke(plain);
    EXPECT_EQ(count, 1);
}

// Has no behaviour of its own. It only marks a node so that a search can find it.
class Marker : public Behaviour {
    CRUMPLE_COMPONENT(Marker)
};

// Uses the chain Root, Mid, Leaf. CheckParent accepts an ancestor at any distance, but not the
// node itself, a descendant or null.
TEST(TransformExtensions, ParentsAndTopmostComponent) {
    Engine engine;
    Scene& scene = engine.activeScene();
    GameObject* root = scene.CreateGameObject("Root");
    GameObject* mid = scene.CreateGameObject("Mid", root->transform());
    GameObject* leaf = scene.CreateGameObject("Leaf", mid->transform());
    EXPECT_TRUE(TransformExtensions::CheckParent(leaf->transform(), root->transform()));
    EXPECT_TRUE(TransformExtensions::CheckParent(leaf->transform(), mid->transform()));
    EXPECT_FALSE(TransformExtensions::CheckParent(leaf->transform(), leaf->transform())) << "strict";
    EXPECT_FALSE(TransformExtensions::CheckParent(root->transform(), leaf->transform()));
    EXPECT_FALSE(TransformExtensions::CheckParent(leaf->transform(), nullptr));

    // Markers are added from the bottom up, so each step changes the right answer: none at all,
    // then one on the leaf that does not count, then Mid, and last Root, which wins over the
    // nearer Mid.
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(leaf->transform()), nullptr);
    leaf->AddComponent<Marker>();
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(leaf->transform()), nullptr)
        << "the node itself is not searched";
    Marker* onMid = mid->AddComponent<Marker>();
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(leaf->transform()), onMid);
    Marker* onRoot = root->AddComponent<Marker>();
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(leaf->transform()), onRoot);

    // A component is passed, but it is its whole object that gets switched. Mid itself turns
    // inactive, and Leaf becomes inactive through its parent.
    OtherExtentions::SetActive(onMid, false);
    EXPECT_FALSE(mid->activeSelf());
    EXPECT_FALSE(leaf->activeInHierarchy());
    OtherExtentions::SetActive(nullptr, true); // harmless
}

// Adding a listener twice must leave one on the camera. The null call at the end passes simply by
// returning.
TEST(SoundHelper, AddsOneListener) {
    Engine engine;
    GameObject* camera = engine.activeScene().CreateGameObject("Camera");
    EXPECT_FALSE(SoundHelper::SoundSupportSplitScreen);
    SoundHelper::ChangeSoundTimeScale(0.5f);
    SoundHelper::TryAddAudioListiner(camera);
    SoundHelper::TryAddAudioListiner(camera);
    EXPECT_EQ(camera->GetComponents<AudioListener>().size(), 1u);
    SoundHelper::TryAddAudioListiner(nullptr);
}

// ---- Singleton ---------------------------------------------------------------------------------------

class Director : public Singleton<Director> {
    CRUMPLE_COMPONENT(Director)
public:
    // Counts how often the instance was accepted as the singleton. A rejected newcomer keeps 0
    // here.
    int awakeSingletonCalls = 0;
    int starts = 0;

protected:
    void AwakeSingleton() override { ++awakeSingletonCalls; }
    void Start() override { ++starts; }
};

// The first instance registers as soon as it is added, without a step. A second one changes
// nothing and removes only its own component, so its neighbours on the same object survive.
TEST(Singleton, FirstRegistersNewcomersRemoveThemselves) {
    Engine engine;
    EXPECT_EQ(Director::Instance(), nullptr);
    GameObject* first = engine.activeScene().CreateGameObject("First");
    Director* a = first->AddComponent<Director>();
    EXPECT_EQ(Director::Instance(), a);
    EXPECT_EQ(a->awakeSingletonCalls, 1);

    GameObject* second = engine.activeScene().CreateGameObject("Second");
    second->AddComponent<Marker>();
    // Held by a Ref because the component is about to be destroyed. Its counter can still be read
    // on the next lines, as the removal waits for the step.
    Ref<Director> b = second->AddComponent<Director>();
    EXPECT_EQ(Director::Instance(), a);
    EXPECT_EQ(b->awakeSingletonCalls, 0);
    engine.Step(0.02f);
    EXPECT_FALSE(b) << "the newcomer destroyed its own component";
    Ref<GameObject> secondRef = second;
    EXPECT_TRUE(secondRef) << "but not its object";
    EXPECT_NE(second->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(a->starts, 1);

    SCOPED_TRACE("a destroyed instance reads as none and the next one takes its place");
    Destroy(first);
    // Destroy only marks the object, and this step carries it out. After that the place is free
    // for the third instance.
    engine.Step(0.02f);
    EXPECT_EQ(Director::Instance(), nullptr);
    Director* c = engine.activeScene().CreateGameObject("Third")->AddComponent<Director>();
    EXPECT_EQ(Director::Instance(), c);
    EXPECT_EQ(c->awakeSingletonCalls, 1);
}

TEST(Singleton, KeptAcrossLoadsWhenAsked) {
    Engine engine;
    auto level = std::make_unique<Scene>("Level");
    GameObject* holder = level->CreateGameObject("Holder");
    Director* d = holder->AddComponent<Director>();
    // Set before the scene becomes active, since it is on activation that the holder moves to the
    // persistent scene. The next replacement then removes only the empty level.
    d->dontDestroyOnLoad = true;
    engine.ReplaceActiveScene(std::move(level));
    EXPECT_EQ(Director::Instance(), d);
    EXPECT_EQ(holder->scene(), &engine.persistentScene());
    engine.ReplaceActiveScene(std::make_unique<Scene>("Next"));
    EXPECT_EQ(Director::Instance(), d);
    // Two scene changes have passed, yet Start must have run just once.
    engine.Step(0.02f);
    EXPECT_EQ(d->starts, 1);

    SCOPED_TRACE("without the flag the instance goes with its scene");
    Engine other;
    // The instance is shared by all engines in the process, so creating a second engine does not
    // hide the first one's.
    EXPECT_EQ(Director::Instance(), d) << "still alive in the first engine";
    // The place must be free before the next Director is created, or that one would count as a
    // newcomer and remove itself. DestroyImmediate does this without waiting for a step.
    DestroyImmediate(holder);
    auto plain = std::make_unique<Scene>("Plain");
    plain->CreateGameObject("Holder")->AddComponent<Director>();
    other.ReplaceActiveScene(std::move(plain));
    ASSERT_NE(Director::Instance(), nullptr);
    // This Director was never asked to stay, so replacing its scene destroys it and the instance
    // reads as null at once, with no step in between.
    other.ReplaceActiveScene(std::make_unique<Scene>("Next"));
    EXPECT_EQ(Director::Instance(), nullptr);
}

} // namespace
} // namespace crumple
