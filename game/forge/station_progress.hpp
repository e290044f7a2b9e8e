#pragma once
// The bar over the station: what the player is doing at the forge (melting, pouring, the bends
// left) and how far along it is. The melting bar stands in front of the crucible in the bowl
// view; the pouring and bending bars hang in the top of the forge camera's view, under the
// buttons and clear of the work.
//
//   bar (the world canvas), fill, caption, melt (the crucible), sword (its bend points), camera
//   stage() None / Melting / Pouring / Bending, as the game's state says

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace ef {
class GameObject;
class Image;
class Text;
}  // namespace ef
class MeltingProcess;
class SwordObjects;

class StationProgress : public ef::Component {
 public:
  enum class Stage { None, Melting, Pouring, Bending };

  ef::Ref<ef::GameObject> bar;  // the world canvas
  ef::Ref<ef::Image> fill;
  ef::Ref<ef::Text> caption;
  ef::Ref<MeltingProcess> melt;
  ef::Ref<SwordObjects> sword;
  ef::Ref<ef::GameObject> camera;  // the forge camera: the pouring gauge keeps to its view

  void update() override;
  [[nodiscard]] Stage stage() const;

 private:
  int bendsLeft() const;
  float liquidScale() const;
  float progress(Stage s);

  Stage shown_ = Stage::None;
  float held_ = 0;
  std::vector<float> starts_;  // each bend's angle when bending began
};
