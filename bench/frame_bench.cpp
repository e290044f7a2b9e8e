// Window frames of the game's five scenes measured against a fair floor, in one run.
//
// The fair floor of a scene is the least its frame can cost with the game's own drawing: one
// screen of the game's lit mesh shader (a textured surface in the sun and the ambient light,
// nothing else of the 3D world), the scene's own screen UI over it, and the swap, drawn by the
// game's renderer in a plain window of the same size, every frame afresh. It is drawn from a
// twin of the scene, built the same way, with every renderer, particle system, light, outline
// and extra camera switched off and one lit quad filling the main camera's view.
// Each scene is drawn the way the window draws it:
//   bare    in that same plain window: no multisampling, the world at full resolution (frames
//           that hold still reused, as the renderer does by default)
//   window  in a window opened as the game opens it, drawn as the game draws it by default
//           (app::WindowPainter: multisampling only where cheap, the dynamic 3D scale)
// Rounds alternate floor, bare and window batches so that a busy machine slows all three alike;
// each figure is the median frame of its batches. The world advances 1/60 s before every frame
// (not timed), so whatever moves in a scene moves.
//
//   frame_bench [--sizes 1080x1920,540x960] [--scenes a,b] [--rounds R] [--frames N] [--still]
//
// --still switches the presentation effects off before timing (pulsing buttons, bobbing arrows,
// sliding panels, scrolling backdrops, glow pulses, and the tweens they started): the same scene
// without them, to show what they cost.
//
// Prints first, per size, the driver's own floor (clear, one flat full-screen quad, swap) for
// reference. Then one line per scene and size: fair floor ms, bare ms and its ratio to the
// floor, window ms and its ratio (wall time per frame); then the same as processor time of every
// thread per frame (the driver's workers included), which a busy machine disturbs less. Then the
// fragments each scene shades a frame, in screens (GL_SAMPLES_PASSED: fragments that passed the
// depth test), by pass: drawn whole at full resolution (frame reuse off), and as the window draws
// it; then the processor time of each pass, waited for on its own. Needs a display as large as
// the largest size:
//   xvfb-run -a -s "-screen 0 1080x1920x24" build/release/bench/frame_bench
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/gl_api.hpp"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/desktop/desktop.hpp"
#include "app/game_setup.hpp"
#include "app/ground_probe.hpp"
#include "app/headless/runner.hpp"
#include "app/headless/script.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/tween.hpp"
#include "game/forge/forge_handler.hpp"
#include "game/fx/glow.hpp"
#include "game/fx/menu_effects.hpp"
#include "game/fx/ui_slide_in.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Size {
  int width = 0, height = 0;
};

struct SceneCase {
  const char* name;
  const char* script;  // run on a fresh data folder before the frames
  bool startForge;     // the smithy mid-run: a forge run started and nine seconds played
};

// The main menu as a first launch shows it (the privacy popup over the menu); the others with
// the policy answered. Each is timed once its opening animations are over (three seconds in), as
// a player sees it while choosing.
const SceneCase kScenes[] = {
    {"0_MainMenu", "start 0_MainMenu\nframes 180\n", false},
    {"1_ModeSelection", "set pref Policy 1\nset pref ConsentSet 1\nstart 1_ModeSelection\nframes 180\n", false},
    {"2_LevelSelection", "set pref Policy 1\nset pref ConsentSet 1\nstart 2_LevelSelection\nframes 180\n", false},
    {"SwordMaking", "set pref Policy 1\nset pref ConsentSet 1\nset state Mode 1\nstart SwordMaking\nframes 40\n", true},
    {"Training",
     "set pref Policy 1\nset pref ConsentSet 1\nset state Mode 2\nset pref M2levelConditions 1\n"
     "start Training\nframes 60\n",
     false},
};

// The scene played on a fresh data folder (`folder`: the caller removes it once done).
std::unique_ptr<ef::World> makeScene(const SceneCase& c, std::string& folder, std::string& why) {
  auto w = std::make_unique<ef::World>();
  char name[] = "/tmp/emberforge-frame-bench-XXXXXX";
  folder = mkdtemp(name) ? name : "";
  app::Options opts;
  opts.headless = true;
  opts.dataDir = folder;
  std::string error;
  if (!app::setupGame(*w, opts, false, error)) {
    why = error;
    return nullptr;
  }
  app::Script script;
  if (!app::parseScript(c.script, script, error)) {
    why = error;
    return nullptr;
  }
  ef::StringSink sink;
  app::ScriptRunner runner(*w, sink, sink);
  if (runner.run(script) != 0) {
    why = sink.str();
    return nullptr;
  }
  if (c.startForge) {
    if (!ForgeHandler::Static) {
      why = "no forge handler in the smithy";
      return nullptr;
    }
    ForgeHandler::Static->StartForge();
    for (int i = 0; i < 540; ++i) w->frame(1.0f / 60.0f);
  }
  return w;
}

// Every presentation effect of the world switched off, and what it set moving stopped where it is.
void stillEffects(ef::World& w) {
  for (ef::GameObject* o : w.allObjects())
    for (const auto& c : o->components()) {
      ef::Component* k = c.get();
      bool effect = dynamic_cast<ArrowEffect*>(k) || dynamic_cast<BlinkEffect*>(k) || dynamic_cast<ButtonEffect*>(k) ||
                    dynamic_cast<DownArrowEffect*>(k) || dynamic_cast<LeftArrowEffect*>(k) ||
                    dynamic_cast<ScaleBtnEffect*>(k) || dynamic_cast<ScrollScript*>(k) ||
                    dynamic_cast<bgScrollling*>(k) || dynamic_cast<GlowObject*>(k) || dynamic_cast<EmissionM*>(k) ||
                    dynamic_cast<UISlideIn*>(k);
      if (!effect) continue;
      k->setEnabled(false);
      k->stopAllRoutines();
      ef::tween::killTweensOf(o->transform());
    }
}

// The scene's twin turned into its fair floor: nothing of the 3D world is drawn but one lit,
// textured quad over the main camera's whole view, in a sun of its own; the screen UI stays.
// The twin is never advanced afterwards, so its UI holds the pose it had when it was built.
bool makeFloor(ef::World& w, std::string& why) {
  ef::Camera* cam = ef::Camera::main(w);
  if (!cam) {
    why = "no main camera";
    return false;
  }
  for (ef::GameObject* o : w.allObjects())
    for (const auto& c : o->components()) {
      ef::Component* k = c.get();
      bool drawn = dynamic_cast<ef::Renderer*>(k) || dynamic_cast<ef::ParticleSystem*>(k) ||
                   dynamic_cast<ef::Light*>(k) || dynamic_cast<ef::Outline*>(k) ||
                   (dynamic_cast<ef::Camera*>(k) && k != cam);
      if (drawn) k->setEnabled(false);
    }
  if (auto* rw = w.findService<ef::RenderWorld>()) rw->settings().skybox = nullptr;
  // Just past the near plane, a little larger than the view at that distance.
  float d = cam->nearClip * 1.5f;
  float h = 2.0f * d * std::tan(cam->fieldOfView * 0.5f * ef::kDeg2Rad) * 1.1f;
  ef::GameObject* quad = w.createObject("BenchFloor", &cam->transform());
  quad->transform().setLocalPosition({0, 0, d});
  quad->transform().setLocalScale({h * cam->aspect() * 1.1f, h, 1});
  auto m = ef::Material::create("BenchFloor", ef::ShaderKind::Lit, ef::Color::hex(0xb08a66));
  m->setTexture("stone");
  m->setFloat("smoothness", 0.1f);
  quad->addComponent<ef::MeshRenderer>(ef::Primitive::Quad, m)->castShadows = false;
  ef::GameObject* sun = w.createObject("BenchFloorSun", &cam->transform());
  sun->transform().setLocalEulerAngles({25, 20, 0});  // along the view, aslant: onto the quad's face
  sun->addComponent<ef::Light>()->type = ef::LightType::Directional;
  return true;
}

// ---------------------------------------------------------------- the driver's floor

const char* kFloorVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
void main() { gl_Position = vec4(aPos, 0.0, 1.0); }
)";
const char* kFloorFragment = R"(#version 330 core
uniform vec4 uColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = uColor; }
)";

struct Floor {
  GLuint program = 0, vao = 0, vbo = 0;
  GLint color = -1;

  bool build() {
    auto stage = [](GLenum kind, const char* src) {
      GLuint s = glCreateShader(kind);
      glShaderSource(s, 1, &src, nullptr);
      glCompileShader(s);
      return s;
    };
    GLuint vs = stage(GL_VERTEX_SHADER, kFloorVertex), fs = stage(GL_FRAGMENT_SHADER, kFloorFragment);
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) return false;
    color = glGetUniformLocation(program, "uColor");
    const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    return true;
  }
  void draw(int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(0.1f, 0.1f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glUniform4f(color, 0.8f, 0.5f, 0.3f, 1);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
  }
};

// ---------------------------------------------------------------- windows

GLFWwindow* plainWindow(Size s, int samples, GLFWwindow* share) {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_SAMPLES, samples);
  return glfwCreateWindow(s.width, s.height, "frame bench", nullptr, share);
}

// The window as the game opens and draws it by default.
struct GameWindow {
  GLFWwindow* window = nullptr;
  std::unique_ptr<app::WindowPainter> painter;
  double drawStart = 0;

  bool open(Size s) {
    window = app::openGameWindow({s.width, s.height}, false);
    if (!window) return false;
    glfwMakeContextCurrent(window);
    painter = std::make_unique<app::WindowPainter>();
    return painter->renderer().ok();
  }
  void draw(ef::World& world, Size s) {
    drawStart = glfwGetTime();
    painter->paint(world, s.width, s.height);
  }
  // After the swap, as the window does.
  void shown() { painter->shown(glfwGetTime() - drawStart); }
};

struct PlainWindow {
  GLFWwindow* window = nullptr;
  std::unique_ptr<ef::gl::GlRenderer> renderer;
  Floor floor;

  bool open(Size s) {
    window = plainWindow(s, 0, nullptr);
    if (!window) return false;
    glfwMakeContextCurrent(window);
    renderer = std::make_unique<ef::gl::GlRenderer>();
    renderer->setGroundQuery(app::physicsGround());
    return renderer->ok() && floor.build();
  }
  double redrawn = 0;  // share of the picture drawn again, summed over frames
  int drawn = 0;
  // Every frame drawn afresh (the floor is never reused).
  void drawWhole(ef::World& world, Size s) {
    renderer->setFrameReuse(false);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer->render(world, s.width, s.height);
    renderer->setFrameReuse(true);
  }
  void drawScene(ef::World& world, Size s) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer->render(world, s.width, s.height);
    const ef::gl::RenderStats& st = renderer->stats();
    redrawn += st.reused ? double(st.redrawnPixels) / (double(s.width) * s.height) : 1.0;
    ++drawn;
  }
};

// ---------------------------------------------------------------- timing

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double cpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

// Frames of `draw` in `window`, each swapped and finished: the wall time of each frame into
// `out`, and the processor time of all threads (the driver's workers too) per frame into `cpu`.
template <class Draw, class Shown>
void batch(GLFWwindow* window, int frames, std::vector<double>& out, std::vector<double>& cpu, Draw&& draw,
           Shown&& shown) {
  glfwMakeContextCurrent(window);
  glfwShowWindow(window);
  glfwSwapInterval(0);
  for (int i = 0; i < 3; ++i) {  // warm up after the switch
    draw(false);
    glfwSwapBuffers(window);
    glFinish();
    shown();
  }
  double busy = 0;
  for (int i = 0; i < frames; ++i) {
    draw(true);  // the caller advances the world before it starts the clocks
    double c0 = cpuMs();
    auto t0 = Clock::now();
    draw(false);
    glfwSwapBuffers(window);
    glFinish();
    out.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    shown();
    busy += cpuMs() - c0;
    glfwPollEvents();
  }
  cpu.push_back(busy / frames);
  glfwHideWindow(window);
}

// A batch of the driver's floor frames in the plain window.
void floorBatch(PlainWindow& plain, Size size, int frames, std::vector<double>& out, std::vector<double>& cpu) {
  batch(
      plain.window, frames, out, cpu,
      [&](bool advance) {
        if (!advance) plain.floor.draw(size.width, size.height);
      },
      [] {});
}

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Fragments and processor time by pass, summed over `frames` frames of `draw` (each pass
// waited for on its own).
struct PassSums {
  ef::gl::SampleCounts samples;
  ef::gl::PassTimes ms;
  long long draws = 0;
};
template <class Draw>
PassSums countPasses(GLFWwindow* window, ef::gl::GlRenderer& r, int frames, Draw&& draw) {
  glfwMakeContextCurrent(window);
  r.setSampleCounting(true);
  r.setPassTiming(true);
  PassSums sum;
  for (int i = 0; i < frames; ++i) {
    draw();
    sum.samples += r.stats().samples;
    sum.ms += r.stats().passCpuMs;
    sum.draws += r.stats().drawCalls;
    glfwSwapBuffers(window);
  }
  r.setSampleCounting(false);
  r.setPassTiming(false);
  return sum;
}

struct FragmentRow {
  std::string scene, size;
  PassSums whole, window;
  double pixels = 1;
  int frames = 1;
};

void printFragments(const std::vector<FragmentRow>& rows) {
  if (rows.empty()) return;
  std::printf(
      "\nfragments shaded a frame, in screens (drawn whole at full resolution; then as the window draws\n"
      "it); depth: the screen UI's opaque quads written to the depth buffer only, not shaded\n");
  std::printf("%-18s %-10s %6s = %6s %6s %6s %6s %6s %6s %6s   | %6s %6s %6s\n", "scene", "size", "total", "meshes",
              "shells", "sky", "blobs", "blend", "sprite", "ui", "window", "depth", "draws");
  for (const FragmentRow& r : rows) {
    double k = 1.0 / (r.pixels * r.frames);
    const ef::gl::SampleCounts& n = r.whole.samples;
    std::printf("%-18s %-10s %6.2f = %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f   | %6.2f %6.2f %6.0f\n",
                r.scene.c_str(), r.size.c_str(), double(n.total()) * k, double(n.meshes) * k, double(n.outlines) * k,
                double(n.sky) * k, double(n.shadows) * k, double(n.blended) * k, double(n.sprites) * k,
                double(n.ui) * k, double(r.window.samples.total()) * k, double(n.depthOnly) * k,
                double(r.whole.draws) / r.frames);
  }
  std::printf(
      "\nprocessor ms a frame by pass, every thread (drawn whole at full resolution, each pass waited for\n"
      "alone; then as the window draws it)\n");
  std::printf("%-18s %-10s %6s = %6s %6s %6s %6s %6s %6s %6s   | %6s\n", "scene", "size", "passes", "meshes", "shells",
              "sky", "blobs", "blend", "sprite", "ui", "window");
  for (const FragmentRow& r : rows) {
    double k = 1.0 / r.frames;
    const ef::gl::PassTimes& t = r.whole.ms;
    std::printf("%-18s %-10s %6.1f = %6.1f %6.1f %6.1f %6.1f %6.1f %6.1f %6.1f   | %6.1f\n", r.scene.c_str(),
                r.size.c_str(), t.total() * k, t.meshes * k, t.outlines * k, t.sky * k, t.shadows * k, t.blended * k,
                t.sprites * k, t.ui * k, r.window.ms.total() * k);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The sounds the scenes make are kept in a cache of this run's own, never the player's.
  char cacheHome[] = "/tmp/emberforge-frame-bench-cache-XXXXXX";
  std::string cache = mkdtemp(cacheHome) ? cacheHome : "";
  if (!cache.empty()) setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  std::vector<Size> sizes = {{1080, 1920}, {540, 960}};
  std::vector<std::string> only;
  int rounds = 5, frames = 24;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--still") {
      --i;  // takes no value
      continue;
    }
    if (a == "--sizes") {
      sizes.clear();
      for (const std::string& s : split(v)) {
        Size z;
        if (std::sscanf(s.c_str(), "%dx%d", &z.width, &z.height) == 2) sizes.push_back(z);
      }
    } else if (a == "--scenes") {
      only = split(v);
    } else if (a == "--rounds") {
      rounds = std::max(1, std::atoi(v.c_str()));
    } else if (a == "--frames") {
      frames = std::max(1, std::atoi(v.c_str()));
    }
  }
  bool still = false;
  for (int i = 1; i < argc; ++i) still = still || std::string(argv[i]) == "--still";
  if (!glfwInit()) {
    std::fprintf(stderr, "frame_bench: no display (run under xvfb-run)\n");
    return 1;
  }
  std::printf("%-18s %-10s %9s %9s %7s %9s %7s   | %-10s %6s %6s %6s %6s %6s\n", "scene", "size", "floor ms", "bare ms",
              "÷floor", "window ms", "÷floor", "cpu ms", "floor", "bare", "÷", "window", "÷");
  std::vector<FragmentRow> fragments;
  for (Size size : sizes) {
    PlainWindow plain;
    GameWindow game;
    if (!plain.open(size) || !game.open(size)) {
      std::fprintf(stderr, "frame_bench: cannot open %dx%d windows\n", size.width, size.height);
      return 1;
    }
    glfwMakeContextCurrent(plain.window);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::fprintf(stderr, "driver: %s\n", version ? version : "?");
    char sz[16];
    std::snprintf(sz, sizeof sz, "%dx%d", size.width, size.height);
    {
      // The driver's own floor for reference: clear, one flat quad, swap.
      std::vector<double> floorMs, floorCpu;
      for (int r = 0; r < rounds; ++r) floorBatch(plain, size, frames, floorMs, floorCpu);
      std::printf("%-18s %-10s %9.2f %9s %7s %9s %7s   | cpu %6.1f\n", "(driver floor)", sz, median(floorMs), "-", "-",
                  "-", "-", median(floorCpu));
    }
    for (const SceneCase& c : kScenes) {
      if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) continue;
      std::string why, folder, twinFolder;
      // The twin first: building a scene resets the game's shared record, which the scene
      // itself must have last.
      std::unique_ptr<ef::World> twin = makeScene(c, twinFolder, why);
      if (twin && !makeFloor(*twin, why)) twin.reset();
      std::unique_ptr<ef::World> world = twin ? makeScene(c, folder, why) : nullptr;
      if (!world) {
        std::fprintf(stderr, "frame_bench: %s: %s\n", c.name, why.c_str());
        return 1;
      }
      if (still) stillEffects(*world);
      std::vector<double> floorMs, bareMs, windowMs, floorCpu, bareCpu, windowCpu;
      auto advance = [&](bool step, auto&& draw) {
        if (step)
          world->frame(1.0f / 60.0f);
        else
          draw();
      };
      for (int r = 0; r < rounds; ++r) {
        auto nothing = [] {};
        batch(
            plain.window, frames, floorMs, floorCpu,
            [&](bool step) {
              if (!step) plain.drawWhole(*twin, size);
            },
            nothing);
        batch(
            plain.window, frames, bareMs, bareCpu,
            [&](bool step) { advance(step, [&] { plain.drawScene(*world, size); }); }, nothing);
        batch(
            game.window, frames, windowMs, windowCpu,
            [&](bool step) { advance(step, [&] { game.draw(*world, size); }); }, [&] { game.shown(); });
      }
      double f = median(floorMs), b = median(bareMs), g = median(windowMs);
      double fc = median(floorCpu), bc = median(bareCpu), gc = median(windowCpu);
      std::printf("%-18s %-10s %9.2f %9.2f %7.2f %9.2f %7.2f   | cpu %6.1f %6.1f %6.2f %6.1f %6.2f\n", c.name, sz, f, b,
                  b / f, g, g / f, fc, bc, bc / fc, gc, gc / fc);
      std::fprintf(stderr, "%s %s: bare frames redrew %.0f %% of the picture on average\n", c.name, sz,
                   100.0 * plain.redrawn / std::max(1, plain.drawn));
      plain.redrawn = 0;
      plain.drawn = 0;

      // Fragments, in frames of their own (counting waits for the driver after every pass).
      FragmentRow row{c.name, sz, {}, {}, double(size.width) * size.height, frames};
      row.whole = countPasses(plain.window, *plain.renderer, frames, [&] {
        world->frame(1.0f / 60.0f);
        plain.drawWhole(*world, size);
      });
      row.window = countPasses(game.window, game.painter->renderer(), frames, [&] {
        world->frame(1.0f / 60.0f);
        game.draw(*world, size);
      });
      fragments.push_back(row);
      std::fflush(stdout);
      world.reset();  // its files closed before the folder goes
      twin.reset();
      std::error_code ec;
      for (const std::string& dir : {folder, twinFolder})
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    glfwMakeContextCurrent(plain.window);
    plain.renderer.reset();
    glfwMakeContextCurrent(game.window);
    game.painter.reset();
    glfwDestroyWindow(plain.window);
    glfwDestroyWindow(game.window);
  }
  printFragments(fragments);
  glfwTerminate();
  std::error_code ec;
  if (!cache.empty()) std::filesystem::remove_all(cache, ec);
  return 0;
}
