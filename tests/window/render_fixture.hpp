#pragma once
// Drawing a world offscreen in tests, and reading the picture back.
//
//   RenderedImage img;  std::string why;
//   if (!window_testing::renderWorld(world, 540, 960, img, why)) GTEST_SKIP() << why;
//   img.at(x, y)               pixel, x from the left, y from the BOTTOM (screen points)
//   img.distinctColors()       how many different RGB values the picture holds
//   img.meanIn(rect) / img.fractionNear(rect, colour, tolerance)   over a screen-pixel rect
//   img.differenceIn(other, rect)   mean absolute channel difference, 0..255
//   img.save(path)             PNG, for looking at a failure
//   renderer()                 the shared GlRenderer (stats of the last frame); its blob
//                              shadows find the ground through physics, as in the game
//
// One hidden-window context and one renderer serve the whole test program. Without a display
// every call reports why, so the test can skip with that message.
//
// Scene helpers: addCamera, addSun, addBox (a lit primitive with its own material).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ground_probe.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/offscreen_context.hpp"
#include "engine/render/gl/png_writer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/test_support.hpp"

namespace window_testing {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

struct RenderedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom

  [[nodiscard]] Rgb at(int x, int yFromBottom) const {
    int y = height - 1 - yFromBottom;
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  [[nodiscard]] size_t distinctColors() const {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
      seen.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    return seen.size();
  }
  // Pixel bounds of a screen rect (bottom-left origin), clipped to the picture.
  template <class Fn>
  void forEachIn(const ef::Rect& r, Fn&& fn) const {
    int x0 = std::max(0, int(r.x)), y0 = std::max(0, int(r.y));
    int x1 = std::min(width, int(r.x + r.width)), y1 = std::min(height, int(r.y + r.height));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) fn(x, y, at(x, y));
  }
  [[nodiscard]] Rgb meanIn(const ef::Rect& r) const {
    long long s[3] = {0, 0, 0}, n = 0;
    forEachIn(r, [&](int, int, Rgb c) {
      s[0] += c.r;
      s[1] += c.g;
      s[2] += c.b;
      ++n;
    });
    if (!n) return {};
    return {int(s[0] / n), int(s[1] / n), int(s[2] / n)};
  }
  [[nodiscard]] double fractionNear(const ef::Rect& r, Rgb want, int tolerance) const {
    long long hit = 0, n = 0;
    forEachIn(r, [&](int, int, Rgb c) {
      ++n;
      if (std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
          std::abs(c.b - want.b) <= tolerance)
        ++hit;
    });
    return n ? double(hit) / double(n) : 0.0;
  }
  [[nodiscard]] double differenceIn(const RenderedImage& other, const ef::Rect& r) const {
    double sum = 0;
    long long n = 0;
    forEachIn(r, [&](int x, int y, Rgb c) {
      Rgb o = other.at(x, y);
      sum += std::abs(c.r - o.r) + std::abs(c.g - o.g) + std::abs(c.b - o.b);
      n += 3;
    });
    return n ? sum / double(n) : 0.0;
  }
  bool save(const std::string& path) const { return ef::gl::writePng(path, width, height, rgba); }
};

struct GlEnvironment {
  ef::gl::OffscreenContext context;
  std::unique_ptr<ef::gl::GlRenderer> renderer;
  std::string why;
  bool ok = false;
};

// Made on first use and deliberately never torn down: the driver may already be gone when
// static destructors run.
inline GlEnvironment& glEnvironment() {
  static GlEnvironment* env = [] {
    auto* e = new GlEnvironment;
    if (!e->context.create(e->why)) {
      e->why = "no OpenGL display: " + e->why;
      return e;
    }
    e->renderer = std::make_unique<ef::gl::GlRenderer>();
    e->renderer->setGroundQuery(app::physicsGround());
    if (!e->renderer->ok()) {
      e->why = "OpenGL renderer unavailable: " + e->renderer->error();
      return e;
    }
    e->ok = true;
    return e;
  }();
  return *env;
}

inline ef::gl::GlRenderer& renderer() { return *glEnvironment().renderer; }

inline bool renderWorld(ef::World& world, int width, int height, RenderedImage& out, std::string& why) {
  GlEnvironment& env = glEnvironment();
  if (!env.ok) {
    why = env.why;
    return false;
  }
  env.context.makeCurrent();
  out.width = width;
  out.height = height;
  if (!env.renderer->renderToPixels(world, width, height, out.rgba)) {
    why = "offscreen drawing failed";
    return false;
  }
  // Keep a copy of every picture when asked (EF_TEST_PICTURES=folder), to look at.
  if (const char* dir = std::getenv("EF_TEST_PICTURES"); dir && *dir) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    static int counter = 0;
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "picture";
    out.save(std::string(dir) + "/" + name + "_" + std::to_string(counter++) + ".png");
  }
  return true;
}

// ---- scene helpers ----

inline ef::Camera* addCamera(ef::World& world, ef::Vec3 position, ef::Vec3 lookAt, bool main = true) {
  ef::GameObject* obj = world.createObject(main ? "Camera" : "SideCamera");
  obj->transform().setPosition(position);
  obj->transform().lookAt(lookAt);
  auto* cam = obj->addComponent<ef::Camera>();
  cam->isMain = main;
  return cam;
}

inline ef::Light* addSun(ef::World& world, ef::Vec3 euler = {50, -30, 0}) {
  ef::GameObject* obj = world.createObject("Sun");
  obj->transform().setEulerAngles(euler);
  return obj->addComponent<ef::Light>();
}

inline ef::MeshRenderer* addBox(ef::World& world, std::string name, ef::Vec3 position, ef::Vec3 scale, ef::Color color,
                                ef::Primitive p = ef::Primitive::Box) {
  ef::GameObject* obj = world.createObject(std::move(name));
  obj->transform().setPosition(position);
  obj->transform().setLocalScale(scale);
  auto* r = obj->addComponent<ef::MeshRenderer>(p, ef::Material::create(obj->name(), ef::ShaderKind::Lit, color));
  return r;
}

// A fixture whose tests skip, with the reason, where no GL context can be had.
class RenderTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    if (!glEnvironment().ok) GTEST_SKIP() << glEnvironment().why;
  }
  RenderedImage render(int width = 540, int height = 960) {
    RenderedImage img;
    std::string why;
    EXPECT_TRUE(renderWorld(world, width, height, img, why)) << why;
    return img;
  }
};

}  // namespace window_testing
