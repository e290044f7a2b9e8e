// The runner's checks (`expect ...`): each says what it expected and what it found, held or
// not, so `expect not` can turn any of them round.
#include <cmath>
#include <filesystem>

#include "app/headless/runner.hpp"
#include "app/headless/runner_detail.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/data_folder.hpp"
#include "engine/platform/settings.hpp"
#include "engine/platform/vibration.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/play/game_play_script.hpp"
#include "game/state/game_manager.hpp"

namespace app {

namespace {

// How a player sees a button: "shown" (pressable), "disabled" (visible, not interactable) or
// "hidden" (switched off, or on a canvas that is not shown).
std::string buttonState(ef::Button& b) {
  if (!b.gameObject().activeInScene()) return "hidden";
  auto* rt = b.getComponent<ef::RectTransform>();
  ef::Canvas* canvas = rt ? rt->canvas() : nullptr;
  if (canvas && !canvas->shown()) return "hidden";
  return b.isInteractable() ? "shown" : "disabled";
}

// Accepts only text that is a number from end to end: "12x" stops strtod at the x, and "inf" or
// "nan" fails the isfinite test. Apart from empty input, v is written even when the result is
// false, so callers must look at the result before using v.
bool parseNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(v);
}

// The word carries its own trailing blank, so callers join it directly to the wanted value: "speed
// < 3" for Less, and "speed 3" for Equal, which adds nothing.
const char* compareWord(Compare c) { return c == Compare::Less ? "< " : c == Compare::Greater ? "> " : ""; }

// The tolerance counts for Equal alone; Less and Greater are strict, so 3 is neither below nor
// above 3.
bool compares(Compare c, double got, double want, double tolerance) {
  switch (c) {
    case Compare::Less: return got < want;
    case Compare::Greater: return got > want;
    case Compare::Equal: break;
  }
  // The bound is inclusive, so a tolerance of 0 asks for exact equality.
  return std::abs(got - want) <= tolerance;
}

std::string triple(ef::Vec3 v) { return formatNumber(v.x) + " " + formatNumber(v.y) + " " + formatNumber(v.z); }

}  // namespace

// One action may be bound to several buttons, and the most usable of them speaks for all: "shown"
// beats "disabled", which beats "hidden". One disabled and one hidden button give "disabled", and
// an empty list gives "hidden".
std::string boundButtonState(const std::vector<ef::Button*>& bound) {
  std::string best = "hidden";
  for (ef::Button* b : bound) {
    std::string st = buttonState(*b);
    // Nothing ranks above "shown", so the remaining buttons need not be looked at.
    if (st == "shown") return st;
    if (st == "disabled") best = st;
  }
  return best;
}

std::string formatNumber(double v) {
  return ef::text::concat(v == 0 ? 0.0 : v);  // no "-0"
}

// Compares one component field with the text in a[2], where a[0] names the object and a[1] the
// field. Error is kept for questions that cannot be answered, such as a missing object, an unknown
// field or a wanted value of the wrong kind. Held and Failed mean that a real comparison took
// place.
ScriptRunner::Checked ScriptRunner::checkField(const Step& s) {
  const auto& a = s.args;
  Checked c;
  ef::GameObject* obj = namedObject(world_, a[0]);
  if (!obj) return {Checked::Is::Error, "", "", "no object named '" + a[0] + "'"};
  std::string error;
  ComponentField cf = findComponentField(*obj, a[1], error);
  if (!cf.component) return {Checked::Is::Error, "", "", error};
  auto value = ef::readField(*cf.component, cf.field);
  if (!value) return {Checked::Is::Error, "", "", cf.type + " has no field '" + cf.field + "' a script can read"};
  const std::string& want = a[2];
  c.expected = a[1] + " " + compareWord(s.compare) + want;
  c.got = a[1] + " " + ef::formatField(*value);
  // Numeric fields compare as numbers, so the spelling of the wanted value does not matter: a
  // field at 2.95 holds against "3" or "3.0" with a tolerance of 0.1.
  if (const double* d = std::get_if<double>(&*value)) {
    double w = 0;
    if (!parseNumber(want, w)) return {Checked::Is::Error, "", "", "'" + want + "' is not a number for " + a[1]};
    c.is = compares(s.compare, *d, w, s.tolerance) ? Checked::Is::Held : Checked::Is::Failed;
    return c;
  }
  // From here on the value is not a number, and only equality has a meaning for it.
  if (s.compare != Compare::Equal) return {Checked::Is::Error, "", "", a[1] + " is not a number to compare"};
  // Any other word could never equal a formatted bool; reporting it as an error keeps a typing
  // slip from passing as an ordinary failed check.
  if (std::holds_alternative<bool>(*value) && want != "true" && want != "false")
    return {Checked::Is::Error, "", "", "'" + want + "' is not true or false for " + a[1]};
  // The remaining kinds compare as text, so the script has to spell the value just as formatField
  // writes it.
  c.is = ef::formatField(*value) == want ? Checked::Is::Held : Checked::Is::Failed;
  return c;
}

// Compares three numbers of one object's pose, all of which must be within the tolerance. The kind
// of check selects the source of the triple, and position is what remains when no other case
// matches.
ScriptRunner::Checked ScriptRunner::checkPose(const Step& s) {
  const auto& a = s.args;
  ef::GameObject* obj = namedObject(world_, a[0]);
  if (!obj) return {Checked::Is::Error, "", "", "no object named '" + a[0] + "'"};
  const char* what = "position ";
  ef::Vec3 got;
  bool angles = false;
  switch (s.expect) {
    case ExpectKind::Euler:
      what = "euler ";
      angles = true;
      got = obj->transform().eulerAngles();
      break;
    case ExpectKind::Scale:
      what = "scale ";
      got = obj->transform().worldScale();
      break;
    case ExpectKind::Velocity: {
      what = "velocity ";
      auto* rb = obj->getComponent<ef::Rigidbody>();
      if (!rb) return {Checked::Is::Error, "", "", "'" + a[0] + "' has no Rigidbody to have a velocity"};
      got = rb->velocity();
      break;
    }
    default: got = obj->transform().position(); break;
  }
  ef::Vec3 want(float(s.x), float(s.y), float(s.z));
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    // Angles go through deltaAngle because they wrap round: 359 and 1 degrees lie 2 apart on the
    // circle, while plain subtraction would make it 358.
    float d = angles ? ef::deltaAngle(want[i], got[i]) : got[i] - want[i];
    // The small extra allowance absorbs float rounding, so that a tolerance of 0 can still hold
    // for a value that was computed.
    ok = ok && std::abs(d) <= float(s.tolerance) + 1e-6f;
  }
  return {ok ? Checked::Is::Held : Checked::Is::Failed, what + triple(want), what + triple(got), ""};
}

// The checks of one named object's tag, animator, material, rectangle and sound.
ScriptRunner::Checked ScriptRunner::checkThing(const Step& s) {
  // Every kind handled here needs the object first, so a missing one is an error before the kind
  // is looked at, for `silent` as much as for `playing`.
  const auto& a = s.args;
  ef::GameObject* obj = namedObject(world_, a[0]);
  if (!obj) return {Checked::Is::Error, "", "", "no object named '" + a[0] + "'"};
  auto verdict = [](bool held) { return held ? Checked::Is::Held : Checked::Is::Failed; };
  switch (s.expect) {
    case ExpectKind::Tag: return {verdict(obj->tag() == a[1]), "tag " + a[1], "tag " + obj->tag(), ""};
    case ExpectKind::Animator: {
      ef::Animator* anim = obj->findComponentBelow<ef::Animator>(true);
      if (!anim) return {Checked::Is::Error, "", "", "'" + a[0] + "' has no Animator"};
      // Asked before the value is read, so that a mistyped parameter name gives an error and not a
      // verdict on some default value.
      if (!anim->hasParameter(a[1]))
        return {Checked::Is::Error, "", "", "the Animator of '" + a[0] + "' has no parameter '" + a[1] + "'"};
      std::string got = anim->getBool(a[1]) ? "true" : "false";
      return {verdict(got == a[2]), "animator " + a[1] + " " + a[2], "animator " + a[1] + " " + got, ""};
    }
    case ExpectKind::Keyword: {
      auto* r = obj->getComponent<ef::Renderer>();
      if (!r) return {Checked::Is::Error, "", "", "'" + a[0] + "' has no renderer"};
      // The first slot's material as it is (the renderer's own copy once it has one): reading
      // it must not make a copy.
      auto m = r->sharedMaterial();
      // Without a material the keyword counts as "off", which lets `off` hold for an empty slot.
      std::string got = m && m->isKeywordEnabled(a[1]) ? "on" : "off";
      return {verdict(got == a[2]), "keyword " + a[1] + " " + a[2], "keyword " + a[1] + " " + got, ""};
    }
    case ExpectKind::Rect: {
      auto* rt = obj->getComponent<ef::RectTransform>();
      ef::Canvas* canvas = rt ? rt->canvas() : nullptr;
      if (!canvas) return {Checked::Is::Error, "", "", "'" + a[0] + "' is not an element of a canvas"};
      if (canvas->space != ef::CanvasSpace::Screen)
        return {Checked::Is::Error, "", "", "'" + a[0] + "' is on a world canvas, not the screen's"};
      // Dividing by the scale factor turns screen pixels into canvas units, so a script can use
      // the same numbers at different screen sizes: 200 pixels at a factor of 2 compare as 100.
      float k = canvas->scaleFactor();
      ef::Rect r = rt->screenRect();
      double got[4] = {r.x / k, r.y / k, r.width / k, r.height / k};
      double want[4] = {s.x, s.y, s.width, s.height};
      bool ok = true;
      std::string g, w;
      // The loop goes on after a mismatch, because the two texts must list all four numbers for
      // the report.
      for (int i = 0; i < 4; ++i) {
        ok = ok && std::abs(got[i] - want[i]) <= s.tolerance + 1e-6;
        g += (i ? " " : "") + formatNumber(got[i]);
        w += (i ? " " : "") + formatNumber(want[i]);
      }
      return {verdict(ok), "rect " + w, "rect " + g, ""};
    }
    case ExpectKind::Playing:
    case ExpectKind::Silent: {
      auto* src = obj->getComponent<ef::AudioSource>();
      if (!src) return {Checked::Is::Error, "", "", "'" + a[0] + "' has no AudioSource"};
      bool playing = src->isPlaying();
      // Both kinds ask the same question and differ only in the wanted answer, so an object
      // without an AudioSource is an error for `silent` too.
      bool want = s.expect == ExpectKind::Playing;
      return {verdict(playing == want), a[0] + (want ? " playing" : " silent"),
              a[0] + (playing ? " playing" : " silent"), ""};
    }
    default: break;
  }
  // Reached only by a kind this switch does not list; check() sends just the ones it does.
  return {Checked::Is::Error, "", "", "not a check of an object"};
}

// Answers the world-wide and service checks itself and hands those about one object's field, pose
// or parts to checkField, checkPose and checkThing. A new ExpectKind needs a case here, or it ends
// as "unknown check".
ScriptRunner::Checked ScriptRunner::check(const Step& s) {
  const auto& a = s.args;
  auto is = [](bool held) { return held ? Checked::Is::Held : Checked::Is::Failed; };
  auto error = [](std::string why) { return Checked{Checked::Is::Error, "", "", std::move(why)}; };
  switch (s.expect) {
    case ExpectKind::Scene: {
      const std::string& now = world_.scenes().activeName();
      return {is(now == a[0]), "scene " + a[0], "scene " + now, ""};
    }
    case ExpectKind::Active:
    case ExpectKind::Inactive: {
      bool active = activeNamed(world_, a[0]) != nullptr;
      // Only `active` demands that the name exists. For `inactive` an absent object satisfies the
      // check, since nothing of that name is active.
      if (s.expect == ExpectKind::Active && !active && objectsNamed(world_, a[0]).empty())
        return error("no object named '" + a[0] + "'");
      bool wantActive = s.expect == ExpectKind::Active;
      return {is(active == wantActive), a[0] + (wantActive ? " active" : " inactive"), active ? "active" : "inactive",
              ""};
    }
    case ExpectKind::Text: {
      auto objs = objectsNamed(world_, a[0]);
      if (objs.empty()) return error("no object named '" + a[0] + "'");
      // Several objects may share the name; the first one that carries a Text is used, and those
      // without one are passed over.
      ef::Text* text = nullptr;
      for (ef::GameObject* g : objs)
        if ((text = g->getComponent<ef::Text>())) break;
      if (!text) return error("'" + a[0] + "' has no text");
      return {is(text->text == a[1]), "\"" + a[1] + "\"", "\"" + text->text + "\"", ""};
    }
    case ExpectKind::Pref: {
      int32_t v = world_.service<ef::Settings>().getInt(a[0]);
      return {is(compares(s.compare, double(v), s.number, 0)), a[0] + " " + compareWord(s.compare) + a[1],
              a[0] + " " + std::to_string(v), ""};
    }
    case ExpectKind::State: {
      auto v = GameManager::Instance().getField(a[0]);
      if (!v) return error("no state field '" + a[0] + "'");
      Checked c{Checked::Is::Held, a[0] + " " + compareWord(s.compare) + a[1], a[0] + " " + *v, ""};
      // Equality is decided on the text, so fields that are not numbers can be checked as well; a
      // field reading "5" does not equal "5.0". Less and Greater go on to parse the value.
      if (s.compare == Compare::Equal) {
        c.is = is(*v == a[1]);
        return c;
      }
      double got = 0;
      if (!parseNumber(*v, got)) return error("state field " + a[0] + " is not a number to compare (" + *v + ")");
      c.is = is(compares(s.compare, got, s.number, 0));
      return c;
    }
    case ExpectKind::TimeScale: {
      float v = world_.time().timeScale();
      // The script's number is narrowed to float before the comparison, and a fixed margin takes
      // the place of the step's tolerance.
      return {is(std::abs(v - float(s.number)) < 1e-4f), "timescale " + a[0], "timescale " + formatNumber(v), ""};
    }
    case ExpectKind::AudioPaused: {
      std::string got = world_.service<ef::Audio>().paused() ? "true" : "false";
      return {is(got == a[0]), "audio-paused " + a[0], "audio-paused " + got, ""};
    }
    case ExpectKind::Button: {
      std::string op = a[0];
      // The wanted state comes last, with an optional argument before it: three words are action,
      // argument and state, while two leave the argument empty.
      std::string arg = a.size() == 3 ? a[1] : "";
      const std::string& want = a.back();
      auto bound = world_.service<ef::UiSystem>().buttonsBoundTo(op, arg);
      // As with `expect inactive`: a button the scene does not have is not shown either.
      std::string got =
          bound.empty() ? "no button bound to '" + op + (arg.empty() ? "" : " " + arg) + "'" : boundButtonState(bound);
      bool held = bound.empty() ? want == "hidden" : got == want;
      return {is(held), "button " + op + " " + want, got, ""};
    }
    case ExpectKind::Popup: {
      GamePlayScript* gp = GamePlayScript::Static.in(world_);
      if (!gp) return error("this scene has no gameplay controller");
      size_t n = size_t(s.number);
      // An entry of the list can be null, so the index being in range is not enough.
      if (n >= gp->popups.size() || !gp->popups[n]) return error("no panel " + a[0]);
      std::string got = gp->popups[n]->activeInScene() ? "shown" : "hidden";
      return {is(got == a[1]), "popup " + a[0] + " " + a[1], "popup " + a[0] + " " + got, ""};
    }
    case ExpectKind::Ads: {
      int v = world_.service<ef::Ads>().count(a[0]);
      return {is(v == int(s.number)), "ads " + a[0] + " " + a[1], "ads " + a[0] + " " + std::to_string(v), ""};
    }
    case ExpectKind::Vibrations: {
      int v = world_.service<ef::Vibration>().count();
      return {is(v == int(s.number)), "vibrations " + a[0], "vibrations " + std::to_string(v), ""};
    }
    case ExpectKind::File: {
      const auto& folder = world_.service<ef::DataFolder>().path();
      std::error_code ec;
      // An empty folder path is tested first, as joining it with the name would look in the
      // working directory. Passing ec makes a file system error come back as false instead of an
      // exception, so it reads as "missing".
      bool exists = !folder.empty() && std::filesystem::exists(folder / a[0], ec);
      std::string got = exists ? "exists" : "missing";
      return {is(got == a[1]), a[0] + " " + a[1], a[0] + " " + got, ""};
    }
    case ExpectKind::Field: return checkField(s);
    case ExpectKind::Position:
    case ExpectKind::Euler:
    case ExpectKind::Scale:
    case ExpectKind::Velocity: return checkPose(s);
    case ExpectKind::Tag:
    case ExpectKind::Animator:
    case ExpectKind::Keyword:
    case ExpectKind::Rect:
    case ExpectKind::Playing:
    case ExpectKind::Silent: return checkThing(s);
  }
  return error("unknown check");
}

}  // namespace app
