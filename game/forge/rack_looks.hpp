#pragma once
// How the rack's swords look wherever they show: the gem on a rack sword's guard, the picture and
// the grade's colour in the description popup, and the shop's page of what they fetch. Every
// grade takes its colour from game::gradeColor.
//
// GradeGem: gem (the rack model's gem); at start, once the rack has told the sword what it is
//   (its SwordDescription), the gem takes the grade's colour and glows with it. While the
//   player has grade marks on it is cut in the grade's shape (round, triangle, diamond, star).
// game::showGradeMark(image, grade, plain): an image that stands for a grade shows the grade's
//   mark while grade marks are on, else the sprite `plain`.
// SwordDrawing: the parts of a sword drawn flat on a panel, point to the right; show(mould,
//   grade, span) lays them out in the mould's shape and colours, `span` reference pixels for
//   the longest sword and the others in proportion, the gem in the grade's colour.
// DescriptionLook: picture, rank; as the description popup shows, they follow the sword whose
//   popup it is (ForgeHandler's currentSword).
// RackPrices: rack, rows (a row's Name label; its parent row also holds "Price" and "Gem"),
//   more; as the shop's sword page shows it lists the rack's swords in slot order, each with its
//   name and grade, price and gem; `more` says how many did not fit, or that the rack is empty.

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"

namespace ef {
class GameObject;
class Image;
class MeshRenderer;
class RectTransform;
class Text;
}  // namespace ef

class GradeGem : public ef::Component {
 public:
  ef::Ref<ef::MeshRenderer> gem;

  void start() override;
  void update() override;

 private:
  bool marked_ = false;
  ef::Vec3 roundScale_{1};
};

namespace game {
void showGradeMark(ef::Image* img, const std::string& grade, const char* plain);
}

struct SwordDrawing {
  ef::Ref<ef::RectTransform> blade, point, guard, grip, pommel, gem;
  ef::Ref<ef::Image> guardImg, gripImg, pommelImg, gemImg, bladeImg, pointImg;

  void show(int mould, const std::string& grade, float span);
};

class DescriptionLook : public ef::Component {
 public:
  SwordDrawing picture;
  ef::Ref<ef::Text> rank;

  void onEnable() override;
};

class RackPrices : public ef::Component {
 public:
  ef::Ref<ef::GameObject> rack;
  std::vector<ef::Ref<ef::Text>> rows;
  ef::Ref<ef::Text> more;

  void onEnable() override;
};
