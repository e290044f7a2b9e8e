// Easing curves against values worked out by hand from the textbook formulas (the elastic ones
// from the period-and-amplitude form, period 0.3 and 0.45 for in-out, amplitude 1).
#include <gtest/gtest.h>

#include <array>

#include "engine/tween/ease.hpp"

using namespace ef;

namespace {

// Compares evaluateEase with a fixed table and then checks both ends of each curve. The values in
// a row belong to five times that the first test repeats in its own array, so the two must keep
// the same order. The second test casts the numbers from 0 to kEaseCount - 1 to Ease, and so
// relies on the enum having no gaps. A curve that raises kEaseCount needs a row here, or the build
// stops.
struct EaseRow {
  Ease ease;
  std::array<float, 5> values;  // at t = 0.1, 0.25, 0.5, 0.75, 0.9
};

// Each row names its curve, so the order of rows does not matter. Related rows can be checked
// against each other: OutQuad at 0.1 is 1 - InQuad at 0.9, 1 - 0.81 = 0.19. Values outside 0 to 1
// are right for the back and elastic curves.
const EaseRow kTable[] = {
    {Ease::Linear, {0.1000000f, 0.2500000f, 0.5000000f, 0.7500000f, 0.9000000f}},
    {Ease::InSine, {0.0123117f, 0.0761205f, 0.2928932f, 0.6173166f, 0.8435655f}},
    {Ease::OutSine, {0.1564345f, 0.3826834f, 0.7071068f, 0.9238795f, 0.9876883f}},
    {Ease::InOutSine, {0.0244717f, 0.1464466f, 0.5000000f, 0.8535534f, 0.9755283f}},
    {Ease::InQuad, {0.0100000f, 0.0625000f, 0.2500000f, 0.5625000f, 0.8100000f}},
    {Ease::OutQuad, {0.1900000f, 0.4375000f, 0.7500000f, 0.9375000f, 0.9900000f}},
    {Ease::InOutQuad, {0.0200000f, 0.1250000f, 0.5000000f, 0.8750000f, 0.9800000f}},
    {Ease::InCubic, {0.0010000f, 0.0156250f, 0.1250000f, 0.4218750f, 0.7290000f}},
    {Ease::OutCubic, {0.2710000f, 0.5781250f, 0.8750000f, 0.9843750f, 0.9990000f}},
    {Ease::InOutCubic, {0.0040000f, 0.0625000f, 0.5000000f, 0.9375000f, 0.9960000f}},
    {Ease::InQuart, {0.0001000f, 0.0039062f, 0.0625000f, 0.3164062f, 0.6561000f}},
    {Ease::OutQuart, {0.3439000f, 0.6835938f, 0.9375000f, 0.9960938f, 0.9999000f}},
    {Ease::InOutQuart, {0.0008000f, 0.0312500f, 0.5000000f, 0.9687500f, 0.9992000f}},
    {Ease::InQuint, {0.0000100f, 0.0009766f, 0.0312500f, 0.2373047f, 0.5904900f}},
    {Ease::OutQuint, {0.4095100f, 0.7626953f, 0.9687500f, 0.9990234f, 0.9999900f}},
    {Ease::InOutQuint, {0.0001600f, 0.0156250f, 0.5000000f, 0.9843750f, 0.9998400f}},
    {Ease::InExpo, {0.0019531f, 0.0055243f, 0.0312500f, 0.1767767f, 0.5000000f}},
    {Ease::OutExpo, {0.5000000f, 0.8232233f, 0.9687500f, 0.9944757f, 0.9980469f}},
    {Ease::InOutExpo, {0.0019531f, 0.0156250f, 0.5000000f, 0.9843750f, 0.9980469f}},
    {Ease::InCirc, {0.0050126f, 0.0317542f, 0.1339746f, 0.3385622f, 0.5641101f}},
    {Ease::OutCirc, {0.4358899f, 0.6614378f, 0.8660254f, 0.9682458f, 0.9949874f}},
    {Ease::InOutCirc, {0.0101021f, 0.0669873f, 0.5000000f, 0.9330127f, 0.9898979f}},
    {Ease::InBack, {-0.0143142f, -0.0641366f, -0.0876975f, 0.1825903f, 0.5911720f}},
    {Ease::OutBack, {0.4088280f, 0.8174097f, 1.0876975f, 1.0641366f, 1.0143142f}},
    {Ease::InOutBack, {-0.0375186f, -0.0996818f, 0.5000000f, 1.0996818f, 1.0375186f}},
    {Ease::InElastic, {0.0019531f, -0.0055243f, -0.0156250f, 0.0883883f, -0.2500000f}},
    {Ease::OutElastic, {1.2500000f, 0.9116117f, 1.0156250f, 1.0055243f, 0.9980469f}},
    {Ease::InOutElastic, {0.0003392f, 0.0119694f, 0.5000000f, 0.9880306f, 0.9996608f}},
    {Ease::InBounce, {0.0118750f, 0.0273438f, 0.2343750f, 0.5273438f, 0.9243750f}},
    {Ease::OutBounce, {0.0756250f, 0.4726562f, 0.7656250f, 0.9726562f, 0.9881250f}},
    {Ease::InOutBounce, {0.0300000f, 0.1171875f, 0.5000000f, 0.8828125f, 0.9700000f}},
};

}  // namespace

TEST(Ease, EveryCurveMatchesItsFormulaAtFixedPoints) {
  static_assert(std::size(kTable) == size_t(kEaseCount), "one row per curve");
  const float ts[5] = {0.1f, 0.25f, 0.5f, 0.75f, 0.9f};
  for (const EaseRow& row : kTable) {
    SCOPED_TRACE(easeName(row.ease));
    // The table is rounded to seven decimals and the curves are computed in float, so a small
    // tolerance is needed.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(evaluateEase(row.ease, ts[i]), row.values[i], 2e-6f) << "t=" << ts[i];
  }
}

TEST(Ease, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOneAndClampsOutsideTheRange) {
  for (int i = 0; i < kEaseCount; ++i) {
    Ease e = Ease(i);
    SCOPED_TRACE(easeName(e));
    // Exact on purpose, since a tween has to land exactly on its target. The plain formula does
    // not always give this: InExpo follows 2^(10(t - 1)), which is about 0.001 at t = 0.
    EXPECT_EQ(evaluateEase(e, 0.0f), 0.0f);
    EXPECT_EQ(evaluateEase(e, 1.0f), 1.0f);
    // The time is clamped, not the result, so curves may still overshoot between 0 and 1.
    EXPECT_EQ(evaluateEase(e, -0.5f), 0.0f);
    EXPECT_EQ(evaluateEase(e, 1.5f), 1.0f);
  }
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}
