#pragma once
// Graphics: what a UI element shows. Both kinds fill their element's rect and are drawn in
// hierarchy order (later siblings on top), tinted by their colour and faded by the canvas
// groups above them.
//
// Image: a colour and a sprite, the name of a plain shape or of an icon the drawing code renders
// (engine/ui/sprites.hpp; "" is a plain rectangle). A filled image shows only part of itself:
//   img->setFillAmount(f) / fillAmount()   kept within [0, 1] (NaN reads 0)
//   img->type = ImageType::Filled; fillMethod (horizontal, vertical, radial); fillOrigin
//   img->filledRect(r)     the visible part of rect r for a horizontal or vertical fill
//   img->takesPresses     takes presses (on by default): the topmost one under the pointer
//                          swallows the press, even when fully transparent
// Text: text, fontSize (reference pixels), colour, alignment, bold, wrap. Labels take no
// presses unless takesPresses is switched on.
// Scripts read an image's fillAmount and sprite and a text's text and fontSize by name.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/sprites.hpp"
#include "engine/ui/ui_kinds.hpp"

namespace ef {

class Graphic : public Component {
 public:
  static constexpr unsigned kKind = uikind::Graphic;
  [[nodiscard]] unsigned kindBits() const override { return kKind; }

  Color color = kWhite;
  bool takesPresses = true;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  std::string sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Where the fill starts. Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top;
  // radial: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  [[nodiscard]] float fillAmount() const { return fill_; }
  void setFillAmount(float f);
  [[nodiscard]] Rect filledRect(const Rect& r) const;

  const FieldTable* fields() const override;  // fillAmount, sprite

 private:
  float fill_ = 1;
};

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
 public:
  Text() { takesPresses = false; }
  explicit Text(std::string s) : text(std::move(s)) { takesPresses = false; }

  std::string text;
  float fontSize = 40;
  TextAlign alignment = TextAlign::MiddleCenter;
  bool bold = false;
  bool wrap = true;

  const FieldTable* fields() const override;  // text, fontSize
};

}  // namespace ef
