#include "engine/render/gl/font_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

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

constexpr int kMaxAtlas = 4096;

bool readFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !out.empty();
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
  if (const char* env = std::getenv("EF_FONT_DIR"); env && *env) return env;
  return "/usr/share/fonts/truetype/dejavu";
}

FontAtlas::FontAtlas() { pixels_.assign(size_t(size_) * size_t(size_), 0); }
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
    f.info = std::make_unique<stbtt_fontinfo>();
    int offset = stbtt_GetFontOffsetForIndex(f.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(f.info.get(), f.data.data(), offset)) {
      log::error("RENDER", "font unreadable: ", *paths[i]);
      f = Face{};
      if (i == 0) return false;
      continue;
    }
    f.bakeScale = stbtt_ScaleForMappingEmToPixels(f.info.get(), float(kBakeEm));
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(f.info.get(), &asc, &desc, &gap);
    f.ascent = float(asc) * f.bakeScale;
    f.descent = float(desc) * f.bakeScale;
    f.lineGap = float(gap) * f.bakeScale;
    f.loaded = true;
  }
  glyphs_.clear();
  std::fill(pixels_.begin(), pixels_.end(), 0);
  penX_ = penY_ = 1;
  shelfH_ = 0;
  ++generation_;
  return true;
}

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
  dirtyY0_ = 0;
  dirtyY1_ = size_;
}

const FontAtlas::Glyph& FontAtlas::glyph(bool bold, uint32_t cp) {
  int faceIndex = bold && faces_[1].loaded ? 1 : 0;
  uint64_t key = (uint64_t(faceIndex) << 32) | cp;
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;

  Face& f = faces_[faceIndex];
  Glyph g;
  g.index = stbtt_FindGlyphIndex(f.info.get(), int(cp));
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(f.info.get(), g.index, &adv, &lsb);
  g.advance = float(adv) * f.bakeScale;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf = isSpace(cp) ? nullptr
                                   : stbtt_GetGlyphSDF(f.info.get(), f.bakeScale, g.index, kPadding, 128,
                                                       128.0f / float(kPadding), &w, &h, &xoff, &yoff);
  if (sdf && w > 0 && h > 0) {
    int x = 0, y = 0;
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
    if (dirtyY1_ <= dirtyY0_) {
      dirtyY0_ = y;
      dirtyY1_ = y + h;
    } else {
      dirtyY0_ = std::min(dirtyY0_, y);
      dirtyY1_ = std::max(dirtyY1_, y + h);
    }
  }
  if (sdf) stbtt_FreeSDF(sdf, nullptr);
  return glyphs_.emplace(key, g).first->second;
}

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
    int ia = ga.index;
    int ib = glyph(bold, b).index;
    const Face& f = faces_[faceIndex];
    adv += float(stbtt_GetGlyphKernAdvance(f.info.get(), ia, ib)) * f.bakeScale;
  }
  return adv;
}

float FontAtlas::runWidth(const std::vector<uint32_t>& cps, size_t begin, size_t end, bool bold) {
  float w = 0;
  for (size_t i = begin; i < end; ++i) w += advanceBetween(bold, cps[i], i + 1 < end ? cps[i + 1] : 0);
  return w;
}

float FontAtlas::lineHeight(float fontSize, bool bold) const {
  const Face& f = faces_[bold && faces_[1].loaded ? 1 : 0];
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
  const float maxWidth = in.wrap && in.rect.width > 0 ? in.rect.width / k : -1;

  // Break into lines: at newlines always, and before a word that would cross the rect's
  // right edge when wrapping. A word longer than the whole line stays on its own line.
  lines.clear();
  size_t paraStart = 0;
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
  float blockH = (f.ascent - f.descent + f.lineGap) * k * float(lines.size()) - f.lineGap * k;
  return widest <= in.rect.width + 0.5f && blockH <= in.rect.height + 0.5f;
}

float FontAtlas::fittedSize(const TextLayoutInput& in, float scale) {
  float wanted = in.fontSize * scale;
  if (scale <= 1 || !ok()) return wanted;
  TextLayoutInput t = in;
  t.fontSize = wanted;
  if (fits(t)) return wanted;
  // The largest size between the laid-out one and the wanted one that still fits; the laid-out
  // size when even that does not.
  float lo = in.fontSize, hi = wanted;
  for (int i = 0; i < 7; ++i) {
    t.fontSize = (lo + hi) * 0.5f;
    (fits(t) ? lo : hi) = t.fontSize;
  }
  return lo;
}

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
    case TextAlign::LowerRight: top = r.y + blockH; break;
  }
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
