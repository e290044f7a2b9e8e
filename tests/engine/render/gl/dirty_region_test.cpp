// The rectangles a kept frame draws again: overlapping ones merge, distant ones stay apart (two
// small passes beat one that spans the screen between them), and there are never too many.
#include <gtest/gtest.h>

#include "engine/render/gl/renderer_impl.hpp"

using ef::gl::DirtyRegion;
using ef::gl::PixelRect;

TEST(DirtyRegion, MergesWhatOverlapsAndKeepsDistantPartsApart) {
  DirtyRegion d;
  d.add({0, 0, 0, 10});  // empty: nothing
  EXPECT_TRUE(d.empty());
  d.add({10, 10, 50, 50});
  d.add({40, 40, 80, 80});  // overlaps: one rectangle, little larger than the two
  ASSERT_EQ(d.rects.size(), 1u);
  EXPECT_EQ(d.rects[0].x0, 10);
  EXPECT_EQ(d.rects[0].y1, 80);
  d.add({900, 1800, 1000, 1900});  // a corner away: its own
  EXPECT_EQ(d.rects.size(), 2u);
  EXPECT_EQ(d.area(), 70LL * 70 + 100LL * 100);
  // Many scattered pieces end up as at most four rectangles that still cover every one.
  const PixelRect pieces[] = {
      {100, 900, 120, 920}, {500, 100, 520, 120}, {800, 600, 820, 620}, {300, 1500, 320, 1520}, {1000, 50, 1020, 70}};
  for (const PixelRect& p : pieces) d.add(p);
  EXPECT_LE(d.rects.size(), DirtyRegion::kMostRects);
  for (const PixelRect& p : pieces) {
    bool covered = false;
    for (const PixelRect& r : d.rects)
      covered = covered || (r.x0 <= p.x0 && r.y0 <= p.y0 && r.x1 >= p.x1 && r.y1 >= p.y1);
    EXPECT_TRUE(covered) << p.x0 << "," << p.y0;
  }
}
