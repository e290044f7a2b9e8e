#pragma once
// The UI's component kinds as bits (Component::kindBits), and the lookups that use them: the
// hit test and the layout walk every element every frame, and a cast per component per element
// is most of what that walk would cost.
//
//   uiFirst<RectTransform>(obj)      the first one on obj, or null
//   uiKindsOf(obj)                   every kind bit on obj's live components

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace ef {

namespace uikind {
inline constexpr unsigned Graphic = 1u << 0;
inline constexpr unsigned PointerTarget = 1u << 1;
inline constexpr unsigned Canvas = 1u << 2;
inline constexpr unsigned CanvasGroup = 1u << 3;
inline constexpr unsigned RectTransform = 1u << 4;
}  // namespace uikind

// T is one of the UI's component types (it names its bit as T::kKind).
template <class T>
[[nodiscard]] const T* uiFirst(const GameObject& obj) {
  for (const auto& c : obj.components())
    if (c->kinds() & T::kKind) return static_cast<const T*>(c.get());
  return nullptr;
}

}  // namespace ef
