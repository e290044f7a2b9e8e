/*
 * Reads component fields by name and turns values, references and type names into text. readField
 * finds the getter in the component's own table, and formatField prints what it returns.
 */
#include "engine/core/fields.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace ef {

// A null target fails both casts and so also reads "none".
std::string referencedName(const Object* target) {
  if (const auto* g = dynamic_cast<const GameObject*>(target)) return g->name();
  if (const auto* c = dynamic_cast<const Component*>(target)) return c->gameObject().name();
  return "none";
}

// "enabled" is answered before the table, so a table entry of that name is never reached.
std::optional<FieldValue> readField(const Component& c, std::string_view field) {
  if (field == "enabled") return FieldValue(c.enabled());
  const FieldTable* t = c.fields();
  const FieldTable::Entry* e = t ? t->find(field) : nullptr;
  if (!e) return std::nullopt;
  return e->get(c);
}

std::string componentTypeName(const Component& c) {
  const char* raw = typeid(c).name();
  int status = 0;
  // The demangler allocates with malloc, so the buffer must be released with free, not delete.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : raw;
  // Scripts name a type as the game does, without the namespace it lives in.
  if (auto cut = name.rfind("::"); cut != std::string::npos) name = name.substr(cut + 2);
  return name;
}

std::string formatField(const FieldValue& v) {
  if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (const double* d = std::get_if<double>(&v)) {
    // Default stream precision gives six significant digits: 0.1234567 prints as 0.123457.
    std::ostringstream os;
    os << *d;
    return os.str();
  }
  return std::get<std::string>(v);
}

}  // namespace ef
