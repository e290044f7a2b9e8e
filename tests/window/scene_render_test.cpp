// The 3D part of a frame: lit meshes, sky, shadows, emission, textures, particles, outline,
// blades, cameras and world-space canvases, checked on the pictures they make.
#include <gtest/gtest.h>

#include <map>

#include "engine/physics/collider.hpp"
#include "engine/render/light.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_world.hpp"
#include "engine/ui/ui.hpp"
#include "tests/window/render_fixture.hpp"

using namespace ef;
using window_testing::RenderedImage;
using window_testing::Rgb;

namespace {

// Half of the 1080 by 1920 units in which the canvas test below lays out its elements, so canvas
// point (540, 1600) lands on pixel (270, 800).
constexpr int kW = 540, kH = 960;

// Side 2 * half, centred on p, with the origin at the bottom left as RenderedImage expects. A
// square wholly outside the picture holds no pixels: meanIn then gives black and differenceIn
// gives 0, which would satisfy an "almost no difference" check, so p has to lie in view.
Rect around(Vec2 p, float half) { return {p.x - half, p.y - half, 2 * half, 2 * half}; }

// Ranges from 0 to 765, so a margin such as +150 is shared by three channels, about 50 each.
int brightness(Rgb c) { return c.r + c.g + c.b; }

// The pointers are borrowed from objects made in the world and stay null until buildRoom() or the
// test sets them. Tests that skip buildRoom() place their own camera in cam before they call
// screenOf(), and have no floor or box.
class SceneRender : public window_testing::RenderTest {
 protected:
  MeshRenderer* floor = nullptr;
  MeshRenderer* box = nullptr;
  Camera* cam = nullptr;

  // A skip raised in the base SetUp returns from that function alone, so the lines after it still
  // run. They touch nothing but the world's screen, so they need no GL context; gtest then leaves
  // out the test body.
  void SetUp() override {
    RenderTest::SetUp();
    // Camera projections in the checks use the size of the picture.
    world.screen().width = kW;
    world.screen().height = kH;
  }

  // The floor's top is at y = 0 (-0.05 plus half of 0.1) and the crate stands on it from y = 0 to
  // 1. The camera looks from negative z, so the crate's visible front face is at z = -0.5; the
  // sample points in the tests depend on these numbers.
  void buildRoom() {
    cam = window_testing::addCamera(world, {0, 3, -6}, {0, 0.5f, 0});
    window_testing::addSun(world);
    floor = window_testing::addBox(world, "Floor", {0, -0.05f, 0}, {10, 0.1f, 10}, Color::hex(0xc8a272));
    floor->material()->setTexture("wood");
    box = window_testing::addBox(world, "Crate", {0, 0.5f, 0}, {1, 1, 1}, Color::hex(0xd9653b));
  }
  // Projects with the camera as it is at the time of the call and drops the depth. A rect made
  // before the camera moves no longer marks the same world point, so it must be computed again.
  Vec2 screenOf(Vec3 p) const { return Vec2(cam->worldToScreenPoint(p)); }
};

TEST_F(SceneRender, LitBoxOnAFloorIsARealPicture) {
  buildRoom();
  window_testing::addBox(world, "Stone", {-1.6f, 0.4f, 0.5f}, {0.8f, 0.8f, 0.8f}, Color::hex(0x9a948c),
                         Primitive::Sphere)
      ->material()
      ->setTexture("stone");
  window_testing::addBox(world, "Ingot", {1.6f, 0.2f, 0.3f}, {0.9f, 0.4f, 0.5f}, Color::hex(0xc0c6cc))
      ->material()
      ->setTexture("metal");
  RenderedImage img = render(kW, kH);
  EXPECT_GT(img.distinctColors(), 500u);
  std::map<uint32_t, int> counts;
  // Packs red, green and blue into one key and leaves alpha out, so pixels that differ in alpha
  // alone count as the same colour.
  for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
    ++counts[uint32_t(img.rgba[i]) << 16 | uint32_t(img.rgba[i + 1]) << 8 | img.rgba[i + 2]];
  int most = 0;
  for (const auto& [c, n] : counts) most = std::max(most, n);
  // The picture has 518400 pixels, so no colour may cover 103680 of them or more.
  EXPECT_LT(double(most) / double(kW * kH), 0.2) << "no single colour fills the picture";
  // The crate shows its own colour, lit: reddish, neither black nor washed out.
  Rgb c = img.meanIn(around(screenOf({0, 0.5f, -0.5f}), 12));
  // The crate's base colour is (217, 101, 59), a red lead of 116 over green; asking for 40 leaves
  // room for the light to dim it.
  EXPECT_GT(c.r, c.g + 40);
  EXPECT_GT(c.r, 120);
  EXPECT_LT(c.r, 255);
}

TEST_F(SceneRender, EmissionGlowsOnlyWhileTheKeywordIsOn) {
  buildRoom();
  auto mat = box->material();
  // A dark base, (85, 34, 17), leaves headroom for the glow to add brightness before the channels
  // clip.
  mat->setColor(Color::hex(0x552211));
  // Set before the first picture, so that picture already carries the emission colour and the
  // keyword is the one thing that changes between the renders.
  mat->setEmissionColor(Color::hex(0xff7a1a));
  Rect face = around(screenOf({0, 0.5f, -0.5f}), 15);
  RenderedImage off = render(kW, kH);
  mat->enableKeyword(Material::kEmission);
  RenderedImage on = render(kW, kH);
  mat->disableKeyword(Material::kEmission);
  RenderedImage offAgain = render(kW, kH);
  EXPECT_GT(brightness(on.meanIn(face)), brightness(off.meanIn(face)) + 150);
  EXPECT_LT(offAgain.differenceIn(off, face), 1.0);
  // The glow spills a little beyond the object.
  // Just off its edge, where the halo is still strong enough to show in whole steps of colour.
  Rect beside = around(screenOf({0.64f, 0.5f, -0.5f}), 4);
  EXPECT_GT(brightness(on.meanIn(beside)), brightness(off.meanIn(beside)));
}

TEST_F(SceneRender, SkyTurnsWithItsRotation) {
  cam = window_testing::addCamera(world, {0, 1, 0}, {0, 1.6f, 10});
  window_testing::addSun(world);
  RenderWorld& rw = world.service<RenderWorld>();
  // Rows 576 to 959, the top 40 percent, since y counts from the bottom.
  Rect upper{0, kH * 0.6f, float(kW), kH * 0.4f};
  RenderedImage a = render(kW, kH);
  Rgb sky = a.meanIn(upper);
  EXPECT_GT(sky.b, sky.r) << "a blue sky";
  Vec4 bg = cam->backgroundColor;
  // The background is stored as 0..1 per channel and is scaled by 255 to compare with pixels. The
  // three differences are summed, so 30 may come from a single channel or be spread over them.
  EXPECT_GT(std::abs(sky.r - int(bg.x * 255)) + std::abs(sky.g - int(bg.y * 255)) + std::abs(sky.b - int(bg.z * 255)),
            30)
      << "the sky, not the camera's plain background";
  rw.settings().skybox->setFloat("_Rotation", 90);
  RenderedImage b = render(kW, kH);
  EXPECT_GT(b.differenceIn(a, upper), 2.0) << "clouds and hills move with _Rotation";
  rw.settings().skybox->setFloat("_Rotation", 0);
  // Going back to 0 must bring back the first picture, which shows that the change came from the
  // rotation and not from something that drifts between frames.
  EXPECT_LT(render(kW, kH).differenceIn(a, upper), 0.5);
}

TEST_F(SceneRender, TextureOffsetScrollsTheTexture) {
  buildRoom();
  auto mat = floor->material();
  mat->setTexture("checker");
  // The lowest 240 rows, where the floor nearest the camera is drawn.
  Rect ground{0, 0, float(kW), kH * 0.25f};
  RenderedImage a = render(kW, kH);
  mat->setTextureOffset(Material::kMainTex, {0.5f, 0});
  RenderedImage b = render(kW, kH);
  EXPECT_GT(b.differenceIn(a, ground), 3.0);
  mat->setTextureOffset(Material::kMainTex, {2.0f, 0});  // whole squares: the same picture again
  EXPECT_LT(render(kW, kH).differenceIn(a, ground), 0.5);
}

TEST_F(SceneRender, UnknownTextureNamesDrawPlain) {
  buildRoom();
  floor->material()->setTexture("");
  RenderedImage plain = render(kW, kH);
  floor->material()->setTexture("no such texture");
  // The difference is a mean over the whole picture, 518400 pixels of three channels, so 0.1 still
  // allows about 155000 colour steps in total: a small differing patch could pass.
  EXPECT_LT(render(kW, kH).differenceIn(plain, {0, 0, float(kW), float(kH)}), 0.1);
}

TEST_F(SceneRender, BlobShadowLiesUnderAFloatingObject) {
  buildRoom();
  // The crate fills the space under the ball and would hide the patch of floor being measured.
  box->gameObject().setActive(false);
  // The renderer looks for the ground through physics, so the drawn floor alone would not receive
  // the blob; it needs a collider as well.
  floor->gameObject().addComponent<BoxCollider>();
  auto* ball =
      window_testing::addBox(world, "Ball", {0, 1.2f, 0}, {0.6f, 0.6f, 0.6f}, Color::hex(0x3f7fbf), Primitive::Sphere);
  Rect under = around(screenOf({0, 0.0f, 0}), 6);
  RenderedImage with = render(kW, kH);
  // The ball itself stays in both pictures, so the difference on the floor is its shadow and not
  // its body.
  ball->castShadows = false;
  RenderedImage without = render(kW, kH);
  EXPECT_LT(brightness(with.meanIn(under)) + 30, brightness(without.meanIn(under)));
  // Not a hard-edged disc: darkest in the middle, fading outward.
  Rect rim = around(screenOf({0.3f, 0.0f, 0}), 3);
  EXPECT_LT(brightness(with.meanIn(under)), brightness(with.meanIn(rim)));
}

TEST_F(SceneRender, ParticlesFaceTheCameraInSortingOrder) {
  buildRoom();
  box->gameObject().setActive(false);
  // Makes one motionless particle exactly at (0, 1, 0): no rate, speed or spread, a lifetime far
  // longer than the test, and a single emit by hand. Two such emitters overlap completely at equal
  // depth, so sortingOrder is what decides which one shows.
  auto emitter = [&](const char* name, Color c, int order) {
    GameObject* g = world.createObject(name);
    g->transform().setPosition({0, 1, 0});
    auto* ps = g->addComponent<ParticleSystem>();
    ps->emitRate = 0;
    ps->startSpeed = 0;
    ps->startLifetime = 100;
    ps->startSize = 1.5f;
    ps->shapeRadius = 0;
    ps->startColor = c;
    ps->sortingOrder = order;
    ps->material = Material::create(name, ShaderKind::Particle, kWhite);
    ps->material->setBlend(BlendMode::Transparent);
    ps->emit(1);
    return ps;
  };
  Rect centre = around(screenOf({0, 1, 0}), 5);
  RenderedImage empty = render(kW, kH);
  ParticleSystem* red = emitter("Red", Color(1, 0, 0, 1), 2);
  ParticleSystem* blue = emitter("Blue", Color(0, 0, 1, 1), 1);
  RenderedImage redTop = render(kW, kH);
  EXPECT_GT(redTop.differenceIn(empty, centre), 40.0);
  Rgb c = redTop.meanIn(centre);
  EXPECT_GT(c.r, c.b + 100) << "the higher sorting order draws last";
  // Now 0 against blue's 1, so the order flips without touching the particles.
  red->sortingOrder = 0;
  c = render(kW, kH).meanIn(centre);
  EXPECT_GT(c.b, c.r + 100);
  // Seen from the side, a quad still shows its full disc.
  blue->gameObject().setActive(false);
  red->emit(1);
  // The view now runs along the x axis. A quad fixed in the xy plane would be edge-on here and
  // nearly vanish, so a solid red centre shows that it turned to the camera. The sample square is
  // projected again after the move.
  cam->transform().setPosition({6, 1, 0});
  cam->transform().lookAt({0, 1, 0});
  Rgb side = render(kW, kH).meanIn(around(screenOf({0, 1.0f, 0}), 5));
  EXPECT_GT(side.r, side.b + 100);
}

TEST_F(SceneRender, OutlineDrawsABrightRim) {
  buildRoom();
  box->material()->setColor(Color::hex(0x333333));
  // Yellow pixels just left of the crate's front-left edge, on the floor.
  Vec2 edge = screenOf({-0.5f, 0.5f, -0.5f});
  auto yellowBeside = [&](const RenderedImage& img) {
    int n = 0;
    for (int dx = 1; dx <= 10; ++dx) {
      Rgb c = img.at(int(edge.x) - dx, int(edge.y));
      // The outline colour is about (255, 230, 26); these limits accept it slightly blended, while
      // the plain picture must give a count of 0.
      if (c.r > 200 && c.g > 180 && c.b < 120) ++n;
    }
    return n;
  };
  RenderedImage plain = render(kW, kH);
  EXPECT_EQ(yellowBeside(plain), 0);
  auto* outline = box->gameObject().addComponent<Outline>();
  outline->color = Color(1, 0.9f, 0.1f, 1);
  outline->width = 8;  // reference pixels: 4 in this half-size picture
  RenderedImage marked = render(kW, kH);
  // Three to seven allows for the nominal 4 pixels plus soft edges and the rounding of the edge
  // position.
  EXPECT_GE(yellowBeside(marked), 3);
  EXPECT_LE(yellowBeside(marked), 7);
  // The rim brightens the crate's own edges too.
  Rect top = around(screenOf({0, 1.0f, -0.3f}), 4);
  EXPECT_GT(brightness(marked.meanIn(top)), brightness(plain.meanIn(top)) + 60);
  box->gameObject().removeComponent<Outline>();
  EXPECT_LT(render(kW, kH).differenceIn(plain, {0, 0, float(kW), float(kH)}), 0.1) << "gone with its component";
}

TEST_F(SceneRender, BladeSegmentsFollowTheirBones) {
  cam = window_testing::addCamera(world, {0, 1, -4}, {0, 1, 0});
  window_testing::addSun(world);
  GameObject* root = world.createObject("Blade");
  auto* blade = root->addComponent<SkinnedMeshRenderer>();
  blade->setMaterial(Material::create("Steel", ShaderKind::Unlit, Color(0, 1, 0, 1)));
  blade->width = 0.3f;
  blade->thickness = 0.1f;
  blade->tipLength = 0.3f;
  std::vector<GameObject*> bones;
  for (int i = 0; i < 3; ++i) {
    GameObject* b = world.createObject("Bone" + std::to_string(i), &root->transform());
    // The bones stand at heights 0.3, 0.9 and 1.5, so the sample points at 0.6 and 1.2 lie midway
    // between neighbours, on the segments and not on the joints.
    b->transform().setPosition({0, 0.3f + 0.6f * float(i), 0});
    blade->bones.emplace_back(b);
    bones.push_back(b);
  }
  // The blade is unlit pure green, so the low red limit tells it from a bright sky, whose green
  // may also be high.
  auto green = [&](const RenderedImage& img, Vec3 p) {
    Rgb c = img.meanIn(around(screenOf(p), 3));
    return c.g > 200 && c.r < 80;
  };
  RenderedImage straight = render(kW, kH);
  EXPECT_TRUE(green(straight, {0, 0.6f, 0}));
  EXPECT_TRUE(green(straight, {0, 1.2f, 0}));
  EXPECT_FALSE(green(straight, {0.9f, 1.5f, 0}));
  // Bend the top bone sideways: the last segments go with it.
  bones[2]->transform().setPosition({0.9f, 1.5f, 0});
  RenderedImage bent = render(kW, kH);
  // Midway between the middle bone (0, 0.9) and the moved one (0.9, 1.5). The next check looks
  // where the straight blade used to be.
  EXPECT_TRUE(green(bent, {0.45f, 1.2f, 0}));
  EXPECT_FALSE(green(bent, {0, 1.45f, 0}));
}

TEST_F(SceneRender, MainCameraDrawsLastWhateverItsDepth) {
  window_testing::addSun(world);
  // Two unlit walls 100 units apart, each 20 wide and facing one camera, so the colour at the
  // centre tells which camera drew last.
  window_testing::addBox(world, "Green", {0, 0, 5}, {20, 20, 1}, Color(0, 1, 0, 1))
      ->material()
      ->setShader(ShaderKind::Unlit);
  window_testing::addBox(world, "Red", {100, 0, 5}, {20, 20, 1}, Color(1, 0, 0, 1))
      ->material()
      ->setShader(ShaderKind::Unlit);
  cam = window_testing::addCamera(world, {0, 0, 0}, {0, 0, 5});
  // The main camera gets the lower depth on purpose: sorting by depth alone would put the other
  // one, at 3, on top.
  cam->depth = -5;
  Camera* other = window_testing::addCamera(world, {100, 0, 0}, {100, 0, 5}, false);
  other->depth = 3;
  RenderedImage img = render(kW, kH);
  Rgb c = img.meanIn(around({kW / 2.0f, kH / 2.0f}, 10));
  EXPECT_GT(c.g, 200);
  EXPECT_LT(c.r, 50);
  // Both views are still drawn, although the main one covers the other.
  EXPECT_EQ(window_testing::renderer().stats().cameras, 2);
  // Without a main camera, the deepest camera is on top.
  cam->isMain = false;
  c = render(kW, kH).meanIn(around({kW / 2.0f, kH / 2.0f}, 10));
  EXPECT_GT(c.r, 200);
}

TEST_F(SceneRender, AFullScreenDimDarkensTheWorldAndTheUiUnderItAlike) {
  // A popup's dim layer is folded into the colours of what lies under it: the picture must be
  // what blending the layer over it gives, the world (lit meshes, the sky, a glow) and the UI
  // under it alike, and nothing over it.
  buildRoom();
  box->material()->enableKeyword(Material::kEmission);
  box->material()->setEmissionColor(Color::hex(0xff8a30));
  Canvas* canvas = uiCreateCanvas(world, "Canvas");
  // Anchored to the bottom-left corner, so positions count from there in canvas units. Elements
  // are stacked in the order they are created: Under, then Dim, then Over.
  auto element = [&](const char* name, Vec2 at, Vec2 size, Color c) {
    RectTransform* rt = uiCreateElement(canvas->gameObject(), name);
    rt->setAnchors({0, 0}, {0, 0});
    rt->anchoredPosition = at;
    rt->sizeOffset = size;
    auto* img = rt->gameObject().addComponent<Image>();
    img->color = c;
    img->sprite = "rounded";
    return img;
  };
  element("Under", {540, 300}, {400, 200}, Color::hex(0x3c78d8));
  // Taken before Dim and Over exist, so it holds the unblended colours the expectation starts
  // from.
  RenderedImage before = render(kW, kH);
  Image* dim = element("Dim", {540, 960}, {1080, 1920}, Color(0.1f, 0.05f, 0.0f, 0.6f));
  dim->sprite = "";
  element("Over", {540, 1600}, {400, 200}, Color::hex(0x3cd878));
  RenderedImage after = render(kW, kH);
  // Ordinary alpha blending at the layer's 0.6: a channel of 200 under red 0.1 gives 200 * 0.4 +
  // 0.1 * 0.6 * 255 = 95.3, so 95.
  auto expected = [](int v, float c) { return int(std::lround(float(v) * 0.4f + c * 0.6f * 255.0f)); };
  int worst = 0;
  for (int y = 0; y < kH; y += 7)
    for (int x = 0; x < kW; x += 7) {
      // Over is centred on row 800 and 100 pixels tall, so stopping after row 720 keeps it out of
      // the comparison.
      if (y > kH * 3 / 4) continue;  // where the later element lies
      Rgb b = before.at(x, y), a = after.at(x, y);
      // Where light added to a full pixel clipped it, the folded layer keeps a little of what
      // was clipped: only there may it be brighter.
      if (std::max({b.r, b.g, b.b}) >= 250) continue;
      worst = std::max({worst, std::abs(a.r - expected(b.r, 0.1f)), std::abs(a.g - expected(b.g, 0.05f)),
                        std::abs(a.b - expected(b.b, 0.0f))});
    }
  EXPECT_LE(worst, 3) << "the dim's blend, within rounding";
  Rgb over = after.meanIn(around({270, 800}, 20));
  EXPECT_NEAR(over.g, 0xd8, 6) << "what lies over the layer keeps its own colour";
}

TEST_F(SceneRender, ASkyHiddenByARoomIsLeftOutUntilSomethingChanges) {
  // The camera in a closed room: its sky pass would be turned away by the walls everywhere.
  cam = window_testing::addCamera(world, {0, 1, 0}, {0, 1, 1});
  window_testing::addSun(world);
  GameObject* room = world.createObject("Room");
  // Centre and size of floor, ceiling and four walls. The inner faces lie at y = 0 and 4 and at x
  // and z = -4 and 4, and the walls, 4.4 tall, overlap floor and ceiling so that no sky shows
  // through a gap.
  const std::pair<Vec3, Vec3> walls[] = {{{0, -0.1f, 0}, {8, 0.2f, 8}},   {{0, 4.1f, 0}, {8, 0.2f, 8}},
                                         {{0, 2, 4.1f}, {8, 4.4f, 0.2f}}, {{0, 2, -4.1f}, {8, 4.4f, 0.2f}},
                                         {{4.1f, 2, 0}, {0.2f, 4.4f, 8}}, {{-4.1f, 2, 0}, {0.2f, 4.4f, 8}}};
  for (const auto& [at, size] : walls)
    window_testing::addBox(world, "Wall", at, size, Color::hex(0x8a6a50))->transform().setParent(&room->transform());
  // The answer about hidden sky arrives some frames after the question, so a single picture would
  // be too early to check.
  for (int i = 0; i < 3; ++i) render(kW, kH);  // drawn, asked, answered
  EXPECT_FALSE(window_testing::renderer().stats().sky) << "left out once the answer is in";
  int drawn = 0;
  // Nothing changes in these 40 frames, so a sky pass here is a retry; between one and three are
  // accepted.
  for (int i = 0; i < 40; ++i) {
    render(kW, kH);
    drawn += window_testing::renderer().stats().sky ? 1 : 0;
  }
  EXPECT_GE(drawn, 1) << "and tried again now and then";
  EXPECT_LE(drawn, 3);
  // The room gone: the sky shows in the next picture.
  room->setActive(false);
  RenderedImage open = render(kW, kH);
  // Checked on the very first picture after the change: waiting for the next retry would leave a
  // frame without sky.
  EXPECT_TRUE(window_testing::renderer().stats().sky);
  Rgb up = open.meanIn(around({kW / 2.0f, kH * 0.9f}, 10));
  EXPECT_GT(up.b, up.r) << "blue sky where the room was";
}

TEST_F(SceneRender, WorldCanvasBarIsDrawnInTheScene) {
  buildRoom();
  Canvas* c = uiCreateCanvas(world, "HealthBar", CanvasSpace::World);
  auto* rt = c->getComponent<RectTransform>();
  // 100 by 16 canvas units at scale 0.01 make a bar 1 unit wide and 0.16 high.
  rt->sizeOffset = {100, 16};
  c->transform().setPosition({0, 1.5f, 0});
  c->transform().setLocalScale(Vec3(0.01f));
  RectTransform* fill = uiCreateElement(c->gameObject(), "Fill");
  fill->stretch();
  fill->gameObject().addComponent<Image>()->color = Color(1, 0, 0, 1);
  Rgb bar = render(kW, kH).meanIn(around(screenOf({0, 1.5f, 0}), 3));
  EXPECT_GT(bar.r, 220);
  EXPECT_LT(bar.g, 40);
  // Behind the crate it is hidden, as anything in the scene would be.
  c->transform().setPosition({0, 0.5f, 1.2f});
  Rgb hidden = render(kW, kH).meanIn(around(screenOf({0, 0.5f, 1.2f}), 2));
  // The crate's own base colour has red 116 above green, while the bar showed more than 180, so
  // 150 separates the two.
  EXPECT_LT(hidden.r - hidden.g, 150);
}

TEST_F(SceneRender, TransparentAndAdditiveSurfacesBlend) {
  cam = window_testing::addCamera(world, {0, 0, -5}, {0, 0, 0});
  window_testing::addSun(world);
  auto* wall = window_testing::addBox(world, "Wall", {0, 0, 3}, {20, 20, 1}, Color(1, 0, 0, 1));
  wall->material()->setShader(ShaderKind::Unlit);
  auto* pane = window_testing::addBox(world, "Pane", {0, 0, 0}, {2, 2, 0.1f}, Color(0, 0, 1, 0.5f));
  auto m = pane->material();
  m->setShader(ShaderKind::Unlit);
  m->setBlend(BlendMode::Transparent);
  Rect centre = around(screenOf({0, 0, 0}), 10);
  Rgb c = render(kW, kH).meanIn(centre);
  // Half of the red wall remains, 255 * 0.5, and the pane adds half of its blue. One layer is
  // expected at the centre: if two faces of the pane blended, red would drop to about 64.
  EXPECT_NEAR(c.r, 128, 10);
  EXPECT_NEAR(c.b, 128, 10);
  m->setBlend(BlendMode::Additive);
  c = render(kW, kH).meanIn(centre);
  // Additive blending does not weaken what lies behind, so red stays full while the pane's blue
  // still enters at its alpha of 0.5.
  EXPECT_GT(c.r, 240);
  EXPECT_NEAR(c.b, 128, 10) << "added on top of the red";
  EXPECT_EQ(window_testing::renderer().stats().meshInstances, 2);
}

TEST_F(SceneRender, PointLightsAndFogReachThePixels) {
  buildRoom();
  box->gameObject().setActive(false);
  Rect nearLamp = around(screenOf({-2, 0, 0}), 8);
  // Near the far edge of the floor, which ends at z = 5, and about 10.9 units from the camera:
  // well into the fog range of 5 to 12 set below.
  Rect farFloor = around(screenOf({0, 0, 4.5f}), 6);
  RenderedImage plain = render(kW, kH);
  GameObject* lamp = world.createObject("Lamp");
  lamp->transform().setPosition({-2, 0.5f, 0});
  auto* l = lamp->addComponent<Light>();
  l->type = LightType::Point;
  l->color = Color(1, 0.5f, 0.1f, 1);
  // The lamp is 0.5 above the near sample, while the point at x = 2 is about 4 units away and must
  // not change.
  l->range = 2;
  l->intensity = 2;
  RenderedImage lit = render(kW, kH);
  EXPECT_GT(brightness(lit.meanIn(nearLamp)), brightness(plain.meanIn(nearLamp)) + 40);
  EXPECT_LT(lit.differenceIn(plain, around(screenOf({2, 0, 0}), 8)), 1.0) << "out of its range";
  RenderSettings& rs = world.service<RenderWorld>().settings();
  rs.fog = true;
  rs.fogColor = Color(0, 1, 1, 1);
  rs.fogStart = 5;
  rs.fogEnd = 12;
  // Compared with the lit picture, not the plain one, because the lamp is still on. The near
  // sample at z = -3 is about 4.2 units from the camera, short of fogStart.
  RenderedImage foggy = render(kW, kH);
  Rgb far = foggy.meanIn(farFloor), before = lit.meanIn(farFloor);
  EXPECT_GT(far.b, before.b + 30) << "the distant floor fades toward the fog";
  EXPECT_LT(foggy.differenceIn(lit, around(screenOf({0, 0, -3}), 6)), 3.0) << "the near floor barely";
}

TEST_F(SceneRender, CustomMeshesDrawAndFollowTheirContent) {
  cam = window_testing::addCamera(world, {0, 0, -5}, {0, 0, 0});
  GameObject* g = world.createObject("Shard");
  auto* r = g->addComponent<MeshRenderer>();
  r->setMaterial(Material::create("Shard", ShaderKind::Unlit, Color(1, 1, 0, 1)));
  // An upright triangle, base 2 wide, centred on x. At y = -0.8 it spans x - 0.9 to x + 0.9, so
  // (-0.6, -0.8) is inside for x = 0 and outside for x = 0.9, which covers 0 to 1.8 there and so
  // holds 1.4.
  auto triangle = [](float x) {
    auto m = std::make_shared<Mesh>();
    m->positions = {{x - 1, -1, 0}, {x, 1, 0}, {x + 1, -1, 0}};
    m->normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    m->uvs = {{0, 0}, {0.5f, 1}, {1, 0}};
    m->indices = {0, 1, 2};  // clockwise seen from the camera: facing it
    // Must follow the positions, since the bounds are worked out from them.
    m->computeBounds();
    return m;
  };
  r->setMesh(triangle(0));
  Rgb c = render(kW, kH).meanIn(around(screenOf({0, -0.5f, 0}), 4));
  EXPECT_GT(c.r, 240);
  EXPECT_GT(c.g, 240);
  EXPECT_GT(render(kW, kH).meanIn(around(screenOf({-0.6f, -0.8f, 0}), 3)).g, 240);
  r->setMesh(triangle(0.9f));
  RenderedImage moved = render(kW, kH);
  Rgb left = moved.meanIn(around(screenOf({-0.6f, -0.8f, 0}), 3));
  EXPECT_FALSE(left.r > 240 && left.g > 240 && left.b < 30) << "the old shape is gone";
  Rgb right = moved.meanIn(around(screenOf({1.4f, -0.8f, 0}), 3));
  EXPECT_TRUE(right.r > 240 && right.g > 240 && right.b < 30) << "the new one shows";
}

TEST_F(SceneRender, IdenticalObjectsShareDrawCalls) {
  buildRoom();
  // One material object for all the pebbles; addBox would make a new one per object.
  auto shared = Material::create("Stone", ShaderKind::Lit, Color::hex(0x9a948c));
  auto spawn = [&](int n) {
    for (int i = 0; i < n; ++i) {
      GameObject* g = world.createObject("Pebble");
      // i restarts with each call, so the first five of the second batch sit exactly on the
      // earlier ones. They still count as separate instances.
      g->transform().setPosition({-4.0f + 0.2f * float(i), 0.1f, 2});
      g->transform().setLocalScale(Vec3(0.15f));
      g->addComponent<MeshRenderer>(Primitive::Sphere, shared);
    }
  };
  spawn(5);
  (void)render(kW, kH);
  // The stats describe the last frame, so they are read before the next render.
  int few = window_testing::renderer().stats().drawCalls;
  spawn(35);
  (void)render(kW, kH);
  EXPECT_EQ(window_testing::renderer().stats().drawCalls, few);
  // 40 pebbles plus the floor and the crate.
  EXPECT_EQ(window_testing::renderer().stats().meshInstances, 42);
}

TEST_F(SceneRender, DrawingLeavesTheWorldAsItWas) {
  buildRoom();
  // Deliberately unlike the 540 by 960 picture: with matching values, a size left behind by the
  // offscreen render would go unnoticed.
  world.screen().width = 300;
  world.screen().height = 500;
  world.screen().dpiScale = 2;
  uint64_t frames = world.time().frameCount();
  (void)render(kW, kH);
  EXPECT_EQ(world.screen().width, 300);
  EXPECT_EQ(world.screen().height, 500);
  EXPECT_EQ(world.screen().dpiScale, 2.0f);
  EXPECT_EQ(world.time().frameCount(), frames);
}

}  // namespace
