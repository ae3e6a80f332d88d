/*
 * Checks how triggers placed at fractions of a path fire as a position moves along it. The first
 * tests hand CheckTriggers a from and a to percent directly. The follower tests let a
 * SplineFollower turn speed or distance into such steps. Callbacks append to a log or raise a
 * counter, so both the number and the order of firings can be compared. A trigger remembers that
 * it has fired, and that state carries over from one check to the next until ResetTriggers, so the
 * order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/spline/PathSpline.h"
#include "engine/spline/SplineFollower.h"

using engine::PathSpline;
using engine::SplineFollower;
using engine::SplineTriggerHit;
using engine::SplineTriggerType;
using engine::SplineType;

namespace {

using Log = std::vector<std::string>;

// The points lie 20 and 30 units apart on the x axis, so the length is 50. Percent goes by
// distance and not by point index: 0.5 is 25 units along, not the middle point at 20.
PathSpline Straight50() {
    return PathSpline({{0.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}});
}

}  // namespace

TEST(SplineTrigger, ForwardOnlyFireOnceInPathOrder) {
    PathSpline path = Straight50();
    Log log;
    // The reference is kept because Find is called on the group after the checks have run.
    auto& group = path.AddTriggerGroup("Stage triggers");
    // The triggers are added as c, a, b, so the expected a, b, c can only come from sorting by
    // percent and not from insertion order. With no type or repeat argument, a trigger is forward
    // and fires once.
    group.AddTrigger("c", 0.7, [&] { log.push_back("c"); });
    group.AddTrigger("a", 0.2, [&] { log.push_back("a"); });
    group.AddTrigger("b", 0.5, [&] { log.push_back("b"); });

    EXPECT_EQ(path.CheckTriggers(0.0, 0.6), 2);
    EXPECT_EQ(log, (Log{"a", "b"}));
    EXPECT_EQ(path.CheckTriggers(0.6, 0.1), 0);  // backward: nothing
    EXPECT_EQ(path.CheckTriggers(0.1, 0.8), 1);  // a and b already fired
    EXPECT_EQ(log, (Log{"a", "b", "c"}));
    EXPECT_TRUE(group.Find("a")->HasFired());
    // A pass over the whole path returns 0 because the three triggers are already spent.
    EXPECT_EQ(path.CheckTriggers(0.0, 1.0), 0);

    // Resetting makes spent triggers eligible again, so the same full pass that just returned 0
    // now returns 3.
    path.ResetTriggers();
    std::vector<SplineTriggerHit> hits;
    EXPECT_EQ(path.CheckTriggers(0.0, 1.0, &hits), 3);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].Name, "a");
    EXPECT_EQ(hits[1].Name, "b");
    EXPECT_EQ(hits[2].Name, "c");
    EXPECT_DOUBLE_EQ(hits[2].Percent, 0.7);
}

TEST(SplineTrigger, OrderAcrossGroups) {
    PathSpline path = Straight50();
    Log log;
    path.AddTriggerGroup("one").AddTrigger("x", 0.4, [&] { log.push_back("x"); });
    path.AddTriggerGroup("two").AddTrigger("y", 0.3, [&] { log.push_back("y"); });
    // This goes into the first group after the second group exists. Sorted by percent the
    // crossings are y 0.3, z 0.35 and x 0.4, which mixes the groups; firing group by group would
    // put y last.
    path.TriggerGroups()[0].AddTrigger("z", 0.35, [&] { log.push_back("z"); });
    path.CheckTriggers(0.1, 0.5);
    EXPECT_EQ(log, (Log{"y", "z", "x"}));
}

TEST(SplineTrigger, ATriggerOnAStepBoundaryFiresInOneStepOnly) {
    PathSpline path = Straight50();
    int fired = 0;
    // The final false makes the trigger repeatable. A fire-once trigger would stay quiet on the
    // second check anyway and hide a double count at the boundary.
    path.AddTriggerGroup("g").AddTrigger("t", 0.2, [&] { ++fired; }, SplineTriggerType::Forward, false);
    // A forward step leaves out its start and includes its end: 0.2 belongs to 0.1 to 0.2 but not
    // to 0.2 to 0.3. Consecutive steps that share a boundary therefore count a trigger once.
    path.CheckTriggers(0.1, 0.2);
    EXPECT_EQ(fired, 1);  // reaching it counts
    path.CheckTriggers(0.2, 0.3);
    EXPECT_EQ(fired, 1);  // leaving it does not count again
    path.CheckTriggers(0.1, 0.3);
    EXPECT_EQ(fired, 2);  // a repeatable trigger fires on every crossing
}

TEST(SplineTrigger, TriggersAtTheEndsOfThePath) {
    PathSpline path = Straight50();
    Log log;
    auto& g = path.AddTriggerGroup("g");
    g.AddTrigger("start", 0.0, [&] { log.push_back("start"); });
    g.AddTrigger("end", 1.0, [&] { log.push_back("end"); });
    // The start of the path is the exception to leaving out the start of a step. No earlier step
    // could reach 0.0, so a step that begins there includes it.
    path.CheckTriggers(0.0, 0.01);
    EXPECT_EQ(log, (Log{"start"}));
    path.CheckTriggers(0.99, 1.0);
    EXPECT_EQ(log, (Log{"start", "end"}));
    // A step of zero length at the end adds nothing, so a walker standing at 1.0 does not keep
    // triggering.
    path.CheckTriggers(1.0, 1.0);
    EXPECT_EQ(log.size(), 2u);
}

TEST(SplineTrigger, DisabledGroupsAndTriggersAndOtherDirections) {
    PathSpline path = Straight50();
    Log log;
    auto& g = path.AddTriggerGroup("g");
    g.AddTrigger("fwd", 0.5, [&] { log.push_back("fwd"); });
    g.AddTrigger("back", 0.4, [&] { log.push_back("back"); }, SplineTriggerType::Backward);
    // Double fires in both directions, and the false lets it fire again on the way back.
    g.AddTrigger("both", 0.3, [&] { log.push_back("both"); }, SplineTriggerType::Double, false);
    // AddTrigger returns the new trigger, so its flag can be cleared in the same statement.
    g.AddTrigger("off", 0.35, [&] { log.push_back("off"); }).Enabled = false;
    // The forward step passes 0.3, 0.35, 0.4 and 0.5. Only "both" and "fwd" log, since "off" is
    // disabled and "back" wants the other direction.
    path.CheckTriggers(0.0, 0.6);
    EXPECT_EQ(log, (Log{"both", "fwd"}));
    // Going backward the order is by falling percent, so 0.4 comes before 0.3. "fwd" stays quiet
    // because of its direction.
    path.CheckTriggers(0.6, 0.0);
    EXPECT_EQ(log, (Log{"both", "fwd", "back", "both"}));
    path.TriggerGroups()[0].Enabled = false;
    // After the reset the triggers could fire again, so the log staying at 4 entries is due to the
    // disabled group alone.
    path.ResetTriggers();
    path.CheckTriggers(0.0, 1.0);
    EXPECT_EQ(log.size(), 4u);
}

TEST(SplineTrigger, CallbacksMayChangeTheTriggers) {
    PathSpline path = Straight50();
    Log log;
    // The callback enlarges both the group being checked and the list of groups while the check is
    // still running. The check must therefore cope with either one growing under it and still
    // reach "second" in the other group.
    path.AddTriggerGroup("g").AddTrigger("first", 0.1, [&] {
        log.push_back("first");
        path.TriggerGroups()[0].AddTrigger("added", 0.15, [&] { log.push_back("added"); });
        path.AddTriggerGroup("more");
    });
    path.AddTriggerGroup("h").AddTrigger("second", 0.2, [&] { log.push_back("second"); });
    path.CheckTriggers(0.0, 0.3);
    EXPECT_EQ(log, (Log{"first", "second"}));  // added mid-move: counts from the next move
    // The same range again: "first" and "second" are spent, and "added" at 0.15 now takes part.
    path.CheckTriggers(0.0, 0.3);
    EXPECT_EQ(log, (Log{"first", "second", "added"}));
    path.ClearTriggerGroups();
    EXPECT_TRUE(path.TriggerGroups().empty());
}

// ---- follower --------------------------------------------------------------------------------

TEST(SplineFollower, WalksAtConstantSpeed) {
    // "A path of length 50 with MoveSpeed 5: after 2 s of walking, traveledDist is 10 and the
    // target point is the one at 0.2 of the path."
    PathSpline path({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 40.0f}}, SplineType::Linear);
    ASSERT_NEAR(path.Length(), 50.0, 1e-9);
    SplineFollower follower(&path);
    follower.Speed = 5.0f;
    // 120 steps of 1/60 s at speed 5 make 10 units, which is exactly the corner between the 10 and
    // 40 unit legs. The tolerance of 1e-4 allows for float rounding summed over the steps.
    for (int i = 0; i < 120; ++i) follower.Update(1.0f / 60.0f);
    EXPECT_NEAR(follower.Distance(), 10.0, 1e-4);
    EXPECT_NEAR(follower.Percent(), 0.2, 1e-5);
    const glm::vec3 p = follower.Position();
    EXPECT_NEAR(p.x, 10.0f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
}

TEST(SplineFollower, StageTriggersFromProjectedPointsFireOnceInOrder) {
    // WalkableSpline: one forward-only, fire-once trigger per stage trigger, at the projection of
    // the trigger's world position onto the path.
    PathSpline path({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 10.0f}, {20.0f, 0.0f, 10.0f}});
    path.ClearTriggerGroups();
    auto& group = path.AddTriggerGroup("Stage triggers");
    Log begun;
    // Stage2 is listed before Stage1 on purpose, and the positions lie off the path. The order of
    // firing has to come from the projected percents.
    const std::vector<std::pair<std::string, glm::vec3>> stages = {
        {"Stage2", {11.5f, 0.0f, 6.0f}}, {"Stage1", {4.0f, 0.0f, -1.0f}}, {"Stage3", {18.0f, 0.0f, 12.0f}}};
    for (const auto& [name, pos] : stages) {
        // A structured binding cannot be captured by a lambda before C++20, so the name is copied.
        // The callback captures that copy by value because it runs long after this loop iteration
        // has ended.
        const std::string n = name;
        group.AddTrigger(n, path.Project(pos), [&begun, n] { begun.push_back(n); });
    }
    SplineFollower follower(&path);
    follower.Speed = 3.0f;
    Log fromFollower;
    // 1200 frames of 1/60 s are 20 s, enough for 60 units at speed 3. The straight legs between
    // the points add up to 30, which leaves ample room for a longer curve.
    for (int i = 0; i < 60 * 20; ++i) {
        follower.Update(1.0f / 60.0f);
        // LastCrossed covers just the latest step, so it has to be read after each Update or
        // crossings would be lost.
        for (const auto& hit : follower.LastCrossed()) fromFollower.push_back(hit.Name);
    }
    EXPECT_TRUE(follower.AtEnd());
    EXPECT_EQ(begun, (Log{"Stage1", "Stage2", "Stage3"}));
    EXPECT_EQ(fromFollower, begun);
    // Walking back and forth again fires nothing more.
    follower.Advance(-20.0);
    follower.Advance(20.0);
    EXPECT_EQ(begun.size(), 3u);
}

TEST(SplineFollower, ATriggerCrossedWithinOneStepFiresInThatStep) {
    PathSpline path = Straight50();
    int fired = 0;
    path.AddTriggerGroup("g").AddTrigger("t", 0.5, [&] { ++fired; });
    SplineFollower follower(&path, 0.49);
    EXPECT_EQ(follower.Advance(1.0), 1);  // 24.5 -> 25.5 units
    EXPECT_EQ(fired, 1);
    ASSERT_EQ(follower.LastCrossed().size(), 1u);
    EXPECT_EQ(follower.LastCrossed()[0].Name, "t");
    // 25.5 to 26.5 units crosses nothing, and the step replaces the previous crossings with an
    // empty list.
    EXPECT_EQ(follower.Advance(1.0), 0);
    EXPECT_TRUE(follower.LastCrossed().empty());
}

TEST(SplineFollower, ClampsAtTheEnds) {
    PathSpline path = Straight50();
    SplineFollower follower(&path);
    // 80 units from the start would pass the end at 50, so the position stops at percent 1. The
    // step of -100 that follows stops at 0 in the same way.
    follower.Advance(80.0);
    EXPECT_DOUBLE_EQ(follower.Percent(), 1.0);
    EXPECT_TRUE(follower.AtEnd());
    follower.Advance(-100.0);
    EXPECT_DOUBLE_EQ(follower.Percent(), 0.0);
    follower.SetDistance(25.0);
    EXPECT_NEAR(follower.Percent(), 0.5, 1e-12);
    follower.MoveTo(0.75);
    EXPECT_NEAR(follower.Distance(), 37.5, 1e-9);
    // A follower without a path accepts Advance and reports no crossings.
    engine::SplineFollower detached;
    EXPECT_EQ(detached.Advance(3.0), 0);
}

TEST(SplineFollower, LoopsAroundAClosedPath) {
    // The final true closes the square, so the side from the last point back to the first counts
    // as well: 4 sides of 10 give a length of 40.
    PathSpline ring({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 10.0f}},
                    SplineType::Linear, true);
    int laps = 0;
    // 0.05 of 40 is 2 units past the seam, so the trigger is crossed only after wrapping. It is
    // repeatable so that each forward lap can count.
    ring.AddTriggerGroup("g").AddTrigger("lap", 0.05, [&] { ++laps; }, SplineTriggerType::Forward, false);
    SplineFollower follower(&ring, 0.9);
    follower.Wrap = SplineFollower::WrapMode::Loop;
    follower.Advance(8.0);  // 36 -> 44 = 4 on the next lap
    EXPECT_NEAR(follower.Percent(), 0.1, 1e-9);
    EXPECT_EQ(laps, 1);
    // Exactly one lap: from 4 units around to 4 again, passing the trigger at 2 once, so laps goes
    // from 1 to 2.
    follower.Advance(40.0);
    EXPECT_NEAR(follower.Percent(), 0.1, 1e-9);
    EXPECT_EQ(laps, 2);
    follower.Advance(-40.0);  // backward: forward triggers stay quiet
    EXPECT_EQ(laps, 2);
    follower.TriggersEnabled = false;
    // The same full lap raised the count earlier; with triggers switched off it stays at 2.
    follower.Advance(40.0);
    EXPECT_EQ(laps, 2);
}

// A callback that moves on along the path checks the triggers again inside the outer check (a
// stage stopping the walker); the outer check then goes on with the crossings it found, in order.
TEST(SplineTrigger, ACallbackThatChecksAgainFiresTheInnerCrossingsFirstAndTheOuterOnesGoOn) {
    PathSpline path = Straight50();
    Log log;
    auto& g = path.AddTriggerGroup("g");
    g.AddTrigger("a", 0.2, [&] {
        log.push_back("a");
        path.CheckTriggers(0.6, 0.8);  // nested: fires e
        path.CheckTriggers(0.8, 0.95);  // nested again at the same depth: fires f
    });
    g.AddTrigger("b", 0.3, [&] { log.push_back("b"); });
    g.AddTrigger("c", 0.4, [&] {
        log.push_back("c");
        path.CheckTriggers(0.95, 1.0);  // nested from a later crossing: fires end
    });
    g.AddTrigger("e", 0.7, [&] { log.push_back("e"); });
    g.AddTrigger("f", 0.9, [&] { log.push_back("f"); });
    g.AddTrigger("end", 0.99, [&] { log.push_back("end"); });
    // The outer step finds a, b and c, and the result counts only those three. The nested
    // crossings e, f and end belong to the return values of the inner calls. b and c still firing
    // after two nested checks shows that those checks did not overwrite the outer list.
    EXPECT_EQ(path.CheckTriggers(0.1, 0.5), 3);
    EXPECT_EQ(log, (Log{"a", "e", "f", "b", "c", "end"}));
}
