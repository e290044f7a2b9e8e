#include "engine/render/gl/ui_batch.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/gl/font_atlas.hpp"
#include "engine/render/gl/shader_sources.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/sprites.hpp"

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

SpriteLook spriteLook(std::string_view name, bool radial) {
  // A name nobody knows draws as the plain rectangle.
  sprites::Found found = sprites::find(name);
  SpriteLook look;
  if (found.kind == sprites::Kind::Icon) {
    look.program = kUiIcons;
    look.code = found.index;
  } else {
    look.shape = found.kind == sprites::Kind::Shape ? PlainShape(found.index) : PlainShape::Rect;
    look.program = look.shape == PlainShape::Rect && !radial ? kUiFlat : kUiShapes;
    look.code = int(look.shape);
  }
  if (radial && look.program != kUiFlat) look.program += kUiRadial;
  return look;
}

void UiBatch::noteQuads(size_t firstQuad, int program) {
  quadPrograms_.resize(vertices_.size() / 4, program);
  for (size_t q = firstQuad; q < quadPrograms_.size(); ++q) quadPrograms_[q] = program;
}

void UiBatch::makeRuns() {
  runs_.clear();
  for (size_t q = 0; q < quadPrograms_.size(); ++q) {
    int program = quadPrograms_[q];
    if (!runs_.empty() && runs_.back().program == program)
      ++runs_.back().quads;
    else
      runs_.push_back({q, 1, program});
  }
}

namespace {

struct Box {
  float x0, y0, x1, y1;
};

// The quad's output rectangle when it is one, upright and at one depth (corners in the order
// addImage writes them).
bool flatBox(const UiVertex* v, Box& out) {
  if (v[0].pos[1] != v[1].pos[1] || v[1].pos[0] != v[2].pos[0] || v[2].pos[1] != v[3].pos[1] ||
      v[3].pos[0] != v[0].pos[0])
    return false;
  if (v[1].pos[2] != v[0].pos[2] || v[2].pos[2] != v[0].pos[2] || v[3].pos[2] != v[0].pos[2]) return false;
  out = {std::min(v[0].pos[0], v[2].pos[0]), std::min(v[0].pos[1], v[2].pos[1]), std::max(v[0].pos[0], v[2].pos[0]),
         std::max(v[0].pos[1], v[2].pos[1])};
  return out.x1 > out.x0 && out.y1 > out.y0;
}

bool inside(const Box& a, const Box& b) { return a.x0 >= b.x0 && a.y0 >= b.y0 && a.x1 <= b.x1 && a.y1 <= b.y1; }
float area(const Box& b) { return (b.x1 - b.x0) * (b.y1 - b.y0); }

}  // namespace

void UiBatch::leaveOutCovered() {
  // A large flat quad under a later opaque flat quad inside it: whatever it puts under that one
  // is painted over, so it becomes the (up to) four strips around it. Only big layers are worth
  // the look-ahead.
  constexpr float kWorthIt = 200.0f * 200.0f;
  size_t quads = quadPrograms_.size();
  std::vector<UiVertex> out;
  std::vector<int> programs;
  bool changed = false;
  for (size_t q = 0; q < quads; ++q) {
    const UiVertex* v = &vertices_[q * 4];
    Box under{};
    const Box* hole = nullptr;
    Box best{};
    if (quadPrograms_[q] == kUiFlat && flatBox(v, under) && area(under) >= kWorthIt) {
      for (size_t k = q + 1; k < quads; ++k) {
        const UiVertex* o = &vertices_[k * 4];
        Box over{};
        if (quadPrograms_[k] != kUiFlat || o[0].color[3] != 255 || !flatBox(o, over) || !inside(over, under) ||
            o[0].pos[2] != v[0].pos[2])
          continue;
        if (!hole || area(over) > area(best)) {
          best = over;
          hole = &best;
        }
      }
    }
    if (!hole) {
      out.insert(out.end(), v, v + 4);
      programs.push_back(quadPrograms_[q]);
      continue;
    }
    changed = true;
    const Box strips[4] = {{under.x0, under.y0, under.x1, hole->y0},
                           {under.x0, hole->y1, under.x1, under.y1},
                           {under.x0, hole->y0, hole->x0, hole->y1},
                           {hole->x1, hole->y0, under.x1, hole->y1}};
    for (const Box& b : strips) {
      if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
      const float corner[4][2] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
      for (const auto& c : corner) {
        UiVertex piece = v[0];
        piece.pos[0] = c[0];
        piece.pos[1] = c[1];
        out.push_back(piece);
      }
      programs.push_back(kUiFlat);
    }
  }
  if (!changed) return;
  vertices_ = std::move(out);
  quadPrograms_ = std::move(programs);
}

size_t UiBatch::coverQuad(int width, int height) const {
  for (size_t q = quadPrograms_.size(); q-- > 0;) {
    const UiVertex* v = &vertices_[q * 4];
    Box b{};
    if (quadPrograms_[q] == kUiFlat && v[0].color[3] == 255 && flatBox(v, b) && b.x0 <= 0 && b.y0 <= 0 &&
        b.x1 >= float(width) && b.y1 >= float(height))
      return q;
  }
  return kNoQuad;
}

void UiBatch::build(const std::vector<UiDrawItem>& items, FontAtlas& fonts) {
  vertices_.clear();
  quadPrograms_.clear();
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
  leaveOutCovered();
  makeRuns();
}

void UiBatch::addImage(const UiDrawItem& item, const Mat4& toOutput, Color color) {
  const Image& img = *item.image;
  Rect full = item.rect;
  if (full.width <= 0 || full.height <= 0) return;
  bool radial = img.type == ImageType::Filled && img.fillMethod == FillMethod::Radial360;
  const SpriteLook look = spriteLook(img.sprite, radial);
  if (img.preserveAspect && look.shape != PlainShape::Rect) {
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
  Vec2 c = full.center();
  Vec2 half = full.size() * 0.5f;
  float flags = img.fillClockwise ? 1.0f : 0.0f;
  uint8_t rgba[4] = {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
  auto emit = [&](const Rect& piece, int program) {
    if (piece.width <= 0 || piece.height <= 0) return;
    size_t firstQuad = vertices_.size() / 4;
    Vec2 corners[4] = {{piece.x, piece.y},
                       {piece.x + piece.width, piece.y},
                       {piece.x + piece.width, piece.y + piece.height},
                       {piece.x, piece.y + piece.height}};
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
      std::copy(rgba, rgba + 4, v.color);
      v.shape[0] = float(look.code);
      v.shape[1] = fillCode;
      v.shape[2] = fillAmount;
      v.shape[3] = flags;
      vertices_.push_back(v);
    }
    noteQuads(firstQuad, program);
  };
  if (look.program == kUiShapes && (look.shape == PlainShape::Rounded || look.shape == PlainShape::Panel)) {
    // Rounded rectangles and panels (the shader's corner radius and border): inside the corners
    // and the border every pixel is the plain colour.
    float m = std::min(half.x, half.y);
    bool panel = look.shape == PlainShape::Panel;
    float radius = panel ? std::min(m, 36.0f) : std::min(m, 28.0f);
    float border = panel ? std::min(9.0f, m * 0.2f) : 0.0f;
    float pixel = 1.0f / std::max(glm::length(Vec2(toOutput[0])), 1e-4f);  // canvas units per output pixel
    float e = std::max(radius, border + 1.5f * pixel);
    Rect inner{full.x + e, full.y + e, full.width - 2 * e, full.height - 2 * e};
    float fullPixels = full.width * full.height / (pixel * pixel);
    if (inner.width > 0 && inner.height > 0 && fullPixels >= 64.0f * 64.0f &&
        inner.width * inner.height >= 0.3f * full.width * full.height) {
      auto clip = [&](Rect a) {
        float x0 = std::max(a.x, r.x), y0 = std::max(a.y, r.y);
        float x1 = std::min(a.x + a.width, r.x + r.width), y1 = std::min(a.y + a.height, r.y + r.height);
        return Rect{x0, y0, x1 - x0, y1 - y0};
      };
      float top = inner.y + inner.height, right = inner.x + inner.width;
      emit(clip(inner), kUiFlat);
      emit(clip({full.x, full.y, full.width, inner.y - full.y}), kUiShapes);
      emit(clip({full.x, top, full.width, full.y + full.height - top}), kUiShapes);
      emit(clip({full.x, inner.y, inner.x - full.x, inner.height}), kUiShapes);
      emit(clip({right, inner.y, full.x + full.width - right, inner.height}), kUiShapes);
      return;
    }
  }
  emit(r, look.program);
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
  if (item.textScale != 1) in.fontSize = fonts.fittedSize(in, item.textScale);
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
