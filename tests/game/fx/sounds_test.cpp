// The game's sounds: every one present, deterministic, well-formed, and its loops without a seam.
#include "game/fx/sounds.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace ef;

TEST(Sounds, EverySoundIsDeterministicNormalisedAndCleanAtItsEnds) {
  game::sounds::registerAll();
  struct Case {
    std::string_view name;
    double minSeconds, maxSeconds;
  };
  const std::vector<Case> cases = {
      {"click", 0.02, 0.1},      {"thud", 0.15, 0.6},        {"metal-ring", 0.8, 2.5},  {"sizzle", 1.0, 4.0},
      {"pour", 1.0, 4.0},        {"fanfare", 1.0, 3.0},      {"music-loop", 6.0, 20.0}, {"page-turn", 0.2, 0.8},
      {"stone-break", 0.3, 1.0}, {"hit", 0.1, 0.5},          {"mud-squelch", 0.2, 0.8}, {"victory", 1.0, 3.0},
      {"limit-buzz", 0.3, 0.8},  {"fire-crackle", 2.0, 8.0}, {"sea", 4.0, 12.0},        {"wind", 4.0, 12.0},
      {"coin", 0.2, 1.0},
  };
  ASSERT_EQ(clips::names().size(), cases.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    ClipPtr clip = clips::named(c.name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, c.name);
    EXPECT_EQ(clip->sampleRate, clips::kSampleRate);
    EXPECT_GE(clip->length(), c.minSeconds);
    EXPECT_LE(clip->length(), c.maxSeconds);
    EXPECT_EQ(clips::named(c.name), clip) << "made once and shared";
    EXPECT_EQ(clips::synthesize(c.name)->samples, clip->samples) << "deterministic";

    const auto& s = clip->samples;
    float peak = 0, maxStep = 0;
    double energy = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      ASSERT_TRUE(std::isfinite(s[i]));
      peak = std::max(peak, std::fabs(s[i]));
      energy += double(s[i]) * s[i];
      if (i) maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 1]));
    }
    // Loud enough to hear, never clipping, and none much louder on average than the others.
    double rms = std::sqrt(energy / double(s.size()));
    EXPECT_GT(peak, 0.25f);
    EXPECT_LE(peak, 0.81f);
    EXPECT_GT(rms, 0.04);
    EXPECT_LE(rms, 0.201);
    if (clips::loops(c.name)) {
      // The wrap from the last sample to the first is no bigger a step than any inside.
      EXPECT_LE(std::fabs(s.front() - s.back()), maxStep);
    } else {
      EXPECT_LT(std::fabs(s.front()), 0.02f) << "no pop at the start";
      EXPECT_LT(std::fabs(s.back()), 0.02f) << "no pop at the end";
    }
  }
  EXPECT_EQ(game::sounds::click(), clips::named("click"));
  EXPECT_EQ(game::sounds::limitBuzz(), clips::named("limit-buzz"));
}
