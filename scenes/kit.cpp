/*
 * Creates the pieces scenes are assembled from: UI elements, materials, 3D props, sound objects, a
 * camera and outdoor light. UI placement funnels through one function: element turns a Box into a
 * placed rect, panel and label add an Image or Text to it, and the larger widgets are built from
 * those two. Materials are made first and handed to the prop functions as shared pointers. The
 * builders keep nothing themselves; the state they share is the world's render settings, where the
 * lighting and sky functions write different fields, so either may run first.
 */
#include "scenes/kit.hpp"

#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_world.hpp"
#include "game/fx/bg_sound_controller.hpp"
#include "game/fx/grade_marks.hpp"
#include "game/fx/sounds.hpp"

namespace scenes {

namespace ui {

ef::RectTransform* element(ef::GameObject& parent, const std::string& name, const Box& b) {
  ef::RectTransform* rt = ef::uiCreateElement(parent, name);
  // A negative ax alone selects stretching, as fill() does with -1; x, y, w, h and ay are then
  // ignored.
  if (b.ax < 0) {
    rt->stretch();
    return rt;
  }
  // Both anchors sit on one point and the pivot is central, so x and y place the element's centre.
  // With ay = 1 and y = -70, the centre lies 70 below the parent's top edge.
  rt->setAnchors({b.ax, b.ay}, {b.ax, b.ay});
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {b.x, b.y};
  rt->sizeOffset = {b.w, b.h};
  return rt;
}

ef::Image* panel(ef::GameObject& parent, const std::string& name, const Box& b, Color color,
                 const std::string& sprite) {
  auto* rt = element(parent, name, b);
  auto* img = rt->gameObject().addComponent<ef::Image>();
  img->color = color;
  img->sprite = sprite;
  return img;
}

ef::Text* label(ef::GameObject& parent, const std::string& name, const std::string& text, const Box& b, float size,
                Color color, bool bold, ef::TextAlign align) {
  auto* rt = element(parent, name, b);
  auto* t = rt->gameObject().addComponent<ef::Text>(text);
  t->fontSize = size;
  t->color = color;
  t->bold = bold;
  t->alignment = align;
  return t;
}

// The background image and the Button share one object, and the icon and caption become its
// children. The operation is bound by name as a string, so a misspelt op still compiles.
ef::Button* button(ef::GameObject& parent, const std::string& name, ef::Component* target, const std::string& op,
                   const std::string& arg, const Box& b, Color color, const std::string& caption,
                   const std::string& icon, float captionSize) {
  ef::Image* img = panel(parent, name, b, color, "rounded");
  ef::GameObject& go = img->gameObject();
  auto* btn = go.addComponent<ef::Button>();
  btn->bind(target, op, arg);
  if (!icon.empty()) {
    // The icon takes 62% of the shorter side: 130.2 on a 640 x 210 button. Alone it is centred;
    // beside a caption its left edge stands 28 inside the button's left edge, giving x = -226.9
    // here.
    float s = std::min(b.w, b.h) * 0.62f;
    float x = caption.empty() ? 0 : -b.w * 0.5f + s * 0.5f + 28;
    panel(go, "Icon", {x, 0, s, s}, Palette::cream, icon)->takesPresses = false;
  }
  if (!caption.empty()) {
    Box tb{0, 0, b.w - 24, b.h - 12};
    if (!icon.empty()) {
      // Beside the icon, with a gap, so the two never touch.
      float s = std::min(b.w, b.h) * 0.62f;
      // Uses the same s as the icon above, so change both together. For 640 x 210 the text box is
      // centred at 79.1 and 425.8 wide, leaving 28 between icon and text and 28 at the right edge.
      tb.x = s * 0.5f + 14;
      tb.w = b.w - s - 84;
    }
    // A caption is one line: sized to fit, never broken.
    label(go, "Text", caption, tb, captionSize, Palette::cream, true)->wrap = false;
  }
  return btn;
}

// Callers look up the child "Body" by name and use the result unchecked, so that name must stay.
// The popup is returned without being hidden; callers set its starting state.
ef::GameObject* popup(ef::GameObject& parent, const std::string& name, float w, float h, const std::string& title) {
  ef::Image* dim = panel(parent, name, fill(), Color{0.08f, 0.05f, 0.03f, 0.62f}, "");
  ef::GameObject& root = dim->gameObject();
  ef::Image* body = panel(root, "Body", {0, 0, w, h}, Palette::parchment, "panel");
  if (!title.empty())
    label(body->gameObject(), "Title", title, {0, -70, w - 80, 100, 0.5f, 1.0f}, 64, Palette::ink, true);
  return &root;
}

ef::GameObject* loadingPanel(ef::GameObject& parent, const std::string& name, ef::GameObject** fillOut,
                             const std::string& tip) {
  ef::Image* back = panel(parent, name, fill(), Palette::night, "");
  ef::GameObject& root = back->gameObject();
  label(root, "Title", "Loading...", {0, 120, 900, 120}, 80, Palette::cream, true);
  panel(root, "BarFrame", {0, -40, 760, 64}, Palette::emberDark, "bar");
  // Shares the frame's centre and is 20 smaller each way, which leaves a 10 pixel rim around the
  // bar.
  ef::Image* fillImg = panel(root, "filling", {0, -40, 740, 44}, Palette::gold, "bar");
  fillImg->type = ef::ImageType::Filled;
  fillImg->fillMethod = ef::FillMethod::Horizontal;
  fillImg->setFillAmount(0);
  label(root, "Tip", tip, {0, -200, 900, 160}, 40, Palette::sand, false);
  // Callers that don't need to drive the bar may pass null.
  if (fillOut) *fillOut = &fillImg->gameObject();
  return &root;
}

// The mark is a child of the label, so it moves with it. The badge component goes on the label's
// own object, because the mark is switched off at the end and would take a component placed on it
// along.
void gradeBadge(ef::Text& gradeLabel, const Box& at) {
  ef::Image* mark = panel(gradeLabel.gameObject(), "GradeMark", at, Palette::stone, "grade_common");
  mark->takesPresses = false;
  // The letter scales with the badge: for a height of 100 the font size is 50 and the text sits 4
  // below the centre.
  ef::Text* letter =
      label(mark->gameObject(), "Letter", "", {0, -at.h * 0.04f, at.w, at.h}, at.h * 0.5f, Palette::ink, true);
  letter->wrap = false;
  auto* badge = gradeLabel.gameObject().addComponent<GradeMarkBadge>();
  badge->grade = &gradeLabel;
  badge->mark = mark;
  badge->letter = letter;
  mark->gameObject().setActive(false);
}

}  // namespace ui

namespace mat {

std::shared_ptr<ef::Material> lit(const std::string& name, Color c, const std::string& texture, float metallic,
                                  float smoothness) {
  auto m = ef::Material::create(name, ef::ShaderKind::Lit, c);
  if (!texture.empty()) m->setTexture(texture);
  m->setFloat("metallic", metallic);
  m->setFloat("smoothness", smoothness);
  return m;
}

// Emission takes two settings, the colour and the keyword; keep them together.
std::shared_ptr<ef::Material> emissive(const std::string& name, Color c, Color glow) {
  auto m = ef::Material::create(name, ef::ShaderKind::Lit, c);
  m->setEmissionColor(glow);
  m->enableKeyword(ef::Material::kEmission);
  return m;
}

std::shared_ptr<ef::Material> unlit(const std::string& name, Color c) {
  return ef::Material::create(name, ef::ShaderKind::Unlit, c);
}

}  // namespace mat

namespace prop {

// The pose is local to the parent; with a null parent the object stands at the top level. Moving
// the material passes on only this pointer, so props given the same material share it, and a later
// change to it shows on each of them.
ef::GameObject* mesh(ef::World& w, const std::string& name, ef::Transform* parent, ef::Primitive shape, const Vec3& pos,
                     const Vec3& scale, std::shared_ptr<ef::Material> m, const Vec3& euler) {
  ef::GameObject* g = w.createObject(name, parent);
  g->transform().setLocalPosition(pos);
  g->transform().setLocalEulerAngles(euler);
  g->transform().setLocalScale(scale);
  g->addComponent<ef::MeshRenderer>(shape, std::move(m));
  return g;
}

ef::GameObject* custom(ef::World& w, const std::string& name, ef::Transform* parent,
                       std::shared_ptr<const ef::Mesh> mesh, const Vec3& pos, const Vec3& scale,
                       std::shared_ptr<ef::Material> m, const Vec3& euler) {
  ef::GameObject* g = w.createObject(name, parent);
  g->transform().setLocalPosition(pos);
  g->transform().setLocalEulerAngles(euler);
  g->transform().setLocalScale(scale);
  auto* r = g->addComponent<ef::MeshRenderer>();
  r->setMesh(std::move(mesh));
  r->setMaterial(std::move(m));
  return g;
}

// Scale is left untouched; callers that need one set it on the returned object.
ef::GameObject* empty(ef::World& w, const std::string& name, ef::Transform* parent, const Vec3& pos,
                      const Vec3& euler) {
  ef::GameObject* g = w.createObject(name, parent);
  g->transform().setLocalPosition(pos);
  g->transform().setLocalEulerAngles(euler);
  return g;
}

}  // namespace prop

// Does not start the sound: the caller keeps the returned source and plays it when needed, as the
// ember toy does on a grab.
ef::AudioSource* soundObject(ef::World& w, std::string_view name, ef::ClipPtr clip, float volume, bool loop) {
  auto* src = w.createObject(std::string(name))->addComponent<ef::AudioSource>();
  src->clip = std::move(clip);
  src->volume = volume;
  src->loop = loop;
  return src;
}

void backgroundMusic(ef::World& w) {
  ef::GameObject* g = w.createObject("AudioSource");
  // The keeper goes first: a later copy removes itself before its music would start.
  g->addComponent<BgSoundController>();
  auto* src = g->addComponent<ef::AudioSource>();
  src->clip = game::sounds::musicLoop();
  src->group = ef::AudioGroup::Music;  // under the player's music volume
  src->loop = true;
  src->volume = 1;
  // Nothing here calls play; the source starts by itself through this flag.
  src->playWhenEnabled = true;
}

ef::GameObject* camera(ef::World& w, const std::string& name, const Vec3& pos, const Vec3& euler, float fov) {
  ef::GameObject* g = w.createObject(name);
  g->transform().setPosition(pos);
  g->transform().setEulerAngles(euler);
  auto* cam = g->addComponent<ef::Camera>();
  cam->fieldOfView = fov;
  // Set on each camera made here without clearing the flag on another, so call this once per
  // scene.
  cam->isMain = true;
  return g;
}

void warmLighting(ef::World& w, const Vec3& sunEuler) {
  ef::GameObject* sun = w.createObject("Sun");
  sun->transform().setEulerAngles(sunEuler);
  auto* light = sun->addComponent<ef::Light>();
  light->type = ef::LightType::Directional;
  light->color = Color::hex(0xfff0d8);
  light->intensity = 1.1f;
  auto& settings = w.service<ef::RenderWorld>().settings();
  settings.ambientColor = Color::hex(0x8a7a70);
}

void outdoorSky(ef::World& w) {
  auto& settings = w.service<ef::RenderWorld>().settings();
  // The skybox may be absent; the fog below is set either way. The tints are written into the
  // existing sky material, not a copy.
  if (settings.skybox) {
    settings.skybox->setColor("skyTint", Color::hex(0x6aa6dc));
    settings.skybox->setColor("groundColor", Color::hex(0x5f8f45));
  }
  settings.fog = true;
  settings.fogColor = Color::hex(0xcfdde6);
  // Haze begins at distance 45 and is complete at 170, so nearby props stay clear.
  settings.fogStart = 45;
  settings.fogEnd = 170;
}

}  // namespace scenes
