/*
 * Works out what UI elements inherit from their ancestors by walking up the transform parents on
 * every call, so reparenting needs no cache refresh here. The topmost canvas settles scale and
 * size for those nested under it, while visibility and group state combine what the walk meets.
 */
#include "engine/ui/canvas.hpp"

#include "engine/core/fields.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"

namespace ef {

namespace {

// Each higher canvas replaces the one found before, enabled or not; with none above, c is its own
// root.
const Canvas* rootOf(const Canvas& c) {
  const Canvas* root = &c;
  for (const Transform* t = c.transform().parent(); t; t = t->parent())
    if (const Canvas* above = t->gameObject().getComponent<Canvas>()) root = above;
  return root;
}

}  // namespace

float canvasScaleFactor(const Screen& screen) {
  if (screen.width <= 0 || screen.height <= 0) return 0;
  // The smaller ratio keeps the whole reference area on screen: twice its width and three times
  // its height gives 2.
  return std::min(float(screen.width) / kReferenceWidth, float(screen.height) / kReferenceHeight);
}

float Canvas::scaleFactor() const {
  const Canvas* root = rootOf(*this);
  return root->space == CanvasSpace::World ? 1.0f : canvasScaleFactor(world().screen());
}

Vec2 Canvas::size() const {
  const Canvas* root = rootOf(*this);
  if (root->space == CanvasSpace::World) {
    const RectTransform* rt = root->getComponent<RectTransform>();
    return rt ? rt->sizeOffset : Vec2(100, 100);
  }
  float s = canvasScaleFactor(world().screen());
  // A screen without area yields 0, which must not reach the divisions below.
  if (s <= 0) return {0, 0};
  return {float(world().screen().width) / s, float(world().screen().height) / s};
}

bool Canvas::isRoot() const { return rootOf(*this) == this; }

bool Canvas::shown() const {
  if (!liveAndEnabled() || destroying()) return false;
  // One disabled canvas anywhere above hides this one, even under an enabled root.
  for (const Transform* t = transform().parent(); t; t = t->parent())
    for (const Canvas* c : t->gameObject().getComponents<Canvas>())
      if (!c->enabled()) return false;
  return true;
}

void Canvas::wake() { world().service<UiSystem>().addCanvas(this); }

GroupState groupStateOf(const GameObject& obj) {
  GroupState s;
  for (const Transform* t = &obj.transform(); t; t = t->parent())
    for (const CanvasGroup* g : t->gameObject().getComponents<CanvasGroup>()) {
      if (!g->enabled() || g->destroying()) continue;
      // Nested groups multiply, so 0.5 inside 0.5 gives 0.25; the clamp stops an alpha above 1
      // from undoing another group's fade.
      s.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
      s.interactable = s.interactable && g->interactable;
      s.blocksInput = s.blocksInput && g->blocksInput;
    }
  return s;
}

const FieldTable* CanvasGroup::fields() const {
  // Built on the first call and shared by all instances, so the returned pointer stays valid.
  static const FieldTable table = FieldTable::of<CanvasGroup>()
                                      .add("alpha", &CanvasGroup::alpha)
                                      .add("interactable", &CanvasGroup::interactable)
                                      .add("blocksInput", &CanvasGroup::blocksInput);
  return &table;
}

}  // namespace ef
