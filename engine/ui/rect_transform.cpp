/*
 * Computes where UI elements sit by walking from the outermost canvas down to the element, each
 * step placing a child's rect in its parent's. A step yields a rect around the element's own pivot
 * plus a matrix to output space, and that pair is the input of the next step. The RectTransform
 * queries are thin wrappers over this walk. Nothing is cached, so each query sees current anchors,
 * but repeats the whole walk.
 */
#include "engine/ui/rect_transform.hpp"

#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"

namespace ef {

namespace {

// The outermost canvas at or above obj: the one whose rect the tree lays out in.
const Canvas* rootCanvasOf(const GameObject& obj) {
  // Overwritten at each canvas met on the way up, so the last one, the outermost, wins.
  const Canvas* found = nullptr;
  for (const Transform* t = &obj.transform(); t; t = t->parent())
    if (const Canvas* c = t->gameObject().getComponent<Canvas>()) found = c;
  return found;
}

// Outside any canvas an element lays out as if under a screen canvas.
UiLayout implicitScreenLayout(const World& w) {
  UiLayout l;
  float s = canvasScaleFactor(w.screen());
  // A zero scale would divide by zero, so the rect then stays empty.
  if (s > 0) l.rect = {0, 0, float(w.screen().width) / s, float(w.screen().height) / s};
  l.toOutput = glm::scale(Mat4(1), Vec3(s, s, 1));
  return l;
}

}  // namespace

Vec2 UiLayout::toScreen(Vec2 local) const { return Vec2(toOutput * Vec4(local, 0, 1)); }

std::optional<Vec2> UiLayout::fromScreen(Vec2 p) const {
  // Solve the x and y rows of toOutput for a local point on the element's plane (z = 0).
  float a = toOutput[0].x, b = toOutput[1].x, c = toOutput[0].y, d = toOutput[1].y;
  // Cramer's rule on the 2 x 2 part. The determinant nears zero when the element is seen edge-on
  // or scaled to nothing, and no single local point then matches the pixel.
  float det = a * d - b * c;
  if (std::abs(det) < 1e-9f) return std::nullopt;
  float px = p.x - toOutput[3].x, py = p.y - toOutput[3].y;
  return Vec2((d * px - b * py) / det, (a * py - c * px) / det);
}

std::array<Vec3, 4> UiLayout::corners() const {
  Vec2 mn = rect.min(), mx = rect.max();
  Vec2 local[4] = {{mn.x, mn.y}, {mn.x, mx.y}, {mx.x, mx.y}, {mx.x, mn.y}};
  std::array<Vec3, 4> out;
  for (int i = 0; i < 4; ++i) out[size_t(i)] = Vec3(toOutput * Vec4(local[i], 0, 1));
  return out;
}

UiLayout uiCanvasLayout(const Canvas& canvas) {
  UiLayout l;
  l.canvas = &canvas;
  Vec2 size = canvas.size();
  if (canvas.space == CanvasSpace::Screen) {
    float s = canvas.scaleFactor();
    l.rect = {0, 0, size.x, size.y};
    l.toOutput = glm::scale(Mat4(1), Vec3(s, s, 1));
  } else {
    // Without a RectTransform the canvas is centred on its object: a 200 x 100 size gives a rect
    // from (-100, -50) to (100, 50).
    const RectTransform* rt = canvas.getComponent<RectTransform>();
    Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
    l.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    l.toOutput = canvas.transform().localToWorldMatrix();
  }
  return l;
}

// All positions here are in the parent's local space. Under a 1080 x 1920 rect at the origin, a
// default RectTransform has an empty anchor box at (540, 960), so its size is the 100 x 100
// offset, its pivot point is (540, 960) and its rect starts at (-50, -50).
UiLayout uiChildLayout(const UiLayout& parent, const GameObject& child) {
  Vec2 anchorLow(0), anchorHigh(1), pivot(0.5f), anchored(0), sizeOffset(0);
  if (const RectTransform* rt = uiFirst<RectTransform>(child)) {
    anchorLow = rt->anchorLow;
    anchorHigh = rt->anchorHigh;
    pivot = rt->pivot;
    anchored = rt->anchoredPosition;
    sizeOffset = rt->sizeOffset;
  }
  Vec2 pmin = parent.rect.min(), psize = parent.rect.size();
  Vec2 boxMin = pmin + psize * anchorLow;
  Vec2 boxSize = psize * (anchorHigh - anchorLow);
  Vec2 size = boxSize + sizeOffset;
  Vec2 pivotPoint = boxMin + boxSize * pivot + anchored;

  UiLayout l;
  l.canvas = parent.canvas;
  l.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  const Transform& t = child.transform();
  l.toOutput = composeOnto(parent.toOutput, Vec3(pivotPoint, 0), t.localRotation(), t.localScale());
  return l;
}

UiLayout uiLayoutOf(const GameObject& obj) {
  const Canvas* root = rootCanvasOf(obj);
  // The chain from just below the root (or from the top of the hierarchy) down to obj.
  std::vector<const GameObject*> chain;
  for (const Transform* t = &obj.transform(); t; t = t->parent()) {
    const GameObject& g = t->gameObject();
    // The root's own rect comes from uiCanvasLayout, so adding it to the chain would apply it
    // twice. For the root object itself the chain stays empty.
    if (root && &g == &root->gameObject()) break;
    chain.push_back(&g);
  }
  UiLayout l = root ? uiCanvasLayout(*root) : implicitScreenLayout(obj.world());
  // The chain was gathered from obj upwards, so it is read backwards: a child needs its parent's
  // finished layout.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) l = uiChildLayout(l, **it);
  return l;
}

// ---------------------------------------------------------------- RectTransform

void RectTransform::stretch() {
  anchorLow = {0, 0};
  anchorHigh = {1, 1};
  anchoredPosition = {0, 0};
  sizeOffset = {0, 0};
}

Rect RectTransform::rect() const { return uiLayoutOf(gameObject()).rect; }

Canvas* RectTransform::canvas() const { return const_cast<Canvas*>(rootCanvasOf(gameObject())); }

std::array<Vec2, 4> RectTransform::screenCorners() const {
  auto c = uiLayoutOf(gameObject()).corners();
  return {Vec2(c[0]), Vec2(c[1]), Vec2(c[2]), Vec2(c[3])};
}

// The extremes are taken over all four corners because rotation can make any of them the
// outermost. A 100 pixel square turned by 45 degrees gives bounds about 141 pixels wide.
Rect RectTransform::screenRect() const {
  auto c = screenCorners();
  Vec2 mn = c[0], mx = c[0];
  for (const Vec2& p : c) {
    mn = glm::min(mn, p);
    mx = glm::max(mx, p);
  }
  return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

Vec2 RectTransform::screenCenter() const {
  UiLayout l = uiLayoutOf(gameObject());
  return l.toScreen(l.rect.center());
}

std::array<Vec3, 4> RectTransform::worldCorners() const { return uiLayoutOf(gameObject()).corners(); }

std::optional<Vec2> RectTransform::screenToLocal(Vec2 screenPoint) const {
  return uiLayoutOf(gameObject()).fromScreen(screenPoint);
}

}  // namespace ef
