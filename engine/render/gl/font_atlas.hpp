#pragma once
// FontAtlas: DejaVu Sans (regular and bold) through stb_truetype, as signed-distance glyphs
// baked on first use into one single-channel atlas, and the layout of a UI text in its rect.
// One bake size serves every text size: the distance field keeps edges sharp when scaled.
//
//   FontAtlas f;  f.loadDefault()            DejaVuSans.ttf and DejaVuSans-Bold.ttf from
//                                            $EF_FONT_DIR, else the Debian font folder
//   f.load(regularPath, boldPath)            false (and a log line) when the regular face is
//                                            missing; a missing bold face falls back to regular
//   f.layout(in, quads)                      glyph quads in the rect's units (y up), aligned,
//                                            wrapped at spaces when asked; atlas uvs in pixels
//   f.measure(text, size, bold)              width of one line, in the units of size
//   f.lineHeight(size, bold)
//   f.pixels(), f.atlasSize(), f.takeDirtyRows(y0, y1), f.generation()   for the GPU copy
//   defaultFontDir()

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

struct stbtt_fontinfo;

namespace ef::gl {

struct GlyphQuad {
  Vec2 min{0};  // bottom-left, layout units, y up
  Vec2 max{0};
  Vec2 uvMin{0};  // atlas pixels of the glyph's top-left
  Vec2 uvMax{0};  // and bottom-right
};

struct TextLayoutInput {
  std::string_view text;
  float fontSize = 40;
  bool bold = false;
  TextAlign alignment = TextAlign::MiddleCenter;
  bool wrap = true;
  Rect rect;
};

[[nodiscard]] std::string defaultFontDir();

class FontAtlas {
 public:
  static constexpr int kBakeEm = 56;  // pixels per em of the baked glyphs
  static constexpr int kPadding = 7;  // distance field reach, pixels at the bake size

  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  bool loadDefault();
  bool load(const std::string& regularPath, const std::string& boldPath);
  [[nodiscard]] bool ok() const { return faces_[0].loaded; }

  void layout(const TextLayoutInput& in, std::vector<GlyphQuad>& out);
  // The text's lines fit its rect (width and height) at its font size.
  [[nodiscard]] bool fits(const TextLayoutInput& in);
  // The size to draw at for a text size of `scale`: fontSize x scale where the rect has the
  // room, else the largest size between fontSize and that which fits, never below fontSize.
  [[nodiscard]] float fittedSize(const TextLayoutInput& in, float scale);
  [[nodiscard]] float measure(std::string_view text, float fontSize, bool bold);
  [[nodiscard]] float lineHeight(float fontSize, bool bold) const;

  [[nodiscard]] const std::vector<uint8_t>& pixels() const { return pixels_; }
  [[nodiscard]] int atlasSize() const { return size_; }
  // Rows changed since the last call; false when none.
  bool takeDirtyRows(int& y0, int& y1);
  // Bumped whenever the atlas is resized or cleared (every uploaded copy is stale).
  [[nodiscard]] uint64_t generation() const { return generation_; }
  [[nodiscard]] size_t glyphCount() const { return glyphs_.size(); }

 private:
  struct Glyph {
    int index = 0;      // glyph index in its face
    float advance = 0;  // bake pixels
    int width = 0, height = 0;
    int xoff = 0, yoff = 0;  // bake pixels from the pen, y down
    int x = 0, y = 0;        // atlas pixels
  };
  struct Line {
    size_t begin = 0, end = 0;  // code point range
    float width = 0;            // bake pixels
  };

  const Glyph& glyph(bool bold, uint32_t codepoint);
  void breakLines(const std::vector<uint32_t>& cps, const TextLayoutInput& in, std::vector<Line>& lines);
  bool place(int w, int h, int& x, int& y);
  void grow();
  float advanceBetween(bool bold, uint32_t a, uint32_t b);
  float runWidth(const std::vector<uint32_t>& cps, size_t begin, size_t end, bool bold);

  struct Face {
    std::vector<unsigned char> data;
    std::unique_ptr<stbtt_fontinfo> info;
    bool loaded = false;
    float bakeScale = 1;                         // font units -> bake pixels
    float ascent = 0, descent = 0, lineGap = 0;  // bake pixels
  };
  Face faces_[2];
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::vector<uint8_t> pixels_;
  int size_ = 1024;
  int penX_ = 1, penY_ = 1, shelfH_ = 0;
  int dirtyY0_ = 0, dirtyY1_ = 0;
  uint64_t generation_ = 1;
};

}  // namespace ef::gl
