#pragma once
// SpotView: a place in the smithy seen from a camera pose of its own. While the walking player
// stands in its zone (within `radius` of `spot` on the floor) and no forge run is on (`station`
// off), the main camera eases from where its follow camera puts it to `eye`, looking at
// `lookAt`, and eases back as the player walks out. It runs after the follow camera in the same
// frame and leaves the follow camera's own state alone, so walking away picks up where that
// left off.
// The smithy has two: the mould display (its moulds big enough to tap and their names to read
// on a small phone) and, back from a forge run, the rack place of the new sword.
//
//   view->camera, player, station, spot, radius, eye, lookAt, seconds (the ease)
//   view->weight()    0 (follow camera) .. 1 (this view)
//   fields for scripts: radius, seconds, weight, inView (the player is in the zone)

#include "engine/core/component.hpp"
#include "engine/core/core_fwd.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"

class SpotView : public ef::Component {
 public:
  ef::Ref<ef::GameObject> camera, player, station;
  ef::Vec3 spot{0};
  float radius = 1.5f;
  ef::Vec3 eye{0, 2, 0};
  ef::Vec3 lookAt{0};
  float seconds = 0.5f;

  void afterMotion() override;
  [[nodiscard]] float weight() const { return weight_; }
  [[nodiscard]] bool inView() const;

  const ef::FieldTable* fields() const override;

 private:
  float weight_ = -1;  // -1: not yet placed (the first frame takes the view at once)
};
