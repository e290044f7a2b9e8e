#include "engine/core/fields.hpp"

#include <cxxabi.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace ef {

std::string referencedName(const Object* target) {
  if (const auto* g = dynamic_cast<const GameObject*>(target)) return g->name();
  if (const auto* c = dynamic_cast<const Component*>(target)) return c->gameObject().name();
  return "none";
}

GameObject* fieldObjectNamed(const Component& owner, std::string_view name) {
  GameObject* first = nullptr;
  for (GameObject* g : owner.world().allObjects()) {
    if (g->name() != name || g->destroying()) continue;
    if (g->activeInScene()) return g;
    if (!first) first = g;
  }
  return first;
}

std::vector<Component*> fieldComponentsOf(GameObject& obj) {
  std::vector<Component*> out;
  for (auto& c : obj.components())
    if (!c->destroying()) out.push_back(c.get());
  return out;
}

namespace detail {
bool parseWhole(std::string_view text, long long& out) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool parseReal(std::string_view text, double& out) {
  if (text.empty()) return false;
  std::string s(text);
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}
}  // namespace detail

FieldWrite writeField(Component& c, std::string_view field, std::string_view text) {
  if (field == "enabled") {
    if (text != "true" && text != "false") return FieldWrite::BadValue;
    c.setEnabled(text == "true");
    return FieldWrite::Written;
  }
  const FieldTable* t = c.fields();
  const FieldTable::Entry* e = t ? t->find(field) : nullptr;
  if (!e) return FieldWrite::NoField;
  if (!e->set) return FieldWrite::ReadOnly;
  return e->set(c, text);
}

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
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : raw;
  // Scripts name a type as the game does, without the namespace it lives in.
  if (auto cut = name.rfind("::"); cut != std::string::npos) name = name.substr(cut + 2);
  return name;
}

std::string formatField(const FieldValue& v) {
  if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (const double* d = std::get_if<double>(&v)) {
    std::ostringstream os;
    os << *d;
    return os.str();
  }
  return std::get<std::string>(v);
}

}  // namespace ef
