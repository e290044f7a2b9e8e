#pragma once
// The records of the training courses: each course's best time and its stars, kept in the
// stored settings ("BestTime1".."BestTime10" in milliseconds, 0 for none; "Stars1".."Stars10",
// 0 to 3). A best only ever improves, and the stars of a course never go down.
//
//   courseStars(timeMs, parMs)      3 at or under the par, 2 at or under 1.35 x the par, 1 for
//                                   any other finish, 0 without one (timeMs <= 0)
//   toMillis(seconds)               a run's time as stored (rounded to the millisecond)
//   recordRun(level, runMs, parMs)  keeps a finished run: the new best and stars when they are
//                                   better; what the win panel shows comes back
//   starsTotal()                    the stars of all ten courses together
//   formatSeconds(ms)               "23.45" (two decimals, as the panels and the pilot print)

#include <cstdint>
#include <string>

inline constexpr int kCourseCount = 10;
inline constexpr int kMaxStars = 3;
inline constexpr double kTwoStarShare = 1.35;  // of the par

struct RunRecord {
  int32_t runMs = 0;     // this run's time
  int32_t bestMs = 0;    // the best after this run (0: none)
  int32_t stars = 0;     // this run's stars
  bool newBest = false;  // this run set the best (the first finish included)
};

[[nodiscard]] int32_t courseStars(int32_t timeMs, int32_t parMs);
[[nodiscard]] int32_t toMillis(double seconds);
RunRecord recordRun(int level, int32_t runMs, int32_t parMs);
[[nodiscard]] int32_t starsTotal();
[[nodiscard]] std::string formatSeconds(int32_t ms);
