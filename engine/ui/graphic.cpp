/*
 * Gives scripts named access to image and text fields, and works out which part of a filled
 * image's rect shows. The fill share is clamped on each write, so the rect arithmetic can rely on
 * 0 to 1.
 */
#include "engine/ui/graphic.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.hpp"

namespace ef {

const FieldTable* Image::fields() const {
  static const FieldTable table = FieldTable::of<Image>()
                                      .add(
                                          "fillAmount", [](const Image& i) { return i.fillAmount(); },
                                          [](Image& i, float v) { i.setFillAmount(v); })
                                      .add("sprite", &Image::sprite);
  return &table;
}

const FieldTable* Text::fields() const {
  static const FieldTable table = FieldTable::of<Text>().add("text", &Text::text).add("fontSize", &Text::fontSize);
  return &table;
}

// NaN is tested first because std::clamp would hand it back unchanged.
void Image::setFillAmount(float f) { fill_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

Rect Image::filledRect(const Rect& r) const {
  if (type != ImageType::Filled) return r;
  Rect out = r;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      out.width = r.width * fill_;
      // Pins the fill to the right edge: x 10, width 200 and fill 0.25 give width 50 at x 160.
      if (fillOrigin == 1) out.x = r.x + r.width - out.width;
      break;
    case FillMethod::Vertical:
      out.height = r.height * fill_;
      if (fillOrigin == 1) out.y = r.y + r.height - out.height;
      break;
    case FillMethod::Radial360: break;  // a pie: the drawing code sweeps fillAmount * 360 degrees
  }
  return out;
}

}  // namespace ef
