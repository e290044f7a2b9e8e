/*
 * Bakes font glyphs into a CPU-side atlas of signed distance fields and lays text out as quads
 * that point into it. A successful load() comes first; layout(), fits() and measure() then decode
 * UTF-8 and ask glyph() for each code point they need, which bakes it on first use, finding room
 * with place() and making more with grow(). Metrics are kept in bake pixels and scaled by fontSize
 * / kBakeEm at the end. Even measuring can change the atlas, so a copy of it is brought up to date
 * after these calls, through the dirty rows and the generation counter.
 */
#include "engine/render/gl/font_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.hpp"

#if defined(__GNUC__)
// The library's unused helpers are reported at the end of the file, after any pop.
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace ef::gl {

namespace {

// Side length in pixels at which grow() stops doubling and clears instead; from the initial 1024
// that is two doublings away.
constexpr int kMaxAtlas = 4096;

// An empty file counts as a failure, like one that cannot be opened. In the second case `out` is
// left as it was.
bool readFile(const std::string& path, std::vector<unsigned char>& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  unsigned char buf[16384];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return !out.empty();
}

// Felzenszwalb and Huttenlocher's squared distance transform of one row or column (n values
// `stride` apart), in place; v, z and d are scratch of n, n + 1 and n.
void distanceTransform1d(float* f, int n, int stride, std::vector<int>& v, std::vector<float>& z,
                         std::vector<float>& d) {
  // A large finite number stands for "no source here": with a real infinity, two such cells would
  // give infinity minus infinity, a NaN, in the crossing below.
  constexpr float kInf = 1e20f;
  int k = 0;
  v[0] = 0;
  z[0] = -kInf;
  z[1] = kInf;
  // Builds the lower envelope of the parabolas rooted at each cell: v holds the roots that are
  // still visible, and z[k] to z[k + 1] is the stretch where v[k] is the lowest.
  for (int q = 1; q < n; ++q) {
    float fq = f[q * stride];
    float s = 0;
    for (;;) {
      int p = v[size_t(k)];
      // Where the parabolas of q and p cross. With both values 0, p = 0 and q = 4 this is 16 / 8 =
      // 2, halfway between them.
      s = ((fq + float(q * q)) - (f[p * stride] + float(p * p))) / float(2 * q - 2 * p);
      // A crossing at or before the start of v[k]'s stretch means q hides that parabola
      // completely, so it is popped and q is tried against the one before. The first has nothing
      // before it, hence the k == 0 stop.
      if (s > z[size_t(k)] || k == 0) break;
      --k;
    }
    if (s <= z[size_t(k)]) s = z[size_t(k)];
    ++k;
    v[size_t(k)] = q;
    z[size_t(k)] = s;
    z[size_t(k) + 1] = kInf;
  }
  k = 0;
  // Reads the envelope from left to right. k only moves forward, which keeps the whole pass linear
  // in n.
  for (int q = 0; q < n; ++q) {
    while (z[size_t(k) + 1] < float(q)) ++k;
    int p = v[size_t(k)];
    // Written to d and copied back afterwards, because later cells may still need the original f[p
    // * stride].
    d[size_t(q)] = float((q - p) * (q - p)) + f[p * stride];
  }
  for (int q = 0; q < n; ++q) f[q * stride] = d[size_t(q)];
}

// The columns leave squared vertical distances, and the rows then add the squared horizontal part:
// a source 3 across and 4 down gives 9 + 16 = 25. The scratch is sized for the longer side and
// shared by both passes.
void distanceTransform2d(std::vector<float>& grid, int w, int h) {
  int n = std::max(w, h);
  std::vector<int> v(size_t(n) + 1);
  std::vector<float> z(size_t(n) + 2), d(size_t(n) + 1);
  for (int x = 0; x < w; ++x) distanceTransform1d(&grid[size_t(x)], h, w, v, z, d);
  for (int y = 0; y < h; ++y) distanceTransform1d(&grid[size_t(y) * size_t(w)], w, 1, v, z, d);
}

// A glyph's signed distance field in stb_truetype's own encoding (128 on the outline, `perPixel`
// more for each pixel inwards), `padding` pixels round it: from its antialiased coverage, one
// distance transform inside and one outside, the coverage placing the outline within its pixel.
// Far quicker than measuring the distance to every curve, and as sharp once drawn.
std::vector<uint8_t> glyphDistanceField(const stbtt_fontinfo* info, float scale, int glyph, int padding, float perPixel,
                                        int& w, int& h, int& xoff, int& yoff) {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(info, glyph, scale, scale, &x0, &y0, &x1, &y1);
  // A glyph without an outline has an empty box. The empty result tells glyph() to keep just its
  // advance, and w, h and the offsets stay untouched.
  if (x1 <= x0 || y1 <= y0) return {};
  int gw = x1 - x0, gh = y1 - y0;
  w = gw + 2 * padding;
  h = gh + 2 * padding;
  xoff = x0 - padding;
  yoff = y0 - padding;
  std::vector<uint8_t> coverage(size_t(w) * size_t(h), 0);
  // Rendered `padding` pixels in from the top-left, with the padded width as the row stride, so
  // that the margin stays at zero coverage.
  stbtt_MakeGlyphBitmap(info, &coverage[size_t(padding) * size_t(w) + size_t(padding)], gw, gh, w, scale, scale, glyph);
  constexpr float kInf = 1e20f;
  std::vector<float> outside(coverage.size()), inside(coverage.size());
  for (size_t i = 0; i < coverage.size(); ++i) {
    float a = float(coverage[i]) / 255.0f;
    // Partly covered pixels seed the transforms with their own small distance to the outline.
    // Coverage 0.25 gives outside = 0.0625 and inside = 0, so d = -0.25; at 128 / 7 per pixel that
    // is stored as 123, just under the 128 of the outline.
    outside[i] = a >= 1.0f ? 0.0f : (a <= 0.0f ? kInf : std::max(0.0f, 0.5f - a) * std::max(0.0f, 0.5f - a));
    inside[i] = a >= 1.0f ? kInf : (a <= 0.0f ? 0.0f : std::max(0.0f, a - 0.5f) * std::max(0.0f, a - 0.5f));
  }
  distanceTransform2d(outside, w, h);
  distanceTransform2d(inside, w, h);
  std::vector<uint8_t> out(coverage.size());
  for (size_t i = 0; i < coverage.size(); ++i) {
    float d = std::sqrt(inside[i]) - std::sqrt(outside[i]);  // positive inside
    out[i] = uint8_t(std::clamp(std::lround(128.0f + d * perPixel), 0L, 255L));
  }
  return out;
}

// UTF-8 to code points; a malformed byte reads as U+FFFD and decoding carries on.
std::vector<uint32_t> decodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    int extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // ASCII has extra = 0 and never lands here; for longer sequences this check keeps the
    // continuation loop below within the string.
    if (i + size_t(extra) >= s.size()) {  // cut short at the end
      out.push_back(0xFFFD);
      break;
    }
    bool good = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((n & 0xC0) != 0x80) {
        good = false;
        break;
      }
      cp = (cp << 6) | (n & 0x3F);
    }
    if (!good) {
      out.push_back(0xFFFD);
      // Steps over the lead byte alone, so that the byte which broke the sequence is decoded
      // afresh and an ASCII character there is not lost.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

bool isSpace(uint32_t cp) { return cp == ' ' || cp == '\t'; }

}  // namespace

std::string defaultFontDir() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("EF_FONT_DIR"); env && *env) return env;
  return "/usr/share/fonts/truetype/dejavu";
}

// Zero is the far-outside value of the distance field, so unused atlas space reads as empty.
FontAtlas::FontAtlas() { pixels_.assign(size_t(size_) * size_t(size_), 0); }
// Defined here, where stbtt_fontinfo is complete: the header only forward-declares it, and the
// unique_ptr in Face needs the full type to delete it.
FontAtlas::~FontAtlas() = default;

bool FontAtlas::loadDefault() {
  std::string dir = defaultFontDir();
  return load(dir + "/DejaVuSans.ttf", dir + "/DejaVuSans-Bold.ttf");
}

bool FontAtlas::load(const std::string& regularPath, const std::string& boldPath) {
  const std::string* paths[2] = {&regularPath, &boldPath};
  for (int i = 0; i < 2; ++i) {
    Face& f = faces_[i];
    f = Face{};
    if (!readFile(*paths[i], f.data)) {
      if (i == 0) {
        log::error("RENDER", "font not found: ", *paths[i], " (texts will not be drawn)");
        return false;
      }
      log::warn("RENDER", "bold font not found: ", *paths[i], "; using the regular face");
      continue;
    }
    // stb_truetype reads glyphs straight from the file bytes and keeps a pointer to them, so
    // f.data must stay unchanged for as long as f.info is in use.
    f.info = std::make_unique<stbtt_fontinfo>();
    int offset = stbtt_GetFontOffsetForIndex(f.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(f.info.get(), f.data.data(), offset)) {
      log::error("RENDER", "font unreadable: ", *paths[i]);
      f = Face{};
      if (i == 0) return false;
      continue;
    }
    // Pixels per font unit: a face with 2048 units to the em gets 56 / 2048, about 0.027. The
    // vertical metrics below are stored already scaled; descent is normally negative, which is why
    // line heights subtract it.
    f.bakeScale = stbtt_ScaleForMappingEmToPixels(f.info.get(), float(kBakeEm));
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(f.info.get(), &asc, &desc, &gap);
    f.ascent = float(asc) * f.bakeScale;
    f.descent = float(desc) * f.bakeScale;
    f.lineGap = float(gap) * f.bakeScale;
    f.loaded = true;
  }
  // Cached glyphs belong to the previous faces, so the table, the pixels and the pen start over
  // together. The atlas keeps the size it has grown to.
  glyphs_.clear();
  std::fill(pixels_.begin(), pixels_.end(), 0);
  penX_ = penY_ = 1;
  shelfH_ = 0;
  ++generation_;
  return true;
}

// Shelf packing: glyphs go left to right, and a full row starts a new shelf below the tallest
// glyph of the last one. One empty pixel is kept round each glyph so that filtered sampling does
// not pick up a neighbour. On false, x and y are not set.
bool FontAtlas::place(int w, int h, int& x, int& y) {
  if (w + 2 > size_ || h + 2 > size_) return false;
  if (penX_ + w + 1 > size_) {
    penX_ = 1;
    penY_ += shelfH_ + 1;
    shelfH_ = 0;
  }
  if (penY_ + h + 1 > size_) return false;
  x = penX_;
  y = penY_;
  penX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

void FontAtlas::grow() {
  if (size_ >= kMaxAtlas) {
    // Full at the largest size: start again; glyphs still in use bake again as they are met.
    log::warn("RENDER", "glyph atlas full; clearing it");
    glyphs_.clear();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    penX_ = penY_ = 1;
    shelfH_ = 0;
  } else {
    // Doubling keeps every glyph where it is; only the normalised coordinates change.
    int bigger = size_ * 2;
    std::vector<uint8_t> next(size_t(bigger) * size_t(bigger), 0);
    for (int row = 0; row < size_; ++row)
      std::memcpy(&next[size_t(row) * size_t(bigger)], &pixels_[size_t(row) * size_t(size_)], size_t(size_));
    pixels_.swap(next);
    // The shelves continue to the right of the old area as a fresh column would be awkward:
    // carry on below the old content instead, across the full new width.
    penX_ = 1;
    penY_ = penY_ + shelfH_ + 1;
    shelfH_ = 0;
    size_ = bigger;
  }
  ++generation_;
  // The row length or the whole content has changed, so every row counts as dirty.
  dirtyY0_ = 0;
  dirtyY1_ = size_;
}

// Callers check ok() first, because the regular face is used here without a test. The reference
// returned lasts only until a later bake clears the table.
const FontAtlas::Glyph& FontAtlas::glyph(bool bold, uint32_t cp) {
  int faceIndex = bold && faces_[1].loaded ? 1 : 0;
  // Keyed by the face really used, so bold text without a bold face shares the regular entries.
  // The face sits above the 32 bits of the code point.
  uint64_t key = (uint64_t(faceIndex) << 32) | cp;
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;

  Face& f = faces_[faceIndex];
  Glyph g;
  // A code point the face lacks gives index 0, the font's missing-glyph shape, which is baked and
  // cached like the others.
  g.index = stbtt_FindGlyphIndex(f.info.get(), int(cp));
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(f.info.get(), g.index, &adv, &lsb);
  g.advance = float(adv) * f.bakeScale;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  std::vector<uint8_t> field;
  if (!isSpace(cp))
    field =
        glyphDistanceField(f.info.get(), f.bakeScale, g.index, kPadding, 128.0f / float(kPadding), w, h, xoff, yoff);
  const uint8_t* sdf = field.empty() ? nullptr : field.data();
  if (sdf && w > 0 && h > 0) {
    int x = 0, y = 0;
    // grow() may change size_ or empty the atlas, so the position is asked for again after it, and
    // the copy below uses the size_ that results.
    for (int attempt = 0; attempt < 4 && !place(w, h, x, y); ++attempt) grow();
    // A clear may have dropped entries; `it` is not used past this point.
    g.width = w;
    g.height = h;
    g.xoff = xoff;
    g.yoff = yoff;
    g.x = x;
    g.y = y;
    for (int row = 0; row < h; ++row)
      std::memcpy(&pixels_[size_t(y + row) * size_t(size_) + size_t(x)], sdf + size_t(row) * size_t(w), size_t(w));
    // An empty range is replaced, not merged: taking the minimum with its resting value of 0 would
    // mark all the rows above as well.
    if (dirtyY1_ <= dirtyY0_) {
      dirtyY0_ = y;
      dirtyY1_ = y + h;
    } else {
      dirtyY0_ = std::min(dirtyY0_, y);
      dirtyY1_ = std::max(dirtyY1_, y + h);
    }
  }
  return glyphs_.emplace(key, g).first->second;
}

// Hands over the half-open range y0 to y1 and resets it, so one consumer has to act on each
// result.
bool FontAtlas::takeDirtyRows(int& y0, int& y1) {
  if (dirtyY1_ <= dirtyY0_) return false;
  y0 = dirtyY0_;
  y1 = dirtyY1_;
  dirtyY0_ = dirtyY1_ = 0;
  return true;
}

float FontAtlas::advanceBetween(bool bold, uint32_t a, uint32_t b) {
  int faceIndex = bold && faces_[1].loaded ? 1 : 0;
  const Glyph& ga = glyph(bold, a);
  float adv = ga.advance;
  if (b) {
    // Read before b is looked up, since baking b may clear the table and leave `ga` dangling.
    int ia = ga.index;
    int ib = glyph(bold, b).index;
    const Face& f = faces_[faceIndex];
    adv += float(stbtt_GetGlyphKernAdvance(f.info.get(), ia, ib)) * f.bakeScale;
  }
  return adv;
}

// Each pair is kerned only inside the range, so the last glyph counts with its plain advance.
// Widths of two parts need not add up to that of the whole.
float FontAtlas::runWidth(const std::vector<uint32_t>& cps, size_t begin, size_t end, bool bold) {
  float w = 0;
  for (size_t i = begin; i < end; ++i) w += advanceBetween(bold, cps[i], i + 1 < end ? cps[i + 1] : 0);
  return w;
}

float FontAtlas::lineHeight(float fontSize, bool bold) const {
  const Face& f = faces_[bold && faces_[1].loaded ? 1 : 0];
  // Gives a usable height even before a font is loaded, so callers need no ok() check.
  if (!f.loaded) return fontSize * 1.17f;
  return (f.ascent - f.descent + f.lineGap) * fontSize / float(kBakeEm);
}

float FontAtlas::measure(std::string_view text, float fontSize, bool bold) {
  if (!ok()) return 0;
  std::vector<uint32_t> cps = decodeUtf8(text);
  return runWidth(cps, 0, cps.size(), bold) * fontSize / float(kBakeEm);
}

void FontAtlas::breakLines(const std::vector<uint32_t>& cps, const TextLayoutInput& in, std::vector<Line>& lines) {
  const float k = in.fontSize / float(kBakeEm);  // bake pixels -> layout units
  // The limit is converted to bake pixels once, to compare directly with runWidth(): 100 units at
  // font size 28 (k = 0.5) become 200. A value of -1 switches wrapping off.
  const float maxWidth = in.wrap && in.rect.width > 0 ? in.rect.width / k : -1;

  // Break into lines: at newlines always, and before a word that would cross the rect's
  // right edge when wrapping. A word longer than the whole line stays on its own line.
  lines.clear();
  size_t paraStart = 0;
  // Runs one step past the end so that the last paragraph is flushed without a newline. Empty text
  // therefore gives one empty line, and so does a newline at the very end.
  for (size_t i = 0; i <= cps.size(); ++i) {
    if (i < cps.size() && cps[i] != '\n') continue;
    size_t paraEnd = i;
    if (cps.size() > 0 && paraEnd > paraStart && cps[paraEnd - 1] == '\r') --paraEnd;
    size_t lineStart = paraStart;
    size_t pos = paraStart;
    size_t lastFit = paraStart;  // end of the last word that fitted
    while (maxWidth > 0 && pos < paraEnd) {
      size_t wordEnd = pos;
      while (wordEnd < paraEnd && isSpace(cps[wordEnd])) ++wordEnd;
      while (wordEnd < paraEnd && !isSpace(cps[wordEnd])) ++wordEnd;
      float w = runWidth(cps, lineStart, wordEnd, in.bold);
      if (w > maxWidth && lastFit > lineStart) {
        lines.push_back({lineStart, lastFit, 0});
        lineStart = lastFit;
        while (lineStart < paraEnd && isSpace(cps[lineStart])) ++lineStart;
        pos = lineStart;
        lastFit = lineStart;
        continue;
      }
      lastFit = wordEnd;
      pos = wordEnd;
    }
    lines.push_back({lineStart, paraEnd, 0});
    paraStart = i + 1;
  }
  for (Line& l : lines) {
    size_t end = l.end;
    while (end > l.begin && isSpace(cps[end - 1])) --end;  // trailing spaces take no room
    l.width = runWidth(cps, l.begin, end, in.bold);
  }
}

bool FontAtlas::fits(const TextLayoutInput& in) {
  if (!ok() || in.text.empty() || !(in.fontSize > 0)) return true;
  std::vector<uint32_t> cps = decodeUtf8(in.text);
  std::vector<Line> lines;
  breakLines(cps, in, lines);
  const float k = in.fontSize / float(kBakeEm);
  float widest = 0;
  for (const Line& l : lines) widest = std::max(widest, l.width * k);
  const Face& f = faces_[in.bold && faces_[1].loaded ? 1 : 0];
  // n lines have n - 1 gaps between them, so the last gap is taken off, as in layout(). The half
  // unit allowed below absorbs rounding.
  float blockH = (f.ascent - f.descent + f.lineGap) * k * float(lines.size()) - f.lineGap * k;
  return widest <= in.rect.width + 0.5f && blockH <= in.rect.height + 0.5f;
}

float FontAtlas::fittedSize(const TextLayoutInput& in, float scale) {
  float wanted = in.fontSize * scale;
  // At a scale of 1 or less the scaled size is returned without measuring.
  if (scale <= 1 || !ok()) return wanted;
  TextLayoutInput t = in;
  t.fontSize = wanted;
  if (fits(t)) return wanted;
  // The largest size between the laid-out one and the wanted one that still fits; the laid-out
  // size when even that does not.
  float lo = in.fontSize, hi = wanted;
  // Seven halvings narrow the interval to 1/128 of its width: between 20 and 40 the result is
  // within about 0.16 of the limit. lo only moves to sizes that passed fits().
  for (int i = 0; i < 7; ++i) {
    t.fontSize = (lo + hi) * 0.5f;
    (fits(t) ? lo : hi) = t.fontSize;
  }
  return lo;
}

// Appends to `out` without clearing it, so several texts can share one list.
void FontAtlas::layout(const TextLayoutInput& in, std::vector<GlyphQuad>& out) {
  if (!ok() || in.text.empty() || !(in.fontSize > 0)) return;
  const float k = in.fontSize / float(kBakeEm);  // bake pixels -> layout units
  std::vector<uint32_t> cps = decodeUtf8(in.text);
  std::vector<Line> lines;
  breakLines(cps, in, lines);

  const Face& f = faces_[in.bold && faces_[1].loaded ? 1 : 0];
  const float lineH = (f.ascent - f.descent + f.lineGap) * k;
  const float blockH = lineH * float(lines.size()) - f.lineGap * k;
  const Rect& r = in.rect;
  float top = 0;
  switch (in.alignment) {
    case TextAlign::UpperLeft:
    case TextAlign::UpperCenter:
    case TextAlign::UpperRight: top = r.y + r.height; break;
    case TextAlign::MiddleLeft:
    case TextAlign::MiddleCenter:
    case TextAlign::MiddleRight: top = r.y + r.height * 0.5f + blockH * 0.5f; break;
    case TextAlign::LowerLeft:
    case TextAlign::LowerCenter:
    // Puts the descent of the last line on the rect's bottom edge.
    case TextAlign::LowerRight: top = r.y + blockH; break;
  }
  // Relies on TextAlign being declared in rows of left, centre, right, starting at 0.
  int column = int(in.alignment) % 3;  // 0 left, 1 centre, 2 right

  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    float baseline = top - f.ascent * k - float(li) * lineH;
    float width = l.width * k;
    float pen = column == 0 ? r.x : column == 1 ? r.x + (r.width - width) * 0.5f : r.x + r.width - width;
    for (size_t i = l.begin; i < l.end; ++i) {
      uint32_t cp = cps[i];
      const Glyph g = glyph(in.bold, cp);  // a copy: later bakes may rehash the table
      if (g.width > 0) {
        GlyphQuad q;
        // Glyph offsets run down from the baseline while the layout runs up, hence the
        // subtraction. With yoff = -40, height 40 and k = 0.5 the quad spans from the baseline to
        // 20 above it. Its min corner is the bottom, whereas uvMin is the top of the glyph.
        q.min = {pen + float(g.xoff) * k, baseline - float(g.yoff + g.height) * k};
        q.max = {pen + float(g.xoff + g.width) * k, baseline - float(g.yoff) * k};
        q.uvMin = {float(g.x), float(g.y)};
        q.uvMax = {float(g.x + g.width), float(g.y + g.height)};
        out.push_back(q);
      }
      pen += advanceBetween(in.bold, cp, i + 1 < l.end ? cps[i + 1] : 0) * k;
    }
  }
}

}  // namespace ef::gl
