/*
 * Steps tweens and sequences by hand through the current context's Manager, so the tests choose
 * how much time passes instead of waiting on a clock. A test builds its timeline, advances it,
 * then compares the animated floats and the order in which callbacks ran. The Manager is shared
 * between tests and the callbacks refer to test locals, so it is emptied before and after each
 * test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"

namespace wc::tween {
namespace {

using ::testing::ElementsAre;

class SequenceTest : public ::testing::Test {
 protected:
  void SetUp() override { Context::Current().Get<Manager>().KillAll(); }
  void TearDown() override { Context::Current().Get<Manager>().KillAll(); }
  // The tween reads and writes the caller's variable by reference, so v must live as long as the
  // tween may be updated. The end is an absolute value, not an offset.
  Tween Float(float& v, float end, float duration) {
    return To<float>([&v] { return v; }, [&v](float x) { v = x; }, end, duration);
  }
  // Time passes in whole steps, so Run(0.25f) makes five updates of 0.05 s and an uneven length is
  // rounded up. The 1e-4 margin keeps rounding error in t from adding one step too many.
  void Run(float seconds, float step = 0.05f) {
    for (float t = 0; t < seconds - 1e-4f; t += step) Context::Current().Get<Manager>().Update(step);
  }
};

// A callback that throws is logged with its cause: the sequence's later callbacks run, the tween completes
// and another tween in the same update is not held up.
TEST_F(SequenceTest, AFailingCallbackIsLoggedAndEverythingElseGoesOn) {
  LogCapture captured;
  std::vector<std::string> calls;
  float other = 0;
  Sequence s = DOTween::Sequence();
  s.AppendCallback([] { throw std::runtime_error("database or disk is full"); });
  s.AppendInterval(0.2f);
  s.AppendCallback([&] { calls.push_back("later"); });
  s.OnComplete([&] {
    calls.push_back("complete");
    throw std::runtime_error("still full");
  });
  Float(other, 1, 0.5f).SetEase(Ease::Linear).OnComplete([&] { calls.push_back("other"); });
  // Long enough for both: the sequence ends at 0.2 s and the separate tween at 0.5 s, which fixes
  // the order checked next.
  Run(0.6f);
  EXPECT_THAT(calls, ElementsAre("later", "complete", "other"));
  EXPECT_FLOAT_EQ(other, 1);
  // A failing appended callback is logged with the same OnComplete wording as the sequence's own
  // completion callback below.
  EXPECT_EQ(captured.Count("A tween's OnComplete callback failed: database or disk is full"), 1);
  EXPECT_EQ(captured.Count("A tween's OnComplete callback failed: still full"), 1);
}

TEST_F(SequenceTest, EaseOnTheSequenceBendsTheWholeTimelineNotEachMove) {
  // Two linear one-second moves: 0 -> 1, then 1 -> 2.
  float whole = 0, perMove = 0;
  // Sequence s has linear moves under one bent clock, while p leaves its clock at the linear
  // default and bends each move by itself.
  Sequence s = DOTween::Sequence();
  s.Append(Float(whole, 1, 1).SetEase(Ease::Linear));
  s.Append(Float(whole, 2, 1).SetEase(Ease::Linear));
  s.SetEase(Ease::OutQuad);
  Sequence p = DOTween::Sequence();
  p.Append(Float(perMove, 1, 1).SetEase(Ease::OutQuad));
  p.Append(Float(perMove, 2, 1).SetEase(Ease::OutQuad));

  Context::Current().Get<Manager>().Update(0.5f);
  // Timeline fraction 0.25 -> OutQuad 0.4375 of 2 s -> 0.875 s into the first move.
  EXPECT_NEAR(whole, 0.875f, 1e-4);
  // Half of p's first move under OutQuad: 1 - 0.5^2 = 0.75.
  EXPECT_NEAR(perMove, 0.75f, 1e-4);
  Context::Current().Get<Manager>().Update(0.5f);
  // Fraction 0.5 -> 0.75 of 2 s = 1.5 s: halfway through the second, linear, move.
  EXPECT_NEAR(whole, 1.5f, 1e-4);
  EXPECT_NEAR(perMove, 1.0f, 1e-4);
  // Brings the total to exactly 2 s, the end of both sequences, where the eased and uneased
  // timelines meet again.
  Context::Current().Get<Manager>().Update(1.0f);
  EXPECT_FLOAT_EQ(whole, 2);
  EXPECT_FLOAT_EQ(perMove, 2);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, JoinRunsBesideTheLastAppendAndIntervalsAndDelaysShiftWhatFollows) {
  float a = 0, b = 0, c = 0;
  std::vector<std::string> done;
  Sequence s = DOTween::Sequence();
  s.Append(Float(a, 1, 1).SetEase(Ease::Linear).OnComplete([&] { done.push_back("a"); }));
  s.Join(Float(b, 1, 0.5f).SetEase(Ease::Linear).OnComplete([&] { done.push_back("b"); }));
  s.AppendInterval(0.5f);
  s.Append(Float(c, 1, 1).SetEase(Ease::Linear).SetDelay(0.25f).OnComplete([&] { done.push_back("c"); }));
  s.OnComplete([&] { done.push_back("seq"); });
  // The joined b adds nothing because it is shorter than a: 1 + 0.5 interval + 0.25 delay + 1 =
  // 2.75.
  EXPECT_FLOAT_EQ(s.Duration(), 2.75f);

  Run(0.25f);
  EXPECT_NEAR(a, 0.25f, 1e-4);
  EXPECT_NEAR(b, 0.5f, 1e-4);
  Run(1.5f);  // 1.75 s: inside the interval and the delay, c not started
  EXPECT_FLOAT_EQ(a, 1);
  EXPECT_FLOAT_EQ(b, 1);
  EXPECT_FLOAT_EQ(c, 0);
  Run(0.5f);  // 2.25 s: half of c
  EXPECT_NEAR(c, 0.5f, 1e-4);
  // Reaches 2.85 s, past the end. Nested callbacks come in order of end time, b at 0.5 s before a
  // at 1 s, and the sequence's own comes last.
  Run(0.6f);
  EXPECT_THAT(done, ElementsAre("b", "a", "c", "seq"));
}

TEST_F(SequenceTest, CompleteJumpsToTheEndStateAndFiresOnlyItsOwnCallbackByDefault) {
  float x = 0, y = 5;
  int nested = 0, own = 0;
  Sequence s = DOTween::Sequence();
  s.Append(Float(x, 10, 1).OnComplete([&] { ++nested; }));
  s.Join(Float(y, -5, 0.5f));
  s.OnComplete([&] { ++own; });
  Context::Current().Get<Manager>().Update(0.1f);
  // Makes sure the move was under way, so that the jump below starts from the middle of the
  // animation.
  ASSERT_GT(x, 0);
  s.Complete();
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_FLOAT_EQ(y, -5);
  EXPECT_EQ(own, 1);
  EXPECT_EQ(nested, 0);
  EXPECT_FALSE(s.IsActive());
  s.Complete();  // a finished handle ignores further calls
  Context::Current().Get<Manager>().Update(1);
  EXPECT_EQ(own, 1);
}

TEST_F(SequenceTest, CompleteBeforeTheFirstUpdateCapturesStartValuesAndCanRunNestedCallbacks) {
  float x = 3;
  int nested = 0;
  Sequence s = DOTween::Sequence();
  s.Append(Float(x, 9, 1).OnComplete([&] { ++nested; }));
  // Passing true lets the nested OnComplete run as well. No update has happened yet, so the tween
  // has to start and finish inside this call.
  s.Complete(true);
  EXPECT_FLOAT_EQ(x, 9);
  EXPECT_EQ(nested, 1);
}

TEST_F(SequenceTest, CompletingTheOldAnimationBeforeStartingANewOneLeavesTheNewEndState) {
  // A switch flipped twice quickly: the first animation is completed, the second runs from its end.
  float colour = 0;
  Sequence first = DOTween::Sequence();
  first.Join(Float(colour, 1, 0.36f));
  Context::Current().Get<Manager>().Update(0.1f);
  // Puts colour on 1 and ends the first sequence, so that during the run below the second one
  // alone writes colour, going from 1 to 0.
  first.Complete();
  EXPECT_FLOAT_EQ(colour, 1);
  Sequence second = DOTween::Sequence();
  second.Join(Float(colour, 0, 0.36f));
  Run(0.4f);
  EXPECT_FLOAT_EQ(colour, 0);
}

TEST_F(SequenceTest, ZeroDurationSetsTheEndValueOnTheNextUpdate) {
  float v = 0;
  bool completed = false;
  Sequence s = DOTween::Sequence();
  s.Join(Float(v, 4, 0));
  s.OnComplete([&] { completed = true; });
  // An update of zero seconds is enough to finish a timeline of zero length, including its
  // OnComplete.
  Context::Current().Get<Manager>().Update(0.0f);
  EXPECT_FLOAT_EQ(v, 4);
  EXPECT_TRUE(completed);
}

TEST_F(SequenceTest, KillStopsWhereItIsWithoutCompleting) {
  float v = 0;
  int complete = 0, killed = 0;
  Tween t = Float(v, 1, 1).SetEase(Ease::Linear).OnComplete([&] { ++complete; }).OnKill([&] { ++killed; });
  Context::Current().Get<Manager>().Update(0.5f);
  t.Kill();
  // Would carry the tween past its end if it were still active; the value stays at 0.5 and
  // OnComplete stays silent.
  Context::Current().Get<Manager>().Update(1);
  EXPECT_NEAR(v, 0.5f, 1e-4);
  EXPECT_EQ(complete, 0);
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(Context::Current().Get<Manager>().ActiveCount(), 0u);
}

TEST_F(SequenceTest, DelaysAndDelayedCallsWaitTheirTime) {
  int calls = 0;
  DelayedCall(0.3f, [&] { ++calls; });
  Run(0.25f);
  EXPECT_EQ(calls, 0);
  // The total is now 0.35 s, past the 0.3 s delay; the 0.25 s before fell short of it.
  Run(0.1f);
  EXPECT_EQ(calls, 1);
}

TEST_F(SequenceTest, AStartedSequenceRefusesNewParts) {
  float a = 0, b = 0;
  Sequence s = DOTween::Sequence();
  s.Append(Float(a, 1, 1));
  Context::Current().Get<Manager>().Update(0.1f);
  // The first update has started the sequence, so this append is ignored and the duration stays 1
  // instead of growing to 2.
  s.Append(Float(b, 1, 1));
  EXPECT_FLOAT_EQ(s.Duration(), 1);
}

}  // namespace
}  // namespace wc::tween

namespace wc::tween {
namespace {

TEST(SequenceEndTest, ANestedTweenEndingWithItsSequenceFiresItsOnComplete) {
  // 0.55 + 0.5 does not sum back to 0.5 past the start in single precision.
  Context::Current().Get<Manager>().KillAll();
  float v = 0;
  bool nestedDone = false;
  Sequence s = DOTween::Sequence();
  s.AppendInterval(0.55f);
  // This tween ends at the same moment as the sequence, 1.05 s, so a rounding error at the end
  // must not cost it its last value or its callback.
  s.Append(To<float>([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 0.5f).OnComplete([&] { nestedDone = true; }));
  // The limit of 200 frames is about 3.3 s, so a sequence that never ends fails the checks below
  // instead of hanging the test.
  for (int i = 0; i < 200 && s.IsActive(); ++i) Context::Current().Get<Manager>().Update(1.0f / 60.0f);
  EXPECT_TRUE(nestedDone);
  EXPECT_FLOAT_EQ(v, 1.0f);
  Context::Current().Get<Manager>().KillAll();
}

}  // namespace
}  // namespace wc::tween
