#pragma once
// Easing curves: progress t in [0, 1] to eased progress (0 at 0, 1 at 1; Back and Elastic leave
// [0, 1] on the way). The usual families in their usual forms; out-elastic has period 0.3 and
// amplitude 1, back overshoots by 1.70158.
//
//   evaluateEase(Ease::OutBounce, 0.5f)   eased progress (t is clamped to [0, 1])
//   easeName(Ease::OutQuad)               "OutQuad", for logs and test names
//   kDefaultEase                          OutQuad: what a tween uses when none is named

#include <cstdint>

namespace ef {

enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr int kEaseCount = int(Ease::InOutBounce) + 1;

[[nodiscard]] float evaluateEase(Ease ease, float t);
[[nodiscard]] const char* easeName(Ease ease);

}  // namespace ef
