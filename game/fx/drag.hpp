#pragma once
// Drag (on any object with a collider seen by the main camera): a free drag in the plane z = 0.
// The press keeps the object's offset from the pointer's world point, so the grab point stays
// under the finger; every frame while held the object follows the pointer at the depth it had
// when pressed; the release shows the system pointer again. Each step raises its notification.
//
//   int id = drag->subscribe(Drag::Action::Down, [] { ... });   drag->unsubscribe(Drag::Action::Down, id);
//   Action::Down (ActionDownEvent, the press), Move (ActionMoveEvent, each drag step),
//   Up (ActionUpEvent, the release)

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

class Drag : public ef::Component {
 public:
  enum class Action { Down, Move, Up };
  using Listener = std::function<void()>;

  // A handle for unsubscribe; listeners run in the order they subscribed.
  int subscribe(Action action, Listener fn);
  void unsubscribe(Action action, int id);

  void onPointerDown() override;
  void onPointerDrag() override;
  void onPointerUp() override;

 private:
  class Notification {
   public:
    int add(Listener fn);
    void remove(int id);
    void raise() const;

   private:
    std::vector<std::pair<int, Listener>> listeners_;
    int next_ = 1;
  };

  Notification& notification(Action action);
  [[nodiscard]] bool pointerWorldPoint(ef::Vec3& out) const;

  ef::Vec3 screenPoint{0};
  ef::Vec3 offset{0};
  Notification ActionDownEvent;
  Notification ActionMoveEvent;
  Notification ActionUpEvent;
};
