/*
 * Routes each log line of the process to a single destination: the installed sink if there is one,
 * otherwise stderr. LogCapture builds on this by installing a sink that copies lines into its own
 * vector, so it shares that one slot with direct callers of setSink.
 */
#include "engine/core/log.hpp"

#include <cstdio>

namespace ef::log {
namespace {
// Everything the log keeps, for the whole process: where lines go and which reach the console.
struct State {
  Sink sink;
  Level minLevel = Level::Info;
};
// Being a function-local static, the state is built on first use, so code that logs during static
// initialisation finds it ready.
State& state() {
  static State s;
  return s;
}
}  // namespace

const char* levelName(Level level) {
  switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warn: return "warn";
    case Level::Error: return "error";
  }
  return "?";
}

void setSink(Sink sink) { state().sink = std::move(sink); }
void resetSink() { state().sink = nullptr; }
void setMinLevel(Level level) { state().minLevel = level; }

void write(Level level, std::string_view module, std::string_view message) {
  State& s = state();
  // A sink is asked before the level check, so it receives Debug lines even while the minimum is
  // Info.
  if (s.sink) {
    s.sink(level, module, message);
    return;
  }
  if (level < s.minLevel) return;
  std::fprintf(stderr, "%.*s: %.*s\n", int(module.size()), module.data(), int(message.size()), message.data());
}

}  // namespace ef::log

namespace ef {

LogCapture::LogCapture() {
  log::setSink([this](log::Level level, std::string_view module, std::string_view message) {
    lines_.push_back({level, std::string(module), std::string(message)});
  });
}

LogCapture::~LogCapture() { log::resetSink(); }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

int LogCapture::count(std::string_view text) const {
  int n = 0;
  // A line counts once, whether the text is part of its message or equals its whole module name.
  for (const auto& l : lines_)
    if (l.message.find(text) != std::string::npos || l.module == text) ++n;
  return n;
}

}  // namespace ef
