/*
 * Grades finished runs and keeps the better results in the stored preferences, with times as whole
 * milliseconds where 0 stands for no time. recordRun() grades first, then compares with what is
 * stored and writes only improvements.
 */
#include "game/training/course_record.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "game/state/player_prefs.hpp"

int32_t courseStars(int32_t timeMs, int32_t parMs) {
  if (timeMs <= 0) return 0;
  if (timeMs <= parMs) return 3;
  // In whole milliseconds, so a time exactly at the line earns it.
  if (double(timeMs) <= std::floor(double(parMs) * kTwoStarShare + 0.5)) return 2;
  return 1;
}

int32_t toMillis(double seconds) {
  // Written as a negation so that NaN ends here too, along with zero and negative times.
  if (!(seconds > 0)) return 0;
  double ms = std::floor(seconds * 1000.0 + 0.5);
  // The limit is tested before the cast, because converting a double beyond the int32_t range is
  // undefined.
  return ms >= double(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max() : int32_t(ms);
}

RunRecord recordRun(int level, int32_t runMs, int32_t parMs) {
  RunRecord r;
  r.runMs = std::max(runMs, 0);
  r.stars = courseStars(r.runMs, parMs);
  int32_t best = _PlayerPrefs::GetBestTime(level);
  r.bestMs = best > 0 ? best : 0;
  if (r.runMs <= 0) return r;
  if (r.bestMs == 0 || r.runMs < r.bestMs) {
    r.newBest = true;
    r.bestMs = r.runMs;
    _PlayerPrefs::SetBestTime(level, r.runMs);
  }
  // Checked apart from the best time, so each record rises on its own.
  if (r.stars > _PlayerPrefs::GetStars(level)) _PlayerPrefs::SetStars(level, r.stars);
  return r;
}

int32_t starsTotal() {
  int32_t total = 0;
  for (int level = 1; level <= kCourseCount; ++level) total += std::clamp(_PlayerPrefs::GetStars(level), 0, kMaxStars);
  return total;
}

std::string formatSeconds(int32_t ms) {
  char buf[32];
  int32_t hundredths = (std::max(ms, 0) + 5) / 10;
  // The padding keeps a leading zero: 5040 ms is 504 hundredths and prints as 5.04.
  std::snprintf(buf, sizeof buf, "%d.%02d", int(hundredths / 100), int(hundredths % 100));
  return buf;
}
