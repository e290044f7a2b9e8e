/*
 * Maps linear progress to eased progress with one closed formula per curve and no state between
 * calls. evaluateEase clamps its input and settles both ends first, which leaves the formulas the
 * inside of the range. Curves written as two halves have them meet at 0.5. easeName reads a table
 * that must stay in enum order.
 */
#include "engine/tween/ease.hpp"

#include <algorithm>
#include <cmath>

namespace ef {

namespace {

constexpr float kHalfPi = 1.57079632679489662f;
constexpr float kPiF = 3.14159265358979324f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of equal steepness, each moved to its own centre and raised. As n is d squared,
// the first reaches 1 at t = 1/d; the second is centred on 1.5/d with half width 0.5/d, so it
// rises 0.25 above its low point of 0.75 and touches 1 at both edges. Changing one constant alone
// opens a jump between arcs.
float outBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Repeated multiplication for p of 1 or more; p = 0 would give x, not 1. The p - 1 in inOutPow
// stays in range because its callers pass 2 to 5.
float ipow(float x, int p) {
  float r = x;
  for (int i = 1; i < p; ++i) r *= x;
  return r;
}

// Symmetric in-out from an "in" power curve: 2^(p-1) t^p, then its mirror.
float inOutPow(float t, int p) {
  // Both halves give 0.5 in the middle: for p = 3, 4 * 0.125 here and 1 - 1 * 0.5 below.
  if (t < 0.5f) return ipow(2.0f, p - 1) * ipow(t, p);
  return 1.0f - ipow(-2.0f * t + 2.0f, p) * 0.5f;
}

}  // namespace

float evaluateEase(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // Exact ends for every curve (elastic and expo would otherwise miss them by a hair).
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -(std::cos(kPiF * t) - 1.0f) * 0.5f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return inOutPow(t, 2);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - ipow(1.0f - t, 3);
    case Ease::InOutCubic: return inOutPow(t, 3);
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.0f - ipow(1.0f - t, 4);
    case Ease::InOutQuart: return inOutPow(t, 4);
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: return 1.0f - ipow(1.0f - t, 5);
    case Ease::InOutQuint: return inOutPow(t, 5);
    case Ease::InExpo: return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) * 0.5f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) * 0.5f;
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) * 0.5f
                      : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) * 0.5f;
    case Ease::InBack: return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      float u = t - 1.0f;
      return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      if (t < 0.5f) {
        float u = 2.0f * t;
        // At u = 1 the bracket is 1 and the result 0.5; the second half has u = -1 there and gives
        // (-1 + 2) * 0.5, the same value.
        return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) * 0.5f;
      }
      float u = 2.0f * t - 2.0f;
      return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) * 0.5f;
    }
    case Ease::InElastic: {
      // Period 0.3: one wiggle every 0.3 of the way; 2*pi/3 per tenth.
      constexpr float c = 2.0f * kPiF / 3.0f;
      // The 10.75 offset puts the sine at -pi/2 when t reaches 1, so the last swing arrives at 1.
      return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * c);
    }
    case Ease::OutElastic: {
      constexpr float c = 2.0f * kPiF / 3.0f;
      return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * c) + 1.0f;
    }
    case Ease::InOutElastic: {
      // The in-out form stretches the period by 1.5 (0.45).
      constexpr float c = 2.0f * kPiF / 4.5f;
      if (t < 0.5f) return -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c)) * 0.5f;
      return std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c) * 0.5f + 1.0f;
    }
    case Ease::InBounce: return 1.0f - outBounce(1.0f - t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - outBounce(1.0f - 2.0f * t)) * 0.5f : (1.0f + outBounce(2.0f * t - 1.0f)) * 0.5f;
  }
  // Reached only by a value outside the enum, which then behaves as Linear.
  return t;
}

const char* easeName(Ease ease) {
  // Indexed by the enum's value, so a curve added to Ease needs its name at the same position
  // here.
  static const char* const names[kEaseCount] = {
      "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",     "OutQuad",   "InOutQuad",   "InCubic",
      "OutCubic",  "InOutCubic", "InQuart",    "OutQuart",     "InOutQuart", "InQuint",   "OutQuint",    "InOutQuint",
      "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",      "OutBack",
      "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce",
  };
  int i = int(ease);
  return i >= 0 && i < kEaseCount ? names[i] : "?";
}

}  // namespace ef
