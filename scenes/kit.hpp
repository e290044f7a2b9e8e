#pragma once
// The scene builders' toolkit: the game's palette, UI pieces laid out on the 1080 x 1920
// portrait reference, and 3D props made of the generated primitives.
//
//   Palette, gradeColor(grade)            the game's colours (game/fx/palette.hpp)
//   ui::panel(parent, name, rect, color, sprite)     an Image element
//   ui::label(parent, name, text, rect, size, color) a Text element
//   ui::button(parent, name, target, op, arg, rect, color, caption, icon)
//   ui::Box{x, y, w, h, ax, ay}           a rect: centre (x, y) in reference pixels relative to the
//                                         anchor point (ax, ay) of the parent (0..1 each)
//   prop::box(world, name, parent, pos, size, material), prop::mesh(...),
//   prop::custom(world, name, parent, mesh, ...)                           3D props
//   mat::lit(name, color, texture), mat::emissive(...)                      materials

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/geometry/mesh.hpp"
#include "engine/render/color.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui.hpp"
#include "game/fx/palette.hpp"

namespace scenes {

using ef::Color;
using ef::Vec2;
using ef::Vec3;

// The palette and the grades' colours live with the game (game/fx/palette.hpp).
using game::gradeColor;
using game::Palette;

namespace ui {

struct Box {
  float x = 0, y = 0, w = 100, h = 100;  // centre offset and size, reference pixels
  float ax = 0.5f, ay = 0.5f;            // anchor point in the parent (0..1)
};

inline Box fill() { return {0, 0, 0, 0, -1, -1}; }  // stretch over the parent

ef::RectTransform* element(ef::GameObject& parent, const std::string& name, const Box& b);
ef::Image* panel(ef::GameObject& parent, const std::string& name, const Box& b, Color color,
                 const std::string& sprite = "rounded");
ef::Text* label(ef::GameObject& parent, const std::string& name, const std::string& text, const Box& b, float size,
                Color color, bool bold = false, ef::TextAlign align = ef::TextAlign::MiddleCenter);
// A button bound to `op` on `target`; its caption (if any) is a child label "Text", its icon a
// child image "Icon".
ef::Button* button(ef::GameObject& parent, const std::string& name, ef::Component* target, const std::string& op,
                   const std::string& arg, const Box& b, Color color, const std::string& caption,
                   const std::string& icon = "", float captionSize = 56);
// A full-screen dim layer with a popup panel in the middle; returns the popup root (the dim
// layer), whose child "Body" is the panel.
ef::GameObject* popup(ef::GameObject& parent, const std::string& name, float w, float h, const std::string& title);
// A loading panel with a fill bar and a tip about where it leads (its label "Tip"): returns the
// panel; *fillOut is the fill image object.
ef::GameObject* loadingPanel(ef::GameObject& parent, const std::string& name, ef::GameObject** fillOut,
                             const std::string& tip);
// The grade's shape and letter beside a label whose text is a grade (game/fx/grade_marks.hpp),
// at `at` from the label's centre; shown while the player has grade marks on.
void gradeBadge(ef::Text& gradeLabel, const Box& at);

}  // namespace ui

namespace mat {
std::shared_ptr<ef::Material> lit(const std::string& name, Color c, const std::string& texture = "", float metallic = 0,
                                  float smoothness = 0.2f);
std::shared_ptr<ef::Material> emissive(const std::string& name, Color c, Color glow);
std::shared_ptr<ef::Material> unlit(const std::string& name, Color c);
}  // namespace mat

namespace prop {
ef::GameObject* mesh(ef::World& w, const std::string& name, ef::Transform* parent, ef::Primitive shape, const Vec3& pos,
                     const Vec3& scale, std::shared_ptr<ef::Material> m, const Vec3& euler = {0, 0, 0});
inline ef::GameObject* box(ef::World& w, const std::string& name, ef::Transform* parent, const Vec3& pos,
                           const Vec3& scale, std::shared_ptr<ef::Material> m, const Vec3& euler = {0, 0, 0}) {
  return mesh(w, name, parent, ef::Primitive::Box, pos, scale, std::move(m), euler);
}
// An object drawing a mesh of its own (game/forge/sword_shapes.hpp makes some).
ef::GameObject* custom(ef::World& w, const std::string& name, ef::Transform* parent,
                       std::shared_ptr<const ef::Mesh> mesh, const Vec3& pos, const Vec3& scale,
                       std::shared_ptr<ef::Material> m, const Vec3& euler = {0, 0, 0});
// An empty object at a pose.
ef::GameObject* empty(ef::World& w, const std::string& name, ef::Transform* parent, const Vec3& pos,
                      const Vec3& euler = {0, 0, 0});
}  // namespace prop

// A sound object: an object of that name carrying an audio source with the clip.
ef::AudioSource* soundObject(ef::World& w, std::string_view name, ef::ClipPtr clip, float volume = 1,
                             bool loop = false);
// The kept background music object "AudioSource".
void backgroundMusic(ef::World& w);
// A main camera object.
ef::GameObject* camera(ef::World& w, const std::string& name, const Vec3& pos, const Vec3& euler, float fov = 60);
// Sunlight and ambient light for an outdoor-ish warm look.
void warmLighting(ef::World& w, const Vec3& sunEuler = {50, -30, 0});
// Open country: green hills under the sky and a light haze far away.
void outdoorSky(ef::World& w);

}  // namespace scenes
