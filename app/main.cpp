#include <cstdio>
#include <string>

#include "app/options.hpp"
#include "engine/core/world.hpp"
#include "scenes/scenes.hpp"
#if defined(EF_HAS_WINDOW)
#include "app/desktop/desktop.hpp"
#endif

int main(int argc, char** argv) {
  app::Options opts;
  std::string error;
  switch (app::parseOptions(argc, argv, opts, error)) {
    case app::ParseResult::Help: std::fputs(app::usage().c_str(), stdout); return 0;
    case app::ParseResult::Error:
      std::fprintf(stderr, "emberforge: %s\n\n%s", error.c_str(), app::usage().c_str());
      return 2;
    case app::ParseResult::Ok: break;
  }
  ef::World world;
  world.random().reseed(opts.seed);
  world.scenes().setBuildList(scenes::buildList());
#if defined(EF_HAS_WINDOW)
  if (!opts.headless) return app::runWindow(world, opts);
#endif
  int64_t frames = opts.frames < 0 ? 60 : opts.frames;
  for (int64_t i = 0; i < frames; ++i) world.frame(1.0f / 60.0f);
#if defined(EF_HAS_WINDOW)
  if (!opts.screenshot.empty()) return app::renderHeadlessScreenshot(world, opts.screenshot);
#endif
  return 0;
}
