// Scenario script parsing: every step form, quoting, and the line named in errors.
#include <gtest/gtest.h>

#include "app/headless/script.hpp"

using namespace app;

// Feeds script text to parseScript and single lines to tokenize, and looks at the resulting steps
// or at the error; no game is run. A step carries its kind, its words in args, and its numbers in
// fields such as number, x or tolerance. Steps are indexed by their place among the steps, while
// their line counts every line of the text. On bad text parseScript returns false and the message
// begins with the line it stopped at.
TEST(ScriptParse, ReadsEveryStepFormAndSkipsCommentsAndBlankLines) {
  const char* text =
      "# a comment\n"
      "start 0_MainMenu\n"
      "\n"
      "wait 1.5   # trailing comment\n"
      "frames 10\n"
      "click BtnLevel 5\n"
      "press Crucible\n"
      "hold Crucible 1.3\n"
      "drag-to 0.5 0.2 -1\n"
      "release\n"
      "key back\n"
      "call LevelWin\n"
      "set pref M2Level 3\n"
      "set state sound false\n"
      "autopilot forge\n"
      "expect text CoinsText \"00:30\"\n"
      "expect button BtnLevel 5 disabled\n"
      "expect popup 3 shown\n"
      "expect ads interstitial 2\n"
      "expect file sword.dat24 exists\n";
  Script s;
  std::string err;
  ASSERT_TRUE(parseScript(text, s, err)) << err;
  // The text has 20 lines; the comment and the blank line give no step, which leaves 18.
  ASSERT_EQ(s.steps.size(), 18u);
  EXPECT_EQ(s.steps[0].kind, StepKind::Start);
  // The start step is first in the list but on the second line, since the comment above it counts
  // as a line.
  EXPECT_EQ(s.steps[0].line, 2);
  EXPECT_DOUBLE_EQ(s.steps[1].number, 1.5);
  EXPECT_EQ(s.steps[3].args, (std::vector<std::string>{"BtnLevel", "5"}));
  EXPECT_DOUBLE_EQ(s.steps[5].number, 1.3);
  EXPECT_DOUBLE_EQ(s.steps[6].z, -1);
  EXPECT_EQ(s.steps[10].kind, StepKind::SetPref);
  EXPECT_EQ(s.steps[10].args, (std::vector<std::string>{"M2Level", "3"}));
  EXPECT_EQ(s.steps[11].kind, StepKind::SetState);
  EXPECT_EQ(s.steps[13].expect, ExpectKind::Text);
  // The quotes are gone from the argument; they merely hold a token together.
  EXPECT_EQ(s.steps[13].args[1], "00:30");
  // The expected condition stays in args as the last word, behind the button's name and its index.
  EXPECT_EQ(s.steps[14].args, (std::vector<std::string>{"BtnLevel", "5", "disabled"}));
  // A popup is picked by number, so the 3 is found in number and not in args.
  EXPECT_DOUBLE_EQ(s.steps[15].number, 3);
  EXPECT_EQ(s.steps[16].expect, ExpectKind::Ads);
}

TEST(ScriptParse, ReadsTheStickMoveAndPoseSteps) {
  const char* text =
      "stick -0.5 1 2.5\n"
      "move Player 1 0 -3.5\n"
      "move Player Mud1\n"
      "expect field HealthBar Image.fillAmount 0.5 0.01\n"
      "expect field Pendulum1 Pendulum.working true\n"
      "expect position Player 0 0 12 0.5\n"
      "expect euler Pendulum1 0 0 270\n"
      "autopilot training\n";
  Script s;
  std::string err;
  ASSERT_TRUE(parseScript(text, s, err)) << err;
  ASSERT_EQ(s.steps.size(), 8u);
  EXPECT_EQ(s.steps[0].kind, StepKind::Stick);
  EXPECT_DOUBLE_EQ(s.steps[0].x, -0.5);
  EXPECT_DOUBLE_EQ(s.steps[0].y, 1);
  // The first two values are the push in x and y; the third, the duration, goes to number as it
  // does for wait and hold.
  EXPECT_DOUBLE_EQ(s.steps[0].number, 2.5);
  EXPECT_EQ(s.steps[1].kind, StepKind::Move);
  EXPECT_DOUBLE_EQ(s.steps[1].z, -3.5);
  // With one word after the name, move takes it as another object and keeps both in args; with
  // three numbers it fills x, y and z.
  EXPECT_EQ(s.steps[2].args, (std::vector<std::string>{"Player", "Mud1"}));
  EXPECT_EQ(s.steps[3].expect, ExpectKind::Field);
  // The value to compare comes first and an optional tolerance after it, here 0.5 and 0.01.
  EXPECT_DOUBLE_EQ(s.steps[3].tolerance, 0.01);
  // The expected value stays text at this stage, because the parser does not know the type of the
  // field; that is settled when the step runs.
  EXPECT_EQ(s.steps[4].args, (std::vector<std::string>{"Pendulum1", "Pendulum.working", "true"}));
  EXPECT_EQ(s.steps[5].expect, ExpectKind::Position);
  EXPECT_DOUBLE_EQ(s.steps[5].tolerance, 0.5);
  EXPECT_EQ(s.steps[6].expect, ExpectKind::Euler);
  EXPECT_DOUBLE_EQ(s.steps[6].z, 270);
  EXPECT_DOUBLE_EQ(s.steps[6].tolerance, 1e-3) << "the default tolerance";
  EXPECT_EQ(s.steps[7].kind, StepKind::Autopilot);
}

TEST(ScriptParse, QuotedTokensKeepBlanksAndEscapes) {
  std::vector<std::string> t;
  // The blank inside the quotes does not split the token, and the # outside them drops the rest of
  // the line.
  ASSERT_TRUE(tokenize("expect text nameText \"Long Sword\" # x", t));
  EXPECT_EQ(t, (std::vector<std::string>{"expect", "text", "nameText", "Long Sword"}));
  ASSERT_TRUE(tokenize(R"(expect text T "say \"hi\" \\ ok")", t));
  EXPECT_EQ(t.back(), R"(say "hi" \ ok)");
  EXPECT_FALSE(tokenize("expect text T \"open", t));
}

TEST(ScriptParse, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"start A\nfly away\n", "line 2: unknown step 'fly'"},
      {"wait soon\n", "line 1: wait SECONDS"},
      {"\n\nexpect ads nothing 1\n", "line 3: unknown ad kind 'nothing'"},
      {"expect popup x shown\n", "line 1: expect popup N shown|hidden"},
      {"expect file ../etc/passwd exists\n", "line 1: expect file takes a plain file name"},
      {"set pref Coins 99999999999\n", "line 1: set pref KEY VALUE"},
      {"key home\n", "line 1: key back"},
      {"expect text T \"open\n", "line 1: unterminated quote"},
      {"expect sky blue\n", "line 1: unknown check 'sky'"},
      {"stick 1.5 0 1\n", "line 1: stick X Y SECONDS"},
      {"stick 0 1\n", "line 1: stick X Y SECONDS"},
      {"move Player 1 2\n", "line 1: move NAME X Y Z | move NAME OTHER"},
      {"expect field Player health 1\n", "line 1: expect field NAME COMPONENT.FIELD"},
      {"expect field Player .health 1\n", "line 1: expect field NAME COMPONENT.FIELD"},
      {"expect field Bar Image.fillAmount 1 -0.1\n", "line 1: expect field: the tolerance"},
      {"expect position Player 1 2\n", "line 1: expect position NAME X Y Z [TOL]"},
      {"expect euler Pendulum1 0 0 x\n", "line 1: expect euler NAME X Y Z [TOL]"},
  };
  for (const auto& c : cases) {
    Script s;
    std::string err;
    EXPECT_FALSE(parseScript(c.text, s, err)) << c.text;
    // The search is for a part of the message, so wording after the given text may change without
    // breaking the case.
    EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
  }
}

TEST(ScriptParse, ReadsTheWritingStepsNegationsAndComparisons) {
  const char* text =
      "set field Player CharacterMotor.moveSpeed 2\n"
      "set active Hurdle1 off\n"
      "set tag Mud1 Hurdle\n"
      "expect not scene Training\n"
      "expect pref Coins > 100\n"
      "expect state Mode < 2\n"
      "expect not field HealthBar Image.fillAmount < 0.5\n"
      "expect rect Stick 60 130 340 340 2\n"
      "expect field Player CharacterHealth.maxHealth 100\n";
  Script s;
  std::string err;
  ASSERT_TRUE(parseScript(text, s, err)) << err;
  ASSERT_EQ(s.steps.size(), 9u);
  EXPECT_EQ(s.steps[0].kind, StepKind::SetField);
  EXPECT_EQ(s.steps[0].args, (std::vector<std::string>{"Player", "CharacterMotor.moveSpeed", "2"}));
  EXPECT_EQ(s.steps[1].kind, StepKind::SetActive);
  EXPECT_EQ(s.steps[2].kind, StepKind::SetTag);
  EXPECT_TRUE(s.steps[3].negated);
  EXPECT_EQ(s.steps[3].expect, ExpectKind::Scene);
  EXPECT_EQ(s.steps[4].compare, Compare::Greater);
  EXPECT_EQ(s.steps[4].args, (std::vector<std::string>{"Coins", "100"})) << "the value where an equal check has it";
  // A comparison needs a number, so the value is parsed here as well as kept as text in args.
  EXPECT_DOUBLE_EQ(s.steps[4].number, 100);
  EXPECT_EQ(s.steps[5].compare, Compare::Less);
  // The negation and the comparison are kept apart: "not ... < 0.5" stays Less with negated set,
  // and is not turned into another comparison.
  EXPECT_TRUE(s.steps[6].negated);
  EXPECT_EQ(s.steps[6].compare, Compare::Less);
  // The < sign is not put in args, so the value follows the object and the field at index 2.
  EXPECT_EQ(s.steps[6].args[2], "0.5");
  // The five numbers are x, y, width, height and tolerance, so 340 is the third and 2 the last.
  EXPECT_DOUBLE_EQ(s.steps[7].width, 340);
  EXPECT_DOUBLE_EQ(s.steps[7].tolerance, 2);
  // With no sign and no "not", a check defaults to a plain equality.
  EXPECT_EQ(s.steps[8].compare, Compare::Equal);
  EXPECT_FALSE(s.steps[8].negated);
}
