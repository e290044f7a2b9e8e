/*
 * Stores a material's look as plain settings, a keyword list and tables of named floats, colours,
 * texture offsets and scales. The tables share two helpers, findProp for reading and putProp for
 * writing, and a getter falls back to a default when the name is absent. Changes raise version_,
 * so a reader that remembers the last number it saw can tell that something changed.
 */
#include "engine/render/material.hpp"

#include <algorithm>

namespace ef {

const char* shaderKindName(ShaderKind k) {
  switch (k) {
    case ShaderKind::Lit: return "Lit";
    case ShaderKind::Unlit: return "Unlit";
    case ShaderKind::Sky: return "Sky";
    case ShaderKind::Particle: return "Particle";
  }
  return "?";
}

// The order matters: the mesh shader numbers these from 1, and kPatternTiles is laid out to match,
// so wood is entry 1 and lava entry 10. Adding or moving a kind means changing both.
const std::vector<std::string_view>& knownTextureKinds() {
  static const std::vector<std::string_view> kinds = {"wood", "stone", "metal", "checker", "grass",
                                                      "sand", "brick", "noise", "stripes", "lava"};
  return kinds;
}

Material::Material(std::string name, ShaderKind shader, Color color) : name_(std::move(name)), shader_(shader) {
  // Seeding the entry here lets a later setColor(kColor, ...) replace it in place.
  colors_.emplace_back(std::string(kColor), color);
}

std::shared_ptr<Material> Material::create(std::string name, ShaderKind shader, Color color) {
  return std::make_shared<Material>(std::move(name), shader, color);
}

std::shared_ptr<Material> Material::clone() const {
  auto m = std::make_shared<Material>(*this);
  m->name_ = name_ + " (Instance)";
  // The copy counts its own changes from zero, so version numbers only compare within one
  // material.
  m->version_ = 0;
  return m;
}

void Material::setName(std::string n) {
  name_ = std::move(n);
  ++version_;
}
void Material::setShader(ShaderKind s) {
  shader_ = s;
  ++version_;
}
void Material::setBlend(BlendMode b) {
  blend_ = b;
  ++version_;
}
void Material::setTexture(std::string kind) {
  texture_ = std::move(kind);
  ++version_;
}

void Material::enableKeyword(std::string_view keyword) {
  // Returning early keeps each keyword in the list once, so a single erase is enough to disable
  // it, and leaves the version alone when nothing changes.
  if (isKeywordEnabled(keyword)) return;
  keywords_.emplace_back(keyword);
  ++version_;
}

void Material::disableKeyword(std::string_view keyword) {
  auto it = std::find(keywords_.begin(), keywords_.end(), keyword);
  if (it == keywords_.end()) return;
  keywords_.erase(it);
  ++version_;
}

bool Material::isKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

// The pointer leads into the table and may dangle once an entry is added, so the getters copy the
// value at once. A stored 0 is still found and does not trigger the fallback.
template <class T>
const T* Material::findProp(const Props<T>& props, std::string_view name) {
  for (const auto& p : props)
    if (p.first == name) return &p.second;
  return nullptr;
}

template <class T>
void Material::putProp(Props<T>& props, std::string_view name, const T& v) {
  // Raised even when the value is the same, so setting a property every frame looks like a change
  // every frame.
  ++version_;
  for (auto& p : props)
    if (p.first == name) {
      p.second = v;
      return;
    }
  props.emplace_back(std::string(name), v);
}

void Material::setFloat(std::string_view name, float v) { putProp(floats_, name, v); }
float Material::getFloat(std::string_view name, float fallback) const {
  const float* v = findProp(floats_, name);
  return v ? *v : fallback;
}
bool Material::hasFloat(std::string_view name) const { return findProp(floats_, name) != nullptr; }

void Material::setColor(std::string_view name, Color c) { putProp(colors_, name, c); }
Color Material::getColor(std::string_view name, Color fallback) const {
  const Color* v = findProp(colors_, name);
  return v ? *v : fallback;
}

void Material::setTextureOffset(std::string_view name, Vec2 offset) { putProp(offsets_, name, offset); }
Vec2 Material::textureOffset(std::string_view name) const {
  const Vec2* v = findProp(offsets_, name);
  return v ? *v : Vec2(0, 0);
}

void Material::setTextureScale(std::string_view name, Vec2 scale) { putProp(scales_, name, scale); }
Vec2 Material::textureScale(std::string_view name) const {
  const Vec2* v = findProp(scales_, name);
  return v ? *v : Vec2(1, 1);
}

}  // namespace ef
