#pragma once
// Material: how a surface is drawn. Materials are shared assets held by std::shared_ptr; every
// renderer given the same pointer shows every change made to it. A renderer's own copy comes
// from Renderer::material() (see renderer.hpp), which clones once.
//
//   auto m = Material::create("Iron", ShaderKind::Lit, Color::hex(0x8a8f96));
//   m->clone()                               an independent copy named "<name> (Instance)"
//   m->color() / setColor(c)                 main colour ("color")
//   m->emissionColor() / setEmissionColor(c) ("emissionColor"); drawn only with "_EMISSION" on
//   m->enableKeyword(k) / disableKeyword(k) / isKeywordEnabled(k) / keywords()
//   m->emits()                               "_EMISSION" is on
//   m->setFloat(name, v) / getFloat(name, fallback) / hasFloat(name)   ("_Rotation", ...)
//   m->setColor(name, c) / getColor(name, fallback)                      named colours
//   m->setTextureOffset(name, uv) / textureOffset(name)    (0, 0) when never set ("_MainTex")
//   m->setTextureScale(name, uv) / textureScale(name)      (1, 1) when never set
//   m->texture() / setTexture(kind)          procedural texture kind ("wood", "stone", ...; "" none)
//   m->blend / setBlend(b)                   opaque, transparent (alpha) or additive
//   m->version()                             bumped by every change (a drawing cache key)

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/render/color.hpp"

namespace ef {

enum class ShaderKind {
  Lit,       // lit by the scene's lights and ambient colour; honours "_EMISSION"
  Unlit,     // flat colour (and texture), no lighting
  Sky,       // the procedural sky: "skyTint", "groundColor", "exposure", "_Rotation" (degrees)
  Particle,  // camera-facing particle quads, usually additive or transparent
};

enum class BlendMode { Opaque, Transparent, Additive };

[[nodiscard]] const char* shaderKindName(ShaderKind k);

// The procedural textures the drawing back end knows; any other name draws untextured.
[[nodiscard]] const std::vector<std::string_view>& knownTextureKinds();

class Material {
 public:
  static constexpr std::string_view kEmission = "_EMISSION";
  static constexpr std::string_view kMainTex = "_MainTex";
  static constexpr std::string_view kColor = "color";
  static constexpr std::string_view kEmissionColor = "emissionColor";

  Material(std::string name, ShaderKind shader, Color color);
  static std::shared_ptr<Material> create(std::string name, ShaderKind shader = ShaderKind::Lit, Color color = kWhite);
  [[nodiscard]] std::shared_ptr<Material> clone() const;

  [[nodiscard]] const std::string& name() const { return name_; }
  void setName(std::string n);
  [[nodiscard]] ShaderKind shader() const { return shader_; }
  void setShader(ShaderKind s);
  [[nodiscard]] BlendMode blend() const { return blend_; }
  void setBlend(BlendMode b);
  [[nodiscard]] const std::string& texture() const { return texture_; }
  void setTexture(std::string kind);

  [[nodiscard]] Color color() const { return getColor(kColor, kWhite); }
  void setColor(Color c) { setColor(kColor, c); }
  [[nodiscard]] Color emissionColor() const { return getColor(kEmissionColor, kBlack); }
  void setEmissionColor(Color c) { setColor(kEmissionColor, c); }

  void enableKeyword(std::string_view keyword);
  void disableKeyword(std::string_view keyword);
  [[nodiscard]] bool isKeywordEnabled(std::string_view keyword) const;
  [[nodiscard]] const std::vector<std::string>& keywords() const { return keywords_; }
  [[nodiscard]] bool emits() const { return isKeywordEnabled(kEmission); }

  void setFloat(std::string_view name, float v);
  [[nodiscard]] float getFloat(std::string_view name, float fallback = 0) const;
  [[nodiscard]] bool hasFloat(std::string_view name) const;
  void setColor(std::string_view name, Color c);
  [[nodiscard]] Color getColor(std::string_view name, Color fallback = kWhite) const;
  void setTextureOffset(std::string_view name, Vec2 offset);
  [[nodiscard]] Vec2 textureOffset(std::string_view name = kMainTex) const;
  void setTextureScale(std::string_view name, Vec2 scale);
  [[nodiscard]] Vec2 textureScale(std::string_view name = kMainTex) const;

  [[nodiscard]] uint64_t version() const { return version_; }

 private:
  template <class T>
  using Props = std::vector<std::pair<std::string, T>>;
  template <class T>
  static const T* findProp(const Props<T>& props, std::string_view name);
  template <class T>
  void putProp(Props<T>& props, std::string_view name, const T& v);

  std::string name_;
  ShaderKind shader_;
  BlendMode blend_ = BlendMode::Opaque;
  std::string texture_;
  std::vector<std::string> keywords_;
  Props<float> floats_;
  Props<Color> colors_;
  Props<Vec2> offsets_;
  Props<Vec2> scales_;
  uint64_t version_ = 0;
};

}  // namespace ef
