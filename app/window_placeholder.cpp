// Until the desktop front end lands: the window and the offscreen screenshot are not in this build.
#include <cstdio>

#include "app/front_ends.hpp"

namespace app {
int runWindow(ef::World&, const Options&) {
  std::fprintf(stderr, "emberforge: this build has no window front end; use --headless\n");
  return 1;
}
int renderHeadlessScreenshot(ef::World&, const std::string&, int, int) {
  std::fprintf(stderr, "emberforge: this build cannot draw screenshots\n");
  return 1;
}
}  // namespace app
