#pragma once
// UiBatch: turns the UI draw list into one stream of quads for the UI shaders, in drawing
// order. Images become quads shaped in the fragment shader by their sprite name; texts become
// one quad per glyph. Buttons add their looks on top of the tints the draw list already
// carries: a pressed button sinks a little, a disabled one loses most of its colour (its labels
// too).
//
// Pixels pay only for what they show: a plain rectangle is one flat colour (no distance
// field); a large rounded shape is cut into its flat middle and the frame around it that
// needs the distance field; a flat layer under a later opaque flat one (a popup's dim layer
// under its panel) leaves out what that one covers, and on the screen any quad wholly under
// one is left out.
//
// A full-screen translucent flat layer (a popup's dim) is no quad at all: it is folded into the
// colour of everything drawn before it, the quads (their veil) and the world (worldVeil()),
// which then pays nothing for it (stacked ones fold into one).
//
// Few program switches: on the screen, a quad that overlaps nothing drawn since the last run of
// its own program joins that run (a row of buttons becomes one run of shapes, one of icons and
// one of labels); the picture is the same, since only quads that share no pixel change order.
//
//   UiBatch b;  b.build(items, fonts)     quads of every item, in order
//   b.vertices(), b.quadCount()
//   b.runs()                              consecutive quads drawn by one UI program
//   b.coverQuad(w, h)                     the topmost opaque flat quad over all of a w x h
//                                         picture (nothing under it shows), or kNoQuad
//   b.occluders()                         the corners of the large opaque flat quads (screen
//                                         pixels): the 3D world under them never shows
//   b.worldVeil()                         the full-screen translucent layers (a popup's dim)
//                                         over the world: rgb, keep (out = colour * a + rgb)
//   spriteLook(name, radial)              the program that draws a sprite (kUiFlat, kUiShapes or
//                                         kUiIcons, + kUiRadial for a pie fill) and the number
//                                         its vertices carry (a PlainShape, or the icon's cell)

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ui/sprites.hpp"
#include "engine/ui/ui_system.hpp"

namespace ef::gl {

class FontAtlas;

struct UiVertex {
  float pos[3];
  float local[2];
  float half[2];
  uint8_t color[4];
  uint8_t veil[4] = {0, 0, 0, 255};  // the full-screen layers over it: out = colour * a + rgb
  float shape[4];  // SpriteLook::code (or kUiTextSprite), fill (method * 4 + origin), fill amount, flags
  float uv[2];
};

// The UI programs (see the UI_KIND of the UI fragment shader).
inline constexpr int kUiShapes = 0;
inline constexpr int kUiIcons = 1;
inline constexpr int kUiText = 2;
inline constexpr int kUiRadial = 3;  // added to shapes and icons filled as a pie
inline constexpr int kUiFlat = 5;    // one colour, no distance field
inline constexpr int kUiPrograms = 6;
inline constexpr size_t kNoQuad = size_t(-1);

struct UiRun {
  size_t firstQuad = 0;
  size_t quads = 0;
  int program = kUiShapes;
};

struct SpriteLook {
  int program = kUiFlat;
  int code = 0;
  PlainShape shape = PlainShape::Rect;  // the plain shape drawn (Rect for an icon as well)
};
[[nodiscard]] SpriteLook spriteLook(std::string_view name, bool radial = false);

class UiBatch {
 public:
  static constexpr float kPressedSink = 5;  // canvas units

  // `screen`: the screen's batch (width x height pixels), whose quads lie flat on the picture:
  // its full-screen translucent layers are folded in, quads that share no pixel join earlier
  // runs of their program, and the occluders are found (a world canvas's quads are neither).
  void build(const std::vector<UiDrawItem>& items, FontAtlas& fonts, bool screen = false, int width = 0,
             int height = 0);
  [[nodiscard]] const std::vector<UiVertex>& vertices() const { return vertices_; }
  [[nodiscard]] size_t quadCount() const { return vertices_.size() / 4; }
  [[nodiscard]] const std::vector<UiRun>& runs() const { return runs_; }
  [[nodiscard]] size_t coverQuad(int width, int height) const;
  [[nodiscard]] const std::vector<UiVertex>& occluders() const { return occluders_; }
  [[nodiscard]] const Vec4& worldVeil() const { return worldVeil_; }
  // Puts every quad under the given layers (a world canvas under the screen's veil).
  void applyVeil(const Vec4& veil);

 private:
  void addImage(const UiDrawItem& item, const Mat4& toOutput, Color color);
  void addText(const UiDrawItem& item, const Mat4& toOutput, Color color, FontAtlas& fonts);
  void noteQuads(size_t firstQuad, int program);
  void leaveOutCovered();
  void foldVeils(int width, int height);
  void dropHidden();
  void gatherRuns();
  void findOccluders();
  void makeRuns();

  std::vector<UiVertex> vertices_;
  std::vector<int> quadPrograms_;  // one per quad
  std::vector<UiRun> runs_;
  std::vector<UiVertex> occluders_;
  Vec4 worldVeil_{0, 0, 0, 1};
  std::vector<size_t> textStarts_;  // first vertex of each text, for the atlas uv pass
  std::vector<size_t> textEnds_;
};

}  // namespace ef::gl
