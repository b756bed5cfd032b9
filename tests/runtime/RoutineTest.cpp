/*
 * Checks coroutine routines that are driven by scene frames: when each kind of wait resumes, how
 * nested routines hand control back, and what ends a routine early. A routine runs at once up to
 * its first wait when started, and later frame updates resume it. Tests record frame numbers or
 * count steps, so a resume that comes one frame early or late shows up. Sentinels living inside
 * the coroutines reveal when a stopped routine's frame is destroyed. The last test drives a
 * RoutineSet by hand, with no scene.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/Routine.h"
#include "runtime/Scene.h"

namespace rt {
namespace {

constexpr float kStep = 1.0f / 30.0f;

// Sets a flag when destroyed, to see that a stopped routine's locals are released.
struct Sentinel {
    explicit Sentinel(bool* released) : released(released) {}
    ~Sentinel() { *released = true; }
    bool* released;
};

class RoutineTest : public ::testing::Test {
protected:
    RoutineTest() {
        node = scene.CreateNode("Owner");
        owner = node->AddComponent<Component>();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Update(kStep);
    }

    std::int64_t Frame() const { return scene.FrameCount(); }

    // Declared before the scene and so destroyed after it: routines still held by the scene keep a
    // pointer to this vector.
    std::vector<std::int64_t> record;
    Scene scene{"Test"};
    Node* node = nullptr;
    Component* owner = nullptr;
};

// State comes in as pointer parameters, which are copied into the coroutine frame and so remain
// usable after the call that created the routine has returned.
Routine RecordAfterSeconds(const Scene* scene, std::vector<std::int64_t>* record, float seconds) {
    co_await WaitSeconds{seconds};
    record->push_back(scene->FrameCount());
}

TEST_F(RoutineTest, WaitSecondsResumesExactlyOnTheFrame) {
    struct Case {
        float seconds;
        int frames;
    };
    // A wait ends on the first frame at which its time has passed: 0.15 s is 4.5 frames and takes
    // 5, and 0.01 s still takes 1. Rounding must not push an exact multiple, such as 0.3 s, from
    // frame 9 to 10.
    for (const Case c :
         {Case{0.3f, 9}, Case{1.0f, 30}, Case{0.2f, 6}, Case{0.15f, 5}, Case{2.0f, 60}, Case{0.01f, 1}}) {
        Frames(7);  // start somewhere other than frame 0
        const std::int64_t start = Frame();
        record.clear();
        owner->StartRoutine(RecordAfterSeconds(&scene, &record, c.seconds));
        // The three spare frames would expose a late resume or a second one.
        Frames(c.frames + 3);
        ASSERT_EQ(record.size(), 1u) << c.seconds;
        EXPECT_EQ(record[0], start + c.frames) << c.seconds << " s";
    }
}

// Starts a routine from inside Update, as game code does.
struct StartsInUpdate : Component {
    // Must be set before the first update, because calling an empty std::function throws.
    std::function<Routine()> make;
    // Doubles as the guard that makes Update start the routine only once; -1 means not started.
    std::int64_t startedAt = -1;
    void Update(float) override {
        if (startedAt >= 0) return;
        startedAt = GetScene()->FrameCount();
        StartRoutine(make());
    }
};

TEST_F(RoutineTest, WaitSecondsStartedDuringUpdateCountsFromThatFrame) {
    auto* starter = scene.CreateNode("Starter")->AddComponent<StartsInUpdate>();
    starter->make = [this] { return RecordAfterSeconds(&scene, &record, 0.3f); };
    Frames(20);
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0], starter->startedAt + 9);
}

Routine CountFrames(const Scene* scene, std::vector<std::int64_t>* record, int n, int times) {
    for (int i = 0; i < times; ++i) {
        co_await WaitFrames{n};
        record->push_back(scene->FrameCount());
    }
}

TEST_F(RoutineTest, WaitFramesAndNextFrame) {
    Frames(2);
    owner->StartRoutine(CountFrames(&scene, &record, 1, 3));
    Frames(5);
    // Two frames have passed at the start, so three waits of one frame end on 3, 4 and 5. The
    // count then stands at 7, and two waits of four frames end on 11 and 15.
    EXPECT_EQ(record, (std::vector<std::int64_t>{3, 4, 5}));

    record.clear();
    owner->StartRoutine(CountFrames(&scene, &record, 4, 2));
    Frames(10);
    EXPECT_EQ(record, (std::vector<std::int64_t>{11, 15}));
}

TEST_F(RoutineTest, StartedDuringUpdateFirstResumesNextFrame) {
    auto* starter = scene.CreateNode("Starter")->AddComponent<StartsInUpdate>();
    starter->make = [this] {
        // The lambda has no captures on purpose: captures live in the lambda object, a temporary
        // that is gone by the time the routine resumes, while parameters live in the coroutine
        // frame.
        return [](const Scene* s, std::vector<std::int64_t>* r) -> Routine {
            r->push_back(s->FrameCount());
            co_await NextFrame();
            r->push_back(s->FrameCount());
        }(&scene, &record);
    };
    Frames(3);
    // Ran at once in frame 1, then resumed in frame 2, never twice in frame 1.
    EXPECT_EQ(record, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(RoutineTest, WaitUntilIsTestedFromTheNextPass) {
    int calls = 0;
    bool open = true;  // already true when the wait begins
    auto routine = [](int* callsOut, bool* flag, const Scene* s, std::vector<std::int64_t>* r) -> Routine {
        co_await WaitUntil{[callsOut, flag] {
            ++*callsOut;
            return *flag;
        }};
        r->push_back(s->FrameCount());
    };
    owner->StartRoutine(routine(&calls, &open, &scene, &record));
    // Reaching the wait does not call the predicate, even though it would already return true; the
    // first test happens in the next frame.
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(record, (std::vector<std::int64_t>{1}));

    record.clear();
    open = false;
    calls = 0;
    owner->StartRoutine(routine(&calls, &open, &scene, &record));
    Frames(4);
    // Tested once per frame, in frames 2 to 5. The flag is then opened and the routine continues
    // in frame 6.
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(record.empty());
    open = true;
    Frames(1);
    EXPECT_EQ(record, (std::vector<std::int64_t>{6}));
}

Routine Inner(const Scene* scene, std::vector<std::string>* log) {
    log->push_back("inner start " + std::to_string(scene->FrameCount()));
    co_await WaitSeconds{0.1f};
    log->push_back("inner end " + std::to_string(scene->FrameCount()));
}

Routine Outer(const Scene* scene, std::vector<std::string>* log) {
    log->push_back("outer start " + std::to_string(scene->FrameCount()));
    // Awaiting a routine starts it immediately and suspends this one until it has ended.
    co_await Inner(scene, log);
    log->push_back("outer after " + std::to_string(scene->FrameCount()));
    co_await Inner(scene, log);
    co_await NextFrame();
    log->push_back("outer end " + std::to_string(scene->FrameCount()));
}

TEST_F(RoutineTest, NestedRoutineRunsAtOnceAndResumesItsCallerWhenItEnds) {
    std::vector<std::string> log;
    RoutineHandle h = owner->StartRoutine(Outer(&scene, &log));
    EXPECT_EQ(log, (std::vector<std::string>{"outer start 0", "inner start 0"}));
    Frames(10);
    // Each inner wait of 0.1 s takes 3 frames. The caller continues in the very frame its inner
    // routine ends, so the second one starts in frame 3 and ends in frame 6, and only the explicit
    // NextFrame moves the end to 7.
    EXPECT_EQ(log, (std::vector<std::string>{"outer start 0", "inner start 0", "inner end 3", "outer after 3",
                                             "inner start 3", "inner end 6", "outer end 7"}));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(owner->RunningRoutineCount(), 0u);
}

// The loop never ends by itself, so the sentinel's flag can be set only by destroying the
// suspended coroutine.
Routine HoldsSentinel(bool* released, int* steps) {
    Sentinel s(released);
    while (true) {
        ++*steps;
        co_await NextFrame();
    }
}

Routine NestedHoldsSentinel(bool* outerReleased, bool* innerReleased, int* steps) {
    Sentinel s(outerReleased);
    co_await HoldsSentinel(innerReleased, steps);
}

TEST_F(RoutineTest, StoppingByHandleReleasesLocalsAndNeverResumes) {
    bool outer = false, inner = false;
    int steps = 0;
    RoutineHandle h = owner->StartRoutine(NestedHoldsSentinel(&outer, &inner, &steps));
    Frames(3);
    // One step at the start plus one for each of the three frames. The count must still be 4 after
    // the stop.
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(h.IsRunning());
    owner->StopRoutine(h);
    // Stopping the outer routine has to destroy the nested one it is waiting for as well, so both
    // sentinels are released before StopRoutine returns.
    EXPECT_TRUE(outer);
    EXPECT_TRUE(inner);
    EXPECT_FALSE(h.IsRunning());
    Frames(3);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(owner->RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, OwnerDeactivatedOrDestroyedStopsItsRoutines) {
    Node* child = scene.CreateNode("Child", node);
    auto* childOwner = child->AddComponent<Component>();
    bool released = false, childReleased = false;
    int steps = 0, childSteps = 0;
    owner->StartRoutine(HoldsSentinel(&released, &steps));
    childOwner->StartRoutine(HoldsSentinel(&childReleased, &childSteps));
    Frames(2);

    node->SetActive(false);  // the child leaves the active hierarchy too
    EXPECT_TRUE(released);
    EXPECT_TRUE(childReleased);
    node->SetActive(true);
    Frames(2);
    // One step at the start and two in the first frames. Reactivating the node does not bring
    // stopped routines back, so the two later frames add nothing.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(childSteps, 3);

    released = false;
    owner->StartRoutine(HoldsSentinel(&released, &steps));
    node->Destroy();
    EXPECT_FALSE(released);  // destruction waits for the end of the frame
    Frames(1);
    EXPECT_TRUE(released);
}

// Unlike deactivating the node, disabling the component leaves its routines running: the count
// reaches 1 + 2 = 3 while it is disabled.
TEST_F(RoutineTest, DisablingTheComponentKeepsItsRoutines) {
    bool released = false;
    int steps = 0;
    owner->StartRoutine(HoldsSentinel(&released, &steps));
    owner->SetEnabled(false);
    Frames(2);
    EXPECT_FALSE(released);
    EXPECT_EQ(steps, 3);
    owner->StopAllRoutines();
    EXPECT_TRUE(released);
}

TEST_F(RoutineTest, InactiveNodeRefusesNewRoutines) {
    bool released = false;
    int steps = 0;
    node->SetActive(false);
    RoutineHandle h = owner->StartRoutine(HoldsSentinel(&released, &steps));
    EXPECT_FALSE(h.IsRunning());
    // The routine object is created before StartRoutine can refuse it, so zero steps also shows
    // that creating a routine does not run its body.
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(owner->RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, RoutineMayStopItselfOthersAndDestroyNodes) {
    bool otherReleased = false;
    int otherSteps = 0;
    RoutineHandle other = owner->StartRoutine(HoldsSentinel(&otherReleased, &otherSteps));
    RoutineHandle self;
    Node* victim = scene.CreateNode("Victim");
    bool victimReleased = false;
    int victimSteps = 0;
    victim->AddComponent<Component>()->StartRoutine(HoldsSentinel(&victimReleased, &victimSteps));
    int after = 0;

    auto routine = [](RoutineHandle* me, RoutineHandle* o, Node* v, int* afterOut) -> Routine {
        // This wait is needed because self is assigned only when StartRoutine returns; until then
        // the pointer leads to an empty handle.
        co_await NextFrame();
        o->Stop();
        v->Destroy();
        me->Stop();
        ++*afterOut;  // runs on until its next wait
        co_await NextFrame();
        ++*afterOut;
    };
    self = owner->StartRoutine(routine(&self, &other, victim, &after));
    Frames(3);
    EXPECT_TRUE(otherReleased);
    EXPECT_TRUE(victimReleased);
    // Only the increment before the second wait ran. Stopping itself cannot cut the routine off in
    // the middle of a step, but it is not resumed from the next wait.
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(self.IsRunning());
    EXPECT_EQ(owner->RunningRoutineCount(), 0u);
    EXPECT_EQ(scene.Find("Victim"), nullptr);
}

TEST_F(RoutineTest, RoutineStoppingItselfBeforeANestedWaitStartsNothing) {
    bool innerReleased = false;
    int innerSteps = 0;
    RoutineHandle self;
    auto routine = [](RoutineHandle* me, bool* released, int* steps) -> Routine {
        co_await NextFrame();
        me->Stop();
        // The call creates the inner routine, but as this one has already been stopped, awaiting
        // it must not run the body; the step count stays at 0.
        co_await HoldsSentinel(released, steps);
    };
    self = owner->StartRoutine(routine(&self, &innerReleased, &innerSteps));
    Frames(2);
    EXPECT_EQ(innerSteps, 0);
    EXPECT_FALSE(self.IsRunning());
    EXPECT_EQ(owner->RunningRoutineCount(), 0u);
}

TEST(RoutineSetTest, StandaloneSetCountsItsOwnTicksAndRoutineErrorsAreLogged) {
    std::vector<std::string> errors;
    // The sink refers to a local vector, so it must not remain installed after the test returns.
    Log::SetSink([&errors](LogLevel level, std::string_view m) {
        if (level == LogLevel::Error) errors.emplace_back(m);
    });
    RoutineSet set;
    int steps = 0;
    auto failing = [](int* s) -> Routine {
        ++*s;
        co_await NextFrame();
        ++*s;
        throw std::runtime_error("boom");
    };
    RoutineHandle h = set.Start(failing(&steps), 0.0);
    EXPECT_EQ(steps, 1);
    // The exception thrown during this tick does not escape to the caller. It ends the routine,
    // removes it from the set and is logged as a single error containing its message.
    set.Tick(0.1);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(set.Count(), 0u);
    // Removed before the ASSERT below, which returns from the test on failure and would otherwise
    // leave a sink pointing at a destroyed vector.
    Log::SetSink(nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

}  // namespace
}  // namespace rt
