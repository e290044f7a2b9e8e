#pragma once
// Canvas: the root of a UI tree. CanvasGroup: opacity and input switches for a subtree.
//
// Screen canvases lay out in reference pixels of a 1080 x 1920 portrait screen and are scaled
// to the real screen by one uniform factor, min(width / 1080, height / 1920): the whole
// reference layout always fits, and the spare room on the longer side goes to whatever is
// anchored to the edges. The canvas rect is the screen expressed in reference pixels, with its
// origin at the bottom-left corner.
// World canvases lay out in their own units on their object's transform: the rect is the
// canvas object's RectTransform size around its pivot, and the transform (usually scaled down
// to, say, 0.01) places it in the world. They are drawn but take no presses.
//
// Switching the Canvas component off hides its whole tree and makes it ignore presses; a
// Canvas below another canvas only hides its own subtree (layout, drawing order and sorting
// stay with the root canvas).
//
//   canvas->space, sortingOrder (higher draws later, on top), worldCamera
//   canvas->scaleFactor()    real pixels per canvas unit (1 for world canvases)
//   canvas->size()           the root rect's size in canvas units
//   canvas->isRoot()         no canvas above it
//   canvas->shown()          active, enabled, and every canvas above it enabled
//   canvasScaleFactor(screen)  the screen canvas rule above
//
//   group->alpha (0..1; nested groups multiply), interactable (buttons below take clicks),
//   blocksInput (off: presses pass through the whole subtree as if it were not there)
//   groupStateOf(obj)        the combined groups on obj and above it

#include "engine/core/component.hpp"
#include "engine/core/screen.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/ui_kinds.hpp"

namespace ef {

class Camera;  // engine/render/camera.hpp

enum class CanvasSpace { Screen, World };

inline constexpr float kReferenceWidth = 1080;
inline constexpr float kReferenceHeight = 1920;

[[nodiscard]] float canvasScaleFactor(const Screen& screen);

class Canvas : public Component {
 public:
  static constexpr unsigned kKind = uikind::Canvas;
  [[nodiscard]] unsigned kindBits() const override { return kKind; }

  CanvasSpace space = CanvasSpace::Screen;
  int sortingOrder = 0;
  Ref<Camera> worldCamera;  // the camera a world canvas is meant to be seen from

  [[nodiscard]] float scaleFactor() const;
  [[nodiscard]] Vec2 size() const;
  [[nodiscard]] bool isRoot() const;
  [[nodiscard]] bool shown() const;

  void wake() override;
};

class CanvasGroup : public Component {
 public:
  static constexpr unsigned kKind = uikind::CanvasGroup;
  [[nodiscard]] unsigned kindBits() const override { return kKind; }

  float alpha = 1;
  bool interactable = true;
  bool blocksInput = true;
  const FieldTable* fields() const override;  // alpha, interactable, blocksInput
};

struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksInput = true;
};

// Enabled groups on obj and its ancestors: alphas multiply, the switches all have to be on.
[[nodiscard]] GroupState groupStateOf(const GameObject& obj);

}  // namespace ef
