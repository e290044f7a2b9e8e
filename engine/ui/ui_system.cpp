/*
 * Turns the registered canvases into answers about what lies under a point, which handlers hear of
 * it, and what to draw. Hit testing and drawing both start from the sorted root canvases and walk
 * down the hierarchy, deriving each child's layout from its parent's. A press looks up its target
 * once, when it goes down; later moves and the release go to that stored target, and a fresh hit
 * test at the end only tells whether the release was over it. Targets and hovered objects are held
 * as Ref and checked for null on each use, since they may go away between calls.
 */
#include "engine/ui/ui_system.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/pointer_target.hpp"

namespace ef {

namespace {

bool live(const Component* c) { return c && c->enabled() && !c->destroying(); }

// Sibling indices from the top of the hierarchy down: sorts objects in hierarchy order.
std::vector<int> hierarchyKey(const GameObject& obj) {
  // The climb collects indices from the object upwards, so they are reversed to put the top level
  // first. An object with index 0 under a root with index 2 gives {2, 0}, which sorts after its
  // parent {2} and before the next root {3}.
  std::vector<int> key;
  for (const Transform* t = &obj.transform(); t; t = t->parent()) key.push_back(t->siblingIndex());
  std::reverse(key.begin(), key.end());
  return key;
}

// What the hit test needs to know of one element, from one pass over its components.
struct HitTraits {
  bool takesPresses = false;
  bool canvasOff = false;      // a disabled canvas below the root hides its subtree
  bool passesThrough = false;  // a canvas group that lets presses through
};

HitTraits hitTraits(const GameObject& obj) {
  HitTraits h;
  for (const auto& owned : obj.components()) {
    const Component* c = owned.get();
    unsigned k = c->kinds();
    if (!k) continue;
    // Asked before the live() check below, which skips disabled components and would hide the very
    // case looked for here.
    if ((k & uikind::Canvas) && !c->enabled()) h.canvasOff = true;
    if (!live(c)) continue;
    if ((k & uikind::CanvasGroup) && !static_cast<const CanvasGroup*>(c)->blocksInput) h.passesThrough = true;
    if ((k & uikind::Graphic) && static_cast<const Graphic*>(c)->takesPresses) h.takesPresses = true;
    if ((k & uikind::PointerTarget) && static_cast<const PointerTarget*>(c)->takesPressesItself())
      h.takesPresses = true;
  }
  return h;
}

// The last element in drawing order under p, from obj down, into best.
void hitWalk(const GameObject& obj, const HitTraits& h, const UiLayout& layout, Vec2 p, bool isRoot,
             GameObject*& best) {
  if (!isRoot && h.canvasOff) return;
  // Leaves before the children are visited, so a group further down that does block input cannot
  // bring its part of the subtree back.
  if (h.passesThrough) return;
  if (h.takesPresses) {
    std::optional<Vec2> local = layout.fromScreen(p);
    // Children are walked after their parent and later siblings after earlier ones, so overwriting
    // best leaves the topmost hit. A miss here does not end the walk: children may lie outside
    // their parent's rect and are still tested.
    if (local && layout.rect.contains(*local)) best = const_cast<GameObject*>(&obj);
  }
  for (const Transform* child : obj.transform().children()) {
    const GameObject& g = child->gameObject();
    if (!g.activeInScene()) continue;
    HitTraits ch = hitTraits(g);
    // Labels and pictures that take no presses and hold nothing need no layout here.
    if (child->children().empty() && !ch.takesPresses) continue;
    hitWalk(g, ch, uiChildLayout(layout, g), p, false, best);
  }
}

PointerTarget* targetFor(GameObject* hit) {
  // A disabled target is stepped over and the climb goes on, so the press can reach an enabled one
  // higher up. A null hit never enters the loop and gives null.
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if ((c->kinds() & uikind::PointerTarget) && live(c.get())) return static_cast<PointerTarget*>(c.get());
  return nullptr;
}

bool isRootCanvasObject(const GameObject& obj) {
  const Canvas* c = obj.getComponent<Canvas>();
  return c && c->isRoot();
}

void deliverHover(GameObject& obj, bool enter) {
  // Only entering needs an active object; an exit is still delivered to one that was switched off
  // while hovered.
  if (enter && !obj.activeInScene()) return;
  // Handlers may add or remove components, so the loop runs over a copy of references and reads
  // each again just before its call.
  std::vector<Ref<Component>> comps;
  for (const auto& c : obj.components()) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.get();
    if (!live(c)) continue;
    if (enter)
      c->onPointerEnter();
    else
      c->onPointerExit();
  }
}

// Collects one root canvas's draw items, parents before children. The tints gathered so far stay
// for the rest of the walk, so a button's tint reaches graphics on its own object and on those
// visited later.
struct DrawWalk {
  std::vector<UiDrawItem>& out;
  const Canvas* canvas;
  float scale;
  float textScale;
  std::vector<std::pair<const Graphic*, Color>> tints;

  void visit(const GameObject& obj, const UiLayout& layout, float alpha, bool isRoot) {
    if (!obj.activeInScene()) return;
    if (!isRoot && hitTraits(obj).canvasOff) return;
    for (const auto& c : obj.components()) {
      unsigned k = c->kinds();
      // alpha is this call's own copy: the product applies to this object and everything below it,
      // not to its siblings. A group at 0.5 inside another at 0.5 draws its graphics at 0.25.
      if ((k & uikind::CanvasGroup) && live(c.get()))
        alpha *= std::clamp(static_cast<const CanvasGroup*>(c.get())->alpha, 0.0f, 1.0f);
      if (k & uikind::PointerTarget)
        if (auto* b = dynamic_cast<const Button*>(c.get()); b && live(b) && b->targetGraphic)
          tints.emplace_back(b->targetGraphic.get(), b->tint());
    }
    // A second pass, so that a button listed after its target graphic on the same object has
    // already added its tint.
    for (const auto& c : obj.components()) {
      if (!(c->kinds() & uikind::Graphic)) continue;
      auto* g = static_cast<const Graphic*>(c.get());
      if (!live(g)) continue;
      UiDrawItem item;
      item.canvas = canvas;
      item.object = &obj;
      item.graphic = g;
      item.image = dynamic_cast<const Image*>(g);
      item.text = dynamic_cast<const Text*>(g);
      if (!item.image && !item.text) continue;
      item.rect = layout.rect;
      item.toOutput = layout.toOutput;
      Color color = g->color;
      for (const auto& [graphic, tint] : tints)
        if (graphic == g) color = color * tint;
      color.a *= alpha;
      item.color = color;
      item.scale = scale;
      if (item.text) item.textScale = textScale;
      out.push_back(item);
    }
    for (const Transform* child : obj.transform().children())
      visit(child->gameObject(), uiChildLayout(layout, child->gameObject()), alpha, false);
  }
};

}  // namespace

bool uiElementShown(const GameObject& obj) {
  if (!obj.activeInScene()) return false;
  bool inCanvas = false;
  for (const Transform* t = &obj.transform(); t; t = t->parent())
    for (const Canvas* c : t->gameObject().getComponents<Canvas>()) {
      if (!c->enabled() || c->destroying()) return false;
      inCanvas = true;
    }
  // An object with no canvas at or above it counts as not shown, even when it is active.
  return inCanvas;
}

void UiSystem::attachToInput() {
  if (attached_) return;
  attached_ = true;
  world().service<Input>().setUiHandler(this);
}

void UiSystem::addCanvas(Canvas* c) {
  attachToInput();
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiSystem::componentDestroyed(Component& c) {
  auto it =
      std::find_if(canvases_.begin(), canvases_.end(), [&](Canvas* k) { return static_cast<Component*>(k) == &c; });
  // The shorter list no longer matches what sortedRoots recorded, so the next lookup sorts again
  // instead of using the removed pointer.
  if (it != canvases_.end()) canvases_.erase(it);
}

void UiSystem::sceneUnloading() {
  // The old scene's elements are about to go; nothing of its press or hover carries over.
  press_ = {};
  // Presses and hover are dropped without uiCancel or onPointerExit, so elements get no closing
  // call from here.
  fingers_.clear();
  hovered_.clear();
}

// Returns a reference into the cache for that space, which a later call may refill. The cache
// holds while the hierarchy version and every canvas's identity, sorting order and space match
// what was recorded.
const std::vector<Canvas*>& UiSystem::sortedRoots(CanvasSpace mode) const {
  CanvasOrder& o = order_[mode == CanvasSpace::Screen ? 0 : 1];
  auto seen = [](Canvas* c) { return CanvasOrder::Seen{c, c->sortingOrder, c->space}; };
  bool same = o.valid && o.hierarchy == world().hierarchyVersion() && o.seen.size() == canvases_.size();
  for (size_t i = 0; same && i < canvases_.size(); ++i) same = o.seen[i] == seen(canvases_[i]);
  if (same) return o.sorted;
  // Keys are built once per canvas, so the comparisons need not climb the hierarchy again.
  std::vector<std::pair<Canvas*, std::vector<int>>> keyed;
  for (Canvas* c : canvases_)
    if (c->isRoot() && c->space == mode) keyed.emplace_back(c, hierarchyKey(c->gameObject()));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first->sortingOrder != b.first->sortingOrder) return a.first->sortingOrder < b.first->sortingOrder;
    return a.second < b.second;
  });
  o.sorted.clear();
  for (auto& k : keyed) o.sorted.push_back(k.first);
  o.seen.clear();
  // Records all canvases, not just the roots of this mode, because the check above compares index
  // by index with canvases_; a canvas changing space must also be noticed.
  for (Canvas* c : canvases_) o.seen.push_back(seen(c));
  o.hierarchy = world().hierarchyVersion();
  o.valid = true;
  return o.sorted;
}

// Filters on each call because shown() is not among the things the cached order is checked
// against.
std::vector<Canvas*> UiSystem::canvases(CanvasSpace mode) const {
  std::vector<Canvas*> out;
  for (Canvas* c : sortedRoots(mode))
    if (c->shown()) out.push_back(c);
  return out;
}

GameObject* UiSystem::hitTest(Vec2 p) const {
  const std::vector<Canvas*>& order = sortedRoots(CanvasSpace::Screen);
  // From the topmost canvas down; inside one, the last hit in drawing order is on top.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (!(*it)->shown() || !(*it)->gameObject().activeInScene()) continue;
    GameObject* best = nullptr;
    hitWalk((*it)->gameObject(), hitTraits((*it)->gameObject()), uiCanvasLayout(**it), p, true, best);
    // A canvas with nothing under the point lets the search go on to the one beneath it.
    if (best) return best;
  }
  return nullptr;
}

PointerTarget* UiSystem::pressTargetAt(Vec2 p) const { return targetFor(hitTest(p)); }

std::vector<GameObject*> UiSystem::hovered() const {
  std::vector<GameObject*> out;
  for (const auto& r : hovered_)
    if (GameObject* g = r.get()) out.push_back(g);
  return out;
}

bool UiSystem::held(const PointerTarget* t) const {
  // A swallowed press is active with a null target, so without this check a null t would count as
  // held.
  if (!t) return false;
  if (press_.active && press_.target.get() == t) return true;
  return std::any_of(fingers_.begin(), fingers_.end(), [&](const FingerPress& f) { return f.press.target.get() == t; });
}

PointerTarget* UiSystem::fingerTarget(int id) const {
  for (const FingerPress& f : fingers_)
    if (f.id == id) return f.press.target.get();
  return nullptr;
}

bool UiSystem::pointerDown(Vec2 p) {
  GameObject* hit = hitTest(p);
  if (!hit) return false;
  PointerTarget* t = targetFor(hit);
  // A control another finger holds keeps following that finger; this press is swallowed.
  if (held(t)) t = nullptr;
  // Stored even when t is null, so the press stays swallowed until it is lifted, and stored before
  // uiPress so that the handler already sees itself as pressed.
  press_ = {Ref<PointerTarget>(t), p, p, true};
  if (t) t->uiPress({p, p, Vec2(0)});
  return true;
}

void UiSystem::drag(Press& press, Vec2 p) {
  if (!press.active) return;
  PointerTarget* t = press.target.get();
  if (!t) return;
  if (!t->liveAndEnabled() || t->destroying()) {
    // Switched off under the finger: the press is over for it.
    press.target.reset();
    // The target was cleared first, so this press no longer holds it while uiCancel runs, and
    // later drags stop at the null target.
    t->uiCancel();
    return;
  }
  // The third value is the step since the last event, not since the start: with start 100, last
  // 104 and p 110 it is 6. last may move on only after this is taken.
  UiPointerEvent e{p, press.start, p - press.last};
  press.last = p;
  t->uiDrag(e);
}

void UiSystem::lift(Press done, Vec2 p) const {
  if (!done.active) return;
  PointerTarget* t = done.target.get();
  if (!t || !t->liveAndEnabled() || t->destroying()) {
    if (t) t->uiCancel();
    return;
  }
  // Tests the nearest target at the release point, so lifting over a button's label still counts
  // as over the button, while sliding off it gives false.
  bool overSelf = pressTargetAt(p) == t;
  t->uiRelease({p, done.start, p - done.last}, overSelf);
}

void UiSystem::pointerHeld(Vec2 p) { drag(press_, p); }

void UiSystem::pointerUp(Vec2 p) {
  Press done = press_;
  // Cleared before lift, so that release handlers find no pointer press in progress; touchUp
  // erases its entry first for the same reason.
  press_ = {};
  lift(done, p);
}

bool UiSystem::touchDown(int id, Vec2 p) {
  PointerTarget* t = pressTargetAt(p);
  bool known = std::any_of(fingers_.begin(), fingers_.end(), [&](const FingerPress& f) { return f.id == id; });
  // Unlike pointerDown, this reports false when the finger is not taken up, and keeps no record of
  // it, so its later held and up calls do nothing.
  if (known || !t || !t->takesAnyFinger() || held(t)) return false;
  fingers_.push_back({id, {Ref<PointerTarget>(t), p, p, true}});
  t->uiPress({p, p, Vec2(0)});
  return true;
}

void UiSystem::touchHeld(int id, Vec2 p) {
  for (FingerPress& f : fingers_)
    if (f.id == id) drag(f.press, p);
}

void UiSystem::touchUp(int id, Vec2 p) {
  auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const FingerPress& f) { return f.id == id; });
  if (it == fingers_.end()) return;
  Press done = it->press;
  fingers_.erase(it);
  lift(done, p);
}

// Compares the new chain with the previous one and notifies only the difference. Going from label,
// button, canvas to icon, button, canvas sends an exit to the label and an enter to the icon. With
// present false the chain is empty and everything hovered gets its exit.
void UiSystem::pointerAt(Vec2 p, bool present) {
  std::vector<GameObject*>& chain = chainBuf_;
  chain.clear();
  if (present) {
    GameObject* hit = hitTest(p);
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
      chain.push_back(&t->gameObject());
      if (isRootCanvasObject(t->gameObject())) break;
    }
  }
  // The pointer resting over the same elements: nobody enters or leaves.
  bool same = chain.size() == hovered_.size();
  for (size_t i = 0; same && i < chain.size(); ++i) same = hovered_[i].get() == chain[i];
  if (same) return;
  // hovered_ takes the new chain before any handler runs, so hovered() called from one gives the
  // new state.
  std::vector<Ref<GameObject>> old = std::move(hovered_);
  hovered_.assign(chain.begin(), chain.end());
  auto wasHovered = [&](const GameObject* g) {
    return std::any_of(old.begin(), old.end(), [&](const Ref<GameObject>& r) { return r.get() == g; });
  };
  std::vector<GameObject*> now = chain;  // handlers may hover again
  for (auto& r : old)
    if (GameObject* g = r.get(); g && std::find(now.begin(), now.end(), g) == now.end()) deliverHover(*g, false);
  std::vector<Ref<GameObject>> entering;
  for (auto it = now.rbegin(); it != now.rend(); ++it)
    if (!wasHovered(*it)) entering.emplace_back(*it);
  for (auto& r : entering)
    if (GameObject* g = r.get()) deliverHover(*g, true);
}

Button* UiSystem::findButton(std::string_view op, std::string_view arg) const {
  for (GameObject* obj : world().allObjects()) {
    if (!obj->activeInScene()) continue;
    for (Button* b : obj->getComponents<Button>())
      if (live(b) && b->boundTo(op, arg) && b->isInteractable() && uiElementShown(*obj)) return b;
  }
  return nullptr;
}

std::vector<Button*> UiSystem::buttonsBoundTo(std::string_view op, std::string_view arg) const {
  std::vector<Button*> out;
  for (GameObject* obj : world().allObjects())
    for (Button* b : obj->getComponents<Button>())
      if (!b->destroying() && b->boundTo(op, arg)) out.push_back(b);
  return out;
}

// Values outside the range are pulled to its ends: 3 becomes 2 and 0.1 becomes 0.5.
void UiSystem::setTextScale(float scale) { textScale_ = std::clamp(scale, 0.5f, 2.0f); }

std::vector<UiDrawItem> UiSystem::drawList(CanvasSpace mode) const {
  std::vector<UiDrawItem> out;
  for (Canvas* c : canvases(mode)) {
    // Each root canvas starts with an empty tint list and full alpha, so neither carries over to
    // the next. Nested canvases are drawn with the root's scale factor.
    DrawWalk walk{out, c, c->scaleFactor(), textScale_, {}};
    walk.visit(c->gameObject(), uiCanvasLayout(*c), 1.0f, true);
  }
  return out;
}

}  // namespace ef
