// The step case tables (tests/scenarios/steps/*.cases), played by the headless runner in-process;
// tests/web/play.js plays the same tables through the page's script player.
//
// A table is plain text, one case a line, `#` lines are comments:
//   before: STEP                 played first, in order, on a fresh game and data folder (all
//                                must pass)
//   STATUS STEP [ ; STEP ...]  [=> TEXT]
//                                the steps played as one script, in order, on the same game as
//                                the cases before it; STATUS is the runner's status (0, 1, 2),
//                                TEXT a part of what it printed (errors name the script's line)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/headless/script.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

struct Case {
  int line = 0;
  int status = 0;
  std::string script, text;
};

struct Table {
  std::string before;
  std::vector<Case> cases;
};

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Steps split at " ; " become the lines of one script.
std::string scriptOf(const std::string& steps) {
  std::string out, rest = steps;
  for (size_t at; (at = rest.find(" ; ")) != std::string::npos; rest = rest.substr(at + 3))
    out += trim(rest.substr(0, at)) + "\n";
  return out + trim(rest) + "\n";
}

Table readTable(const std::filesystem::path& file) {
  Table t;
  std::ifstream in(file);
  std::string raw;
  for (int n = 1; std::getline(in, raw); ++n) {
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("before:", 0) == 0) {
      t.before += trim(line.substr(7)) + "\n";
      continue;
    }
    Case c;
    c.line = n;
    size_t sp = line.find(' ');
    c.status = std::stoi(line.substr(0, sp));
    std::string steps = sp == std::string::npos ? "" : line.substr(sp + 1);
    if (size_t arrow = steps.find(" => "); arrow != std::string::npos) {
      c.text = trim(steps.substr(arrow + 4));
      steps = steps.substr(0, arrow);
    }
    c.script = scriptOf(trim(steps));
    t.cases.push_back(c);
  }
  return t;
}

std::vector<std::string> tableNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(std::string(EF_SOURCE_DIR) + "/tests/scenarios/steps"))
    if (e.path().extension() == ".cases") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class StepCases : public testing_support::GameTest, public ::testing::WithParamInterface<std::string> {
 protected:
  // As the program would: a script that does not parse ends with status 2 and says why.
  int playCase(const std::string& text, std::string& said) {
    app::Script script;
    std::string error;
    if (!app::parseScript(text, script, error)) {
      said = error;
      return 2;
    }
    out.str("");
    err.str("");
    int status = runner->run(script);
    said = out.str() + err.str();
    return status;
  }
};

}  // namespace

TEST_P(StepCases, EachCaseEndsWithItsStatusAndSaysWhy) {
  auto file = std::filesystem::path(EF_SOURCE_DIR) / "tests/scenarios/steps" / (GetParam() + ".cases");
  Table t = readTable(file);
  ASSERT_FALSE(t.cases.empty()) << file;
  ASSERT_EQ(play(t.before), 0) << lastError();
  for (const Case& c : t.cases) {
    std::string said;
    int got = playCase(c.script, said);
    EXPECT_EQ(got, c.status) << GetParam() << ".cases:" << c.line << "\n" << c.script << said;
    EXPECT_NE(said.find(c.text), std::string::npos)
        << GetParam() << ".cases:" << c.line << " should say \"" << c.text << "\", said: " << said;
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, StepCases, ::testing::ValuesIn(tableNames()),
                         [](const ::testing::TestParamInfo<std::string>& table) { return table.param; });
