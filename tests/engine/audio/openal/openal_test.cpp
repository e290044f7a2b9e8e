// The OpenAL back end, heard through OpenAL Soft's wave-file writer: a played click reaches the
// output, the global pause keeps it silent, and un-pausing lets a held click sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/openal/openal_backend.hpp"
#include "engine/audio/silent_backend.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;

namespace {

namespace fs = std::filesystem;

// A sine of `hz` at `amp` for `seconds` at the device's rate (a 45 ms "click"; a "music" loop).
ClipPtr sine(const char* name, double seconds, double hz, double amp) {
  std::vector<float> s(size_t(seconds * 44100));
  for (size_t i = 0; i < s.size(); ++i) s[i] = float(amp * std::sin(2 * 3.14159265358979 * hz * double(i) / 44100));
  return makeClip(name, std::move(s), 44100);
}

// OpenAL Soft reads its configuration once per process, so the output file is fixed per process.
const fs::path& outputFolder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("emberforge-openal-" + std::to_string(::getpid()));
    fs::create_directories(d);
    std::ofstream conf(d / "alsoft.conf");
    conf << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
         << "[wave]\nfile = " << (d / "out.wav").string() << "\n";
    conf.close();
    ::setenv("ALSOFT_CONF", (d / "alsoft.conf").c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    return d;
  }();
  // Removed when the test program ends, after every device has closed.
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup;
  return dir;
}

struct Wav {
  bool ok = false;
  std::vector<float> samples;  // every channel, interleaved, in [-1, 1]
  int rate = 0;
  [[nodiscard]] float peak() const {
    float p = 0;
    for (float s : samples) p = std::max(p, std::fabs(s));
    return p;
  }
};

uint32_t le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t le16(const std::string& b, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

Wav readWav(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  std::string b = os.str();
  Wav w;
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
  uint16_t format = 0, bits = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    std::string id = b.substr(at, 4);
    uint32_t size = le32(b, at + 4);
    size_t body = at + 8;
    if (id == "fmt " && body + 16 <= b.size()) {
      format = le16(b, body);
      w.rate = int(le32(b, body + 4));
      bits = le16(b, body + 14);
      if (format == 0xFFFE && body + 26 <= b.size()) format = le16(b, body + 24);  // extensible
    } else if (id == "data") {
      // A writer may leave the size open; then the data runs to the end of the file.
      size_t end = (size == 0 || size == 0xFFFFFFFFu || body + size > b.size()) ? b.size() : body + size;
      for (size_t i = body; i + bits / 8 <= end; i += bits / 8) {
        if (format == 1 && bits == 16)
          w.samples.push_back(float(int16_t(le16(b, i))) / 32768.0f);
        else if (format == 3 && bits == 32) {
          float f = 0;
          std::memcpy(&f, b.data() + i, 4);
          w.samples.push_back(f);
        } else {
          return w;
        }
      }
      w.ok = true;
      return w;
    }
    at = body + size + (size & 1);
  }
  return w;
}

class OpenALTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code ec;
    fs::remove(outputFolder() / "out.wav", ec);
    auto b = OpenALBackend::create();
    if (!b) GTEST_SKIP() << "OpenAL cannot open any device here";
    // The writer makes its file as the device opens.
    if (!fs::exists(outputFolder() / "out.wav"))
      GTEST_SKIP() << "OpenAL did not pick its wave-file writer (device \"" << b->deviceName() << "\")";
    backend = b.get();
    world.service<Audio>().setBackend(std::move(b));
    click = world.createObject("Click")->addComponent<AudioSource>();
    click->clip = sine("click", 0.045, 2300, 0.8);
  }

  // Runs frames in real time, so the device's mixer (which writes in real time) keeps up.
  void realSeconds(double s) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
    while (std::chrono::steady_clock::now() < end) {
      world.frame(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
  }

  // Closes the device (which completes the file) and reads what it wrote.
  Wav finish() {
    world.service<Audio>().setBackend(std::make_unique<SilentBackend>());
    backend = nullptr;
    return readWav(outputFolder() / "out.wav");
  }

  World world;
  OpenALBackend* backend = nullptr;
  AudioSource* click = nullptr;
};

}  // namespace

TEST_F(OpenALTest, APlayedClickReachesTheOutput) {
  realSeconds(0.1);
  click->play();
  EXPECT_TRUE(click->isPlaying());
  EXPECT_EQ(backend->voiceCount(), 1u);
  realSeconds(0.4);
  EXPECT_FALSE(click->isPlaying()) << "a 45 ms click has ended";
  EXPECT_EQ(backend->bufferCount(), 1u);
  Wav w = finish();
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.rate, 44100);
  EXPECT_GT(w.samples.size(), size_t(44100 * 2 * 0.3)) << "the writer ran in real time";
  EXPECT_GT(w.peak(), 0.1f);
}

TEST_F(OpenALTest, TheGlobalPauseKeepsTheOutputSilentAndHoldsTheVoice) {
  auto& audio = world.service<Audio>();
  audio.setPaused(true);
  click->play();
  realSeconds(0.4);
  EXPECT_TRUE(click->isPlaying()) << "held at its start, not ended";
  EXPECT_EQ(click->time(), 0.0);
  Wav w = finish();
  ASSERT_TRUE(w.ok);
  EXPECT_GT(w.samples.size(), size_t(44100 * 2 * 0.3));
  EXPECT_LT(w.peak(), 0.001f);
}

TEST_F(OpenALTest, UnpausingLetsAHeldClickSound) {
  auto& audio = world.service<Audio>();
  audio.setPaused(true);
  click->play();
  realSeconds(0.2);
  audio.setPaused(false);
  realSeconds(0.3);
  EXPECT_FALSE(click->isPlaying());
  Wav w = finish();
  ASSERT_TRUE(w.ok);
  EXPECT_GT(w.peak(), 0.1f);
}

// A loop begun before the device opened (the first scene's music) carries on there from where it
// was, and is heard.
TEST(OpenALCarryOver, ALoopStartedOnTheSilentBackEndGoesOnWhereItWasOnTheDevice) {
  std::error_code ec;
  fs::remove(outputFolder() / "out.wav", ec);
  World world;
  auto* music = world.createObject("Music")->addComponent<AudioSource>();
  music->clip = sine("music", 2.0, 220, 0.3);
  music->loop = true;
  music->play();
  for (int i = 0; i < 30; ++i) world.frame(1.0f / 60.0f);
  auto b = OpenALBackend::create();
  if (!b) GTEST_SKIP() << "OpenAL cannot open any device here";
  if (!fs::exists(outputFolder() / "out.wav")) GTEST_SKIP() << "OpenAL did not pick its wave-file writer";
  world.service<Audio>().setBackend(std::move(b));
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), 0.5, 0.05);
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (std::chrono::steady_clock::now() < end) {
    world.frame(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  EXPECT_GT(music->time(), 0.7);
  world.service<Audio>().setBackend(std::make_unique<SilentBackend>());
  Wav w = readWav(outputFolder() / "out.wav");
  ASSERT_TRUE(w.ok);
  EXPECT_GT(w.peak(), 0.02f);
}
