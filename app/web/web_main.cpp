// emberforge_web: the game in a browser page. It boots the world as the other front ends do,
// opens the sound device before the first scene, and lets the browser's animation frames drive
// the page's frame (app/web/web_page.hpp). The page's services (page_services.js) keep the data
// folder in the browser's storage, start sound on the first touch, keep a history entry for the
// back button, shake the phone and open new tabs.
//
// The front end's own rules for a page:
//   - quit returns to the main menu (a page has nothing to quit to);
//   - web addresses open in a new tab (http and https only, checked here and by the page);
//   - vibrations reach navigator.vibrate where the device has it (the journal records them all);
//   - every durable write in the data folder is mirrored into the browser's storage at once.
//
// The page address takes ?scene=NAME (the --scene option) and ?script=... (a scenario script:
// inline text, or the address of a .efs file on this site), with &pace=fast to play it without
// waiting for real time, or ?replay=ADDRESS (a recording on this site, played back as --replay
// does: on a scratch folder of its own, the browser's storage never opened; then the game goes
// on from where it left, on that folder). Every other visit is recorded as it plays (the
// blocks go to page_services.js as they close, so a crash leaves them). The page
// (web/index.html) sees (names quoted in the module's JavaScript, which is minified):
//   Module["onFirstFrame"]()                 called once, after the first frame is drawn
//   Module["onWebGlMissing"](why)            instead, when no WebGL 2 context can be made
//   Module["onStartFailed"](why)             instead, when the game cannot start (an unknown ?scene=)
//   Module["onScriptDone"](status, out, err) a script played from the address or the hook ended
//   Module["onReplayDone"](status, err, hash, frames)   the address's replay ended
// and these exports (read-only unless said otherwise):
//   _ef_web_scene()            the active scene's name
//   _ef_web_frames()           frames drawn so far
//   _ef_web_frame_ms()         mean time of the last 60 frames' own work (update + draw calls)
//   _ef_web_heap_bytes()       the module's memory now (it grows when the game needs more)
//   _ef_web_render_scale()     the resolution the 3D part is drawn at (1, or less while frames
//                              run long)
//   _ef_web_pref(key)          a stored setting (0 when absent)
//   _ef_web_object(name)       JSON of the active object of that name: active, position, euler,
//                              and for a UI element its rect in CSS pixels from the canvas's top
//                              left (the page's emberforge.object() moves it onto the page)
//   _ef_web_button(op, arg)    the rect (as above) of the shown, interactable button bound to op
//                              (and arg unless empty) that a press reaches, or null
//   _ef_web_journal()          JSON of the platform journals: vibrations, opened addresses, quits;
//                              and whether the sound device is held (a hidden page)
//   _ef_web_back()             the browser's back button (page_services.js calls it)
//   ef_web_run_script(text, fast)  plays a script now (through ccall, async); its status
//   _ef_web_paused()           1 while the level's pause panel shows (the page offers the
//                              recording then)
//   _ef_web_recording_snapshot()   hands page_services.js the open block and the end the
//                              recording would have now (the session goes on recording)
#include <emscripten/emscripten.h>
#include <emscripten/heap.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/ad_overlay.hpp"
#include "app/game_setup.hpp"
#include "app/headless/state_hash.hpp"
#include "app/options.hpp"
#include "app/replay/recorder.hpp"
#include "app/replay/replayer.hpp"
#include "app/replay/start_state.hpp"
#include "app/save_notices.hpp"
#include "app/version.hpp"
#include "app/web/web_page.hpp"
#include "app/web/web_scripts.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/openal/openal_backend.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/platform/folder_sync_hook.hpp"
#include "engine/platform/settings.hpp"
#include "engine/platform/vibration.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/play/game_play_script.hpp"

// ---- the page's services (page_services.js) ----
EM_JS(void, ef_page_vibrate, (int ms), { Module["efPage"].vibrate(ms); });
EM_JS(int, ef_page_open_tab, (const char* address),
      { return Module["efPage"]["openTab"](UTF8ToString(address)) ? 1 : 0; });
EM_JS(void, ef_page_storage_changed, (), { Module["efPage"].storageChanged(); });
EM_JS(int, ef_page_has_address_script, (), { return Module["efPage"].hasAddressScript() ? 1 : 0; });
EM_JS(int, ef_page_address_pace_fast, (), { return Module["efPage"].addressPaceFast() ? 1 : 0; });
// Resolves to 1 when the address's script text is ready, 0 when it could not be had (the
// reason is then the text).
EM_ASYNC_JS(int, ef_page_load_address_script, (), { return await Module["efPage"].loadAddressScript(); });
EM_JS(int, ef_page_script_bytes, (), { return lengthBytesUTF8(Module["efPage"].scriptText); });
EM_JS(void, ef_page_script_copy, (char* out, int size), { stringToUTF8(Module["efPage"].scriptText, out, size); });
EM_JS(void, ef_page_script_done, (int status, const char* out, const char* err), {
  if (Module["onScriptDone"]) Module["onScriptDone"](status, UTF8ToString(out), UTF8ToString(err));
});
// Recordings: each closed block, and the end as of now.
EM_JS(void, ef_page_recording_add, (const char* bytes, int size), { Module["efPage"].recordingAdd(bytes, size); });
EM_JS(void, ef_page_recording_tail, (const char* bytes, int size), { Module["efPage"].recordingTail(bytes, size); });
// ?replay=: resolves to the recording's size in bytes, or -1 (the reason is then replayText).
EM_JS(int, ef_page_has_address_replay, (), { return Module["efPage"].hasAddressReplay() ? 1 : 0; });
EM_ASYNC_JS(int, ef_page_load_address_replay, (), { return await Module["efPage"].loadAddressReplay(); });
EM_JS(void, ef_page_replay_copy, (char* out), { Module["efPage"].replayCopy(out); });
EM_JS(int, ef_page_replay_text_bytes, (), { return lengthBytesUTF8(Module["efPage"].replayText); });
EM_JS(void, ef_page_replay_text, (char* out, int size), { stringToUTF8(Module["efPage"].replayText, out, size); });
EM_JS(void, ef_page_replay_done, (int status, const char* err, const char* hash, double frames), {
  if (Module["onReplayDone"]) Module["onReplayDone"](status, UTF8ToString(err), UTF8ToString(hash), frames);
});

namespace app::web {

namespace {

// Where the data folder lives in the module's file system; page_services.js mirrors this
// folder into the browser's storage and fills it back before the game starts.
constexpr const char* kDataFolder = "/emberforge";
constexpr const char* kMainMenu = "0_MainMenu";

struct Front {
  ef::World world;
  WebPage page{world};
  Options opts;
  bool loopStarted = false;
  bool playing = false;                        // a script plays
  std::string text;                            // answers of the exports that return text
  std::unique_ptr<replay::Recorder> recorder;  // every visit but a replay's
  replay::Recording replayed;                  // a replay visit's recording
  replay::ScratchFolder scratch;               // and the folder it plays on
};

Front* front = nullptr;  // lives as long as the page: the browser loop outlasts main()

void mainLoopFrame() { front->page.frame(); }

std::string jsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string jsonNumber(float v) {
  if (!std::isfinite(v)) return "null";
  return ef::text::concat(v);
}

// A UI element's screen rect in CSS pixels from the page's top left: [x, y, width, height].
std::string cssRect(const ef::RectTransform& rt) {
  ef::Rect r = rt.screenRect();
  const ef::Screen& screen = front->world.screen();
  float ratio = screen.dpiScale > 0 ? screen.dpiScale : 1;
  return "[" + jsonNumber(r.x / ratio) + "," + jsonNumber((float(screen.height) - r.y - r.height) / ratio) + "," +
         jsonNumber(r.width / ratio) + "," + jsonNumber(r.height / ratio) + "]";
}

ef::GameObject* activeNamed(const std::string& name) {
  for (ef::GameObject* g : front->world.allObjects())
    if (g->name() == name && !g->destroying() && g->activeInScene()) return g;
  return nullptr;
}

void installServices(ef::World& world) {
  auto& app = world.service<ef::AppServices>();
  // openUrl has checked the address already; the page checks it again before opening a tab.
  app.setLauncher([](const std::string& address) { return ef_page_open_tab(address.c_str()) != 0; });
  app.setQuitHandler([&world] { world.scenes().load(kMainMenu); });
  world.service<ef::Vibration>().device = [](int ms) { ef_page_vibrate(ms); };
  // Settings and save files end every durable write with a folder sync: mirror the folder then.
  ef::durable::setFolderSyncedHook([](const std::filesystem::path&) { ef_page_storage_changed(); });
}

int playScript(const std::string& text, Pace pace) {
  if (front->playing) {
    ef_page_script_done(2, "", "a script is already playing\n");
    return 2;
  }
  front->playing = true;
  // The browser's loop would run frames of its own between the script's.
  if (front->loopStarted) emscripten_pause_main_loop();
  ScriptOutcome r =
      playPageScript(front->page, text, front->opts, pace, front->recorder ? front->recorder->writes() : nullptr);
  if (!r.out.empty()) std::fputs(r.out.c_str(), stdout);
  if (!r.err.empty()) std::fputs(r.err.c_str(), stderr);
  std::printf("script: status %d\n", r.status);
  std::fflush(stdout);
  if (front->loopStarted) emscripten_resume_main_loop();
  front->playing = false;
  ef_page_script_done(r.status, r.out.c_str(), r.err.c_str());
  return r.status;
}

// The page address's ?scene=NAME, or "" (then the main menu).
std::string sceneFromAddress() {
  const char* v = emscripten_run_script_string("new URLSearchParams(location.search).get('scene') || ''");
  return v ? v : "";
}

void reportNoWebGl(const std::string& why) {
  std::fprintf(stderr, "emberforge: %s\n", why.c_str());
  EM_ASM(
      {
        if (Module["onWebGlMissing"]) Module["onWebGlMissing"](UTF8ToString($0));
      },
      why.c_str());
}

// The session is recorded from the data folder as the browser's storage gave it back.
void startRecording(const std::vector<replay::StartFile>& files) {
  replay::Header h;
  h.gameVersion = kGameVersion;
  h.frontEnd = replay::FrontEnd::Page;
  h.seed = front->opts.seed;
  h.firstScene = front->opts.scene.empty() ? kMainMenu : front->opts.scene;
  h.adsFill = front->opts.ads == "fill";
  h.startFiles = files;
  h.startDigest = replay::startDigest(files);
  front->recorder = std::make_unique<replay::Recorder>(front->world, std::move(h), [](std::string_view bytes) {
    ef_page_recording_add(bytes.data(), int(bytes.size()));
    return true;
  });
}

void replayDone(int status, const std::string& err, uint64_t frames) {
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(app::stateHash(front->world)));
  if (!err.empty()) std::fputs(err.c_str(), stderr);
  std::printf("replay: status %d, state-hash=%s frames=%llu\n", status, hash, static_cast<unsigned long long>(frames));
  std::fflush(stdout);
  ef_page_replay_done(status, err.c_str(), hash, double(frames));
}

// ?replay=: the recording's own game on a scratch folder, played back frame by frame.
int startReplay() {
  Options& opts = front->opts;
  ef::World& world = front->world;
  std::string error;
  int size = ef_page_load_address_replay();
  if (size < 0) {
    std::string why(size_t(ef_page_replay_text_bytes()), '\0');
    ef_page_replay_text(why.data(), int(why.size()) + 1);
    replayDone(2, "emberforge: no replay: " + why + "\n", 0);
    return 2;
  }
  std::string bytes(size_t(size), '\0');
  ef_page_replay_copy(bytes.data());
  if (!replay::acceptRecording(bytes, "from the address", front->replayed, error)) {
    replayDone(2, "emberforge: " + error + "\n", 0);
    return 2;
  }
  std::string why;
  if (!front->page.open(why)) {
    reportNoWebGl(why);
    return 1;
  }
  auto openSound = [&world] {
    if (auto backend = ef::OpenALBackend::create()) world.service<ef::Audio>().setBackend(std::move(backend));
  };
  if (!replay::prepareReplay(world, front->replayed, opts, front->scratch, error, openSound)) {
    replayDone(2, "emberforge: the replay is refused: " + error + "\n", 0);
    return 2;
  }
  front->page.listen();
  Pace pace = ef_page_address_pace_fast() ? Pace::Fast : Pace::RealTime;
  front->playing = true;
  ScriptOutcome r = playPageReplay(front->page, front->replayed, pace);
  front->playing = false;
  replayDone(r.status, r.err, uint64_t(world.time().frameCount()));
  front->loopStarted = true;
  emscripten_set_main_loop(mainLoopFrame, 0, false);
  return r.status;
}

int start() {
  ef::log::setMinLevel(ef::log::Level::Warn);
  front = new Front();
  Options& opts = front->opts;
  // A replay plays its own game: it needs none of the stored folder (never opened for it).
  if (ef_page_has_address_replay()) return startReplay();
  opts.dataDir = kDataFolder;
  opts.scene = sceneFromAddress();
  ef::World& world = front->world;
  std::string error;
  // The folder as the browser's storage filled it, before the game reads or writes a byte.
  std::vector<replay::StartFile> startFiles;
  bool recordable = replay::snapshotFolder(kDataFolder, startFiles, error);
  if (!recordable) std::fprintf(stderr, "emberforge: this visit is not recorded: %s\n", error.c_str());
  if (!setupGame(world, opts, /*windowed=*/true, error)) {
    std::fprintf(stderr, "emberforge: %s\n", error.c_str());
    EM_ASM(
        {
          if (Module["onStartFailed"]) Module["onStartFailed"](UTF8ToString($0));
        },
        error.c_str());
    return 2;
  }
  installServices(world);
  std::string why;
  if (!front->page.open(why)) {
    reportNoWebGl(why);
    return 1;
  }
  // The sound device opens once the first frame is on the screen: opening it, and making the
  // music the first scene starts (no threads here: a clip is made when it first plays), would
  // only hold that frame back, and the browser lets nothing be heard before the first touch,
  // click or key anyway (page_services.js resumes the device then). Until it opens the music
  // plays silently, and it carries on from there.
  front->page.afterFirstFrame([] {
    if (auto backend = ef::OpenALBackend::create()) front->world.service<ef::Audio>().setBackend(std::move(backend));
  });
  if (!startFirstScene(world, opts, error)) {
    std::fprintf(stderr, "emberforge: %s\n", error.c_str());
    return 2;
  }
  installAdOverlay(world);
  installSaveNotices(world);
  front->page.listen();
  if (recordable) startRecording(startFiles);

  // A script in the address plays from the very first frame, before the browser's loop.
  if (ef_page_has_address_script()) {
    Pace pace = ef_page_address_pace_fast() ? Pace::Fast : Pace::RealTime;
    bool ready = ef_page_load_address_script() != 0;
    std::string text(size_t(ef_page_script_bytes()), '\0');
    ef_page_script_copy(text.data(), int(text.size()) + 1);
    if (ready) {
      playScript(text, pace);
    } else {
      std::fprintf(stderr, "emberforge: no script: %s\n", text.c_str());
      ef_page_script_done(2, "", (text + "\n").c_str());
    }
  }
  // 0: the browser's own pace (requestAnimationFrame); false: main returns, the loop goes on.
  front->loopStarted = true;
  emscripten_set_main_loop(mainLoopFrame, 0, false);
  return 0;
}

}  // namespace
}  // namespace app::web

using app::web::front;

extern "C" {
EMSCRIPTEN_KEEPALIVE const char* ef_web_scene() {
  if (!front) return "";
  front->text = front->world.scenes().activeName();
  return front->text.c_str();
}
EMSCRIPTEN_KEEPALIVE long ef_web_frames() { return front ? front->page.framesDrawn() : 0; }
EMSCRIPTEN_KEEPALIVE double ef_web_frame_ms() { return front ? front->page.meanWorkMs() : 0; }
EMSCRIPTEN_KEEPALIVE double ef_web_render_scale() { return front ? front->page.worldScale() : 1.0; }
EMSCRIPTEN_KEEPALIVE double ef_web_heap_bytes() { return double(emscripten_get_heap_size()); }
EMSCRIPTEN_KEEPALIVE int ef_web_pref(const char* key) {
  return front && key ? front->world.service<ef::Settings>().getInt(key) : 0;
}
EMSCRIPTEN_KEEPALIVE const char* ef_web_object(const char* name) {
  if (!front || !name) return "null";
  ef::GameObject* g = app::web::activeNamed(name);
  if (!g) return "null";
  using app::web::jsonNumber;
  ef::Vec3 p = g->transform().position(), e = g->transform().eulerAngles();
  std::string s = "{\"name\":" + app::web::jsonString(g->name()) + ",\"position\":[" + jsonNumber(p.x) + "," +
                  jsonNumber(p.y) + "," + jsonNumber(p.z) + "],\"euler\":[" + jsonNumber(e.x) + "," + jsonNumber(e.y) +
                  "," + jsonNumber(e.z) + "]";
  if (auto* rt = g->getComponent<ef::RectTransform>()) s += ",\"rect\":" + app::web::cssRect(*rt);
  front->text = s + "}";
  return front->text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* ef_web_button(const char* op, const char* arg) {
  if (!front || !op) return "null";
  auto& ui = front->world.service<ef::UiSystem>();
  ef::Button* b = ui.findButton(op, arg ? arg : "");
  auto* rt = b ? b->getComponent<ef::RectTransform>() : nullptr;
  if (!rt || ui.pressTargetAt(rt->screenCenter()) != b) return "null";
  front->text = app::web::cssRect(*rt);
  return front->text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* ef_web_journal() {
  if (!front) return "null";
  std::string s = "{\"vibrations\":[";
  const auto& v = front->world.service<ef::Vibration>().journal();
  for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
  s += "],\"openUrl\":[";
  bool first = true;
  int quits = 0;
  for (const ef::AppRequest& r : front->world.service<ef::AppServices>().journal()) {
    if (r.kind == "quit") ++quits;
    if (r.kind != "open-url") continue;
    s += std::string(first ? "" : ",") + "{\"address\":" + app::web::jsonString(r.address) +
         ",\"accepted\":" + (r.accepted ? "true" : "false") + ",\"launched\":" + (r.launched ? "true" : "false") + "}";
    first = false;
  }
  bool held = front->world.service<ef::Audio>().suspended();
  front->text = s + "],\"quit\":" + std::to_string(quits) + ",\"soundHeld\":" + (held ? "true" : "false") + "}";
  return front->text.c_str();
}
EMSCRIPTEN_KEEPALIVE void ef_web_back() {
  if (front) front->page.back();
}
EMSCRIPTEN_KEEPALIVE int ef_web_run_script(const char* text, int fast) {
  if (!front || !text) return 2;
  return app::web::playScript(text, fast ? app::web::Pace::Fast : app::web::Pace::RealTime);
}
EMSCRIPTEN_KEEPALIVE int ef_web_paused() {
  if (!front) return 0;
  GamePlayScript* gp = GamePlayScript::Static.in(front->world);
  return gp && !gp->popups.empty() && gp->popups[0] && gp->popups[0]->activeInScene() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void ef_web_recording_snapshot() {
  if (!front || !front->recorder) return;
  std::string tail = front->recorder->endBlock();
  ef_page_recording_tail(tail.data(), int(tail.size()));
}
}

int main() { return app::web::start(); }
