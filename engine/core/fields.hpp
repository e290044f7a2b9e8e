#pragma once
// Named fields of a component type, read as values: what scenario scripts check by name
// ("expect field Pendulum1 Pendulum.working true") and write ("set field Pendulum1
// Pendulum.startDelay 2"), and what tools show. A field is a public member or a getter of what
// the component keeps privately; a getter is written only where the table names a setter.
//
//   class Pendulum : public ef::Component {
//    public:
//     const ef::FieldTable* fields() const override {
//       static const ef::FieldTable table = ef::FieldTable::of<Pendulum>()
//           .add("angle", &Pendulum::angle)                               // float, int, bool, enum, text
//           .add("working", [](const Pendulum& p) { return p.isWorking(); })    // a getter
//           .add("speed", [](const Pendulum& p) { return p.speed(); },         // and its setter
//                [](Pendulum& p, float v) { p.setSpeed(v); });
//       return &table;
//     }
//   };
//
//   Values: numbers, enumerations (as numbers), bools, texts; an optional text reads "none" when
//   empty; a reference to an object or a component (Ref<T> or T*) reads as the name of the
//   object it names, "none" when it names nothing.
//
//   readField(component, "angle")    the value, or nullopt when the type has no such field;
//                                    "enabled" is every component's enabled flag
//   componentTypeName(component)     the class name without its namespace ("Image", "Pendulum")
//   formatField(value)               as text: true/false, a number as printed, the text itself
//   writeField(component, "angle", "12.5")   FieldWrite::Written, or why not: NoField,
//                                    ReadOnly (a getter without a setter), BadValue (not a value
//                                    of the field's kind), NoObject (a reference to an object
//                                    the world does not have). Values as formatField prints
//                                    them: true/false, numbers (whole ones for whole fields),
//                                    any text; "none" empties an optional text or a reference;
//                                    a reference takes the name of an object (the active one
//                                    of that name, else the first), a reference to a component
//                                    that object's component of that type

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/object.hpp"

namespace ef {

class Component;
class GameObject;

// The name of the object a reference names (a component's object for a component), or "none".
[[nodiscard]] std::string referencedName(const Object* target);

enum class FieldWrite { Written, NoField, ReadOnly, BadValue, NoObject };

// What a reference written by name finds: the active object of that name in the owner's
// world, else the first of that name (null when there is none), and an object's components.
[[nodiscard]] GameObject* fieldObjectNamed(const Component& owner, std::string_view name);
[[nodiscard]] std::vector<Component*> fieldComponentsOf(GameObject& obj);

namespace detail {
template <class V>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class V>
struct IsOptionalText : std::false_type {};
template <>
struct IsOptionalText<std::optional<std::string>> : std::true_type {};

bool parseWhole(std::string_view text, long long& out);
bool parseReal(std::string_view text, double& out);

// The object or component a reference written by name points at; false when there is none.
template <class T>
bool findReferenced(const Component& owner, std::string_view name, T*& out) {
  out = nullptr;
  if (name == "none") return true;
  GameObject* obj = fieldObjectNamed(owner, name);
  if (!obj) return false;
  if constexpr (std::is_base_of_v<T, GameObject>) {
    out = obj;
    return true;
  } else {
    for (Component* c : fieldComponentsOf(*obj))
      if (auto* t = dynamic_cast<T*>(c)) {
        out = t;
        return true;
      }
    return false;
  }
}

// Parses `text` into a value of the field's kind.
template <class V>
FieldWrite assignField(V& dst, std::string_view text, const Component& owner) {
  if constexpr (std::is_same_v<V, bool>) {
    if (text != "true" && text != "false") return FieldWrite::BadValue;
    dst = text == "true";
  } else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>) {
    using Base = std::conditional_t<std::is_enum_v<V>, std::underlying_type<V>, std::type_identity<V>>;
    using I = typename Base::type;
    long long v = 0;
    if (!parseWhole(text, v)) return FieldWrite::BadValue;
    if constexpr (std::is_unsigned_v<I>) {
      if (v < 0 || static_cast<unsigned long long>(v) > std::numeric_limits<I>::max()) return FieldWrite::BadValue;
    } else {
      if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) return FieldWrite::BadValue;
    }
    dst = static_cast<V>(static_cast<I>(v));
  } else if constexpr (std::is_floating_point_v<V>) {
    double v = 0;
    if (!parseReal(text, v)) return FieldWrite::BadValue;
    if (std::abs(v) > double(std::numeric_limits<V>::max())) return FieldWrite::BadValue;
    dst = static_cast<V>(v);
  } else if constexpr (IsRef<V>::value) {
    typename V::element_type* target = nullptr;
    if (!findReferenced(owner, text, target)) return FieldWrite::NoObject;
    dst.reset(target);
  } else if constexpr (std::is_pointer_v<V>) {
    std::remove_pointer_t<V>* target = nullptr;
    if (!findReferenced(owner, text, target)) return FieldWrite::NoObject;
    dst = target;
  } else if constexpr (IsOptionalText<V>::value) {
    if (text == "none")
      dst.reset();
    else
      dst = std::string(text);
  } else {
    dst = V(text);
  }
  return FieldWrite::Written;
}
}  // namespace detail

using FieldValue = std::variant<double, bool, std::string>;

template <class T>
class FieldTableBuilder;

class FieldTable {
 public:
  using Getter = std::function<FieldValue(const Component&)>;
  // Empty for a field that can be read only.
  using Setter = std::function<FieldWrite(Component&, std::string_view)>;
  struct Entry {
    std::string name;
    Getter get;
    Setter set;
  };

  template <class T>
  static FieldTableBuilder<T> of();

  [[nodiscard]] const Entry* find(std::string_view name) const {
    for (const auto& e : entries_)
      if (e.name == name) return &e;
    return nullptr;
  }
  [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }
  void addEntry(Entry e) { entries_.push_back(std::move(e)); }

  // A plain value as a field value (numbers and enumerations as numbers).
  template <class V>
  static FieldValue toValue(const V& v) {
    if constexpr (std::is_same_v<V, bool>)
      return v;
    else if constexpr (std::is_enum_v<V>)
      return double(static_cast<std::underlying_type_t<V>>(v));
    else if constexpr (std::is_arithmetic_v<V>)
      return double(v);
    else if constexpr (detail::IsRef<V>::value)
      return referencedName(v.get());
    else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<V>>>)
      return referencedName(v);
    else if constexpr (detail::IsOptionalText<V>::value)
      return v ? *v : std::string("none");
    else
      return std::string(v);
  }

 private:
  std::vector<Entry> entries_;
};

template <class T>
class FieldTableBuilder {
 public:
  template <class V>
  FieldTableBuilder&& add(std::string name, V T::*member) && {
    FieldTable::Setter set;
    if constexpr (!std::is_const_v<V>)
      set = [member](Component& c, std::string_view text) {
        return detail::assignField(static_cast<T&>(c).*member, text, c);
      };
    table_.addEntry({std::move(name),
                     [member](const Component& c) { return FieldTable::toValue(static_cast<const T&>(c).*member); },
                     std::move(set)});
    return std::move(*this);
  }
  template <class Fn, class = std::enable_if_t<std::is_invocable_v<Fn, const T&>>>
  FieldTableBuilder&& add(std::string name, Fn fn) && {
    table_.addEntry(
        {std::move(name), [fn](const Component& c) { return FieldTable::toValue(fn(static_cast<const T&>(c))); }, {}});
    return std::move(*this);
  }
  // A getter and the setter that writes it; the setter takes a value of the getter's kind.
  template <class Fn, class SetFn, class = std::enable_if_t<std::is_invocable_v<Fn, const T&>>>
  FieldTableBuilder&& add(std::string name, Fn fn, SetFn setFn) && {
    using V = std::decay_t<std::invoke_result_t<Fn, const T&>>;
    table_.addEntry({std::move(name),
                     [fn](const Component& c) { return FieldTable::toValue(fn(static_cast<const T&>(c))); },
                     [fn, setFn](Component& c, std::string_view text) {
                       V v = fn(static_cast<const T&>(c));
                       FieldWrite w = detail::assignField(v, text, c);
                       if (w == FieldWrite::Written) setFn(static_cast<T&>(c), v);
                       return w;
                     }});
    return std::move(*this);
  }
  // Takes over the fields of a base component type.
  FieldTableBuilder&& inherit(const FieldTable& base) && {
    for (const auto& e : base.entries()) table_.addEntry(e);
    return std::move(*this);
  }
  operator FieldTable() && { return std::move(table_); }

 private:
  FieldTable table_;
};

template <class T>
FieldTableBuilder<T> FieldTable::of() {
  return FieldTableBuilder<T>{};
}

[[nodiscard]] std::optional<FieldValue> readField(const Component& c, std::string_view field);
[[nodiscard]] std::string componentTypeName(const Component& c);
[[nodiscard]] std::string formatField(const FieldValue& v);
[[nodiscard]] FieldWrite writeField(Component& c, std::string_view field, std::string_view text);

}  // namespace ef
