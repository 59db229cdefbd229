// Scene objects: identity and flags, component lookups, handles, destruction, objects kept across loads,
// scene-wide searches and cloning.
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Recorder.h"
#include "engine/scene/Transform.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Runs an Engine frame by frame and checks what becomes of objects, components and the handles to
// them. Part and its two subclasses serve the lookups by type, where a search for the base must
// also find the subclasses. The lifecycle tests use Recorder components that write their callbacks
// to a shared list; Take hands over that list and empties it, so each comparison covers what
// happened since the last Take. Most destruction and scene changes are queued and take effect in
// Step, so the tests hold a Ref wherever they must ask afterwards whether an object is gone.
class Part : public Behaviour {
    CRUMPLE_COMPONENT(Part)
public:
    int tag = 0;
};
class Panel : public Part {
    CRUMPLE_COMPONENT(Panel)
};
// Shares only the base with Panel, so a search for Lamp must pass over a Panel while a search for
// Part finds both.
class Lamp : public Part {
    CRUMPLE_COMPONENT(Lamp)
};

TEST(GameObject, NameTagLayerAndActiveFlags) {
    Engine engine;
    GameObject* car = engine.activeScene().CreateGameObject("Car");
    GameObject* door = engine.activeScene().CreateGameObject("Door", car->transform());
    EXPECT_EQ(car->name, "Car");
    EXPECT_EQ(car->tag, "Untagged");
    EXPECT_EQ(car->layer(), 0);
    EXPECT_TRUE(car->activeSelf());
    EXPECT_EQ(door->parent(), car);

    car->tag = "Player";
    EXPECT_TRUE(car->CompareTag("Player"));
    Part* part = car->AddComponent<Part>();
    // A component has no name or tag of its own here: both are read from the object it sits on.
    EXPECT_EQ(part->name(), "Car");
    EXPECT_TRUE(part->CompareTag("Player"));
    EXPECT_EQ(part->transform(), car->transform());

    car->SetLayer(8);
    EXPECT_EQ(car->layer(), 8);
    {
        LogCapture log;
        // 32 and -1 lie just outside the range 0 to 31. Each refusal logs one error and leaves the
        // layer at 8.
        car->SetLayer(32);
        car->SetLayer(-1);
        EXPECT_EQ(car->layer(), 8) << "an out-of-range layer is refused, not clamped";
        EXPECT_EQ(log.Count(LogLevel::Error), 2);
    }

    car->SetActive(false);
    EXPECT_FALSE(car->activeInHierarchy());
    EXPECT_TRUE(door->activeSelf());
    EXPECT_FALSE(door->activeInHierarchy()) << "inactive through its parent";
    EXPECT_FALSE(part->isActiveAndEnabled());
    // The object must be active again before the next check; otherwise the component would read as
    // inactive for that reason and SetEnabled would go untested.
    car->SetActive(true);
    part->SetEnabled(false);
    EXPECT_FALSE(part->isActiveAndEnabled());
}

// Root (Part) ── A (Panel) ── A1 (inactive, Lamp) ── A1a (Panel)
//            └─ B (inactive, Lamp)
struct LookupFixture : testing::Test {
    // Owns the whole tree; the raw pointers below are valid for as long as it lives. Each test
    // gets a new fixture and so a new tree.
    Engine engine;
    GameObject *root, *a, *a1, *a1a, *b;
    Part* onRoot;
    Panel *onA, *onA1a;
    Lamp *onA1, *onB;
    void SetUp() override {
        Scene& s = engine.activeScene();
        root = s.CreateGameObject("Root");
        a = s.CreateGameObject("A", root->transform());
        a1 = s.CreateGameObject("A1", a->transform());
        a1a = s.CreateGameObject("A1a", a1->transform());
        b = s.CreateGameObject("B", root->transform());
        onRoot = root->AddComponent<Part>();
        onA = a->AddComponent<Panel>();
        onA1 = a1->AddComponent<Lamp>();
        onA1a = a1a->AddComponent<Panel>();
        onB = b->AddComponent<Lamp>();
        // A1a is never switched off itself. It is inactive only through A1, which lets the tests
        // tell the two kinds of inactive apart.
        a1->SetActive(false);
        b->SetActive(false);
    }
};

TEST_F(LookupFixture, OnSelfParentsAndChildrenByType) {
    EXPECT_EQ(a->GetComponent<Part>(), onA) << "base class finds the subclass";
    EXPECT_EQ(a->GetComponent<Lamp>(), nullptr);
    EXPECT_EQ(a->GetComponent<Transform>(), a->transform());
    // Only the object itself is searched: A and B also carry Parts, yet the count is 1.
    EXPECT_EQ(root->GetComponents<Part>().size(), 1u);

    EXPECT_EQ(a->GetComponentInParent<Part>(), onA) << "self first";
    EXPECT_EQ(a->GetComponentInParent<Lamp>(), nullptr);
    EXPECT_EQ(onA->GetComponentInParent<Panel>(), onA);
    EXPECT_EQ(a1a->GetComponentInParent<Lamp>(), nullptr) << "A1 is inactive";
    EXPECT_EQ(a1a->GetComponentInParent<Lamp>(true), onA1);
    // The search includes the object it starts from, so A1a's own Panel wins over the one on A
    // further up.
    EXPECT_EQ(a1a->GetComponentInParent<Panel>(true), onA1a);

    EXPECT_EQ(root->GetComponentInChildren<Lamp>(), nullptr) << "both lamps are on inactive objects";
    EXPECT_EQ(root->GetComponentInChildren<Lamp>(true), onA1) << "depth first, in sibling order";
    EXPECT_EQ(a->GetComponentInChildren<Panel>(), onA);
    // A1a is active by its own flag, but its parent A1 is not, so nothing in this subtree counts
    // without the argument true.
    EXPECT_EQ(a1->GetComponentInChildren<Panel>(), nullptr);
    EXPECT_EQ(a1->GetComponentInChildren<Panel>(true), onA1a);

    EXPECT_EQ(root->GetComponentsInChildren<Part>(), (std::vector<Part*>{onRoot, onA}));
    // Depth first: A's whole branch, down to A1a, comes before its sibling B.
    EXPECT_EQ(root->GetComponentsInChildren<Part>(true), (std::vector<Part*>{onRoot, onA, onA1, onA1a, onB}));
    EXPECT_EQ(onRoot->GetComponentsInChildren<Panel>(true), (std::vector<Panel*>{onA, onA1a}));
}

TEST_F(LookupFixture, SceneWideSearchesByTypeAndTag) {
    EXPECT_EQ(FindObjectOfType<Lamp>(), nullptr);
    // A1's lamp was created before B's, so it is the one found.
    EXPECT_EQ(FindObjectOfType<Lamp>(true), onA1) << "creation order";
    EXPECT_EQ(FindObjectsOfType<Part>(), (std::vector<Part*>{onRoot, onA}));
    EXPECT_EQ(FindObjectsOfType<Part>(true).size(), 5u);

    GameObject* kept = engine.activeScene().CreateGameObject("Kept");
    Lamp* keptLamp = kept->AddComponent<Lamp>();
    // Moves Kept out of the active scene. It was created before Late but comes after it in the
    // searches that follow.
    DontDestroyOnLoad(kept);
    GameObject* late = engine.activeScene().CreateGameObject("Late");
    Lamp* lateLamp = late->AddComponent<Lamp>();
    EXPECT_EQ(FindObjectOfType<Lamp>(), lateLamp) << "the active scene before the kept objects";
    EXPECT_EQ(FindObjectsOfType<Lamp>(), (std::vector<Lamp*>{lateLamp, keptLamp}));

    kept->tag = "Respawn";
    a->tag = "Respawn";
    // Carries the tag but is inactive through A1, so it must be absent from the results.
    a1a->tag = "Respawn";
    late->tag = "Respawn";
    EXPECT_EQ(FindWithTag("Respawn"), a);
    EXPECT_EQ(FindGameObjectsWithTag("Respawn"), (std::vector<GameObject*>{a, late, kept}))
        << "inactive objects are not found by tag";
    EXPECT_EQ(FindWithTag("MainCamera"), nullptr);
    EXPECT_EQ(FindGameObject("Kept"), kept);

    // Only queues the destruction, and no Step follows. The searches must leave the object out
    // from this moment, not from the end of the frame.
    Destroy(late);
    EXPECT_EQ(FindObjectOfType<Lamp>(), keptLamp) << "objects being destroyed are skipped";
}

TEST(Ref, ReadsNoneOnceDestroyed) {
    Engine engine;
    GameObject* o = engine.activeScene().CreateGameObject("O");
    Panel* panel = o->AddComponent<Panel>();
    Ref<GameObject> object = o;
    Ref<Panel> typed = panel;
    // A handle to a subclass converts to a handle to its base and follows the same object, so both
    // go false together.
    Ref<Part> base = typed;
    Ref<Transform> transform = o->transform();
    EXPECT_TRUE(object && typed && base && transform);
    EXPECT_EQ(base.get(), panel);
    EXPECT_TRUE(typed == panel);
    Ref<Part> none;
    EXPECT_FALSE(none);
    EXPECT_TRUE(none == nullptr);

    // Destroys the component alone; the object it sat on stays, as the handle to it shows.
    DestroyImmediate(panel);
    EXPECT_FALSE(typed);
    EXPECT_FALSE(base);
    EXPECT_TRUE(object);
    // Copying a handle whose target is gone must give an empty handle, without touching the
    // destroyed component.
    Ref<Part> fromDead = typed;
    EXPECT_FALSE(fromDead);
    DestroyImmediate(o);
    EXPECT_FALSE(object);
    EXPECT_FALSE(transform) << "components go with their object";
    EXPECT_EQ(transform.get(), nullptr);
}

TEST(Destroy, DeferredImmediateAndDelayed) {
    Engine engine;
    auto calls = std::make_shared<CallList>();
    auto make = [&](const char* name, Transform* parent = nullptr) {
        Recorder* r = engine.activeScene().CreateGameObject(name, parent)->AddComponent<Recorder>();
        r->calls = calls;
        return r;
    };
    Recorder* parent = make("Parent");
    Recorder* child = make("Child", parent->transform());
    Recorder* solo = make("Solo");
    // Throws away whatever creation recorded, so that the next Take holds only the frame under
    // test.
    Take(calls);

    SCOPED_TRACE("deferred: the whole tree goes at the end of the frame");
    // The raw pointers parent and child dangle once Step has run, so afterwards only these handles
    // may be asked.
    Ref<Recorder> parentRef = parent, childRef = child;
    Destroy(parent->gameObject());
    // Destroy marks the tree at once but deletes nothing yet: the handles still read as alive
    // while pendingDestroy is already true for the child too.
    EXPECT_TRUE(parentRef && childRef);
    EXPECT_TRUE(parent->gameObject()->pendingDestroy());
    EXPECT_TRUE(child->gameObject()->pendingDestroy());
    engine.Step(0.02f);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    auto frame = Take(calls);
    // Counts rather than a full list: each callback must come exactly once, whatever the order
    // between parent and child.
    for (const char* entry : {"Parent.OnDisable", "Parent.OnDestroy", "Child.OnDisable", "Child.OnDestroy"})
        EXPECT_EQ(std::count(frame.begin(), frame.end(), entry), 1) << entry;
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "Parent.Update"), 0);
    // Solo is the one object left.
    EXPECT_EQ(engine.activeScene().objects().size(), 1u);

    SCOPED_TRACE("a component alone");
    Ref<Recorder> soloRef = solo;
    // Given a component, Destroy removes just that component; the object is still found by name
    // afterwards.
    Destroy(solo);
    Destroy(solo); // twice is harmless
    engine.Step(0.02f);
    EXPECT_FALSE(soloRef);
    GameObject* soloObject = engine.activeScene().Find("Solo");
    ASSERT_NE(soloObject, nullptr);
    EXPECT_EQ(soloObject->GetComponent<Recorder>(), nullptr);
    {
        LogCapture log;
        // An object cannot be without its Transform, so the request is refused with an error
        // instead of being queued.
        Destroy(soloObject->transform());
        EXPECT_TRUE(
            log.Contains("[Solo] Destroying the Transform component is not allowed; destroy the object"));
    }

    SCOPED_TRACE("immediate");
    Recorder* now = make("Now");
    Take(calls);
    Ref<Recorder> nowRef = now;
    DestroyImmediate(now->gameObject());
    EXPECT_FALSE(nowRef);
    EXPECT_EQ(Take(calls), (CallList{"Now.OnDisable", "Now.OnDestroy"}));

    SCOPED_TRACE("after a delay of game time");
    Ref<Recorder> later = make("Later");
    Destroy(later->gameObject(), 0.1f);
    // Four steps of 0.02 s make 0.08 s, still short of the delay. The fifth brings game time to
    // 0.1 s and the object goes in that same frame.
    for (int i = 0; i < 4; ++i)
        engine.Step(0.02f);
    EXPECT_TRUE(later);
    engine.Step(0.02f);
    EXPECT_FALSE(later) << "gone in the frame game time reaches 0.1 s";
}

TEST(Behaviour, ADisabledBehaviourWakesButStartsWhenEnabled) {
    Engine engine;
    auto calls = std::make_shared<CallList>();
    auto level = std::make_unique<Scene>("Level");
    // Built in a scene the engine does not run yet, so nothing wakes on creation. That leaves time
    // to attach the call list and disable the component before Awake.
    Recorder* r = level->CreateGameObject("R")->AddComponent<Recorder>();
    r->calls = calls;
    r->SetEnabled(false);
    engine.ReplaceActiveScene(std::move(level));
    engine.Step(0.02f);
    EXPECT_EQ(Take(calls), (CallList{"R.Awake"}));
    r->SetEnabled(true);
    engine.Step(0.02f);
    // Start was held back while the component was disabled and now comes once, after OnEnable and
    // before the first updates. A step of 0.02 s holds one FixedUpdate.
    EXPECT_EQ(Take(calls), (CallList{"R.OnEnable", "R.Start", "R.FixedUpdate", "R.Update", "R.LateUpdate"}));
    r->SetEnabled(false);
    engine.Step(0.02f);
    EXPECT_EQ(Take(calls), (CallList{"R.OnDisable"}));

    SCOPED_TRACE("an object queued for destruction still clones whole");
    r->SetEnabled(true);
    Destroy(r->gameObject());
    // The original is marked for destruction but still complete, and its copy must have the
    // Recorder as well.
    GameObject* copy = Instantiate(*r->gameObject());
    EXPECT_NE(copy->GetComponent<Recorder>(), nullptr);
}

TEST(Destroy, OnDestroyMayDestroyAgainOrDestroyOthers) {
    Engine engine;
    auto calls = std::make_shared<CallList>();
    Recorder* first = engine.activeScene().CreateGameObject("First")->AddComponent<Recorder>();
    Recorder* second = engine.activeScene().CreateGameObject("Second")->AddComponent<Recorder>();
    first->calls = second->calls = calls;
    // Destroys its own object a second time and another object as well, all from inside OnDestroy.
    // Destruction must therefore cope with being entered again, and with objects vanishing while
    // it is at work.
    class Chain : public Behaviour {
        CRUMPLE_COMPONENT(Chain)
    public:
        GameObject* other = nullptr;
        void OnDestroy() override {
            DestroyImmediate(gameObject()); // again, from inside its own destruction
            DestroyImmediate(other);
        }
    };
    first->gameObject()->AddComponent<Chain>()->other = second->gameObject();
    Destroy(first->gameObject());
    engine.Step(0.02f);
    auto frame = Take(calls);
    // One call each, although First is destroyed twice and Second goes from inside First's
    // destruction.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "First.OnDestroy"), 1);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "Second.OnDestroy"), 1);
    EXPECT_TRUE(engine.activeScene().objects().empty());

    SCOPED_TRACE("when a scene unloads");
    Recorder* third = engine.activeScene().CreateGameObject("Third")->AddComponent<Recorder>();
    Recorder* fourth = engine.activeScene().CreateGameObject("Fourth")->AddComponent<Recorder>();
    third->calls = fourth->calls = calls;
    // The link runs the other way this time: the later object destroys the earlier one while the
    // scene holding both is being unloaded.
    fourth->gameObject()->AddComponent<Chain>()->other = third->gameObject();
    engine.ReplaceActiveScene(std::make_unique<Scene>("Next"));
    frame = Take(calls);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "Third.OnDestroy"), 1);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "Fourth.OnDestroy"), 1);
}

TEST(DontDestroyOnLoad, ObjectsSurviveSceneReplacement) {
    Engine engine;
    auto calls = std::make_shared<CallList>();
    auto level = std::make_unique<Scene>("Level");
    GameObject* root = level->CreateGameObject("Root");
    Recorder* keptChild = level->CreateGameObject("KeptChild", root->transform())->AddComponent<Recorder>();
    Recorder* gone = level->CreateGameObject("Gone")->AddComponent<Recorder>();
    keptChild->calls = gone->calls = calls;
    // Keeping an object from inside the loop (Start) must not disturb the components still to start.
    keptChild->onStart = [](Recorder& r) { DontDestroyOnLoad(r.gameObject()); };
    // The objects wake when their scene becomes the active one; until then the call list and the
    // hook can be set without missing a callback.
    engine.ReplaceActiveScene(std::move(level));
    engine.Step(0.02f);
    auto frame = Take(calls);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "Gone.Start"), 1);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "Gone.Update"), 1);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "KeptChild.Update"), 1);
    // The request came from KeptChild, yet Root moved with it. A child kept alone would have to be
    // torn from its parent.
    EXPECT_EQ(root->scene(), &engine.persistentScene()) << "the whole tree from its root is kept";

    Ref<Recorder> goneRef = gone, keptRef = keptChild;
    engine.ReplaceActiveScene(std::make_unique<Scene>("Next"));
    EXPECT_FALSE(goneRef);
    ASSERT_TRUE(keptRef);
    Take(calls);
    engine.Step(0.02f);
    // No Awake, OnEnable or Start again: the kept component carries on in the new scene as if
    // nothing had happened.
    EXPECT_EQ(Take(calls), (CallList{"KeptChild.FixedUpdate", "KeptChild.Update", "KeptChild.LateUpdate"}));

    SCOPED_TRACE("a kept object destroyed in the frame it was queued still goes");
    // Root lives in the persistent scene by now, so this checks that the queue of that scene is
    // worked off too and takes the child along.
    Destroy(root);
    engine.Step(0.02f);
    EXPECT_FALSE(keptRef);
    EXPECT_TRUE(engine.persistentScene().objects().empty());
}

TEST(DontDestroyOnLoad, KeepingAnObjectDuringUpdateSkipsNoOtherComponent) {
    Engine engine;
    auto calls = std::make_shared<CallList>();
    std::vector<Recorder*> all;
    // Keeper stands in the middle, so that taking it out of the list during the loop would show as
    // B or C being skipped or called twice.
    for (const char* name : {"A", "Keeper", "B", "C"}) {
        all.push_back(engine.activeScene().CreateGameObject(name)->AddComponent<Recorder>());
        all.back()->calls = calls;
    }
    bool keepNow = false;
    all[1]->onUpdate = [&](Recorder& r) {
        // exchange clears the flag as it reads it, so the move happens in one frame only.
        if (std::exchange(keepNow, false)) DontDestroyOnLoad(r.gameObject());
    };
    // A first frame gets every Start out of the way before the move is switched on.
    engine.Step(0.02f);
    Take(calls);
    keepNow = true;
    engine.Step(0.02f);
    auto frame = Take(calls);
    for (const char* entry : {"A.Update", "Keeper.Update", "B.Update", "C.Update", "C.LateUpdate"})
        EXPECT_EQ(std::count(frame.begin(), frame.end(), entry), 1) << entry;
    EXPECT_EQ(all[1]->gameObject()->scene(), &engine.persistentScene());
}

TEST(DontDestroyOnLoad, QueuedDestroyFollowsAnObjectIntoTheKeptScene) {
    Engine engine;
    auto calls = std::make_shared<CallList>();
    Recorder* r = engine.activeScene().CreateGameObject("Moving")->AddComponent<Recorder>();
    r->calls = calls;
    Ref<Recorder> ref = r;
    Destroy(r->gameObject());
    // The order matters: the destruction is queued first and the object changes scene afterwards.
    // The pending request must move with it, or the object would live on in the persistent scene.
    DontDestroyOnLoad(r->gameObject());
    engine.Step(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(engine.persistentScene().objects().empty());
    engine.ReplaceActiveScene(std::make_unique<Scene>("Next"));
    // The list was never emptied, so this count covers the frame and the scene change together:
    // OnDestroy came once in all.
    EXPECT_EQ(std::count(calls->begin(), calls->end(), "Moving.OnDestroy"), 1);
}

TEST(Engine, ReplacingTheSceneFromInsideAFrameWaitsForItsEnd) {
    Engine engine;
    auto calls = std::make_shared<CallList>();
    Recorder* a = engine.activeScene().CreateGameObject("A")->AddComponent<Recorder>();
    Recorder* b = engine.activeScene().CreateGameObject("B")->AddComponent<Recorder>();
    a->calls = b->calls = calls;
    bool once = true;
    a->onUpdate = [&](Recorder&) {
        // Lets the first update through and stops later ones, so a single replacement is asked
        // for.
        if (!std::exchange(once, false)) return;
        // The reference returned is already the new scene, although the old one stays in use until
        // the frame is over.
        Scene& next = engine.ReplaceActiveScene(std::make_unique<Scene>("Next", 3));
        EXPECT_EQ(next.name(), "Next");
    };
    engine.Step(0.02f);
    EXPECT_EQ(engine.activeScene().name(), "Next");
    auto frame = Take(calls);
    // B comes after A, so its update runs after the request was made. It must still get that
    // update, and be destroyed only later.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "B.Update"), 1) << "the frame finished on the old scene";
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "B.OnDestroy"), 1);
}

// A component holding a reference into its own tree, remapped when the tree is cloned.
class Holder : public Behaviour {
    CRUMPLE_COMPONENT(Holder)
public:
    Ref<Transform> target;
    Ref<GameObject> outside;
    // Gets a map from originals to their copies. A target found there is swapped for its copy; one
    // that is not in the map lies outside the cloned tree and is left as it is. The field outside
    // is not looked up at all, so the clone keeps pointing at the same object.
    void RemapReferences(const CloneMap& map) override {
        if (auto it = map.find(target.unchecked()); it != map.end())
            target = static_cast<Transform*>(it->second);
    }
};

TEST(Instantiate, ClonesTheTreeAndItsInnerReferences) {
    Engine engine;
    // Never handed to the engine, so its objects do not wake and can serve as a pattern to copy
    // from.
    Scene templates("Templates");
    GameObject* car = templates.CreateGameObject("Car");
    car->tag = "Player";
    car->SetLayer(9);
    GameObject* wheel = templates.CreateGameObject("Wheel", car->transform());
    wheel->transform()->SetLocalPosition({1, 0, 2});
    GameObject* hidden = templates.CreateGameObject("Hidden", car->transform());
    hidden->SetActive(false);
    GameObject* world = engine.activeScene().CreateGameObject("World");
    Holder* holder = car->AddComponent<Holder>();
    holder->target = wheel->transform();
    holder->outside = world;

    // The position given applies to the root of the copy. The wheel keeps its local position and
    // so moves along with it.
    GameObject* clone = Instantiate(*car, Vector3(5, 0, 0), Quaternion::identity());
    EXPECT_EQ(clone->scene(), &engine.activeScene());
    EXPECT_EQ(clone->name, "Car");
    EXPECT_EQ(clone->tag, "Player");
    EXPECT_EQ(clone->layer(), 9);
    EXPECT_EQ(clone->transform()->position(), Vector3(5, 0, 0));
    // Counts both children, the inactive one included; a copy must not lose it or switch it on.
    ASSERT_EQ(clone->transform()->childCount(), 2);
    Transform* clonedWheel = clone->transform()->Find("Wheel");
    ASSERT_NE(clonedWheel, nullptr);
    EXPECT_EQ(clonedWheel->localPosition(), Vector3(1, 0, 2));
    EXPECT_FALSE(clone->transform()->Find("Hidden")->gameObject()->activeSelf());
    Holder* clonedHolder = clone->GetComponent<Holder>();
    EXPECT_EQ(clonedHolder->target.get(), clonedWheel) << "inner reference points into the clone";
    EXPECT_EQ(clonedHolder->outside.get(), world) << "outer reference kept";
    EXPECT_TRUE(clonedHolder->awoken());
    EXPECT_FALSE(holder->awoken()) << "the template is not live";

    SCOPED_TRACE("cloning an object under itself clones it once");
    // The new parent is part of the tree being copied. If the copy were picked up while still
    // being made, the cloning would feed on itself. The clone goes from 2 children to 3, and the
    // nested copy has the 2 there were before.
    GameObject* nested = Instantiate(*clone, clone->transform());
    EXPECT_EQ(clone->transform()->childCount(), 3);
    EXPECT_EQ(nested->transform()->childCount(), 2);
}

} // namespace
} // namespace crumple::test
