/*
 * Reads and writes a component's values by name. "enabled" is answered from the component itself,
 * and other names go through the get and set functions in its field table. Those setters come back
 * here to parse numbers and to find the object and components that a reference names.
 */
#include "engine/core/fields.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
  // An inactive match is only remembered, because a later active one still wins. With an inactive
  // "Door" listed before an active "Door", the second is returned.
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
  // from_chars stops at the first character it can't use, so the end check is what rejects "12px".
  // A number too big for long long fails through ec.
  return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool parseReal(std::string_view text, double& out) {
  if (text.empty()) return false;
  // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
  std::string s(text);
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // Text such as "inf", "nan" or "1e999" parses to the end but is not finite, so it is refused.
  return end == s.c_str() + s.size() && std::isfinite(out);
}
}  // namespace detail

FieldWrite writeField(Component& c, std::string_view field, std::string_view text) {
  // Tested before the table, so a table entry of the same name is not reached from here.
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
  // Scripts name a type as the game does, without the namespace it lives in: the last of the
  // length-prefixed parts of its mangled name ("8Pendulum", "N2ef5ImageE"). Reading those
  // few needs no demangler (which would be a tenth of the browser's download).
  const char* raw = typeid(c).name();
  const char* p = raw;
  bool nested = *p == 'N';
  if (nested) ++p;
  std::string last;
  // For "N2ef5ImageE", the N is skipped, 2 takes "ef", 5 takes "Image", and the loop stops at E
  // with "Image" as the last part.
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    size_t n = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) n = n * 10 + size_t(*p++ - '0');
    if (std::strlen(p) < n) return raw;
    last.assign(p, n);
    p += n;
    if (!nested) break;
  }
  if (last.empty() || (nested ? *p != 'E' : *p != '\0')) return raw;  // a template, say: as it is
  return last;
}

std::string formatField(const FieldValue& v) {
  if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (const double* d = std::get_if<double>(&v)) {
    char buf[32];
    // %g keeps six significant digits, so 0.1234567 reads as 0.123457.
    std::snprintf(buf, sizeof buf, "%g", *d);  // as a stream writes it
    return buf;
  }
  return std::get<std::string>(v);
}

}  // namespace ef
