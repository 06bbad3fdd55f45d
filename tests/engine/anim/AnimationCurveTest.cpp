#include <gtest/gtest.h>

#include "engine/anim/AnimationCurve.h"

namespace {

using engine::AnimationCurve;

// The panel pop-in curve: keys at quarters with an overshoot.
AnimationCurve showCurve() {
  return AnimationCurve::fromPoints({{0, 0}, {0.25f, 1.25f}, {0.5f, 0.875f}, {0.75f, 1.0625f}, {1, 1}});
}

struct CurveCase {
  float x;
  float expected;
};

TEST(AnimationCurve, ValuesAtKeysBetweenKeysAndPastTheEnds) {
  AnimationCurve c = showCurve();
  // Between keys: a + (b - a)(3s^2 - 2s^3); s = 0.5 gives the midpoint, s = 0.25 gives 0.15625.
  const CurveCase cases[] = {
      {-1.0f, 0.0f},
      {0.0f, 0.0f},
      {0.25f, 1.25f},
      {0.5f, 0.875f},
      {0.75f, 1.0625f},
      {1.0f, 1.0f},
      {2.0f, 1.0f},
      {0.125f, 0.625f},
      {0.0625f, 1.25f * 0.15625f},
      {0.375f, 1.0625f},
      {0.3125f, 1.25f + (0.875f - 1.25f) * 0.15625f},
      {0.875f, 1.03125f},
  };
  for (const auto& k : cases) EXPECT_NEAR(c.evaluate(k.x), k.expected, 1e-6f) << "x=" << k.x;
}

TEST(AnimationCurve, EasesInAndOutOfEachKey) {
  // With zero tangents the slope is flat at both ends of a segment: tiny steps from a key barely
  // move the value, while the middle moves fastest.
  AnimationCurve c = AnimationCurve::fromPoints({{0, 1}, {0.25f, 1.25f}, {0.5f, 1.25f}, {1, 0}});
  EXPECT_NEAR(c.evaluate(0.001f), 1.0f, 1e-4f);
  EXPECT_NEAR(c.evaluate(0.499f), 1.25f, 1e-4f);
  EXPECT_FLOAT_EQ(c.evaluate(0.4f), 1.25f);  // a flat segment stays flat
  EXPECT_NEAR(c.evaluate(0.75f), 0.625f, 1e-6f);
  EXPECT_GT(c.evaluate(0.74f) - c.evaluate(0.76f), c.evaluate(0.51f) - c.evaluate(0.53f));
}

TEST(AnimationCurve, KeysAreKeptInTimeOrderWhateverTheInsertionOrder) {
  AnimationCurve c;
  c.addKey(1, 10);
  c.addKey(0, 0);
  c.addKey(0.5f, 20);
  ASSERT_EQ(c.length(), 3u);
  EXPECT_FLOAT_EQ(c.keys()[1].value, 20);
  EXPECT_FLOAT_EQ(c.evaluate(0.5f), 20);
  EXPECT_FLOAT_EQ(c.evaluate(0.25f), 10);
  EXPECT_FLOAT_EQ(c.endTime(), 1);
}

TEST(AnimationCurve, DegenerateCurves) {
  EXPECT_FLOAT_EQ(AnimationCurve{}.evaluate(0.3f), 0);
  AnimationCurve single = AnimationCurve::fromPoints({{2, 7}});
  EXPECT_FLOAT_EQ(single.evaluate(-5), 7);
  EXPECT_FLOAT_EQ(single.evaluate(9), 7);
  // Two keys at the same time form a step, never a division by zero.
  AnimationCurve step = AnimationCurve::fromPoints({{0, 0}, {1, 0}, {1, 5}, {2, 5}});
  EXPECT_NEAR(step.evaluate(0.999f), 0, 1e-6f);
  EXPECT_FLOAT_EQ(step.evaluate(1), 5);
  EXPECT_FLOAT_EQ(step.evaluate(1.5f), 5);
}

TEST(AnimationCurve, TangentsShapeTheSegment) {
  AnimationCurve ramp = AnimationCurve::linear(0, 0, 2, 4);
  for (float x : {0.0f, 0.3f, 1.0f, 1.7f, 2.0f}) EXPECT_NEAR(ramp.evaluate(x), 2 * x, 1e-5f) << x;
}

}  // namespace
