/*
 * Compares the stored left-handed setting with the side the controls are on now and mirrors both
 * only when the two differ, since a second mirroring would put them back.
 */
#include "game/play/handed_layout.hpp"

#include "engine/core/fields.hpp"
#include "game/state/player_prefs.hpp"

namespace {

// The same place seen in a mirror down the middle of its parent.
void mirror(ef::RectTransform* rt) {
  if (!rt) return;
  ef::Vec2 lo = rt->anchorLow, hi = rt->anchorHigh;
  // Low and high trade places: anchors from 0 to 0.25 become 0.75 to 1, so low stays the smaller.
  rt->setAnchors({1 - hi.x, lo.y}, {1 - lo.x, hi.y});
  rt->pivot.x = 1 - rt->pivot.x;
  rt->anchoredPosition.x = -rt->anchoredPosition.x;
}

}  // namespace

void HandedLayout::update() {
  bool want = _PlayerPrefs::GetLeftHanded() != 0;
  if (want == swapped_) return;
  mirror(stick.get());
  mirror(lookPad.get());
  swapped_ = want;
}

const ef::FieldTable* HandedLayout::fields() const {
  static const ef::FieldTable table = ef::FieldTable::of<HandedLayout>()
                                          .add("stick", &HandedLayout::stick)
                                          .add("lookPad", &HandedLayout::lookPad)
                                          .add("swapped", &HandedLayout::swapped_);
  return &table;
}
