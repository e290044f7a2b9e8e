// How render() puts a frame on its framebuffer: reusing the last frame where nothing changed,
// the 3D part at a lower resolution under a full-resolution UI, multisampled, or hidden under an
// opaque layer.
// Each is checked against the plain way of drawing the same frame.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/gl/gl_api.hpp"
#include "engine/render/light.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_world.hpp"
#include "engine/ui/ui.hpp"
#include "tests/window/render_fixture.hpp"

using namespace ef;
using window_testing::RenderedImage;
using window_testing::Rgb;

namespace {

constexpr int kW = 540, kH = 960;

// A framebuffer of the test's own that render() draws into, as it draws into a window.
struct Framebuffer {
  GLuint fbo = 0, color = 0, depth = 0;
  Framebuffer() {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kW, kH);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  ~Framebuffer() {
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
  }
  RenderedImage draw(gl::GlRenderer& r, World& world) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    r.render(world, kW, kH);
    RenderedImage img;
    img.width = kW;
    img.height = kH;
    std::vector<uint8_t> raw(size_t(kW) * kH * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    img.rgba.resize(raw.size());
    for (int y = 0; y < kH; ++y)
      std::memcpy(&img.rgba[size_t(y) * kW * 4], &raw[size_t(kH - 1 - y) * kW * 4], size_t(kW) * 4);
    return img;
  }
};

Rect whole() { return {0, 0, float(kW), float(kH)}; }

class FramePaths : public window_testing::RenderTest {
 protected:
  ParticleSystem* sparks = nullptr;
  Text* counter = nullptr;
  Image* badge = nullptr;

  void SetUp() override {
    RenderTest::SetUp();
    window_testing::glEnvironment().context.makeCurrent();
    world.screen().width = kW;
    world.screen().height = kH;
  }
  void buildScene() {
    window_testing::addCamera(world, {0, 3, -6}, {0, 0.5f, 0});
    window_testing::addSun(world);
    window_testing::addBox(world, "Floor", {0, -0.05f, 0}, {10, 0.1f, 10}, Color::hex(0xc8a272))
        ->material()
        ->setTexture("wood");
    window_testing::addBox(world, "Crate", {0, 0.5f, 0}, {1, 1, 1}, Color::hex(0xd9653b));
    GameObject* g = world.createObject("Sparks");
    g->transform().setPosition({0, 1.2f, 0});
    sparks = g->addComponent<ParticleSystem>();
    sparks->emitRate = 30;
    sparks->startLifetime = 0.6f;
    sparks->startSpeed = 1.5f;
    sparks->startSize = 0.12f;
    sparks->startColor = Color::hex(0xffc25a);
    sparks->simulationSpace = SimulationSpace::World;
    sparks->material = Material::create("Spark", ShaderKind::Particle, kWhite);
    sparks->material->setBlend(BlendMode::Additive);
    sparks->randomSeed = 3;
    Canvas* c = uiCreateCanvas(world, "Hud");
    RectTransform* rt = uiCreateElement(c->gameObject(), "Badge");
    rt->setAnchors({0, 0}, {0, 0});
    rt->anchoredPosition = {200, 200};
    rt->sizeOffset = {300, 160};
    badge = rt->gameObject().addComponent<Image>();
    badge->color = Color::hex(0x3f7fbf);
    badge->sprite = "rounded";
    RectTransform* label = uiCreateElement(rt->gameObject(), "Count");
    label->stretch();
    counter = label->gameObject().addComponent<Text>("0");
    counter->fontSize = 80;
  }
};

TEST_F(FramePaths, ReusedFramesMatchFramesDrawnAfresh) {
  buildScene();
  Framebuffer fb;
  gl::GlRenderer fresh;  // draws every frame whole
  fresh.setFrameReuse(false);
  gl::GlRenderer& kept = window_testing::renderer();
  kept.setFrameReuse(true);
  int reused = 0;
  bool keptBefore = false;
  for (int i = 0; i < 12; ++i) {
    frames(1);
    if (i == 6) counter->text = "12";                 // the UI changes
    if (i == 8) badge->color = Color::hex(0x4caf50);  // and changes again
    RenderedImage a = fb.draw(kept, world);
    bool wasReused = kept.stats().reused;
    long long redrawn = kept.stats().redrawnPixels;
    RenderedImage b = fb.draw(fresh, world);
    EXPECT_LT(a.differenceIn(b, whole()), 0.05) << "frame " << i;
    if (wasReused) ++reused;
    // A kept frame that follows a kept one redraws only around the sparks (and the badge when
    // its colour changed); the first one after a frame drawn straight is drawn whole.
    if (wasReused && keptBefore && i != 6) {
      EXPECT_LT(redrawn, kW * kH / 4) << "frame " << i;
    }
    keptBefore = wasReused;
  }
  EXPECT_GE(reused, 8) << "a still scene is reused from its second frame on";

  // A mesh that moves is drawn again where it is and where it was, shadow and all.
  GameObject* crate = world.find("Crate");
  for (int i = 0; i < 3; ++i) {
    crate->transform().setPosition({0.3f * float(i + 1), 0.5f, 0});
    frames(1);
    RenderedImage a = fb.draw(kept, world);
    EXPECT_TRUE(kept.stats().reused);
    EXPECT_LT(kept.stats().redrawnPixels, kW * kH / 3);
    EXPECT_LT(a.differenceIn(fb.draw(fresh, world), whole()), 0.05) << "crate step " << i;
  }
  // When the camera moves the whole picture changes: it is drawn straight.
  Camera* cam = Camera::main(world);
  for (int i = 0; i < 2; ++i) {
    cam->transform().setPosition({0.2f * float(i + 1), 3, -6});
    frames(1);
    RenderedImage a = fb.draw(kept, world);
    EXPECT_FALSE(kept.stats().reused);
    EXPECT_LT(a.differenceIn(fb.draw(fresh, world), whole()), 0.05);
  }
}

TEST_F(FramePaths, TheWorldAtAQuarterOfThePixelsUnderAFullResolutionUi) {
  buildScene();
  sparks->gameObject().setActive(false);
  Framebuffer fb;
  gl::GlRenderer& r = window_testing::renderer();
  frames(1);
  RenderedImage full = fb.draw(r, world);
  r.setWorldScale(0.5f);
  RenderedImage half = fb.draw(r, world);
  r.setWorldScale(1);
  // The 3D part is the same picture, a little softer; the UI is exactly as sharp.
  EXPECT_LT(half.differenceIn(full, {0, 600, float(kW), 300}), 6.0);
  EXPECT_GT(half.differenceIn(full, {0, 600, float(kW), 300}), 0.0) << "it really was drawn smaller";
  Rect badgeArea{100 - 75 + 12, 100 - 40 + 12, 150 - 24, 80 - 24};  // the badge, inside its corners
  EXPECT_LT(half.differenceIn(full, badgeArea), 0.01);
}

TEST_F(FramePaths, MultisamplingSmoothsTheWorldsEdges) {
  window_testing::addCamera(world, {0, 0, -5}, {0, 0, 0})->backgroundColor = {1, 1, 1, 1};
  auto* box = window_testing::addBox(world, "Box", {0, 0, 0}, {2, 2, 2}, Color(0, 0, 0, 1));
  box->material()->setShader(ShaderKind::Unlit);
  box->transform().setEulerAngles({0, 0, 17});
  world.service<RenderWorld>().settings().skybox.reset();
  Framebuffer fb;
  gl::GlRenderer& r = window_testing::renderer();
  auto inBetween = [](const RenderedImage& img) {
    int n = 0;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
      if (img.rgba[i] > 20 && img.rgba[i] < 235) ++n;
    return n;
  };
  frames(1);
  int hard = inBetween(fb.draw(r, world));
  r.setWorldSamples(4);
  int smooth = inBetween(fb.draw(r, world));
  r.setWorldSamples(0);
  EXPECT_GT(smooth, hard + 200) << "edge pixels take in-between greys";
}

TEST_F(FramePaths, AnOpaqueLayerOverTheScreenHidesTheWorld) {
  buildScene();
  Canvas* c = uiCreateCanvas(world, "Loading", CanvasSpace::Screen, 5);
  RectTransform* rt = uiCreateElement(c->gameObject(), "Back");
  rt->stretch();
  rt->gameObject().addComponent<Image>()->color = Color(0.1f, 0.2f, 0.3f, 1);
  Framebuffer fb;
  frames(1);
  RenderedImage img = fb.draw(window_testing::renderer(), world);
  EXPECT_GT(img.fractionNear(whole(), {26, 51, 77}, 2), 0.999);
  EXPECT_LE(window_testing::renderer().stats().drawCalls, 2) << "nothing under it was drawn";
}

}  // namespace
