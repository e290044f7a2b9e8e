#pragma once
// RectTransform: the rectangle of a UI element, laid out inside its parent's rectangle.
//
// Units are canvas units: reference pixels of the 1080 x 1920 portrait layout on a screen canvas
// (see canvas.hpp for the scale to real pixels), or the canvas's own units on a world canvas.
// Layout, the usual anchor rule:
//   anchor box   = parent rect min + parent size * anchorLow .. anchorHigh
//   size         = anchor box size + sizeOffset
//   pivot point  = anchor box min + anchor box size * pivot + anchoredPosition
//   rect         = the size placed so that `pivot` (0..1 within it) sits on the pivot point
// The element's Transform adds its local rotation and scale about the pivot (a button can
// pulse, a page can turn); the Transform's position plays no part in UI layout. An object
// without a RectTransform under a canvas fills its parent's rect.
//
//   rt->anchorLow, anchorHigh, pivot, anchoredPosition, sizeOffset     public fields
//   rt->setAnchors(min, max), rt->stretch() (fill the parent), rt->setSize(w, h)
//   rt->rect()                local rect around the pivot, canvas units
//   rt->canvas()              the canvas that lays this element out (nearest root canvas)
//   rt->screenCorners()       corners in screen pixels, screen canvases (bottom-left,
//                             top-left, top-right, bottom-right)
//   rt->screenRect()          pixel bounds of those corners;  rt->screenCenter()
//   rt->worldCorners()        on a world canvas, corners in world space; on a screen canvas,
//                             (pixel x, pixel y, 0)
//   rt->screenToLocal(p)      a screen pixel as a local point (none when seen edge-on)

#include <array>
#include <optional>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/ui_kinds.hpp"

namespace ef {

class Canvas;
class GameObject;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  [[nodiscard]] Vec2 min() const { return {x, y}; }
  [[nodiscard]] Vec2 max() const { return {x + width, y + height}; }
  [[nodiscard]] Vec2 size() const { return {width, height}; }
  [[nodiscard]] Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included, so an element that fills the screen takes a press on its border pixels.
  [[nodiscard]] bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

// Where an element sits: its local rect and the matrix from local to output space (screen
// pixels for a screen canvas, world units for a world canvas).
struct UiLayout {
  Rect rect;
  Mat4 toOutput{1};
  const Canvas* canvas = nullptr;  // the root canvas, or null outside any canvas

  [[nodiscard]] Vec2 toScreen(Vec2 local) const;
  [[nodiscard]] std::optional<Vec2> fromScreen(Vec2 screenPoint) const;
  [[nodiscard]] std::array<Vec3, 4> corners() const;
};

class RectTransform : public Component {
 public:
  static constexpr unsigned kKind = uikind::RectTransform;
  [[nodiscard]] unsigned kindBits() const override { return kKind; }

  Vec2 anchorLow{0.5f, 0.5f};
  Vec2 anchorHigh{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeOffset{100, 100};

  void setAnchors(Vec2 min, Vec2 max) {
    anchorLow = min;
    anchorHigh = max;
  }
  void stretch();
  void setSize(float w, float h) { sizeOffset = {w, h}; }

  [[nodiscard]] Rect rect() const;
  [[nodiscard]] Canvas* canvas() const;
  [[nodiscard]] std::array<Vec2, 4> screenCorners() const;
  [[nodiscard]] Rect screenRect() const;
  [[nodiscard]] Vec2 screenCenter() const;
  [[nodiscard]] std::array<Vec3, 4> worldCorners() const;
  [[nodiscard]] std::optional<Vec2> screenToLocal(Vec2 screenPoint) const;
};

// The layout of any object in a UI tree (walks up to its canvas).
[[nodiscard]] UiLayout uiLayoutOf(const GameObject& obj);
// The layout of a child, given its parent's.
[[nodiscard]] UiLayout uiChildLayout(const UiLayout& parent, const GameObject& child);
// The layout at the root of a canvas.
[[nodiscard]] UiLayout uiCanvasLayout(const Canvas& canvas);

}  // namespace ef
