/*
 * Turns script text into a list of Step records and stops at the first line it can't accept.
 * parseScript cuts the text into lines, tokenize splits each into words, and the step word picks
 * the branch that checks the arguments and fills the Step; set and expect lines go on to parseSet
 * and parseExpect, which also narrow the argument list. Numbers are converted here, while names of
 * objects, fields and operations stay text, since no world is at hand to look them up in. A last
 * pass adds up the timed steps.
 */
#include "app/headless/script.hpp"

#include "app/options.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {

bool tokenize(const std::string& line, std::vector<std::string>& tokens) {
  tokens.clear();
  size_t i = 0, n = line.size();
  while (i < n) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Reached just at the start of a token: `a#b` stays one token, while `a #b` ends after a.
    if (c == '#') break;
    std::string tok;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        char d = line[i++];
        // A backslash before any other character is kept as it stands, so "a\n" typed in a script
        // is the three characters a, backslash and n.
        if (d == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) {
          tok += line[i++];
        } else if (d == '"') {
          closed = true;
          break;
        } else {
          tok += d;
        }
      }
      if (!closed) return false;
    } else {
      while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') tok += line[i++];
    }
    // An empty pair of quotes still pushes an empty token. A quoted token ends at its closing
    // quote, so "a"b makes two tokens, a and b.
    tokens.push_back(std::move(tok));
  }
  return true;
}

namespace {

// The whole string has to be a number: 5s is refused because strtod stops before the s. isfinite
// turns away inf, nan and values too large for a double, such as 1e999. v may be overwritten even
// when the answer is false.
bool toNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(v);
}

// from_chars is stricter than strtod: leading blanks, a plus sign, 3.0 and values past 64 bits all
// fail, the last through r.ec and 3.0 because r.ptr stops at the point.
bool toInt(const std::string& s, long long& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Steps run frame by frame; beyond a day of game time a step never ends in practice.
std::string tooLong(const std::string& step) {
  return step + " is longer than a day of game time (" + std::to_string(kMaxSeconds) + " s, " +
         std::to_string(kMaxFrames) + " frames)";
}

// Ties a line number to the caller's error string, which is held by reference and must outlive the
// parser. fail returns false so that a check can report and leave in one return statement.
struct LineParser {
  int line;
  std::string& error;
  bool fail(const std::string& msg) {
    error = "line " + std::to_string(line) + ": " + msg;
    return false;
  }
};

// The message for an unknown kind in parseExpect spells this list out again, so a new kind has to
// be added in both places.
const char* kAdKinds[] = {"init",     "banner-show",   "banner-hide",   "interstitial",
                          "rewarded", "app-open-load", "app-open-show", "store"};

// `<` or `>` at a[at] sets how the check compares and leaves a without it.
void takeCompare(std::vector<std::string>& a, size_t at, Step& st) {
  if (a.size() <= at || (a[at] != "<" && a[at] != ">")) return;
  st.compare = a[at] == "<" ? Compare::Less : Compare::Greater;
  a.erase(a.begin() + long(at));
}

bool parseMoreExpect(LineParser& p, const std::string& what, const std::vector<std::string>& a, Step& st);

// Consumes a from the front: an optional not, the check word, then a comparison sign, and keeps
// what is left as the step's arguments. `expect not pref coins < 5` ends with args coins, 5,
// negated true, compare Less and number 5.
bool parseExpect(LineParser& p, std::vector<std::string>& a, Step& st) {
  if (!a.empty() && a[0] == "not") {
    st.negated = true;
    a.erase(a.begin());
    if (!a.empty() && a[0] == "not") return p.fail("expect not takes one check, not another not");
  }
  if (a.empty()) return p.fail(st.negated ? "expect not needs a check to turn round" : "expect needs what to check");
  std::string what = a[0];
  a.erase(a.begin());
  // The sign sits after KEY or FIELD here, and one place further on for field, which has both NAME
  // and COMPONENT.FIELD in front. Taking it out before the counts below lets both forms share the
  // same argument positions.
  if (what == "pref" || what == "state") takeCompare(a, 1, st);
  if (what == "field") takeCompare(a, 2, st);
  bool compares = st.compare != Compare::Equal;
  st.args = a;
  auto count = [&](size_t lo, size_t hi) { return a.size() >= lo && a.size() <= hi; };
  auto oneOf = [](const std::string& v, std::initializer_list<const char*> opts) {
    for (const char* o : opts)
      if (v == o) return true;
    return false;
  };
  if (what == "scene") {
    st.expect = ExpectKind::Scene;
    if (!count(1, 1)) return p.fail("expect scene NAME");
  } else if (what == "active" || what == "inactive") {
    st.expect = what == "active" ? ExpectKind::Active : ExpectKind::Inactive;
    if (!count(1, 1)) return p.fail("expect " + what + " NAME");
  } else if (what == "text") {
    st.expect = ExpectKind::Text;
    if (!count(2, 2)) return p.fail("expect text NAME \"TEXT\"");
  } else if (what == "pref") {
    st.expect = ExpectKind::Pref;
    long long v = 0;
    if (!count(2, 2) || !toInt(a[1], v)) return p.fail("expect pref KEY [<|>] VALUE (a whole number)");
    st.number = double(v);
  } else if (what == "state") {
    st.expect = ExpectKind::State;
    if (!count(2, 2)) return p.fail("expect state FIELD [<|>] VALUE");
    // An equality check keeps its value as text in args, which may be a word; a less or greater
    // check needs a number to compare with.
    if (compares && !toNumber(a[1], st.number)) return p.fail("expect state FIELD < or > takes a number");
  } else if (what == "timescale") {
    st.expect = ExpectKind::TimeScale;
    if (!count(1, 1) || !toNumber(a[0], st.number)) return p.fail("expect timescale V (a number)");
  } else if (what == "audio-paused") {
    st.expect = ExpectKind::AudioPaused;
    if (!count(1, 1) || !oneOf(a[0], {"true", "false"})) return p.fail("expect audio-paused true|false");
  } else if (what == "button") {
    st.expect = ExpectKind::Button;
    if (!count(2, 3) || !oneOf(a.back(), {"shown", "hidden", "disabled"}))
      return p.fail("expect button OP [ARG] shown|hidden|disabled");
  } else if (what == "popup") {
    st.expect = ExpectKind::Popup;
    long long v = 0;
    if (!count(2, 2) || !toInt(a[0], v) || v < 0 || !oneOf(a[1], {"shown", "hidden"}))
      return p.fail("expect popup N shown|hidden");
    st.number = double(v);
  } else if (what == "ads") {
    st.expect = ExpectKind::Ads;
    long long v = 0;
    if (!count(2, 2) || !toInt(a[1], v) || v < 0) return p.fail("expect ads KIND N");
    bool known = false;
    for (const char* k : kAdKinds) known = known || a[0] == k;
    if (!known)
      return p.fail("unknown ad kind '" + a[0] +
                    "' (init, banner-show, banner-hide, interstitial, rewarded, app-open-load, app-open-show, store)");
    st.number = double(v);
  } else if (what == "vibrations") {
    st.expect = ExpectKind::Vibrations;
    long long v = 0;
    if (!count(1, 1) || !toInt(a[0], v) || v < 0) return p.fail("expect vibrations N");
    st.number = double(v);
  } else if (what == "file") {
    st.expect = ExpectKind::File;
    if (!count(2, 2) || !oneOf(a[1], {"exists", "missing"})) return p.fail("expect file NAME exists|missing");
    // Only plain names inside the data folder: no way out of it.
    const std::string& name = a[0];
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos)
      return p.fail("expect file takes a plain file name inside the data folder");
  } else if (what == "field") {
    st.expect = ExpectKind::Field;
    // A wrong count is turned into a missing dot, so both end in the same message. In
    // Image.fillAmount the dot is at 5; a dot at 0 has no component before it and a dot in the
    // last place has no field after it.
    auto dot = count(3, 4) ? a[1].find('.') : std::string::npos;
    if (dot == std::string::npos || dot == 0 || dot + 1 == a[1].size())
      return p.fail("expect field NAME COMPONENT.FIELD [<|>] VALUE [TOL]");
    // With a sign the value has to be a number, and a fourth argument is refused, since a
    // tolerance has meaning just for equality.
    if (compares && (a.size() != 3 || !toNumber(a[2], st.number)))
      return p.fail("expect field NAME COMPONENT.FIELD < or > takes a number (and no tolerance)");
    if (a.size() == 4 && (!toNumber(a[3], st.tolerance) || st.tolerance < 0))
      return p.fail("expect field: the tolerance is a number of at least 0");
  } else if (what == "position" || what == "euler") {
    st.expect = what == "position" ? ExpectKind::Position : ExpectKind::Euler;
    if (!count(4, 5) || !toNumber(a[1], st.x) || !toNumber(a[2], st.y) || !toNumber(a[3], st.z) ||
        (a.size() == 5 && (!toNumber(a[4], st.tolerance) || st.tolerance < 0)))
      return p.fail("expect " + what + " NAME X Y Z [TOL]");
  } else {
    return parseMoreExpect(p, what, a, st);
  }
  return true;
}

// The checks of a thing's tag, scale, velocity, animator, material, rectangle and sound.
bool parseMoreExpect(LineParser& p, const std::string& what, const std::vector<std::string>& a, Step& st) {
  auto count = [&](size_t lo, size_t hi) { return a.size() >= lo && a.size() <= hi; };
  // True when there is no token at that place, which leaves the default tolerance of 1e-3; a token
  // that is there has to be a number of at least 0.
  auto tolerance = [&](size_t at) { return a.size() <= at || (toNumber(a[at], st.tolerance) && st.tolerance >= 0); };
  if (what == "tag") {
    st.expect = ExpectKind::Tag;
    if (!count(2, 2)) return p.fail("expect tag NAME TAG");
  } else if (what == "scale" || what == "velocity") {
    st.expect = what == "scale" ? ExpectKind::Scale : ExpectKind::Velocity;
    if (!count(4, 5) || !toNumber(a[1], st.x) || !toNumber(a[2], st.y) || !toNumber(a[3], st.z) || !tolerance(4))
      return p.fail("expect " + what + " NAME X Y Z [TOL]");
  } else if (what == "animator") {
    st.expect = ExpectKind::Animator;
    if (!count(3, 3) || (a[2] != "true" && a[2] != "false")) return p.fail("expect animator NAME PARAM true|false");
  } else if (what == "keyword") {
    st.expect = ExpectKind::Keyword;
    if (!count(3, 3) || (a[2] != "on" && a[2] != "off")) return p.fail("expect keyword NAME KEYWORD on|off");
  } else if (what == "rect") {
    st.expect = ExpectKind::Rect;
    if (!count(5, 6) || !toNumber(a[1], st.x) || !toNumber(a[2], st.y) || !toNumber(a[3], st.width) ||
        !toNumber(a[4], st.height) || !tolerance(5))
      return p.fail("expect rect NAME X Y W H [TOL]");
  } else if (what == "playing" || what == "silent") {
    st.expect = what == "playing" ? ExpectKind::Playing : ExpectKind::Silent;
    if (!count(1, 1)) return p.fail("expect " + what + " NAME");
  } else {
    return p.fail("unknown check '" + what + "'");
  }
  return true;
}

// The game time a script's timed steps add up to may not pass a day either: a megabyte of
// "wait 86400" lines would run for years. Names the line where the total goes past it.
bool withinADay(const Script& script, std::string& error) {
  double total = 0;
  // Wait, Hold and Stick carry seconds in number and Frames carries a count, hence the division:
  // frames 120 adds 2 s. Other steps add nothing to the total.
  for (const Step& st : script.steps) {
    if (st.kind == StepKind::Wait || st.kind == StepKind::Hold || st.kind == StepKind::Stick)
      total += st.number;
    else if (st.kind == StepKind::Frames)
      total += st.number / 60.0;
    // A total of exactly kMaxSeconds passes. Testing inside the loop is what lets the message name
    // the step that crossed it.
    if (total > double(kMaxSeconds)) {
      error = "line " + std::to_string(st.line) + ": the script's steps add up to more than a day of game time (" +
              std::to_string(kMaxSeconds) + " s, " + std::to_string(kMaxFrames) + " frames)";
      return false;
    }
  }
  return true;
}

// set pref KEY VALUE | set state FIELD VALUE | set field NAME COMPONENT.FIELD VALUE |
// set active NAME on|off | set tag NAME TAG
bool parseSet(LineParser& p, const std::vector<std::string>& a, Step& st) {
  const char* usage =
      "set pref KEY VALUE | set state FIELD VALUE | set field NAME COMPONENT.FIELD VALUE | set active NAME on|off | "
      "set tag NAME TAG";
  if (a.empty()) return p.fail(usage);
  const std::string& what = a[0];
  // Replaces the list parseScript stored, dropping the word after set: `set pref coins 5` leaves
  // coins, 5. b refers to that list, so the counts below leave the word out too.
  st.args.assign(a.begin() + 1, a.end());
  const auto& b = st.args;
  if (what == "pref" || what == "state") {
    if (b.size() != 2) return p.fail("set " + what + (what == "pref" ? " KEY VALUE" : " FIELD VALUE"));
    st.kind = what == "pref" ? StepKind::SetPref : StepKind::SetState;
    long long iv = 0;
    if (st.kind == StepKind::SetPref) {
      // Parsed as a wide integer first, so 3000000000 is read whole and then refused by the range
      // instead of wrapping.
      if (!toInt(b[1], iv) || iv < INT32_MIN || iv > INT32_MAX)
        return p.fail("set pref KEY VALUE (a 32-bit whole number)");
      st.number = double(iv);
    }
  } else if (what == "field") {
    st.kind = StepKind::SetField;
    auto dot = b.size() == 3 ? b[1].find('.') : std::string::npos;
    if (dot == std::string::npos || dot == 0 || dot + 1 == b[1].size())
      return p.fail("set field NAME COMPONENT.FIELD VALUE");
  } else if (what == "active") {
    st.kind = StepKind::SetActive;
    if (b.size() != 2 || (b[1] != "on" && b[1] != "off")) return p.fail("set active NAME on|off");
  } else if (what == "tag") {
    st.kind = StepKind::SetTag;
    if (b.size() != 2 || b[1].empty()) return p.fail("set tag NAME TAG");
  } else {
    return p.fail(usage);
  }
  return true;
}

}  // namespace

// Returns false at the first bad line, with error set and the steps before it still in out, so out
// is of use just when the answer is true. On success error is left untouched.
bool parseScript(const std::string& text, Script& out, std::string& error) {
  out.steps.clear();
  std::string raw;
  int lineNo = 0;
  std::vector<std::string> tok;
  // Line by line: a last line may go without its newline.
  for (size_t at = 0; at < text.size();) {
    // With no newline left, nl becomes the text's size and at ends one past it, which stops the
    // loop. A text ending in a newline gives no extra empty line.
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    raw.assign(text, at, nl - at);
    at = nl + 1;
    ++lineNo;
    LineParser p{lineNo, error};
    if (!tokenize(raw, tok)) return p.fail("unterminated quote");
    if (tok.empty()) continue;
    Step st;
    st.line = lineNo;
    std::string word = tok[0];
    std::vector<std::string> a(tok.begin() + 1, tok.end());
    st.args = a;
    long long iv = 0;
    if (word == "start") {
      st.kind = StepKind::Start;
      if (a.size() != 1) return p.fail("start SCENE");
    } else if (word == "wait") {
      st.kind = StepKind::Wait;
      if (a.size() != 1 || !toNumber(a[0], st.number) || st.number < 0) return p.fail("wait SECONDS");
      if (st.number > double(kMaxSeconds)) return p.fail(tooLong("wait " + a[0]));
    } else if (word == "frames") {
      st.kind = StepKind::Frames;
      if (a.size() != 1 || !toInt(a[0], iv) || iv < 0) return p.fail("frames N");
      if (iv > kMaxFrames) return p.fail(tooLong("frames " + a[0]));
      st.number = double(iv);
    } else if (word == "click") {
      st.kind = StepKind::Click;
      if (a.empty() || a.size() > 2) return p.fail("click OP [ARG]");
    } else if (word == "press") {
      st.kind = StepKind::Press;
      if (a.size() != 1) return p.fail("press NAME");
    } else if (word == "release") {
      st.kind = StepKind::Release;
      if (!a.empty()) return p.fail("release takes nothing");
    } else if (word == "hold") {
      st.kind = StepKind::Hold;
      if (a.size() != 2 || !toNumber(a[1], st.number) || st.number < 0) return p.fail("hold NAME SECONDS");
      if (st.number > double(kMaxSeconds)) return p.fail(tooLong("hold " + a[1]));
    } else if (word == "drag-to") {
      st.kind = StepKind::DragTo;
      if (a.size() != 3 || !toNumber(a[0], st.x) || !toNumber(a[1], st.y) || !toNumber(a[2], st.z))
        return p.fail("drag-to X Y Z");
    } else if (word == "key") {
      st.kind = StepKind::Key;
      if (a.size() != 1 || a[0] != "back") return p.fail("key back");
    } else if (word == "call") {
      st.kind = StepKind::Call;
      if (a.empty() || a.size() > 2) return p.fail("call OP [ARG]");
    } else if (word == "set") {
      if (!parseSet(p, a, st)) return false;
    } else if (word == "autopilot") {
      st.kind = StepKind::Autopilot;
      if (a.size() != 1 || (a[0] != "forge" && a[0] != "training")) return p.fail("autopilot forge|training");
    } else if (word == "stick") {
      st.kind = StepKind::Stick;
      if (a.size() != 3 || !toNumber(a[0], st.x) || !toNumber(a[1], st.y) || !toNumber(a[2], st.number) ||
          std::abs(st.x) > 1 || std::abs(st.y) > 1 || st.number < 0)
        return p.fail("stick X Y SECONDS (X and Y from -1 to 1)");
      if (st.number > double(kMaxSeconds)) return p.fail(tooLong("stick " + a[2]));
    } else if (word == "move") {
      st.kind = StepKind::Move;
      // The count decides the form: with four arguments all three coordinates must be numbers,
      // with two the second is taken as a name, so `move A 5` counts as the NAME OTHER form.
      bool numbers = a.size() == 4 && toNumber(a[1], st.x) && toNumber(a[2], st.y) && toNumber(a[3], st.z);
      if (!numbers && a.size() != 2) return p.fail("move NAME X Y Z | move NAME OTHER");
    } else if (word == "expect") {
      st.kind = StepKind::Expect;
      if (!parseExpect(p, a, st)) return false;
    } else {
      return p.fail("unknown step '" + word + "'");
    }
    out.steps.push_back(std::move(st));
  }
  // Runs after the last line is accepted, so a malformed line anywhere is reported ahead of a
  // total that is too long.
  return withinADay(out, error);
}

}  // namespace app
