#pragma once
// Pieces the runner's steps (runner.cpp) and checks (checks.cpp) share.
//
//   boundButtonState(buttons)   how a player sees the best of the buttons bound to one
//                               operation: "shown", "disabled" or "hidden"
//   formatNumber(v)             as a script writes it (no "-0")

#include <string>
#include <vector>

namespace ef {
class Button;
}

namespace app {
[[nodiscard]] std::string boundButtonState(const std::vector<ef::Button*>& bound);
[[nodiscard]] std::string formatNumber(double v);
}  // namespace app
