/*
 * Each fade puts the cover's opacity at its starting value and starts one shared routine, which
 * moves it in a straight line over the world's clock. A routine that ends looks at the game
 * state's Fade flag: when set, a fade out follows 1.5 s later, otherwise the cover stops blocking
 * input.
 */
#include "game/screens/fade_script.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/graphic.hpp"
#include "game/state/game_manager.hpp"

ef::CanvasGroup* FadeScript::group() const { return fadeImg ? fadeImg->getComponent<ef::CanvasGroup>() : nullptr; }

void FadeScript::FadeIn() {
  ef::CanvasGroup* cg = group();
  if (!cg) return;
  cg->blocksInput = true;
  cg->alpha = 0;
  startRoutine(FadeCanvasGroup(cg, cg->alpha, 1, 3));
}

void FadeScript::FadeOut() {
  ef::CanvasGroup* cg = group();
  if (!cg) return;
  if (auto* img = fadeImg->getComponent<ef::Image>()) img->setEnabled(true);
  cg->alpha = 1;
  startRoutine(FadeCanvasGroup(cg, cg->alpha, 0, 3));
}

ef::Routine FadeScript::FadeCanvasGroup(ef::CanvasGroup* cg, float start, float end, float lerpTime) {
  // The routine lives on across frames, so it holds the group by a Ref and tests it before each
  // write.
  ef::Ref<ef::CanvasGroup> target(cg);
  // The first step records the start time; the opacity is written on every step, the first
  // included, then the routine waits for the end of the frame.
  double t0 = world().time().time();
  for (;;) {
    double now = world().time().time();
    // Halfway through a 3 s fade p is 0.5; a lerpTime of zero or less gives the end value on the
    // first step.
    float p = lerpTime > 0 ? float((now - t0) / lerpTime) : 1.0f;
    p = std::clamp(p, 0.0f, 1.0f);
    if (target) target->alpha = start + (end - start) * p;
    if (p >= 1.0f) break;
    co_await ef::endOfFrame();
  }
  GameManager& gm = GameManager::Instance();
  // Cleared before the fade out is scheduled; left set, each finished fade out would schedule
  // another.
  if (gm.Fade) {
    gm.Fade = false;
    callLater("FadeOut", 1.5f, [this] { FadeOut(); });
  } else if (ef::CanvasGroup* own = group()) {
    own->blocksInput = false;
  }
}

const ef::OperationTable* FadeScript::operations() const {
  static const ef::OperationTable table =
      ef::OperationTable::of<FadeScript>().add("FadeIn", &FadeScript::FadeIn).add("FadeOut", &FadeScript::FadeOut);
  return &table;
}

const ef::FieldTable* FadeScript::fields() const {
  static const ef::FieldTable table =
      ef::FieldTable::of<FadeScript>().add("fadeImg", &FadeScript::fadeImg).add("Static", [](const FadeScript& f) {
        return FadeScript::Static.in(f.world());
      });
  return &table;
}
