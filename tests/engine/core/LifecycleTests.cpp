/*
 * Checks when an App runs the hooks of its components, and what destroying, deactivating and
 * finding objects do around a frame. Recorder components write lines such as "a.Update" to the
 * shared Journal, and the tests compare the positions and counts of those lines. The later tests
 * put the same question to the find and cast functions before and after a change, so an outdated
 * remembered answer shows up as a wrong count or pointer.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/core/App.h"

using coretest::EarlyRecorder;
using coretest::Journal;
using coretest::Recorder;

namespace {

// The test framework builds a new fixture, and with it a new App, for each test. The Journal is
// static and would carry lines over, so SetUp empties it.
struct Lifecycle : ::testing::Test {
    void SetUp() override { Journal::Lines().clear(); }
    engine::App app;
};

TEST_F(Lifecycle, AwakeAndEnableAtCreationStartBeforeFirstUpdate) {
    engine::SceneObject* o = app.CreateObject("A");
    auto* r = o->AddComponent<Recorder>();
    r->Label = "a";  // set after Awake ran, so the first hooks carry the default label
    EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    app.Frame();
    ASSERT_LT(Journal::IndexOf("a.Start"), Journal::IndexOf("a.Update"));
    EXPECT_EQ(Journal::Count("a.Start"), 1u);
    app.Frame();
    EXPECT_EQ(Journal::Count("a.Start"), 1u);
    // Two frames give two updates but one Start, so the component left the waiting list after its
    // first frame.
    EXPECT_EQ(Journal::Count("a.Update"), 2u);
}

TEST_F(Lifecycle, ExecutionOrderPutsEarlyComponentsFirstRegardlessOfCreation) {
    // The late component is created first on purpose: creation order alone would give the opposite
    // result.
    auto* late = app.CreateObject("Late")->AddComponent<Recorder>();
    late->Label = "late";
    auto* early = app.CreateObject("Early")->AddComponent<EarlyRecorder>();
    early->Label = "early";
    app.Frame();
    EXPECT_LT(Journal::IndexOf("early.Update"), Journal::IndexOf("late.Update"));
    EXPECT_LT(Journal::IndexOf("early.LateUpdate"), Journal::IndexOf("late.LateUpdate"));
}

// Components added while the lists are already running take their place by execution order,
// then by creation, among the ones there (a strip's joints join in play).
TEST_F(Lifecycle, ComponentsAddedInPlayJoinTheRunningListsInOrder) {
    // The label is set after AddComponent, so the Awake and OnEnable lines still carry the default
    // one; the test looks at later hooks only.
    auto add = [&](bool early, const char* label) {
        Recorder* r = early ? app.CreateObject(label)->AddComponent<EarlyRecorder>()
                            : app.CreateObject(label)->AddComponent<Recorder>();
        r->Label = label;
    };
    add(false, "late1");
    add(true, "early1");
    add(false, "late2");
    app.Frame();
    add(false, "late3");
    add(true, "early2");
    add(true, "early3");
    add(false, "late4");
    // This frame starts the four newcomers. The Journal is then cleared, so the next frame leaves
    // one line per hook and component, and positions can be compared directly.
    app.Frame();
    Journal::Lines().clear();
    app.Frame();
    const std::vector<std::string> order = {"early1", "early2", "early3", "late1", "late2", "late3", "late4"};
    for (const char* hook : {".Update", ".LateUpdate"}) {
        // Comparing neighbours is enough to prove the whole order, since "comes before" carries
        // along the chain.
        for (size_t i = 0; i + 1 < order.size(); ++i)
            EXPECT_LT(Journal::IndexOf(order[i] + hook), Journal::IndexOf(order[i + 1] + hook)) << order[i] << hook;
        // The count proves that each component really ran and that joining late did not enter it
        // twice.
        for (const std::string& label : order) EXPECT_EQ(Journal::Count(label + hook), 1u) << label << hook;
    }
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndHandlesThenReadNull) {
    engine::SceneObject* o = app.CreateObject("Victim");
    auto* r = o->AddComponent<Recorder>();
    r->Label = "v";
    engine::Ref<Recorder> ref(r);
    engine::Ref<engine::SceneObject> objRef(o);

    struct Killer : engine::Component {
        engine::Ref<engine::SceneObject> target;
        bool sawAliveAfterDestroy = false;
        void Update() override {
            // The handle reads null once the target is gone, so a further Update would not destroy
            // it again.
            if (target) {
                engine::Destroy(target.Get());
                sawAliveAfterDestroy = bool(target);
            }
        }
    };
    auto* k = app.CreateObject("Killer")->AddComponent<Killer>();
    k->target = objRef;
    app.Frame();
    EXPECT_TRUE(k->sawAliveAfterDestroy);  // still there during the frame
    // From here on the raw pointers o and r dangle; only the handles may be asked about the
    // victim.
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
    // OnDestroy runs after this frame's LateUpdate, once.
    EXPECT_LT(Journal::IndexOf("v.LateUpdate"), Journal::IndexOf("v.OnDestroy"));
    EXPECT_EQ(Journal::Count("v.OnDestroy"), 1u);
    // Destroying an enabled component disables it first, so cleanup in OnDisable can rely on
    // running before OnDestroy.
    EXPECT_LT(Journal::IndexOf("v.OnDisable"), Journal::IndexOf("v.OnDestroy"));
}

TEST_F(Lifecycle, DestroyingAParentDestroysChildrenAndComponentOnlyDestroyKeepsObject) {
    engine::SceneObject* parent = app.CreateObject("P");
    engine::SceneObject* child = app.CreateObject("C", &parent->GetTransform());
    auto* rc = child->AddComponent<Recorder>();
    rc->Label = "c";
    auto* extra = parent->AddComponent<Recorder>();
    extra->Label = "extra";
    engine::Ref<engine::SceneObject> childRef(child);

    app.Destroy(extra);
    app.Frame();
    EXPECT_TRUE(bool(engine::Ref<engine::SceneObject>(parent)));
    // The child still has its Recorder, so null also shows that GetComponent looks at the object
    // itself and not below it.
    EXPECT_EQ(parent->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(childRef);

    app.Destroy(parent);
    app.Frame();
    EXPECT_FALSE(childRef);
    // The child was never destroyed by name; its OnDestroy comes from the parent's destruction and
    // must run once.
    EXPECT_EQ(Journal::Count("c.OnDestroy"), 1u);
}

TEST_F(Lifecycle, DeactivatingAndReactivatingRunsDisableAndEnableOnly) {
    engine::SceneObject* o = app.CreateObject("A");
    o->AddComponent<Recorder>();
    app.Frame();
    // Clearing here drops the first Awake, OnEnable and Update, so the counts below cover exactly
    // one switch off and on.
    Journal::Lines().clear();
    o->SetActive(false);
    app.Frame();
    o->SetActive(true);
    app.Frame();
    EXPECT_EQ(Journal::Count("r.OnDisable"), 1u);
    EXPECT_EQ(Journal::Count("r.OnEnable"), 1u);
    EXPECT_EQ(Journal::Count("r.Awake"), 0u);
    EXPECT_EQ(Journal::Count("r.Update"), 1u);  // none while inactive
}

TEST_F(Lifecycle, ComponentOnInactiveObjectAwakesOnFirstActivation) {
    engine::SceneObject* o = app.CreateObject("A");
    // The object must be inactive before the component is added, or Awake would run inside
    // AddComponent.
    o->SetActive(false);
    o->AddComponent<Recorder>();
    app.Frame();
    EXPECT_EQ(Journal::Count("r.Awake"), 0u);
    o->SetActive(true);
    // No frame has run since SetActive, so Awake happens inside that call, while Start waits for
    // the next frame.
    EXPECT_EQ(Journal::Count("r.Awake"), 1u);
    app.Frame();
    EXPECT_EQ(Journal::Count("r.Start"), 1u);
}

// A component that cannot start yet waits over idle frames and starts on the first frame after the
// one change that lets it, whichever that change is.
TEST_F(Lifecycle, AWaitingComponentStartsOnTheFrameAfterWhatLetsIt) {
    // The three reasons a component may have to wait: its own object, an object above it, or its
    // own enabled flag.
    enum class Hold { InactiveObject, InactiveParent, Disabled };
    for (Hold hold : {Hold::InactiveObject, Hold::InactiveParent, Hold::Disabled}) {
        Journal::Lines().clear();
        engine::SceneObject* parent = app.CreateObject("P");
        engine::SceneObject* o = app.CreateObject("O", &parent->GetTransform());
        if (hold == Hold::InactiveObject) o->SetActive(false);
        // The object stays active itself and is held back by its parent alone, so the change that
        // frees it happens on another object.
        if (hold == Hold::InactiveParent) parent->SetActive(false);
        auto* r = o->AddComponent<Recorder>();
        // Awake has already run on the active object at this point; disabling holds back Start and
        // Update.
        if (hold == Hold::Disabled) r->SetEnabled(false);
        // This one starts normally in the first frame, so the waiting component must survive a
        // pass that starts others. Its own label keeps its Start out of the counts for "r".
        app.CreateObject("Other")->AddComponent<Recorder>()->Label = "other";
        for (int i = 0; i < 3; ++i) app.Frame();
        EXPECT_EQ(Journal::Count("r.Start"), 0u) << static_cast<int>(hold);
        if (hold == Hold::InactiveObject) o->SetActive(true);
        if (hold == Hold::InactiveParent) parent->SetActive(true);
        if (hold == Hold::Disabled) r->SetEnabled(true);
        app.Frame();
        EXPECT_EQ(Journal::Count("r.Start"), 1u) << static_cast<int>(hold);
        EXPECT_LT(Journal::IndexOf("r.Start"), Journal::IndexOf("r.Update")) << static_cast<int>(hold);
        // The recorder of this round must be gone before the next, or its updates would be written
        // under the same "r" label.
        app.DestroyImmediate(parent);
    }
}

TEST_F(Lifecycle, ComponentsAddedDuringUpdateJoinNextFrame) {
    struct Spawner : engine::Component {
        int spawned = 0;
        void Update() override {
            // The counter limits this to the first Update; without it each frame would add another
            // recorder and the counts of one would fail.
            if (spawned++ == 0) GetSceneObject()->AddComponent<Recorder>()->Label = "late";
        }
    };
    app.CreateObject("S")->AddComponent<Spawner>();
    app.Frame();
    EXPECT_EQ(Journal::Count("late.Update"), 0u);
    app.Frame();
    EXPECT_EQ(Journal::Count("late.Start"), 1u);
    EXPECT_EQ(Journal::Count("late.Update"), 1u);
}

TEST_F(Lifecycle, FixedStepsFollowTheAccumulator) {
    app.CreateObject("A")->AddComponent<Recorder>();
    // 1/60 s frames against a 0.02 s step: 5 steps in 6 frames.
    for (int i = 0; i < 6; ++i) app.Frame();
    // The remainder carries over between frames: the elapsed time is 0.017, 0.033, 0.05, 0.067,
    // 0.083 and 0.1 s, which makes 0, 1, 2, 3, 4 and 5 steps in total.
    EXPECT_EQ(Journal::Count("r.FixedUpdate"), 5u);
}

TEST_F(Lifecycle, FindObjectsOfTypeSkipsInactiveUnlessAsked) {
    app.CreateObject("A")->AddComponent<Recorder>();
    engine::SceneObject* b = app.CreateObject("B");
    b->AddComponent<Recorder>();
    b->SetActive(false);
    EXPECT_EQ(app.FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(app.FindObjectsOfType<Recorder>(true).size(), 2u);
    // The object has no children, so the match is its own component: the search includes the
    // object it starts from, and the flag applies to that object too.
    EXPECT_NE(b->GetComponentInChildren<Recorder>(true), nullptr);
    EXPECT_EQ(b->GetComponentInChildren<Recorder>(false), nullptr);
}

// Finds remember their answers between changes; every change below must show in the next answer.
TEST_F(Lifecycle, RememberedFindsFollowEveryChangeOfObjectsAndComponents) {
    // EarlyRecorder derives from Recorder, so both kinds are counted.
    auto found = [&](bool inactive = false) { return app.FindObjectsOfType<Recorder>(inactive).size(); };
    engine::SceneObject* a = app.CreateObject("A");
    // Asking before there is a match makes "none" the remembered answer, which the next
    // AddComponent must overturn.
    EXPECT_EQ(app.FindObjectOfType<Recorder>(), nullptr);
    auto* first = a->AddComponent<Recorder>();
    EXPECT_EQ(app.FindObjectOfType<Recorder>(), first);

    engine::SceneObject* parent = app.CreateObject("Parent");
    engine::SceneObject* child = app.CreateDetached("Child", &parent->GetTransform(), nullptr);
    child->AddComponent<EarlyRecorder>();
    EXPECT_EQ(found(true), 1u) << "not adopted yet";
    app.Adopt({child});
    EXPECT_EQ(found(), 2u);
    // The child's own flag is untouched; it drops out because an object above it is inactive.
    parent->SetActive(false);
    EXPECT_EQ(found(), 1u);
    EXPECT_EQ(found(true), 2u);
    parent->SetActive(true);
    // The vector starts with three null entries and must end with two, so the call replaces old
    // content instead of appending.
    std::vector<Recorder*> list{nullptr, nullptr, nullptr};
    app.CollectObjectsOfType(list);
    EXPECT_EQ(list.size(), 2u);

    app.Destroy(first);
    EXPECT_EQ(found(), 1u) << "a destroyed component is no longer found, even before the frame ends";
    app.Frame();
    // The child goes with its parent at once, without a frame, and its EarlyRecorder was the last
    // match.
    app.DestroyImmediate(parent);
    EXPECT_EQ(found(true), 0u);

    // One object: the remembered GetComponent answer, "none" included, follows adds and removals.
    engine::SceneObject* o = app.CreateObject("O");
    EXPECT_EQ(o->GetComponent<EarlyRecorder>(), nullptr);
    auto* plain = o->AddComponent<Recorder>();
    auto* early = o->AddComponent<EarlyRecorder>();
    EXPECT_EQ(o->GetComponent<EarlyRecorder>(), early);
    // Both components match Recorder, and the one added first wins. Once it is gone the answer
    // must move on to the other.
    EXPECT_EQ(o->GetComponent<Recorder>(), plain);
    app.Destroy(plain);
    // This differs from the app-wide finds, which drop a component as soon as it is marked for
    // destruction.
    EXPECT_EQ(o->GetComponent<Recorder>(), plain) << "found until the end of the frame it was destroyed in";
    app.Frame();
    EXPECT_EQ(o->GetComponent<Recorder>(), early);
}

// The finds keep their answers per type while other types change; each of these must still show.
TEST_F(Lifecycle, RememberedFindsFollowChangesOfNewClassesAndLongRunsOfOtherChanges) {
    struct Unrelated : engine::Component {};
    struct LateRecorder : Recorder {};  // first met after the lists were filled
    auto count = [&](bool inactive) { return app.FindObjectsOfType<Recorder>(inactive).size(); };
    engine::SceneObject* a = app.CreateObject("A");
    a->AddComponent<Recorder>();
    EXPECT_EQ(count(false), 1u);
    // The active-only and the include-inactive answers are both asked for here, so both are
    // already filled when the changes begin.
    EXPECT_EQ(count(true), 1u);
    EXPECT_EQ(app.FindObjectOfType<Unrelated>(), nullptr);

    // Many changes of another class between two asks, far more than the change log holds.
    std::vector<engine::SceneObject*> others;
    for (int i = 0; i < 5000; ++i) {
        others.push_back(app.CreateObject("U"));
        others.back()->AddComponent<Unrelated>();
    }
    EXPECT_EQ(count(false), 1u);
    engine::SceneObject* b = app.CreateObject("B");
    auto* late = b->AddComponent<LateRecorder>();
    // The second long run comes after the new class joined, so its arrival lies 5000 changes back
    // by the time of the next ask.
    for (int i = 0; i < 5000; ++i) others[static_cast<size_t>(i)]->SetActive(false);
    EXPECT_EQ(count(false), 2u) << "a class the list never met, then a long run of other changes";
    EXPECT_EQ(app.FindObjectsOfType<Unrelated>(true).size(), 5000u);
    EXPECT_EQ(app.FindObjectOfType<Unrelated>(), nullptr);

    b->SetActive(false);
    EXPECT_EQ(count(false), 1u);
    EXPECT_EQ(count(true), 2u);
    others[0]->SetActive(true);
    EXPECT_NE(app.FindObjectOfType<Unrelated>(), nullptr);
    app.Destroy(late);
    // No frame has run since Destroy; what remains is the Recorder on the first object.
    EXPECT_EQ(count(true), 1u);
    // A component attached to an adopted object without its hooks (as a loader does).
    a->AttachComponent(std::make_unique<LateRecorder>(), false);
    EXPECT_EQ(count(true), 2u);
}

}  // namespace

namespace {

struct IFirst {
    virtual ~IFirst() = default;
    // The different values, 1 here and 2 in ISecond, show which interface a pointer really
    // reaches.
    int first = 1;
};
struct ISecond {
    virtual ~ISecond() = default;
    int second = 2;
};
// The interfaces sit at different offsets in each class, so a remembered cast that took one
// class's offset for another would point into the wrong bytes.
struct BothAB : engine::Component, IFirst, ISecond {};
struct BothBA : engine::Component, ISecond, IFirst {};
struct OnlySecond : engine::Component, ISecond {};
// Implements neither interface, so casts to them must give null, and that answer has to be
// remembered correctly as well.
struct Plain : engine::Component {};

// Casts and the finds built on them agree with dynamic_cast for every class, asked again and again.
TEST_F(Lifecycle, RememberedCastsAgreeWithDynamicCastForEveryClass) {
    engine::SceneObject* o = app.CreateObject("O");
    // The order matters, as the checks below use positions: 0 has no interface, 1 and 3 have both,
    // 2 has ISecond alone.
    std::vector<engine::Component*> comps{o->AddComponent<Plain>(), o->AddComponent<BothBA>(), o->AddComponent<OnlySecond>(),
                                          o->AddComponent<BothAB>()};
    // The first round can fill the remembered casts and the later ones read them back; mixing the
    // classes within a round exposes an answer kept for the wrong class.
    for (int round = 0; round < 3; ++round)
        for (engine::Component* c : comps) {
            EXPECT_EQ(engine::ComponentCast<IFirst>(c), dynamic_cast<IFirst*>(c)) << typeid(*c).name();
            EXPECT_EQ(engine::ComponentCast<ISecond>(c), dynamic_cast<ISecond*>(c)) << typeid(*c).name();
            EXPECT_EQ(engine::ComponentCast<const ISecond>(c), dynamic_cast<const ISecond*>(c)) << typeid(*c).name();
            EXPECT_EQ(engine::ComponentCast<BothAB>(c), dynamic_cast<BothAB*>(c)) << typeid(*c).name();
        }
    EXPECT_EQ(engine::ComponentCast<IFirst>(nullptr), nullptr);
    // Plain comes first but has no IFirst, so the first match is the component at position 1.
    EXPECT_EQ(o->GetComponent<IFirst>(), dynamic_cast<IFirst*>(comps[1]));
    // ASSERT stops the test here on a wrong size, because the lines below index element 2.
    ASSERT_EQ(o->GetComponents<ISecond>().size(), 3u);
    EXPECT_EQ(o->GetComponents<ISecond>()[2]->second, 2);
    EXPECT_EQ(o->GetComponents<ISecond>()[2], dynamic_cast<ISecond*>(comps[3]));
    EXPECT_EQ(o->GetComponentInChildren<IFirst>()->first, 1);
}

}  // namespace
