#pragma once
// UiSystem: hit testing, press routing and hover for the UI, and the lists the drawing code
// walks (world.service<UiSystem>()). It registers itself as Input's UI handler as soon as a
// canvas wakes (and at the latest at the start of the next frame), so a press on UI never
// reaches the world objects behind it.
//
// Drawing order: shown screen canvases by sortingOrder, ties in hierarchy order; inside a
// canvas, hierarchy order (a parent before its children, later siblings on top).
// Hit testing, screen canvases only: the topmost element under the pointer that takes presses
// (an enabled Graphic with takesPresses, or a Joystick / LookArea) wins, whether or not anything
// above it handles presses, so a transparent full-screen image or an input-blocking cover
// swallows every press. Subtrees under an enabled CanvasGroup with blocksInput off, inactive
// objects and disabled canvases are passed over. The press goes to the nearest enabled
// PointerTarget (Button, Joystick, LookArea) at or above the element hit; with none, it is
// simply swallowed.
// Fingers: besides the pointer (the mouse or the first finger), another finger of a touch
// screen that lands on a target taking any finger (the on-screen stick, the look pad) holds that
// target: it gets the press, a drag every frame and the release of that finger alone. A target
// follows one finger at a time; a press or finger that lands on one already held is swallowed.
// Hover: each frame the element under the pointer and its ancestors up to the canvas form the
// hover chain; components of objects that leave it get onPointerExit (deepest first), those
// that join it get onPointerEnter (outermost first). An element switched off while under the
// pointer still gets its exit, so a popup's "pointer is over me" flag never sticks.
//
//   ui.hitTest(p)              topmost element taking presses at screen pixel p (or null)
//   ui.pressTargetAt(p)        the PointerTarget a press at p would reach (or null)
//   ui.pressedTarget()         the target of the press being held
//   ui.fingerTarget(id)        the target another finger holds (or null)
//   ui.hovered()               the hover chain, element first
//   ui.findButton(op, arg)     the first active, interactable button bound to op (and arg, unless
//                              empty) on a shown canvas; scripts press at its rect's centre
//   ui.buttonsBoundTo(op, arg) every such button, shown or not, active or not
//   ui.canvases(mode)          shown root canvases of a render mode, in drawing order
//   ui.drawList(mode)          every graphic to draw, in order, with its final colour
//   ui.setTextScale(s) / textScale()   the player's text size (1 = as laid out, kept within
//                              0.5..2): texts are drawn that much larger where their rect has the
//                              room, and never smaller than laid out (UiDrawItem::textScale)
//   uiElementShown(obj)        obj is active and no canvas at or above it is switched off

#include <vector>

#include "engine/core/subsystem.hpp"
#include "engine/input/input.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace ef {

class Button;
class Graphic;
class Image;
class PointerTarget;
class Text;

struct UiDrawItem {
  const Canvas* canvas = nullptr;  // the root canvas
  const GameObject* object = nullptr;
  const Graphic* graphic = nullptr;
  const Image* image = nullptr;  // exactly one of image and text is set
  const Text* text = nullptr;
  Rect rect;         // local rect (a filled image: see Image::filledRect)
  Mat4 toOutput{1};  // local -> screen pixels (screen canvases) or world (world canvases)
  Color color;       // graphic colour x button tint, alpha x canvas groups
  float scale = 1;   // canvas units -> pixels on screen canvases (font sizes)
  // Texts: the player's text size. The drawing code grows the font by it as far as the text
  // still fits its rect, never below the size laid out.
  float textScale = 1;
};

[[nodiscard]] bool uiElementShown(const GameObject& obj);

class UiSystem : public Subsystem, public UiPointerHandler {
 public:
  void addCanvas(Canvas* c);

  [[nodiscard]] GameObject* hitTest(Vec2 p) const;
  [[nodiscard]] PointerTarget* pressTargetAt(Vec2 p) const;
  [[nodiscard]] PointerTarget* pressedTarget() const { return press_.target.get(); }
  [[nodiscard]] PointerTarget* fingerTarget(int id) const;
  [[nodiscard]] std::vector<GameObject*> hovered() const;
  [[nodiscard]] Button* findButton(std::string_view op, std::string_view arg = {}) const;
  [[nodiscard]] std::vector<Button*> buttonsBoundTo(std::string_view op, std::string_view arg = {}) const;
  [[nodiscard]] std::vector<Canvas*> canvases(CanvasSpace mode = CanvasSpace::Screen) const;
  [[nodiscard]] std::vector<UiDrawItem> drawList(CanvasSpace mode = CanvasSpace::Screen) const;
  void setTextScale(float scale);
  [[nodiscard]] float textScale() const { return textScale_; }

  // UiPointerHandler (called by Input in its phase of the frame).
  bool pointerDown(Vec2 p) override;
  void pointerHeld(Vec2 p) override;
  void pointerUp(Vec2 p) override;
  void pointerAt(Vec2 p, bool present) override;
  [[nodiscard]] bool blocksPointer(Vec2 p) const override { return hitTest(p) != nullptr; }
  bool touchDown(int id, Vec2 p) override;
  void touchHeld(int id, Vec2 p) override;
  void touchUp(int id, Vec2 p) override;

  void beginFrame() override { attachToInput(); }
  void componentDestroyed(Component& c) override;
  void sceneUnloading() override;

 private:
  struct Press {
    Ref<PointerTarget> target;
    Vec2 start{0};
    Vec2 last{0};
    bool active = false;
  };
  struct FingerPress {
    int id = 0;
    Press press;
  };
  void attachToInput();
  [[nodiscard]] bool held(const PointerTarget* t) const;
  static void drag(Press& press, Vec2 p);
  void lift(Press done, Vec2 p) const;

  // The root canvases of each space in drawing order (shown or not), kept while the hierarchy,
  // the canvases and their sorting orders stay as they were: the hover test asks every frame.
  struct CanvasOrder {
    bool valid = false;
    uint64_t hierarchy = 0;
    struct Seen {
      Canvas* canvas;
      int sortingOrder;
      CanvasSpace space;
      bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;  // every canvas as it was when sorted
    std::vector<Canvas*> sorted;
  };
  const std::vector<Canvas*>& sortedRoots(CanvasSpace mode) const;

  std::vector<Canvas*> canvases_;
  mutable CanvasOrder order_[2];
  Press press_;                       // the pointer's
  std::vector<FingerPress> fingers_;  // other fingers', one per target they hold
  std::vector<Ref<GameObject>> hovered_;
  std::vector<GameObject*> chainBuf_;  // the hover walk's scratch, kept to spare an allocation a frame
  bool attached_ = false;
  float textScale_ = 1;
};

}  // namespace ef
