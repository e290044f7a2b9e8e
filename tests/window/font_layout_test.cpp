// Text layout and the glyph atlas, without drawing (needs only the DejaVu font files).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/render/gl/font_atlas.hpp"

using namespace ef;
using ef::gl::FontAtlas;
using ef::gl::GlyphQuad;
using ef::gl::TextLayoutInput;

namespace {

// Checks how FontAtlas turns text into positioned glyph quads and how its atlas holds the glyphs,
// with no GL drawing. The fixture loads the default fonts first, then the tests send text through
// one layout helper and judge the result by the outer edges of the returned quads. Those edges
// include scaled padding, so comparisons with a rect allow for pad(). Y grows upwards, so the
// first line lies at the highest y. The last group covers fonts that fail to load and the enlarged
// sizes that fittedSize picks.
class FontLayout : public ::testing::Test {
 protected:
  FontAtlas fonts;
  // A skip or a failed assertion here keeps the test body from running, so the tests can rely on
  // loaded fonts.
  void SetUp() override {
    if (!std::filesystem::exists(ef::gl::defaultFontDir() + "/DejaVuSans.ttf"))
      GTEST_SKIP() << "DejaVu Sans not installed in " << ef::gl::defaultFontDir() << " (package fonts-dejavu-core)";
    ASSERT_TRUE(fonts.loadDefault());
  }
  std::vector<GlyphQuad> layout(std::string_view text, Rect r, TextAlign a = TextAlign::UpperLeft, bool wrap = true,
                                float size = 40, bool bold = false) {
    TextLayoutInput in;
    in.text = text;
    in.rect = r;
    in.alignment = a;
    in.wrap = wrap;
    in.fontSize = size;
    in.bold = bold;
    std::vector<GlyphQuad> q;
    fonts.layout(in, q);
    return q;
  }
  // With no quads the four edge helpers return their start values, 1e9 or -1e9, so a one-sided
  // bound can pass on an empty layout; a height then comes out hugely negative and fails any lower
  // bound.
  static float minX(const std::vector<GlyphQuad>& q) {
    float v = 1e9f;
    for (auto& g : q) v = std::min(v, g.min.x);
    return v;
  }
  static float maxX(const std::vector<GlyphQuad>& q) {
    float v = -1e9f;
    for (auto& g : q) v = std::max(v, g.max.x);
    return v;
  }
  static float minY(const std::vector<GlyphQuad>& q) {
    float v = 1e9f;
    for (auto& g : q) v = std::min(v, g.min.y);
    return v;
  }
  static float maxY(const std::vector<GlyphQuad>& q) {
    float v = -1e9f;
    for (auto& g : q) v = std::max(v, g.max.y);
    return v;
  }
  // Glyph quads carry the distance field's padding around the ink.
  float pad(float size = 40) const { return float(FontAtlas::kPadding) * size / float(FontAtlas::kBakeEm); }
};

TEST_F(FontLayout, WrapsAtSpacesInsideTheRect) {
  Rect r{100, 100, 300, 400};
  auto q = layout("Sell the sword from the rack of twenty four", r);
  EXPECT_GE(minX(q), r.x - pad() - 4);
  EXPECT_LE(maxX(q), r.x + r.width + pad() + 1);
  // A single line, padding included, stays under 1.5 line heights (checked below), so more than 2
  // proves the text wrapped.
  float lines = (maxY(q) - minY(q)) / fonts.lineHeight(40, false);
  EXPECT_GT(lines, 2.0f);
  EXPECT_LE(maxY(q), r.y + r.height + pad() + 1) << "the first line hangs from the top";

  auto one = layout("Sell the sword from the rack of twenty four", r, TextAlign::UpperLeft, false);
  EXPECT_GT(maxX(one), r.x + r.width + 200) << "no wrap: one long line";
  EXPECT_LT(maxY(one) - minY(one), fonts.lineHeight(40, false) * 1.5f);
  // A word longer than the rect stays whole on its own line.
  auto longWord = layout("Unbreakablewordthatoverflows", {0, 0, 100, 200});
  EXPECT_LT(maxY(longWord) - minY(longWord), fonts.lineHeight(40, false) * 1.5f);
}

TEST_F(FontLayout, NewlinesBreakAndAlignmentPlacesTheBlock) {
  Rect r{0, 0, 600, 600};
  auto two = layout("Line one\nLine two", r, TextAlign::MiddleCenter);
  float height = maxY(two) - minY(two);
  EXPECT_GT(height, fonts.lineHeight(40, false));
  EXPECT_NEAR((maxY(two) + minY(two)) / 2, 300, 20) << "centred as a block";
  EXPECT_NEAR((maxX(two) + minX(two)) / 2, 300, 10);
  auto lower = layout("Low", r, TextAlign::LowerRight);
  // The last quad's padding hangs over the rect's right edge, hence 600 plus pad().
  EXPECT_NEAR(maxX(lower), 600 + pad(), 4);
  EXPECT_LT(minY(lower), 40);
  auto crlf = layout("a\r\nb", r);
  EXPECT_EQ(crlf.size(), 2u) << "a carriage return before a newline draws nothing";
}

TEST_F(FontLayout, SizesBoldAndMeasurement) {
  float regular = fonts.measure("Forge", 40, false);
  EXPECT_GT(regular, 60);
  // Widths scale linearly with the font size, so doubling 40 to 80 doubles the measure.
  EXPECT_NEAR(fonts.measure("Forge", 80, false), regular * 2, 0.5f);
  EXPECT_GT(fonts.measure("Forge", 40, true), regular);
  EXPECT_EQ(fonts.measure("", 40, false), 0.0f);
  EXPECT_TRUE(layout("", {0, 0, 100, 100}).empty());
  EXPECT_TRUE(layout("   ", {0, 0, 100, 100}).empty()) << "spaces take room but draw nothing";
  EXPECT_TRUE(layout("x", {0, 0, 100, 100}, TextAlign::UpperLeft, true, 0).empty());
}

TEST_F(FontLayout, ForeignAndBrokenTextLaysOutSafely) {
  auto accents = layout("Ärger ñ × €", {0, 0, 1000, 100});
  // Five letters of the first word plus ñ, × and € make 8 quads; the three spaces add none.
  EXPECT_EQ(accents.size(), 8u);
  // Cut sequences and stray continuation bytes each become one replacement glyph.
  std::string broken = "a\xC3";
  // Joined to the C3 before it, the first 80 completes a valid À; the second 80 is stray, and E2
  // 82 lacks the third byte of its sequence.
  broken += "\x80\x80z\xE2\x82";
  auto q = layout(broken, {0, 0, 1000, 100});
  EXPECT_GE(q.size(), 3u);
  for (const GlyphQuad& g : q) {
    EXPECT_GT(g.max.x, g.min.x);
    EXPECT_LE(g.uvMax.x, float(fonts.atlasSize()));
  }
}

TEST_F(FontLayout, AtlasGrowsAndKeepsItsGlyphs) {
  auto a = layout("A", {0, 0, 100, 100});
  ASSERT_EQ(a.size(), 1u);
  const int x = int(a[0].uvMin.x), y = int(a[0].uvMin.y), w = int(a[0].uvMax.x) - x;
  // Reads the atlas afresh on each call, one byte per pixel, with the current atlasSize() as row
  // stride, so the same x and y find the glyph again after the atlas has grown.
  auto rowOf = [&](int row) {
    const auto& px = fonts.pixels();
    size_t at = size_t(y + row) * size_t(fonts.atlasSize()) + size_t(x);
    return std::vector<uint8_t>(px.begin() + long(at), px.begin() + long(at) + w);
  };
  std::vector<uint8_t> before = rowOf(20);
  int sizeBefore = fonts.atlasSize();
  uint64_t gen = fonts.generation();
  std::string many;
  // Encodes each code point as two UTF-8 bytes, which is enough below 0x800: 0x400 becomes D0 80
  // and 0x4FE becomes D3 BE.
  for (uint32_t cp = 0x400; cp < 0x4FF; ++cp) {  // Cyrillic, in two faces
    many += char(0xC0 | (cp >> 6));
    many += char(0x80 | (cp & 0x3F));
  }
  (void)layout(many, {0, 0, 100000, 100});
  (void)layout(many, {0, 0, 100000, 100}, TextAlign::UpperLeft, true, 40, true);
  (void)layout(
      "ĀāĂăĄąĆćĈĉĊċČčĎďĐđĒēĔĕĖėĘęĚěĜĝĞğĠġĢģĤĥĦħĨĩĪīĬĭĮįİıĲĳĴĵĶķĸĹĺĻļĽľĿŀŁłŃńŅņŇňŉŊŋŌōŎŏŐőŒœŔŕŖŗŘřŚśŜŝŞşŠšŢţŤťŦŧŨũŪūŬŭŮů"
      "ŰűŲųŴŵŶŷŸŹźŻżŽž",
      {0, 0, 100000, 100}, TextAlign::UpperLeft, true, 40, true);
  EXPECT_GT(fonts.atlasSize(), sizeBefore);
  EXPECT_NE(fonts.generation(), gen);
  EXPECT_EQ(rowOf(20), before) << "glyphs baked before the growth stay where they were";
  auto again = layout("A", {0, 0, 100, 100});
  // The cached glyph keeps its place, so its texture coordinates stay the same across the growth.
  EXPECT_EQ(again[0].uvMin, a[0].uvMin);
}

// Uses no fixture, so it runs even where the DejaVu fonts are not installed.
TEST(FontLoading, MissingFontsAreReportedNotFatal) {
  FontAtlas f;
  LogCapture cap;
  EXPECT_FALSE(f.load("/nonexistent/Regular.ttf", "/nonexistent/Bold.ttf"));
  EXPECT_FALSE(f.ok());
  EXPECT_TRUE(cap.contains("font not found"));
  std::vector<GlyphQuad> q;
  TextLayoutInput in;
  in.text = "Hello";
  f.layout(in, q);
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(f.measure("Hello", 40, false), 0.0f);
}

}  // namespace

// The player's text size: a text grows by it as far as its rect has room, never below the size
// it was laid out at, wrapped lines counted.
TEST_F(FontLayout, ALargerTextSizeGrowsTextsAsFarAsTheirRectsAllow) {
  TextLayoutInput in;
  in.text = "Settings";
  in.fontSize = 40;
  in.wrap = false;
  in.rect = {0, 0, 600, 200};
  EXPECT_FLOAT_EQ(fonts.fittedSize(in, 1.5f), 60) << "room to spare: the whole 150 %";
  EXPECT_FLOAT_EQ(fonts.fittedSize(in, 1.0f), 40);
  // Room for size 50 lies between the laid-out 40 and the wanted 60, so the width must decide the
  // result; the extra unit leaves slack for rounding.
  in.rect = {0, 0, fonts.measure("Settings", 50, false) + 1, 200};
  float tight = fonts.fittedSize(in, 1.5f);
  EXPECT_GT(tight, 48);
  EXPECT_LE(tight, 50.5f) << "as wide as the rect, no wider";
  in.rect = {0, 0, 50, 20};
  EXPECT_FLOAT_EQ(fonts.fittedSize(in, 1.5f), 40) << "too small already: left as laid out";

  in.text = "Sell the sword from the rack of twenty four";
  in.wrap = true;
  in.rect = {0, 0, 400, fonts.lineHeight(40, false) * 3 + 2};
  // The text must fit at 40 to begin with: otherwise fittedSize would fall back to 40 and the fit
  // check on the grown text would fail.
  ASSERT_TRUE(fonts.fits(in));
  TextLayoutInput grown = in;
  grown.fontSize = fonts.fittedSize(in, 1.5f);
  EXPECT_GE(grown.fontSize, 40);
  EXPECT_TRUE(fonts.fits(grown)) << "its wrapped lines still fit the rect's height";
  std::vector<GlyphQuad> q;
  fonts.layout(grown, q);
  // Padding sticks out above the top line and below the bottom one, so it is allowed for twice, at
  // the grown size.
  EXPECT_LE(maxY(q) - minY(q), in.rect.height + 2 * pad(grown.fontSize) + 1);
}
