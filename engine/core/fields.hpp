#pragma once
// Named fields of a component type, read as values: what scenario scripts check by name
// ("expect field Pendulum1 Pendulum.working true") and what tools show. Reading only; a field
// is a public member or a getter of what the component keeps privately.
//
//   class Pendulum : public ef::Component {
//    public:
//     const ef::FieldTable* fields() const override {
//       static const ef::FieldTable table = ef::FieldTable::of<Pendulum>()
//           .add("angle", &Pendulum::angle)                               // float, int, bool, enum, text
//           .add("working", [](const Pendulum& p) { return p.isWorking(); });   // a getter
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

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/object.hpp"

namespace ef {

class Component;

// The name of the object a reference names (a component's object for a component), or "none".
[[nodiscard]] std::string referencedName(const Object* target);

namespace detail {
template <class V>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class V>
struct IsOptionalText : std::false_type {};
template <>
struct IsOptionalText<std::optional<std::string>> : std::true_type {};
}  // namespace detail

using FieldValue = std::variant<double, bool, std::string>;

template <class T>
class FieldTableBuilder;

class FieldTable {
 public:
  using Getter = std::function<FieldValue(const Component&)>;
  struct Entry {
    std::string name;
    Getter get;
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
    table_.addEntry({std::move(name),
                     [member](const Component& c) { return FieldTable::toValue(static_cast<const T&>(c).*member); }});
    return std::move(*this);
  }
  template <class Fn, class = std::enable_if_t<std::is_invocable_v<Fn, const T&>>>
  FieldTableBuilder&& add(std::string name, Fn fn) && {
    table_.addEntry(
        {std::move(name), [fn](const Component& c) { return FieldTable::toValue(fn(static_cast<const T&>(c))); }});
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

}  // namespace ef
