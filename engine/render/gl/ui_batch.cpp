/*
 * Turns a list of UI draw items into one vertex array, four vertices per quad, with a parallel
 * list naming the program each quad needs, and then into runs of consecutive quads sharing a
 * program. The build pass adds images and text in item order, which is also paint order. It then
 * rewrites the arrays to cut overdraw and program changes: full-screen translucent layers are
 * folded into the quads under them, covered areas are removed, and quads that don't overlap are
 * regrouped. Each rewriting pass replaces the vertices and the program list together, since a
 * quad's index is the only link between them. Runs are made last, because every earlier pass may
 * move or remove quads.
 */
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

// Clamping first keeps out-of-range colours from wrapping in the cast. The result is rounded, so
// 0.5 gives 128, and an alpha just under 1 (0.999, say) becomes 255 and counts as opaque in the
// passes that test for it.
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The nearest live button at or above obj, below its canvas.
const Button* owningButton(const GameObject& obj) {
  // Starts at the object itself and climbs through its parents, so a label or icon nested in a
  // button reacts to that button's state along with its background.
  for (const Transform* t = &obj.transform(); t; t = t->parent()) {
    const GameObject& g = t->gameObject();
    for (const Button* b : g.getComponents<Button>())
      if (b->enabled() && !b->destroying()) return b;
    // Checked after this object's own buttons, so one sitting on the root canvas object still
    // counts. A nested canvas that isn't a root doesn't stop the climb.
    if (const Canvas* c = g.getComponent<Canvas>(); c && c->isRoot()) break;
  }
  return nullptr;
}

// Moves each channel towards the grey of the same brightness and leaves alpha alone. Pure red at
// 0.65 has grey 0.3 and becomes about (0.545, 0.195, 0.195).
Color desaturate(Color c, float amount) {
  float l = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
  return {c.r + (l - c.r) * amount, c.g + (l - c.g) * amount, c.b + (l - c.b) * amount, c.a};
}

// The weights sum to 1, so white gives 1. Pure yellow gives 0.89 and passes the 0.6 at which
// addText asks for a dark edge, while pure red gives 0.3 and doesn't.
float luminance(Color c) { return c.r * 0.3f + c.g * 0.59f + c.b * 0.11f; }

// A screen element turned about x or y (a page folding over) leaves the picture's plane; its
// depth means nothing on screen and would only clip it.
bool flatOnScreen(const UiDrawItem& item) { return item.canvas && item.canvas->space == CanvasSpace::Screen; }

}  // namespace

// Picks the program and the shape code that addImage writes into each vertex. Icons carry their
// index among the icons, everything else its PlainShape value.
SpriteLook spriteLook(std::string_view name, bool radial) {
  // A name nobody knows draws as the plain rectangle.
  sprites::Found found = sprites::find(name);
  SpriteLook look;
  if (found.kind == sprites::Kind::Icon) {
    look.program = kUiIcons;
    look.code = found.index;
  } else {
    look.shape = found.kind == sprites::Kind::Shape ? PlainShape(found.index) : PlainShape::Rect;
    // A plain rectangle needs no shape evaluation unless it is filled radially, so only then does
    // it leave the flat program. The covering passes below look at flat quads alone, which makes
    // this choice decide what they can work on.
    look.program = look.shape == PlainShape::Rect && !radial ? kUiFlat : kUiShapes;
    look.code = int(look.shape);
  }
  // The radial programs sit at a fixed offset from their plain counterparts, so the order of the
  // program constants must keep that spacing.
  if (radial && look.program != kUiFlat) look.program += kUiRadial;
  return look;
}

// Must be called after the vertices are appended, with the quad count from before. It brings the
// program list back to one entry per four vertices.
void UiBatch::noteQuads(size_t firstQuad, int program) {
  quadPrograms_.resize(vertices_.size() / 4, program);
  for (size_t q = firstQuad; q < quadPrograms_.size(); ++q) quadPrograms_[q] = program;
}

// Merges neighbours only and never reorders. Programs flat, flat, text, flat give three runs: two
// quads from 0, one from 2 and one from 3.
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

// An axis-aligned rectangle in output coordinates, with x0 <= x1 and y0 <= y1.
struct Box {
  float x0, y0, x1, y1;
};

// The quad's output rectangle when it is one, upright and at one depth (corners in the order
// addImage writes them).
bool flatBox(const UiVertex* v, Box& out) {
  // The comparisons are exact: corners 0-1 and 2-3 must share y, 1-2 and 3-0 must share x. A
  // turned or skewed quad fails and is left out of the optimisations that need a true rectangle.
  if (v[0].pos[1] != v[1].pos[1] || v[1].pos[0] != v[2].pos[0] || v[2].pos[1] != v[3].pos[1] ||
      v[3].pos[0] != v[0].pos[0])
    return false;
  if (v[1].pos[2] != v[0].pos[2] || v[2].pos[2] != v[0].pos[2] || v[3].pos[2] != v[0].pos[2]) return false;
  // Taking the minimum and maximum of opposite corners also handles a quad mirrored by a negative
  // scale.
  out = {std::min(v[0].pos[0], v[2].pos[0]), std::min(v[0].pos[1], v[2].pos[1]), std::max(v[0].pos[0], v[2].pos[0]),
         std::max(v[0].pos[1], v[2].pos[1])};
  // Empty boxes are refused, so callers can rely on a positive area.
  return out.x1 > out.x0 && out.y1 > out.y0;
}

// Shared edges count as inside, so two equal boxes each lie inside the other. Callers must settle
// that tie by draw order or index.
bool inside(const Box& a, const Box& b) { return a.x0 >= b.x0 && a.y0 >= b.y0 && a.x1 <= b.x1 && a.y1 <= b.y1; }
float area(const Box& b) { return (b.x1 - b.x0) * (b.y1 - b.y0); }

}  // namespace

// Cuts one hole per quad, the largest found. With an under box of 0,0 to 400,300 and a cover of
// 100,50 to 300,250, the strips are 400x50 below and above and 100x200 at each side: 80000 of the
// original 120000 pixels remain.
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
        // The cover has to be fully opaque and at the same depth. At another depth, perspective or
        // a change of view could uncover what was cut away.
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
    // The first two strips span the full width and the other two only the hole's height, so none
    // overlap. That matters for a translucent quad, which would blend twice where strips met on
    // top of each other.
    const Box strips[4] = {{under.x0, under.y0, under.x1, hole->y0},
                           {under.x0, hole->y1, under.x1, under.y1},
                           {under.x0, hole->y0, hole->x0, hole->y1},
                           {hole->x1, hole->y0, under.x1, hole->y1}};
    for (const Box& b : strips) {
      // A side where the hole touches the edge yields no strip. A cover of exactly the same size
      // yields none at all, and the lower quad disappears.
      if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
      const float corner[4][2] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
      for (const auto& c : corner) {
        // The strips copy everything but x and y from the first corner. Colour and veil are the
        // same at all four corners, so nothing visible is lost.
        UiVertex piece = v[0];
        piece.pos[0] = c[0];
        piece.pos[1] = c[1];
        out.push_back(piece);
      }
      programs.push_back(kUiFlat);
    }
  }
  // Without a cut the original arrays stay as they are and the copies are dropped.
  if (!changed) return;
  vertices_ = std::move(out);
  quadPrograms_ = std::move(programs);
}

// Replaces blended full-screen layers with a small sum done by whatever lies beneath them, so
// those layers need no drawing of their own. The veil stored per vertex is an added colour plus,
// in the fourth byte, the share of the original to keep.
void UiBatch::foldVeils(int width, int height) {
  // From the top down: each quad takes the layers over it (each one: out = out * keep + rgb,
  // the later applied last), the world all of them.
  float keep = 1, r = 0, g = 0, b = 0;
  std::vector<UiVertex> out;
  std::vector<int> programs;
  bool any = false;
  size_t quads = quadPrograms_.size();
  std::vector<bool> veil(quads, false);
  for (size_t q = quads; q-- > 0;) {
    const UiVertex* v = &vertices_[q * 4];
    Box box{};
    uint8_t alpha = v[0].color[3];
    // Only a translucent flat layer reaching every screen edge, within half a pixel, can be
    // folded, since the same veil is applied to the whole of each lower quad.
    if (quadPrograms_[q] == kUiFlat && alpha > 0 && alpha < 255 && v[0].pos[2] == 0.0f && flatBox(v, box) &&
        box.x0 <= 0.5f && box.y0 <= 0.5f && box.x1 >= float(width) - 0.5f && box.y1 >= float(height) - 0.5f) {
      float a = float(alpha) / 255.0f;
      // This layer goes under those already met: x -> ((x (1 - a) + c a) keep + rgb).
      r += float(v[0].color[0]) / 255.0f * a * keep;
      // With black at alpha 128 on top, keep becomes about 0.498 and the sum stays 0. A white
      // layer of alpha 51 under it then adds 0.2 * 0.498, about 0.1, and brings keep to about
      // 0.398.
      g += float(v[0].color[1]) / 255.0f * a * keep;
      b += float(v[0].color[2]) / 255.0f * a * keep;
      keep *= 1.0f - a;
      veil[q] = any = true;
      continue;
    }
    // Quads above the topmost veil were drawn after it and must stay unaffected.
    if (!any) continue;
    const uint8_t folded[4] = {toByte(r), toByte(g), toByte(b), toByte(keep)};
    for (size_t i = q * 4; i < q * 4 + 4; ++i) std::copy(folded, folded + 4, vertices_[i].veil);
  }
  // With no veil found this is still {0, 0, 0, 1}, which leaves the world unchanged.
  worldVeil_ = {r, g, b, keep};
  if (!any) return;
  out.reserve(vertices_.size());
  programs.reserve(quads);
  for (size_t q = 0; q < quads; ++q) {
    if (veil[q]) continue;
    out.insert(out.end(), vertices_.begin() + long(q * 4), vertices_.begin() + long(q * 4 + 4));
    programs.push_back(quadPrograms_[q]);
  }
  vertices_ = std::move(out);
  quadPrograms_ = std::move(programs);
}

// Overwrites the veil of every vertex with one value, replacing rather than combining with
// anything foldVeils stored. The fourth component takes the same place as the keep factor there.
void UiBatch::applyVeil(const Vec4& veil) {
  const uint8_t v[4] = {toByte(veil.x), toByte(veil.y), toByte(veil.z), toByte(veil.w)};
  for (UiVertex& u : vertices_) std::copy(v, v + 4, u.veil);
}

// Cuts program changes without altering the picture. Two separate buttons, each a flat quad with
// text over it, start as four runs: the second flat quad passes the first text and joins the first
// flat run, and the second text joins the first, leaving two.
void UiBatch::gatherRuns() {
  // Runs built so far, each with the box around its quads; a quad may join the latest run of its
  // program when it overlaps no quad of any run after that one. Looking back a few runs finds
  // nearly every join.
  constexpr size_t kLookBack = 12;
  struct Run {
    int program;
    Box bounds;
    std::vector<size_t> quads;
  };
  auto boxOf = [&](size_t q) {
    const UiVertex* v = &vertices_[q * 4];
    Box b{v[0].pos[0], v[0].pos[1], v[0].pos[0], v[0].pos[1]};
    for (int i = 1; i < 4; ++i) {
      b.x0 = std::min(b.x0, v[i].pos[0]);
      b.y0 = std::min(b.y0, v[i].pos[1]);
      b.x1 = std::max(b.x1, v[i].pos[0]);
      b.y1 = std::max(b.y1, v[i].pos[1]);
    }
    return b;
  };
  // Touching edges count as overlapping: antialiased edges reach half a pixel past them.
  auto overlap = [](const Box& a, const Box& b) {
    // The one-unit margin means a box starting at 100.5 still overlaps one ending at 100, while
    // one starting at 101 doesn't.
    return a.x0 < b.x1 + 1 && b.x0 < a.x1 + 1 && a.y0 < b.y1 + 1 && b.y0 < a.y1 + 1;
  };
  size_t quads = quadPrograms_.size();
  std::vector<Box> boxes(quads);
  for (size_t q = 0; q < quads; ++q) boxes[q] = boxOf(q);
  std::vector<Run> runs;
  bool moved = false;
  for (size_t q = 0; q < quads; ++q) {
    int program = quadPrograms_[q];
    const Box& b = boxes[q];
    Run* join = nullptr;
    for (size_t k = runs.size(), seen = 0; k-- > 0 && seen < kLookBack; ++seen) {
      Run& r = runs[k];
      // The matching run needs no overlap test, because the quad is appended to its end and is
      // still painted after the quads already there.
      if (r.program == program) {
        join = &r;
        break;
      }
      bool blocked = false;
      // The run's bounds are a cheap first test. They may span empty space between distant quads,
      // so the single boxes decide.
      if (overlap(r.bounds, b))
        for (size_t o : r.quads)
          if (overlap(boxes[o], b)) {
            blocked = true;
            break;
          }
      // Going further back would paint this quad before one it overlaps, so the search ends and a
      // new run begins.
      if (blocked) break;
    }
    if (!join) {
      runs.push_back({program, b, {}});
      join = &runs.back();
    } else {
      // Joining the latest run keeps the original order, so only a join further back calls for
      // rewriting the arrays.
      moved = moved || join != &runs.back();
      join->bounds = {std::min(join->bounds.x0, b.x0), std::min(join->bounds.y0, b.y0), std::max(join->bounds.x1, b.x1),
                      std::max(join->bounds.y1, b.y1)};
    }
    join->quads.push_back(q);
  }
  if (!moved) return;
  std::vector<UiVertex> out;
  std::vector<int> programs;
  out.reserve(vertices_.size());
  programs.reserve(quads);
  for (const Run& r : runs)
    for (size_t q : r.quads) {
      out.insert(out.end(), vertices_.begin() + long(q * 4), vertices_.begin() + long(q * 4 + 4));
      programs.push_back(r.program);
    }
  vertices_ = std::move(out);
  quadPrograms_ = std::move(programs);
}

// Covers are collected first, then each quad is tested against those drawn after it. A cover may
// itself be dropped by a later one; whatever it hid lies inside that one too.
void UiBatch::dropHidden() {
  // A quad of any kind wholly inside a later opaque flat one never shows (the text of a popup
  // under another of its size, say).
  size_t quads = quadPrograms_.size();
  std::vector<Box> covers;
  std::vector<size_t> coverAt;
  for (size_t q = 0; q < quads; ++q) {
    const UiVertex* v = &vertices_[q * 4];
    Box b{};
    if (quadPrograms_[q] == kUiFlat && v[0].color[3] == 255 && v[0].pos[2] == 0.0f && flatBox(v, b) &&
        area(b) >= 64.0f * 64.0f) {
      covers.push_back(b);
      coverAt.push_back(q);
    }
  }
  if (covers.empty()) return;
  std::vector<UiVertex> out;
  std::vector<int> programs;
  bool dropped = false;
  for (size_t q = 0; q < quads; ++q) {
    const UiVertex* v = &vertices_[q * 4];
    // The bounding box of all four corners is used here, not flatBox, so turned quads can be
    // dropped as well. If their bounds are covered, so are they.
    Box b{v[0].pos[0], v[0].pos[1], v[0].pos[0], v[0].pos[1]};
    bool flat = true;
    for (int i = 0; i < 4; ++i) {
      b.x0 = std::min(b.x0, v[i].pos[0]);
      b.y0 = std::min(b.y0, v[i].pos[1]);
      b.x1 = std::max(b.x1, v[i].pos[0]);
      b.y1 = std::max(b.y1, v[i].pos[1]);
      // Covers lie at depth 0, so a quad with any corner off that plane is kept.
      flat = flat && v[i].pos[2] == 0.0f;
    }
    bool hidden = false;
    for (size_t c = 0; flat && c < covers.size() && !hidden; ++c) hidden = coverAt[c] > q && inside(b, covers[c]);
    if (hidden) {
      dropped = true;
      continue;
    }
    out.insert(out.end(), v, v + 4);
    programs.push_back(quadPrograms_[q]);
  }
  if (!dropped) return;
  vertices_ = std::move(out);
  quadPrograms_ = std::move(programs);
}

// Collects copies of the opaque rectangles at depth 0, so they stay valid however the vertex array
// changes later.
void UiBatch::findOccluders() {
  // Only quads worth a pass over the depth buffer: a glyph-sized one saves next to nothing.
  constexpr float kLeast = 48.0f * 48.0f;
  occluders_.clear();
  std::vector<std::pair<Box, size_t>> found;
  for (size_t q = 0; q < quadPrograms_.size(); ++q) {
    const UiVertex* v = &vertices_[q * 4];
    Box b{};
    if (quadPrograms_[q] == kUiFlat && v[0].color[3] == 255 && v[0].pos[2] == 0.0f && flatBox(v, b) &&
        area(b) >= kLeast)
      found.emplace_back(b, q);
  }
  // One inside another adds nothing (a panel over a panel of the same size, say).
  for (size_t i = 0; i < found.size(); ++i) {
    bool within = false;
    // Compares every pair, which stays cheap because the size limit keeps the list short in
    // ordinary screens.
    for (size_t j = 0; j < found.size() && !within; ++j)
      within = j != i && inside(found[i].first, found[j].first) &&
               (!inside(found[j].first, found[i].first) || j < i);  // of two alike, the first stays
    if (within) continue;
    const UiVertex* v = &vertices_[found[i].second * 4];
    occluders_.insert(occluders_.end(), v, v + 4);
  }
}

// Searches from the end, so the result is the topmost opaque quad that covers the whole output.
// Unlike foldVeils it allows no half-pixel gap at the edges. The index refers to the quads in
// their final order, and kNoQuad means there is none.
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

// Starts from empty on each call while keeping the vectors' storage. Only screen canvases get the
// passes that reorder or drop quads by their position on the output; a world canvas gets just the
// cutting of covered areas.
void UiBatch::build(const std::vector<UiDrawItem>& items, FontAtlas& fonts, bool screen, int width, int height) {
  vertices_.clear();
  quadPrograms_.clear();
  runs_.clear();
  occluders_.clear();
  worldVeil_ = {0, 0, 0, 1};
  textStarts_.clear();
  textEnds_.clear();
  for (const UiDrawItem& item : items) {
    if (!item.object || item.color.a <= 0.0f) continue;
    Mat4 toOutput = item.toOutput;
    Color color = item.color;
    if (const Button* b = owningButton(*item.object)) {
      ButtonState s = b->state();
      // The shift is multiplied in on the right, so it is measured in canvas units and scales and
      // turns with the canvas.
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
  // Has to come before the passes below, since the recorded ranges are vertex positions that those
  // passes shift.
  for (size_t t = 0; t < textStarts_.size(); ++t)
    for (size_t i = textStarts_[t]; i < textEnds_[t]; ++i) {
      vertices_[i].uv[0] *= inv;
      vertices_[i].uv[1] *= inv;
    }
  // Veils go first: leaveOutCovered would cut a full-screen layer around an opaque panel above it,
  // and the strips would no longer reach all edges and could not be folded.
  if (screen && width > 0 && height > 0) foldVeils(width, height);
  leaveOutCovered();
  if (screen) {
    dropHidden();
    gatherRuns();
    findOccluders();
  }
  makeRuns();
}

// Writes one quad, or five for large rounded shapes, in canvas units turned into output
// coordinates by the matrix.
void UiBatch::addImage(const UiDrawItem& item, const Mat4& toOutput, Color color) {
  const Image& img = *item.image;
  Rect full = item.rect;
  if (full.width <= 0 || full.height <= 0) return;
  bool radial = img.type == ImageType::Filled && img.fillMethod == FillMethod::Radial360;
  const SpriteLook look = spriteLook(img.sprite, radial);
  if (img.preserveAspect && look.shape != PlainShape::Rect) {
    // Keep the shape's own proportions: the largest square centred in the rect.
    float side = std::min(full.width, full.height);
    // A 200x100 rect becomes a 100x100 square moved 50 to the right.
    full = {full.x + (full.width - side) * 0.5f, full.y + (full.height - side) * 0.5f, side, side};
  }
  Rect r = img.filledRect(full);
  float fillCode = 0;
  float fillAmount = 1;
  if (img.type == ImageType::Filled) {
    if (img.fillAmount() <= 0) return;
    if (img.fillMethod == FillMethod::Radial360) {
      // A radial fill packs its method and start into one number, 12 to 15 for origins 0 to 3.
      // Other images keep code 0 and amount 1, their partial fill being done by the smaller
      // rectangle alone.
      fillCode = float(3 * 4 + std::clamp(img.fillOrigin, 0, 3));
      fillAmount = img.fillAmount();
    }
  }
  if (r.width <= 0 || r.height <= 0) return;
  // Centre and half size come from the full rectangle, not the filled part, so a half-filled bar
  // shows half of the shape instead of the whole shape squeezed.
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
      // The exact 0 matters beyond clipping: foldVeils, dropHidden and findOccluders compare depth
      // with 0 and pass over everything else.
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
  // Radial fills have another program and stay whole, as their edge may run through the middle.
  if (look.program == kUiShapes && (look.shape == PlainShape::Rounded || look.shape == PlainShape::Panel)) {
    // Rounded rectangles and panels (the shader's corner radius and border): inside the corners
    // and the border every pixel is the plain colour.
    float m = std::min(half.x, half.y);
    bool panel = look.shape == PlainShape::Panel;
    float radius = panel ? std::min(m, 36.0f) : std::min(m, 28.0f);
    float border = panel ? std::min(9.0f, m * 0.2f) : 0.0f;
    float pixel = 1.0f / std::max(glm::length(Vec2(toOutput[0])), 1e-4f);  // canvas units per output pixel
    // The inset must clear both the corner and the border with its smoothed edge. A 400x300 panel
    // at one pixel per unit has radius 36 and border 9, so e is 36 and the middle 328x228, about
    // 62% of the area: it is split. At 200x100 the middle is 128x28, about 18%, and the panel
    // stays one quad.
    float e = std::max(radius, border + 1.5f * pixel);
    Rect inner{full.x + e, full.y + e, full.width - 2 * e, full.height - 2 * e};
    float fullPixels = full.width * full.height / (pixel * pixel);
    if (inner.width > 0 && inner.height > 0 && fullPixels >= 64.0f * 64.0f &&
        inner.width * inner.height >= 0.3f * full.width * full.height) {
      // Limits each piece to the filled part. A piece wholly outside it gets a zero or negative
      // size, which emit drops.
      auto clip = [&](Rect a) {
        float x0 = std::max(a.x, r.x), y0 = std::max(a.y, r.y);
        float x1 = std::min(a.x + a.width, r.x + r.width), y1 = std::min(a.y + a.height, r.y + r.height);
        return Rect{x0, y0, x1 - x0, y1 - y0};
      };
      float top = inner.y + inner.height, right = inner.x + inner.width;
      // The middle goes out as a flat quad, so it can act as a cover or occluder when opaque. The
      // four edge pieces keep the full shape's centre and half size and join up without overlap.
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
  // Kept between calls to reuse its storage, one per thread.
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
  // Recorded only after the early returns, so starts and ends stay in matching pairs for the
  // scaling in build.
  textStarts_.push_back(vertices_.size());
  size_t firstQuad = vertices_.size() / 4;
  for (const GlyphQuad& q : quads) {
    Vec2 pts[4] = {{q.min.x, q.min.y}, {q.max.x, q.min.y}, {q.max.x, q.max.y}, {q.min.x, q.max.y}};
    // The vertical coordinate is flipped: the corners with the smaller y take the larger atlas v,
    // as atlas rows run opposite to the canvas's y.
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
