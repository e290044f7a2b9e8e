#pragma once
// Which of the hooks the world calls often a component type leaves as the base's empty one,
// known when the component is added (the frame walks and the contact events skip those).
//
//   hooks::defaultsOf<T>()    bits of hooks::kFixedStep, kUpdate, kAfterMotion, kContactStay
//                             set for each hook T does not override

#include <type_traits>

namespace ef {

class Component;
struct Contact;

namespace hooks {

inline constexpr unsigned char kFixedStep = 1;
inline constexpr unsigned char kUpdate = 2;
inline constexpr unsigned char kAfterMotion = 4;
inline constexpr unsigned char kContactStay = 8;

// A hook that cannot be named from here is declared (not public) in T or a class between, so
// it is an override.
template <class T>
constexpr unsigned char defaultsOf() {
  using Frame = void (Component::*)();
  using Stay = void (Component::*)(const Contact&);
  unsigned char bits = 0;
  if constexpr (requires { &T::fixedStep; })
    if (std::is_same_v<decltype(&T::fixedStep), Frame>) bits |= kFixedStep;
  if constexpr (requires { &T::update; })
    if (std::is_same_v<decltype(&T::update), Frame>) bits |= kUpdate;
  if constexpr (requires { &T::afterMotion; })
    if (std::is_same_v<decltype(&T::afterMotion), Frame>) bits |= kAfterMotion;
  if constexpr (requires { &T::onContactStay; })
    if (std::is_same_v<decltype(&T::onContactStay), Stay>) bits |= kContactStay;
  return bits;
}

}  // namespace hooks
}  // namespace ef
