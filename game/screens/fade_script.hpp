#pragma once
// FadeScript: fades a full-screen cover in or out over three seconds of game time (so a frozen
// game holds the fade). The cover is a UI group (opacity, input blocking) with an image.
//
//   FadeScript::Static->FadeOut()   opaque at once, clear after 3 s
//   FadeIn()                         clear at once, opaque after 3 s, blocking input meanwhile
//   FadeCanvasGroup(cg, start, end, lerpTime)   the routine; the caller starts it
//
//   fields for scripts: fadeImg, Static (the running world's fade, by its object's name)

#include "engine/core/component.hpp"
#include "engine/core/singleton.hpp"
#include "engine/ui/canvas.hpp"

class FadeScript : public ef::Singleton<FadeScript> {
 public:
  ef::Ref<ef::GameObject> fadeImg;  // carries the CanvasGroup and the cover Image

  void FadeIn();
  void FadeOut();
  ef::Routine FadeCanvasGroup(ef::CanvasGroup* cg, float start, float end, float lerpTime);

  const ef::OperationTable* operations() const override;
  const ef::FieldTable* fields() const override;

 private:
  ef::CanvasGroup* group() const;
};
