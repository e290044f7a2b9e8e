// The 3D scale follows the frame times: down when frames run long, up when they are short,
// and, where the display paces frames, a try upward now and then that backs off when it fails.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/gl/render_scale.hpp"

using ef::gl::RenderScale;

namespace {

constexpr double kBudget = 1.0 / 60.0;

// Frames whose drawing takes `work` seconds at full resolution (it grows with the pixels);
// with `paced`, a frame never shows shorter than the budget.
void run(RenderScale& rs, int frames, double work, bool paced = false) {
  for (int i = 0; i < frames; ++i) {
    double s = work * double(rs.scale() * rs.scale());
    rs.frameDrawn(paced ? std::max(s, kBudget) : s);
  }
}

TEST(RenderScale, StepsDownWhileFramesRunLongAndBackUpWhenTheyAreShort) {
  RenderScale rs;
  rs.setBudget(kBudget);
  run(rs, 200, kBudget * 0.5);
  EXPECT_EQ(rs.scale(), 1.0f) << "short frames keep full resolution";
  run(rs, 400, kBudget * 1.8);
  EXPECT_LT(rs.scale(), 0.8f);
  EXPECT_LE(kBudget * 1.8 * rs.scale() * rs.scale(), kBudget * 1.05) << "it settles where frames fit";
  float settled = rs.scale();
  run(rs, 400, kBudget * 1.8);
  EXPECT_EQ(rs.scale(), settled) << "and stays there";
  run(rs, 400, kBudget * 0.4);
  EXPECT_EQ(rs.scale(), 1.0f) << "lighter frames bring it back";
  rs.frameDrawn(std::nan(""));
  EXPECT_EQ(rs.scale(), 1.0f);
}

TEST(RenderScale, OneLongFrameIsNotATrend) {
  RenderScale rs;
  rs.setBudget(kBudget);
  for (int i = 0; i < 300; ++i) rs.frameDrawn(i % 10 == 0 ? kBudget * 3 : kBudget * 0.5);
  EXPECT_EQ(rs.scale(), 1.0f);
}

TEST(RenderScale, PacedFramesTryUpwardAndBackOffWhenItFails) {
  RenderScale rs;
  rs.setBudget(kBudget);
  // The work fits at 0.85 but not at full resolution; the display never shows a frame shorter
  // than the budget, so only trying tells.
  double work = kBudget * 1.2;
  run(rs, 100, work, true);
  ASSERT_EQ(rs.scale(), 0.85f);
  int ups = 0, frames = 0, lastUp = 0, firstGap = 0, lastGap = 0;
  float before = rs.scale();
  for (; frames < 6000; ++frames) {
    run(rs, 1, work, true);
    if (rs.scale() > before) {
      if (ups == 1) firstGap = frames - lastUp;
      lastGap = frames - lastUp;
      lastUp = frames;
      ++ups;
    }
    before = rs.scale();
  }
  EXPECT_GE(ups, 3) << "it keeps trying";
  EXPECT_GT(lastGap, firstGap) << "each failed try waits longer";
  EXPECT_EQ(rs.scale(), 0.85f);
  // Once the work fits the budget at full resolution, a try succeeds and holds.
  run(rs, 2000, kBudget * 0.9, true);
  EXPECT_EQ(rs.scale(), 1.0f);
  rs.reset();
  EXPECT_EQ(rs.scale(), 1.0f);
}

}  // namespace
