// Window frames of the game's five scenes measured against the driver's floor, in one run.
//
// The floor is the least a frame can cost on this driver: clear the colour, one full-screen
// quad of one colour, swap, in a plain window of the same size. Each scene is drawn the way the window draws it:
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
// Prints first, per size, a reference row: one lit, textured full-screen pass (a texture read and
// one light per pixel, the least any 3D picture costs) against the floor. Then one line per
// scene and size: floor ms, bare ms and its ratio to the floor, window ms
// and its ratio (wall time per frame); then the same as processor time of every thread per
// frame (the driver's workers included), which a busy machine disturbs less. Needs a display as
// large as the largest size:
//   xvfb-run -a -s "-screen 0 1080x1920x24" build/release/bench/frame_bench
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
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
#include "engine/core/world.hpp"
#include "engine/render/gl/gl_renderer.hpp"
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
  std::ostringstream sink;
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

// ---------------------------------------------------------------- the floor

const char* kFloorVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
out vec2 vUv;
void main() { vUv = aPos * 0.5 + 0.5; gl_Position = vec4(aPos, 0.0, 1.0); }
)";
const char* kFloorFragment = R"(#version 330 core
uniform vec4 uColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = uColor; }
)";
// The least a lit, textured surface costs: one texture read and one light, over the whole
// picture. A scene with a 3D world behind it cannot draw for less than this.
const char* kLitFragment = R"(#version 330 core
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 n = normalize(vec3(vUv - 0.5, 1.0));
  float light = max(dot(n, normalize(vec3(0.3, 0.8, 0.5))), 0.0);
  fragColor = vec4(texture(uTex, vUv * 4.0).rgb * uColor.rgb * light, 1.0);
}
)";

struct Floor {
  GLuint program = 0, lit = 0, vao = 0, vbo = 0, texture = 0;
  GLint color = -1, litColor = -1;

  bool build() {
    auto stage = [](GLenum kind, const char* src) {
      GLuint s = glCreateShader(kind);
      glShaderSource(s, 1, &src, nullptr);
      glCompileShader(s);
      return s;
    };
    auto link = [&](const char* fragment) {
      GLuint vs = stage(GL_VERTEX_SHADER, kFloorVertex), fs = stage(GL_FRAGMENT_SHADER, fragment);
      GLuint p = glCreateProgram();
      glAttachShader(p, vs);
      glAttachShader(p, fs);
      glLinkProgram(p);
      glDeleteShader(vs);
      glDeleteShader(fs);
      GLint linked = 0;
      glGetProgramiv(p, GL_LINK_STATUS, &linked);
      return linked ? p : 0u;
    };
    program = link(kFloorFragment);
    lit = link(kLitFragment);
    if (!program || !lit) return false;
    color = glGetUniformLocation(program, "uColor");
    litColor = glGetUniformLocation(lit, "uColor");
    std::vector<unsigned char> texels(256 * 256 * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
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
  void draw(int w, int h, bool litPass = false) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(0.1f, 0.1f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(litPass ? lit : program);
    glUniform4f(litPass ? litColor : color, 0.8f, 0.5f, 0.3f, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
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

// A batch of floor frames (or of the one lit pass) in the plain window.
void floorBatch(PlainWindow& plain, Size size, int frames, bool litPass, std::vector<double>& out,
                std::vector<double>& cpu) {
  batch(
      plain.window, frames, out, cpu,
      [&](bool advance) {
        if (!advance) plain.floor.draw(size.width, size.height, litPass);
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

}  // namespace

int main(int argc, char** argv) {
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
    {
      // The reference row: one lit, textured full-screen pass, timed like a scene.
      std::vector<double> floorMs, litMs, floorCpu, litCpu;
      for (int r = 0; r < rounds; ++r) {
        floorBatch(plain, size, frames, false, floorMs, floorCpu);
        floorBatch(plain, size, frames, true, litMs, litCpu);
      }
      double f = median(floorMs), l = median(litMs), fc = median(floorCpu), lc = median(litCpu);
      std::printf("%-18s %-10s %9.2f %9.2f %7.2f %9s %7s   | cpu %6.1f %6.1f %6.2f %6s %6s\n", "(one lit pass)",
                  (std::to_string(size.width) + "x" + std::to_string(size.height)).c_str(), f, l, l / f, "-", "-", fc,
                  lc, lc / fc, "-", "-");
    }
    for (const SceneCase& c : kScenes) {
      if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) continue;
      std::string why, folder;
      std::unique_ptr<ef::World> world = makeScene(c, folder, why);
      if (!world) {
        std::fprintf(stderr, "frame_bench: %s: %s\n", c.name, why.c_str());
        return 1;
      }
      if (still) stillEffects(*world);
      std::vector<double> floorMs, bareMs, windowMs, floorCpu, bareCpu, windowCpu;
      for (int r = 0; r < rounds; ++r) {
        auto nothing = [] {};
        floorBatch(plain, size, frames, false, floorMs, floorCpu);
        batch(
            plain.window, frames, bareMs, bareCpu,
            [&](bool advance) {
              if (advance)
                world->frame(1.0f / 60.0f);
              else
                plain.drawScene(*world, size);
            },
            nothing);
        batch(
            game.window, frames, windowMs, windowCpu,
            [&](bool advance) {
              if (advance)
                world->frame(1.0f / 60.0f);
              else
                game.draw(*world, size);
            },
            [&] { game.shown(); });
      }
      double f = median(floorMs), b = median(bareMs), g = median(windowMs);
      double fc = median(floorCpu), bc = median(bareCpu), gc = median(windowCpu);
      char sz[16];
      std::snprintf(sz, sizeof sz, "%dx%d", size.width, size.height);
      std::printf("%-18s %-10s %9.2f %9.2f %7.2f %9.2f %7.2f   | cpu %6.1f %6.1f %6.2f %6.1f %6.2f\n", c.name, sz, f, b,
                  b / f, g, g / f, fc, bc, bc / fc, gc, gc / fc);
      std::fprintf(stderr, "%s %s: bare frames redrew %.0f %% of the picture on average\n", c.name, sz,
                   100.0 * plain.redrawn / std::max(1, plain.drawn));
      plain.redrawn = 0;
      plain.drawn = 0;
      std::fflush(stdout);
      world.reset();  // its files closed before the folder goes
      std::error_code ec;
      if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    glfwMakeContextCurrent(plain.window);
    plain.renderer.reset();
    glfwMakeContextCurrent(game.window);
    game.painter.reset();
    glfwDestroyWindow(plain.window);
    glfwDestroyWindow(game.window);
  }
  glfwTerminate();
  return 0;
}
