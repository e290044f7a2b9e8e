#include "engine/render/gl/ui_batch.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.hpp"
#include "engine/render/gl/font_atlas.hpp"
#include "engine/render/gl/shader_sources.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"

namespace ef::gl {

namespace {

uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The nearest live button at or above obj, below its canvas.
const Button* owningButton(const GameObject& obj) {
  for (const Transform* t = &obj.transform(); t; t = t->parent()) {
    const GameObject& g = t->gameObject();
    for (const Button* b : g.getComponents<Button>())
      if (b->enabled() && !b->destroying()) return b;
    if (const Canvas* c = g.getComponent<Canvas>(); c && c->isRoot()) break;
  }
  return nullptr;
}

Color desaturate(Color c, float amount) {
  float l = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
  return {c.r + (l - c.r) * amount, c.g + (l - c.g) * amount, c.b + (l - c.b) * amount, c.a};
}

float luminance(Color c) { return c.r * 0.3f + c.g * 0.59f + c.b * 0.11f; }

// A screen element turned about x or y (a page folding over) leaves the picture's plane; its
// depth means nothing on screen and would only clip it.
bool flatOnScreen(const UiDrawItem& item) { return item.canvas && item.canvas->space == CanvasSpace::Screen; }

}  // namespace

int spriteId(std::string_view name) {
  const auto& names = knownSprites();
  auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : int(it - names.begin());
}

int uiProgramFor(int sprite, bool radial) {
  if (sprite == shaders::kUiTextSprite) return kUiText;
  // Plain shapes: rectangle, rounded, panel, bar, circle, ring, vignette, glow.
  int program = (sprite <= 5 || sprite == 32 || sprite == 33) ? kUiShapes : kUiIcons;
  return radial ? program + kUiRadial : program;
}

void UiBatch::noteQuads(size_t firstQuad, int program) {
  size_t quads = vertices_.size() / 4 - firstQuad;
  if (quads == 0) return;
  if (!runs_.empty() && runs_.back().program == program && runs_.back().firstQuad + runs_.back().quads == firstQuad)
    runs_.back().quads += quads;
  else
    runs_.push_back({firstQuad, quads, program});
}

void UiBatch::build(const std::vector<UiDrawItem>& items, FontAtlas& fonts) {
  vertices_.clear();
  runs_.clear();
  textStarts_.clear();
  textEnds_.clear();
  for (const UiDrawItem& item : items) {
    if (!item.object || item.color.a <= 0.0f) continue;
    Mat4 toOutput = item.toOutput;
    Color color = item.color;
    if (const Button* b = owningButton(*item.object)) {
      ButtonState s = b->state();
      if (s == ButtonState::Pressed) toOutput = toOutput * glm::translate(Mat4(1), Vec3(0, -kPressedSink, 0));
      if (s == ButtonState::Disabled) color = desaturate(color, 0.65f);
    }
    if (item.image)
      addImage(item, toOutput, color);
    else if (item.text)
      addText(item, toOutput, color, fonts);
  }
  // Glyph coordinates are atlas pixels until every text is laid out: the atlas may have grown.
  float inv = 1.0f / float(std::max(1, fonts.atlasSize()));
  for (size_t t = 0; t < textStarts_.size(); ++t)
    for (size_t i = textStarts_[t]; i < textEnds_[t]; ++i) {
      vertices_[i].uv[0] *= inv;
      vertices_[i].uv[1] *= inv;
    }
}

void UiBatch::addImage(const UiDrawItem& item, const Mat4& toOutput, Color color) {
  const Image& img = *item.image;
  int id = spriteId(img.sprite);
  if (id < 0) id = 0;
  Rect full = item.rect;
  if (full.width <= 0 || full.height <= 0) return;
  if (img.preserveAspect && id > 0 && uiProgramFor(id) == kUiShapes) {
    // Keep the shape's own proportions: the largest square centred in the rect.
    float side = std::min(full.width, full.height);
    full = {full.x + (full.width - side) * 0.5f, full.y + (full.height - side) * 0.5f, side, side};
  }
  Rect r = img.filledRect(full);
  float fillCode = 0;
  float fillAmount = 1;
  if (img.type == ImageType::Filled) {
    if (img.fillAmount() <= 0) return;
    if (img.fillMethod == FillMethod::Radial360) {
      fillCode = float(3 * 4 + std::clamp(img.fillOrigin, 0, 3));
      fillAmount = img.fillAmount();
    }
  }
  if (r.width <= 0 || r.height <= 0) return;
  size_t firstQuad = vertices_.size() / 4;
  Vec2 c = full.center();
  Vec2 half = full.size() * 0.5f;
  float flags = img.fillClockwise ? 1.0f : 0.0f;
  Vec2 corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  for (const Vec2& p : corners) {
    Vec4 out = toOutput * Vec4(p, 0, 1);
    UiVertex v{};
    v.pos[0] = out.x;
    v.pos[1] = out.y;
    v.pos[2] = flatOnScreen(item) ? 0.0f : out.z;
    v.local[0] = p.x - c.x;
    v.local[1] = p.y - c.y;
    v.half[0] = half.x;
    v.half[1] = half.y;
    v.color[0] = toByte(color.r);
    v.color[1] = toByte(color.g);
    v.color[2] = toByte(color.b);
    v.color[3] = toByte(color.a);
    v.shape[0] = float(id);
    v.shape[1] = fillCode;
    v.shape[2] = fillAmount;
    v.shape[3] = flags;
    vertices_.push_back(v);
  }
  noteQuads(firstQuad, uiProgramFor(id, fillCode >= 12));
}

void UiBatch::addText(const UiDrawItem& item, const Mat4& toOutput, Color color, FontAtlas& fonts) {
  const Text& text = *item.text;
  if (text.text.empty() || !fonts.ok()) return;
  static thread_local std::vector<GlyphQuad> quads;
  quads.clear();
  TextLayoutInput in;
  in.text = text.text;
  in.fontSize = text.fontSize;
  in.bold = text.bold;
  in.alignment = text.alignment;
  in.wrap = text.wrap;
  in.rect = item.rect;
  fonts.layout(in, quads);
  if (quads.empty()) return;
  // Light letters get a thin dark edge so they stay readable over bright art.
  float flags = luminance(color) > 0.6f ? 2.0f : 0.0f;
  textStarts_.push_back(vertices_.size());
  size_t firstQuad = vertices_.size() / 4;
  for (const GlyphQuad& q : quads) {
    Vec2 pts[4] = {{q.min.x, q.min.y}, {q.max.x, q.min.y}, {q.max.x, q.max.y}, {q.min.x, q.max.y}};
    Vec2 uvs[4] = {{q.uvMin.x, q.uvMax.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMin.x, q.uvMin.y}};
    for (int i = 0; i < 4; ++i) {
      Vec4 out = toOutput * Vec4(pts[i], 0, 1);
      UiVertex v{};
      v.pos[0] = out.x;
      v.pos[1] = out.y;
      v.pos[2] = flatOnScreen(item) ? 0.0f : out.z;
      v.color[0] = toByte(color.r);
      v.color[1] = toByte(color.g);
      v.color[2] = toByte(color.b);
      v.color[3] = toByte(color.a);
      v.shape[0] = float(shaders::kUiTextSprite);
      v.shape[3] = flags;
      v.uv[0] = uvs[i].x;
      v.uv[1] = uvs[i].y;
      vertices_.push_back(v);
    }
  }
  textEnds_.push_back(vertices_.size());
  noteQuads(firstQuad, kUiText);
}

}  // namespace ef::gl
