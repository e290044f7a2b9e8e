#pragma once
// Module-tagged log lines ("CORE: ..."), with levels and a replaceable sink so that tests can
// capture what was logged.
//
//   log::info("CORE", "loaded ", name)     the parts are concatenated (engine/core/text.hpp)
//   log::setSink(fn) / log::resetSink()     redirect every line
//   LogCapture cap;  cap.contains("text")   RAII capture for tests

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/text.hpp"

namespace ef::log {

enum class Level { Debug, Info, Warn, Error };

using Sink = std::function<void(Level, std::string_view module, std::string_view message)>;

void setSink(Sink sink);
void resetSink();
void setMinLevel(Level level);
void write(Level level, std::string_view module, std::string_view message);
const char* levelName(Level level);

template <class... Parts>
std::string concat(const Parts&... parts) {
  return text::concat(parts...);
}

template <class... Parts>
void debug(std::string_view module, const Parts&... parts) {
  write(Level::Debug, module, concat(parts...));
}
template <class... Parts>
void info(std::string_view module, const Parts&... parts) {
  write(Level::Info, module, concat(parts...));
}
template <class... Parts>
void warn(std::string_view module, const Parts&... parts) {
  write(Level::Warn, module, concat(parts...));
}
template <class... Parts>
void error(std::string_view module, const Parts&... parts) {
  write(Level::Error, module, concat(parts...));
}

}  // namespace ef::log

namespace ef {

// Collects every line logged while it lives (and keeps them from reaching the console).
class LogCapture {
 public:
  struct Line {
    log::Level level;
    std::string module;
    std::string message;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  [[nodiscard]] bool contains(std::string_view text) const;
  [[nodiscard]] int count(std::string_view text) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
};

}  // namespace ef
