// The sound of the shipped window, recorded: the program runs as a player runs it (a window, no
// --headless), playing a scenario script through its own frame loop, with OpenAL Soft's wave
// writer as the device. Steps and plays are logged with the device's clock (--verbose), so the
// recording is read at the moment each sound was played.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.hpp"

namespace {

namespace fs = std::filesystem;

struct Recording {
  int status = -1;
  std::string log;
  std::vector<float> samples;  // mono mix of the recording, [-1, 1]
  int rate = 44100;
  std::vector<std::pair<std::string, double>> plays;  // object name, device clock
  std::map<int, double> lines;                        // script line, device clock at its start

  // Loudest sample within [from, to) seconds of the recording.
  [[nodiscard]] float peak(double from, double to) const {
    size_t a = size_t(std::max(0.0, from) * rate), b = std::min(samples.size(), size_t(std::max(0.0, to) * rate));
    float p = 0;
    for (size_t i = a; i < b; ++i) p = std::max(p, std::fabs(samples[i]));
    return p;
  }
  [[nodiscard]] double seconds() const { return double(samples.size()) / rate; }
  [[nodiscard]] std::vector<double> playsOf(const std::string& name) const {
    std::vector<double> out;
    for (const auto& [n, t] : plays)
      if (n == name) out.push_back(t);
    return out;
  }
};

// 16-bit PCM of any channel count, mixed down to mono.
bool readWav(const fs::path& p, Recording& r) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(in)), {});
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0) return false;
  int channels = 2, bits = 16;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    uint32_t size = 0;
    std::memcpy(&size, b.data() + at + 4, 4);
    size_t body = at + 8;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
      uint16_t ch = 0, bps = 0;
      uint32_t rate = 0;
      std::memcpy(&ch, b.data() + body + 2, 2);
      std::memcpy(&rate, b.data() + body + 4, 4);
      std::memcpy(&bps, b.data() + body + 14, 2);
      channels = ch;
      r.rate = int(rate);
      bits = bps;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      if (bits != 16 || channels < 1) return false;
      // A writer stopped mid-run leaves the size unset: read to the end.
      size_t end = size == 0 || size == 0xffffffffu ? b.size() : std::min(b.size(), body + size);
      for (size_t i = body; i + size_t(2 * channels) <= end; i += size_t(2 * channels)) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
          int16_t v = 0;
          std::memcpy(&v, b.data() + i + size_t(2 * c), 2);
          sum += std::fabs(float(v) / 32768.0f);
        }
        r.samples.push_back(sum / float(channels));
      }
      return true;
    }
    at = body + size + (size & 1);
  }
  return false;
}

// Runs the shipped program in a window on a fresh data folder with the script, recording its sound.
Recording playInWindow(const std::string& script) {
  Recording r;
  testing_support::TempDir dir;
  fs::path conf = dir.path() / "alsoft.conf", wav = dir.path() / "out.wav", efs = dir.path() / "run.efs";
  std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                      << "[wave]\nfile = " << wav.string() << "\n";
  std::ofstream(efs) << script;
  const char* bin = EF_PROGRAM;
  fs::path data = dir.path() / "data";
  fs::create_directories(data);
  std::string cmd = "ALSOFT_CONF='" + conf.string() + "' ALSOFT_DRIVERS=wave '" + bin + "' --data '" + data.string() +
                    "' --script '" + efs.string() + "' --verbose 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) r.log += buf;
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::istringstream lines(r.log);
  std::string line;
  std::smatch m;
  static const std::regex play(R"(^AUDIO: play (.+) at ([0-9.e+-]+) s$)");
  static const std::regex step(R"(^SCRIPT: line ([0-9]+) at ([0-9.e+-]+) s,)");
  while (std::getline(lines, line)) {
    if (std::regex_search(line, m, play)) r.plays.emplace_back(m[1].str(), std::stod(m[2].str()));
    if (std::regex_search(line, m, step)) r.lines[std::stoi(m[1].str())] = std::stod(m[2].str());
  }
  if (!readWav(wav, r)) r.log += "\n(no recording)";
  return r;
}

bool haveDisplay() { return std::getenv("DISPLAY") != nullptr; }

// The first launch's popups, answered.
const char* kAccept = "click BtnAccept\nclick BtnAgree\n";

}  // namespace

TEST(ShippedWindowSound, TheMenuIsHeardAtOnceFallsSilentWithTheSwitchAndPlaysOnIntoModeSelection) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  Recording on = playInWindow(std::string("wait 1\n") + kAccept +  // lines 1-3
                              "wait 0.5\nclick BtnPlay\nexpect scene 1_ModeSelection\nwait 1.5\n");
  ASSERT_EQ(on.status, 0) << on.log;
  ASSERT_GT(on.seconds(), 2.5) << on.log;
  ASSERT_FALSE(on.playsOf("AudioSource").empty()) << "the music keeper never played";
  double start = on.playsOf("AudioSource").front();
  EXPECT_LT(start, 1.0) << "the music starts within the menu's first second";
  EXPECT_GT(on.peak(start, start + 1.0), 0.02f) << "the main menu's first second is silent";
  // From the menu into mode selection the music goes on: played once, never restarted, and no
  // quarter second of silence (a busy machine may drop a frame of the mixer, not a bar).
  double play = on.lines.at(5);
  EXPECT_EQ(on.playsOf("AudioSource").size(), 1u) << "the music restarted";
  for (double t = play - 0.5; t < play + 1.5; t += 0.25)
    EXPECT_GT(on.peak(t, t + 0.25), 0.01f) << "a break in the music at " << t << " s (Play pressed at " << play << ")";

  Recording off = playInWindow(std::string("wait 0.5\n") + kAccept + "click BtnSetting\nclick BtnSoundHandle\n" +
                               "expect state sound false\nwait 1\n");
  ASSERT_EQ(off.status, 0) << off.log;
  double switched = off.lines.at(5);
  EXPECT_GT(off.peak(0.05, switched), 0.02f) << "heard before the switch";
  ASSERT_GT(off.seconds(), switched + 0.8);
  // What the mixer had queued at the switch plays out within a tenth of a second.
  EXPECT_LT(off.peak(switched + 0.15, off.seconds()), 0.001f) << "sound switched off, yet the window is not silent";
}

TEST(ShippedWindowSound, AForgeRunIsHeardAtEachMomentWithTheMusicUnderTheEffectsAndNothingClipping) {
  if (!haveDisplay()) GTEST_SKIP() << "no display";
  Recording r = playInWindow(std::string("wait 0.5\n") + kAccept +
                             "wait 1\nclick BtnPlay\nclick BtnMode 1\nclick BtnForge\nwait 5\n"
                             // The window's simulated interstitial waits for the player to close it.
                             "expect scene SwordMaking\nclick AdClose\nautopilot forge\nwait 1\nclick RackSword1\n"
                             "wait 0.3\nclick SellButton\nwait 0.6\n");
  ASSERT_EQ(r.status, 0) << r.log;
  const double kFrames = 3.0 / 60.0;  // "at its moment": a few frames
  for (const char* sound : {"StoneBreaker", "SwordHit", "Pour", "Click"}) {
    std::vector<double> at = r.playsOf(sound);
    ASSERT_FALSE(at.empty()) << sound << " never played";
    // The last one of each (the sale's click for "Click"), against the recording.
    double t = at.back();
    EXPECT_GT(r.peak(t - kFrames, t + 0.1), 0.05f) << sound << " played at " << t << " s is not heard";
  }
  EXPECT_LT(r.peak(0, r.seconds()), 0.999f) << "the sound clips";
  // The menu music, heard before the first click and before the forge scene silenced it, sits
  // below a stone break.
  double music = r.peak(0.3, r.lines.at(2));
  double stone = r.playsOf("StoneBreaker").front();
  EXPECT_GT(music, 0.005f);
  EXPECT_LT(music, r.peak(stone - kFrames, stone + 0.1)) << "the music is louder than a stone break";
}
