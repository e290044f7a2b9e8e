/*
 * Dresses swords in their grade's colour and mark on the rack model, in the description popup and
 * on the shop page. GradeGem takes its colour once at start and then polls the grade-mark setting
 * each frame, while DescriptionLook and RackPrices refresh when they are switched on, so a later
 * change shows there at the next opening. All of them read the sword's SwordDescription, which
 * must be filled in before they run.
 */
#include "game/forge/rack_looks.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/forge/forge_handler.hpp"
#include "game/forge/sword_shapes.hpp"
#include "game/fx/comfort.hpp"
#include "game/fx/grade_marks.hpp"
#include "game/fx/palette.hpp"

namespace {

// The gem cut in its grade's mark (game/fx/grade_marks.hpp), facing along its y like the round
// gem it stands for, within the same unit box; null for the round one (Common) or no grade.
std::shared_ptr<const ef::Mesh> markedGem(const std::string& grade) {
  using V = ef::Vec2;
  // The three meshes are built on the first call and then shared by every gem of the same grade.
  static const auto made = [] {
    namespace shape = game::shape;
    constexpr float t = 0.5f;  // half the thickness
    std::vector<std::shared_ptr<const ef::Mesh>> m(3);
    // Points toward +z, the blade's way: up on the standing sword.
    m[0] = shape::Builder().slab({V(-0.5f, -0.42f), V(0.5f, -0.42f), V(0, 0.5f)}, -t, t).done();
    m[1] = shape::Builder().slab({V(0, 0.55f), V(0.55f, 0), V(0, -0.55f), V(-0.55f, 0)}, -t, t).done();
    // A star: its middle and five points, each a convex piece.
    std::vector<V> outer, inner;
    // Points sit 72 degrees apart from 90, and each notch 36 degrees after its point: point 0 is
    // at 90, notch 0 at 126, point 1 at 162.
    for (int i = 0; i < 5; ++i) {
      float a = ef::kDeg2Rad * (90.0f + 72.0f * float(i));
      float b = a + ef::kDeg2Rad * 36.0f;
      outer.emplace_back(0.56f * std::cos(a), 0.56f * std::sin(a));
      inner.emplace_back(0.24f * std::cos(b), 0.24f * std::sin(b));
    }
    shape::Builder star;
    star.slab(inner, -t, t);
    // Each arm spans the notch before its point and the one after. For i = 0 that is notch 4, at
    // 414 or 54 degrees, then point 0 at 90 and notch 0 at 126; adding 4 instead of subtracting 1
    // keeps the index from going negative.
    for (int i = 0; i < 5; ++i) star.slab({inner[size_t((i + 4) % 5)], outer[size_t(i)], inner[size_t(i)]}, -t, t);
    m[2] = star.done();
    return m;
  }();
  if (grade == "Uncommon") return made[0];
  if (grade == "Rare") return made[1];
  if (grade == "Epic") return made[2];
  return nullptr;
}

}  // namespace

void GradeGem::start() {
  auto* desc = getComponent<SwordDescription>();
  if (!gem || !desc) return;
  ef::Color c = game::gradeColor(desc->swordType);
  auto m = gem->material();
  m->setColor(c);
  m->setEmissionColor(ef::Color{c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, 1});
  m->enableKeyword(ef::Material::kEmission);
  // Has to be read before update(), which may enlarge the gem; later scales are all worked out
  // from this one.
  roundScale_ = gem->transform().localScale();
  update();
}

void GradeGem::update() {
  auto* desc = getComponent<SwordDescription>();
  if (!gem || !desc) return;
  bool marked = game::gradeMarks() && game::gradeMark(desc->swordType).known();
  // The mesh is touched only when the setting flips. marked_ starts false, matching the round gem
  // the model comes with.
  if (marked == marked_) return;
  marked_ = marked;
  // Cut in the grade's shape, and a little larger so the shape reads from across the smithy.
  std::shared_ptr<const ef::Mesh> cut = marked ? markedGem(desc->swordType) : nullptr;
  if (cut)
    gem->setMesh(cut);
  else
    gem->setPrimitive(ef::Primitive::Sphere);
  // The marks face along y, so x and z widen the face while the thickness stays. Scaling from
  // roundScale_ keeps repeated switching from adding up.
  gem->transform().setLocalScale(marked ? roundScale_ * ef::Vec3(1.6f, 1.0f, 1.6f) : roundScale_);
}

void game::showGradeMark(ef::Image* img, const std::string& grade, const char* plain) {
  if (!img) return;
  game::GradeMark m = game::gradeMark(grade);
  img->sprite = game::gradeMarks() && m.known() ? m.shape : plain;
}

void SwordDrawing::show(int mould, const std::string& grade, float span) {
  const game::shape::SwordShape& s = game::shape::swordShape(mould);
  // Pixels per unit of length, measured on mould 4: with a span of 600 that sword is scaled to 600
  // and one half as long to 300.
  float k = span / game::shape::swordShape(4).length();
  // The lower limits here and below, such as 18 pixels for the width, keep thin parts visible when
  // the scale is small.
  float bladeLen = s.blade * k * 0.86f, w = std::max(18.0f, s.width * k);
  float left = -s.length() * k * 0.5f;
  float hiltLen = (s.grip) * k, guardW = std::max(20.0f, s.guardDepth * k), pom = std::max(30.0f, s.pommel * k);
  float x = left;
  auto place = [](const ef::Ref<ef::RectTransform>& rt, float cx, float cw, float ch) {
    if (!rt) return;
    rt->anchoredPosition = {cx, 0};
    rt->sizeOffset = {cw, ch};
  };
  // x is the left edge of the next part, while place() wants a centre. With left at -300 and a
  // pommel of 30, the centre is -285 and the grip starts at -276, tucked 6 pixels under the
  // pommel.
  place(pommel, x + pom * 0.5f, pom, pom);
  x += pom * 0.8f;
  place(grip, x + hiltLen * 0.5f, hiltLen, w * 0.45f + 8);
  x += hiltLen;
  place(guard, x + guardW * 0.5f, guardW, s.guard * k);
  place(gem, x + guardW * 0.5f, guardW * 1.3f, guardW * 1.3f);
  x += guardW;
  place(blade, x + bladeLen * 0.5f, bladeLen, w);
  // The point: a square turned on its corner, half hidden under the blade's end.
  float d = w * 0.7071f;
  // A square of side 0.7071 w has a diagonal of w, so on its corner it is as wide as the blade: 18
  // gives about 12.7. No rotation is set here, so the part itself must carry the turn.
  place(point, x + bladeLen, d, d);
  if (bladeImg) bladeImg->color = game::Palette::steel;
  if (pointImg) pointImg->color = game::Palette::steel;
  if (guardImg) guardImg->color = s.guardColor;
  if (pommelImg) pommelImg->color = s.guardColor;
  if (gripImg) gripImg->color = s.gripColor;
  if (gemImg) gemImg->color = game::gradeColor(grade);
  game::showGradeMark(gemImg.get(), grade, "gem");
}

void DescriptionLook::onEnable() {
  ForgeHandler* fh = ForgeHandler::Static;
  auto* desc = fh && fh->currentSword ? fh->currentSword->getComponent<SwordDescription>() : nullptr;
  // With no current sword the popup keeps its previous look, so currentSword has to be set before
  // the popup is switched on.
  if (!desc) return;
  picture.show(desc->dyeNumber, desc->swordType, 600);
  if (rank) rank->color = game::gradeColor(desc->swordType);
}

void RackPrices::onEnable() {
  std::vector<const SwordDescription*> swords;
  // Only direct children count, and one already being destroyed is left out although it still
  // hangs on the rack. An unset rack gives an empty list.
  if (rack)
    for (ef::Transform* t : rack->transform().children())
      if (auto* d = t->gameObject().getComponent<SwordDescription>(); d && !t->gameObject().destroying())
        swords.push_back(d);
  std::sort(swords.begin(), swords.end(), [](auto* a, auto* b) { return a->id < b->id; });
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i]) continue;
    // The label's parent is used without a test, so each label in `rows` must sit inside a row
    // object.
    ef::GameObject* row = &rows[i]->transform().parent()->gameObject();
    row->setActive(i < swords.size());
    if (i >= swords.size()) continue;
    const SwordDescription& d = *swords[i];
    const char* name = SwordDescription::swordName(d.dyeNumber);
    rows[i]->text = std::string(name ? name : "Sword") + ", " + d.swordType;
    if (ef::Transform* price = row->transform().find("Price"))
      if (auto* t = price->gameObject().getComponent<ef::Text>()) t->text = std::to_string(d.swordPrice) + " coins";
    if (ef::Transform* gem = row->transform().find("Gem"))
      if (auto* g = gem->gameObject().getComponent<ef::Image>()) {
        g->color = game::gradeColor(d.swordType);
        game::showGradeMark(g, d.swordType, "gem");
      }
  }
  if (more) {
    // The sizes are unsigned, so the comparison comes first: 7 swords on 5 rows leave 2, while 2
    // minus 5 would wrap to a huge number.
    size_t extra = swords.size() > rows.size() ? swords.size() - rows.size() : 0;
    more->text = swords.empty() ? "No swords on the rack yet: forge one at the forge."
                 : extra > 0    ? "and " + std::to_string(extra) + " more on the rack"
                                : "";
  }
}
