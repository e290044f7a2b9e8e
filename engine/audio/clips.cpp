#include "engine/audio/clips.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace ef::clips {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSr = kSampleRate;

// ---------------------------------------------------------------- building blocks

// Deterministic white noise in [-1, 1).
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed ? seed : 1u) {}
  float next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return float(double(s_) / 2147483648.0 - 1.0);
  }
  // Uniform in [a, b).
  double range(double a, double b) { return a + (b - a) * (next() * 0.5 + 0.5); }

 private:
  uint32_t s_;
};

class OnePole {
 public:
  // Low-pass with the given corner frequency.
  explicit OnePole(double hz) { setCutoff(hz); }
  void setCutoff(double hz) { a_ = 1.0 - std::exp(-2.0 * kPi * hz / kSr); }
  float low(float x) {
    y_ += a_ * (x - y_);
    return float(y_);
  }
  float high(float x) { return x - low(x); }

 private:
  double a_ = 1, y_ = 0;
};

// Band-pass biquad (constant peak gain), retunable per sample.
class BandPass {
 public:
  BandPass(double hz, double q) { tune(hz, q); }
  void tune(double hz, double q) {
    double w = 2 * kPi * hz / kSr, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2 * std::cos(w) / a0;
    a2_ = (1 - alpha) / a0;
  }
  float run(float x) {
    double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return float(y);
  }

 private:
  double b0_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

size_t frames(double seconds) { return size_t(seconds * kSr + 0.5); }

double decay(double t, double tau) { return t < 0 ? 0 : std::exp(-t / tau); }

// Linear attack, then exponential decay.
double strike(double t, double attack, double tau) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

// A tone made of harmonics (ratio, amplitude, decay) added into `buf` at `start` seconds.
// With `wrap` the tail continues from the start of the buffer (loops).
struct Partial {
  double ratio, amp, tau;
};
void addTone(std::vector<float>& buf, double start, double hz, double gain, double attack, double length,
             const std::vector<Partial>& partials, bool wrap = false) {
  size_t n = frames(length), s0 = frames(start);
  for (size_t i = 0; i < n; ++i) {
    size_t idx = s0 + i;
    if (idx >= buf.size()) {
      if (!wrap) break;
      idx %= buf.size();
    }
    double t = double(i) / kSr, v = 0;
    for (const auto& p : partials) v += p.amp * std::sin(2 * kPi * hz * p.ratio * t) * strike(t, attack, p.tau);
    // A short release at the end of the note keeps it from clicking off.
    double left = length - t;
    if (left < 0.01) v *= left / 0.01;
    buf[idx] += float(gain * v);
  }
}

// Crossfades the `fade` samples after the loop's end into its start, so the last sample flows
// into the first. `buf` holds loop + fade samples; the fade tail is cut off.
void closeLoop(std::vector<float>& buf, size_t loop) {
  size_t fade = buf.size() - loop;
  for (size_t i = 0; i < fade; ++i) {
    double w = double(i) / double(fade);
    // Equal-power: the mixed signals are unrelated noise.
    buf[i] = float(buf[i] * std::sin(w * kPi / 2) + buf[loop + i] * std::cos(w * kPi / 2));
  }
  buf.resize(loop);
}

// DC removed, (for one-shots) short fades at both ends, and scaled so that the peak reaches
// `peak` unless that would make the clip louder on average than kLoudest: dense sounds (a
// buzz) would otherwise drown the sparse ones (a click).
constexpr double kLoudest = 0.2;
void finish(std::vector<float>& buf, bool loop, float peak = 0.8f) {
  if (buf.empty()) return;
  double mean = 0;
  for (float v : buf) mean += v;
  mean /= double(buf.size());
  if (!loop) {
    // Remove the offset smoothly for one-shots (their ends fade to zero anyway).
    for (float& v : buf) v -= float(mean);
    size_t in = std::min(buf.size() / 4, frames(0.002));
    size_t out = std::min(buf.size() / 4, std::max(frames(0.015), buf.size() / 25));
    for (size_t i = 0; i < in; ++i) buf[i] *= float(double(i) / double(in));
    for (size_t i = 0; i < out; ++i) buf[buf.size() - 1 - i] *= float(double(i) / double(out));
  } else {
    for (float& v : buf) v -= float(mean);
  }
  float hi = 0;
  double energy = 0;
  for (float v : buf) {
    hi = std::max(hi, std::fabs(v));
    energy += double(v) * v;
  }
  if (hi <= 0) return;
  double rms = std::sqrt(energy / double(buf.size()));
  float gain = float(std::min(double(peak) / hi, kLoudest / rms));
  for (float& v : buf) v *= gain;
}

// ---------------------------------------------------------------- the sounds

std::vector<float> makeClick() {
  std::vector<float> b(frames(0.045));
  Noise n(11);
  OnePole hp(1500);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kSr;
    double tone = std::sin(2 * kPi * 2300 * t) * 0.8 + std::sin(2 * kPi * 3450 * t) * 0.3;
    b[i] = float(tone * strike(t, 0.0008, 0.005) + hp.high(n.next()) * 0.35 * decay(t, 0.0015));
  }
  finish(b, false);
  return b;
}

std::vector<float> makeThud() {
  std::vector<float> b(frames(0.38));
  Noise n(23);
  OnePole lp(280);
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kSr;
    double hz = 52 + 70 * decay(t, 0.03);
    phase += 2 * kPi * hz / kSr;
    double body = std::sin(phase) * strike(t, 0.002, 0.09);
    b[i] = float(body + lp.low(n.next()) * 1.6 * decay(t, 0.025));
  }
  finish(b, false);
  return b;
}

std::vector<float> makeMetalRing() {
  std::vector<float> b(frames(1.6));
  // Modes of a struck bar; the first is doubled slightly off to beat like real steel.
  addTone(b, 0, 620, 1.0, 0.001, 1.6,
          {{1.0, 1.0, 0.5}, {1.004, 0.5, 0.45}, {2.76, 0.6, 0.3}, {5.40, 0.35, 0.18}, {8.93, 0.2, 0.1}});
  Noise n(37);
  OnePole hp(4000);
  for (size_t i = 0; i < frames(0.02); ++i) b[i] += float(hp.high(n.next()) * 0.8 * decay(double(i) / kSr, 0.003));
  finish(b, false);
  return b;
}

std::vector<float> makeSizzle() {
  const size_t loop = frames(2.0), fade = frames(0.15);
  std::vector<float> b(loop + fade);
  Noise n(41), pops(43);
  OnePole hp(2800), lp(9000);
  BandPass crackle(5200, 2.5);
  double nextPop = 0, popAt = -1, popGain = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kSr;
    if (t >= nextPop) {
      popAt = t;
      popGain = pops.range(0.4, 1.2);
      nextPop = t - std::log(std::max(1e-6, pops.range(0, 1))) / 45.0;  // ~45 pops a second
    }
    double hiss = lp.low(hp.high(n.next())) * (0.35 + 0.08 * std::sin(2 * kPi * 1.5 * t));
    double pop = crackle.run(n.next()) * popGain * 1.6 * decay(t - popAt, 0.0025);
    b[i] = float(hiss + pop);
  }
  closeLoop(b, loop);
  finish(b, true);
  return b;
}

std::vector<float> makePour() {
  const size_t loop = frames(2.0), fade = frames(0.2);
  std::vector<float> b(loop + fade);
  Noise n(53), bub(59);
  OnePole lp(700), lp2(1800);
  double nextBubble = 0, bubbleAt = -1, bubbleHz = 300, bubbleLen = 0.04, bubblePhase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kSr;
    if (t >= nextBubble) {
      bubbleAt = t;
      bubbleHz = bub.range(220, 480);
      bubbleLen = bub.range(0.025, 0.06);
      bubblePhase = 0;
      nextBubble = t + bub.range(0.03, 0.11);
    }
    double rush = lp.low(n.next()) * 1.4 + lp2.low(n.next()) * 0.25;
    double u = t - bubbleAt, bubble = 0;
    if (u < bubbleLen) {
      // A bubble rises in pitch as it grows towards the surface.
      bubblePhase += 2 * kPi * bubbleHz * (1 + 1.5 * u / bubbleLen) / kSr;
      bubble = std::sin(bubblePhase) * std::sin(kPi * u / bubbleLen) * 0.35;
    }
    b[i] = float(rush + bubble);
  }
  closeLoop(b, loop);
  finish(b, true);
  return b;
}

std::vector<Partial> brass() {
  std::vector<Partial> p;
  for (int h = 1; h <= 8; ++h) p.push_back({double(h), 1.0 / h, 0.9 / (0.6 + 0.25 * h)});
  return p;
}

std::vector<float> makeFanfare() {
  std::vector<float> b(frames(1.9));
  const double notes[] = {523.25, 659.25, 783.99, 1046.50};
  for (int k = 0; k < 4; ++k) {
    double len = k < 3 ? 0.17 : 1.4;
    addTone(b, 0.15 * k, notes[k], k < 3 ? 0.8 : 1.0, 0.018, len, brass());
  }
  // Under the held top note, the chord fills in.
  addTone(b, 0.45, 523.25, 0.35, 0.04, 1.4, brass());
  addTone(b, 0.45, 783.99, 0.3, 0.04, 1.4, brass());
  finish(b, false);
  return b;
}

std::vector<float> makeMusicLoop() {
  // 120 beats a minute, four bars of four beats: C, A minor, F, G. Everything wraps around the
  // end of the buffer, so the loop has no seam.
  const double beat = 0.5;
  std::vector<float> b(frames(16 * beat));
  const double chords[4][3] = {{130.81, 164.81, 196.00},  // C3 E3 G3
                               {110.00, 130.81, 164.81},  // A2 C3 E3
                               {87.31, 110.00, 130.81},   // F2 A2 C3
                               {98.00, 123.47, 146.83}};  // G2 B2 D3
  const std::vector<Partial> pad = {{1, 1.0, 3.0}, {2, 0.3, 2.0}, {3, 0.1, 1.2}};
  const std::vector<Partial> pluck = {{1, 1.0, 0.35}, {2, 0.4, 0.2}, {3, 0.2, 0.12}, {4, 0.1, 0.08}};
  const std::vector<Partial> bass = {{1, 1.0, 0.6}, {2, 0.25, 0.3}};
  const int arp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
  for (int bar = 0; bar < 4; ++bar) {
    double t0 = bar * 4 * beat;
    for (double hz : chords[bar]) addTone(b, t0, hz * 2, 0.12, 0.35, 4 * beat + 0.3, pad, true);
    for (int e = 0; e < 8; ++e) addTone(b, t0 + e * beat / 2, chords[bar][arp[e]] * 4, 0.18, 0.004, 0.45, pluck, true);
    addTone(b, t0, chords[bar][0], 0.4, 0.01, 0.9, bass, true);
    addTone(b, t0 + 2 * beat, chords[bar][0], 0.3, 0.01, 0.9, bass, true);
  }
  // Background music sits well under the effects.
  finish(b, true, 0.35f);
  return b;
}

std::vector<float> makePageTurn() {
  std::vector<float> b(frames(0.45));
  Noise n(67);
  BandPass bp(2200, 0.7);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kSr;
    bp.tune(1600 + 2400 * (t / 0.45), 0.7);  // the swish brightens as the page flips over
    double env = t < 0.16 ? t / 0.16 : std::exp(-(t - 0.16) / 0.07);
    double flutter = 0.75 + 0.25 * std::sin(2 * kPi * 32 * t);
    b[i] = float(bp.run(n.next()) * env * flutter);
  }
  finish(b, false);
  return b;
}

std::vector<float> makeStoneBreak() {
  std::vector<float> b(frames(0.65));
  Noise n(71), grains(73);
  OnePole lp(3500);
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kSr;
    phase += 2 * kPi * (75 + 40 * decay(t, 0.02)) / kSr;
    b[i] = float(lp.low(n.next()) * 1.4 * decay(t, 0.012) + std::sin(phase) * 0.7 * strike(t, 0.002, 0.06));
  }
  // Debris: small chips bouncing, each fainter than the last.
  for (int g = 0; g < 14; ++g) {
    double at = 0.03 + grains.range(0, 0.5) * (0.3 + 0.7 * g / 14.0);
    BandPass chip(grains.range(1800, 5200), 4);
    double gain = 0.9 * (1.0 - g / 16.0);
    size_t s0 = frames(at);
    for (size_t i = 0; i < frames(0.03) && s0 + i < b.size(); ++i)
      b[s0 + i] += float(chip.run(n.next()) * gain * 3.0 * decay(double(i) / kSr, 0.004));
  }
  finish(b, false);
  return b;
}

std::vector<float> makeHit() {
  std::vector<float> b(frames(0.26));
  Noise n(79);
  OnePole lp(2000);
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kSr;
    phase += 2 * kPi * (48 + 100 * decay(t, 0.025)) / kSr;
    b[i] = float(std::sin(phase) * strike(t, 0.001, 0.05) + lp.low(n.next()) * 1.2 * decay(t, 0.008));
  }
  finish(b, false);
  return b;
}

std::vector<float> makeMudSquelch() {
  std::vector<float> b(frames(0.5));
  Noise n(83);
  OnePole lp(1500);
  BandPass wah(900, 6);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kSr;
    double sweep = t < 0.3 ? 900 - 650 * (t / 0.3) : 250 + 400 * ((t - 0.3) / 0.2);
    wah.tune(sweep, 6);
    double env = strike(t, 0.04, 0.12) + 0.6 * strike(t - 0.3, 0.02, 0.05);
    b[i] = float(wah.run(lp.low(n.next())) * env);
  }
  finish(b, false);
  return b;
}

std::vector<float> makeVictory() {
  std::vector<float> b(frames(2.3));
  const std::vector<Partial> bell = {{1, 1.0, 0.9}, {2, 0.5, 0.6}, {3, 0.25, 0.4}, {4.2, 0.15, 0.25}};
  const double notes[] = {392.00, 523.25, 659.25, 783.99, 1046.50};  // G4 C5 E5 G5 C6
  for (int k = 0; k < 5; ++k) addTone(b, 0.12 * k, notes[k], 0.7, 0.003, 2.3 - 0.12 * k, bell);
  for (double hz : {523.25, 659.25, 783.99}) addTone(b, 0.7, hz, 0.35, 0.01, 1.6, bell);
  finish(b, false);
  return b;
}

std::vector<float> makeLimitBuzz() {
  std::vector<float> b(frames(0.55));
  OnePole lp(2500);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kSr, env = 0;
    for (double s : {0.0, 0.28}) {
      double u = t - s;
      if (u >= 0 && u < 0.2) env = std::min({1.0, u / 0.005, (0.2 - u) / 0.005});
    }
    // A band-limited square: odd harmonics only.
    double sq = 0;
    for (int h = 1; h <= 15; h += 2) sq += std::sin(2 * kPi * 150 * h * t) / h;
    b[i] = lp.low(float(sq * env));
  }
  finish(b, false);
  return b;
}

struct Entry {
  std::string_view name;
  std::vector<float> (*make)();
  bool loops;
};

const std::vector<Entry>& table() {
  static const std::vector<Entry> t = {
      {"click", makeClick, false},
      {"thud", makeThud, false},
      {"metal-ring", makeMetalRing, false},
      {"sizzle", makeSizzle, true},
      {"pour", makePour, true},
      {"fanfare", makeFanfare, false},
      {"music-loop", makeMusicLoop, true},
      {"page-turn", makePageTurn, false},
      {"stone-break", makeStoneBreak, false},
      {"hit", makeHit, false},
      {"mud-squelch", makeMudSquelch, false},
      {"victory", makeVictory, false},
      {"limit-buzz", makeLimitBuzz, false},
  };
  return t;
}

const Entry* entry(std::string_view name) {
  for (const auto& e : table())
    if (e.name == name) return &e;
  return nullptr;
}

// ---------------------------------------------------------------- made once, in the background

// The game's sounds, in the order they are usually first heard: the menus' music and click
// first, so a worker that starts with the program has them before the first scene plays them.
constexpr std::string_view kFirstHeard[] = {"music-loop",  "click",      "thud",       "page-turn", "metal-ring",
                                            "stone-break", "sizzle",     "pour",       "hit",       "fanfare",
                                            "victory",     "limit-buzz", "mud-squelch"};

// Which build made a cached clip: any change to this file makes the cache start afresh.
constexpr std::string_view kRecipeStamp = __DATE__ " " __TIME__ " " __VERSION__;
constexpr char kCacheMagic[8] = {'E', 'F', 'S', 'O', 'U', 'N', 'D', '1'};
constexpr uint32_t kMostSamples = 120 * kSampleRate;

uint64_t fnv(const void* data, size_t bytes, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

struct CacheHeader {
  char magic[8];
  uint64_t stamp;
  uint64_t name;  // hash of the clip's name
  uint32_t sampleRate;
  uint32_t count;
  uint64_t checksum;  // of the samples' bytes
};

std::string cachePath(const std::string& folder, std::string_view name) {
  return folder + "/" + std::string(name) + ".pcm";
}

// A cached clip, taken only when every check holds (outside input: it may be damaged, old,
// someone else's, or not a file at all); otherwise nothing, and the clip is made afresh.
}  // namespace

bool loadCached(const std::string& folder, std::string_view name, std::vector<float>& out) {
  if (folder.empty()) return false;
  int fd = ::open(cachePath(folder, name).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  CacheHeader h{};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) >= sizeof h &&
            ::read(fd, &h, sizeof h) == ssize_t(sizeof h) && std::memcmp(h.magic, kCacheMagic, 8) == 0 &&
            h.stamp == fnv(kRecipeStamp.data(), kRecipeStamp.size()) && h.name == fnv(name.data(), name.size()) &&
            h.sampleRate == uint32_t(kSampleRate) && h.count > 0 && h.count <= kMostSamples &&
            uint64_t(st.st_size) == sizeof h + uint64_t(h.count) * sizeof(float);
  std::vector<float> samples;
  if (ok) {
    samples.resize(h.count);
    size_t want = samples.size() * sizeof(float), got = 0;
    auto* dst = reinterpret_cast<char*>(samples.data());
    while (got < want) {
      ssize_t n = ::read(fd, dst + got, want - got);
      if (n <= 0) break;
      got += size_t(n);
    }
    ok = got == want && fnv(samples.data(), want) == h.checksum &&
         std::all_of(samples.begin(), samples.end(), [](float v) { return std::isfinite(v) && std::fabs(v) <= 1.0f; });
  }
  ::close(fd);
  if (ok) out = std::move(samples);
  return ok;
}

// Written beside its final name and renamed over it: a reader sees the old file or the whole new
// one. Failing to write only costs the next start the synthesis.
void saveCached(const std::string& folder, std::string_view name, const std::vector<float>& samples) {
  if (folder.empty() || samples.empty() || samples.size() > kMostSamples) return;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  static std::atomic<unsigned> serial{0};
  std::string final = cachePath(folder, name);
  std::string temp = final + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  CacheHeader h{};
  std::memcpy(h.magic, kCacheMagic, 8);
  h.stamp = fnv(kRecipeStamp.data(), kRecipeStamp.size());
  h.name = fnv(name.data(), name.size());
  h.sampleRate = uint32_t(kSampleRate);
  h.count = uint32_t(samples.size());
  h.checksum = fnv(samples.data(), samples.size() * sizeof(float));
  bool ok = ::write(fd, &h, sizeof h) == ssize_t(sizeof h);
  const char* src = reinterpret_cast<const char*>(samples.data());
  size_t left = samples.size() * sizeof(float);
  while (ok && left > 0) {
    ssize_t n = ::write(fd, src, left);
    ok = n > 0;
    if (ok) {
      src += n;
      left -= size_t(n);
    }
  }
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), final.c_str()) != 0) std::remove(temp.c_str());
}

namespace {

// One clip of the table: handed out at once, its samples made by whichever comes first, the
// worker or a first play (which then waits for it).
class Slot final : public ClipMaker {
 public:
  explicit Slot(const Entry& e) : entry_(e), clip_(std::make_shared<AudioClip>()) {
    clip_->name = std::string(e.name);
    clip_->sampleRate = kSampleRate;
    clip_->maker = this;
  }
  [[nodiscard]] ClipPtr clip() const { return clip_; }

  void wait() const override {
    if (made_.load(std::memory_order_acquire)) return;
    make(true);
  }
  [[nodiscard]] bool made() const override { return made_.load(std::memory_order_acquire); }
  // Makes the samples unless someone is already at it; waits for them only when asked to.
  // Makes the samples unless someone is already at it; waits for them only when asked to.
  // Synthesis only: the disk is read and written by the thread that prepares and ends the
  // program, so its file activity stays in one thread's order (and the same from run to run).
  void make(bool wait) const {
    std::unique_lock<std::mutex> lock(mutex_);
    if (state_ == State::Making) {
      if (wait) done_.wait(lock, [&] { return state_ == State::Made; });
      return;
    }
    if (state_ == State::Made) return;
    state_ = State::Making;
    lock.unlock();
    std::vector<float> samples = entry_.make();
    lock.lock();
    clip_->samples = std::move(samples);
    fresh_ = true;
    state_ = State::Made;
    made_.store(true, std::memory_order_release);
    done_.notify_all();
  }
  // Takes the clip from the cache when it is there and sound (before any making starts).
  void takeCached(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Waiting) return;
    std::vector<float> samples;
    if (!loadCached(folder, entry_.name, samples)) return;
    clip_->samples = std::move(samples);
    state_ = State::Made;
    made_.store(true, std::memory_order_release);
  }
  // Keeps a clip made in this run for the next ones.
  void keepFresh(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Made || !fresh_) return;
    fresh_ = false;
    saveCached(folder, entry_.name, clip_->samples);
  }

 private:
  enum class State { Waiting, Making, Made };

  const Entry& entry_;
  std::shared_ptr<AudioClip> clip_;
  mutable std::mutex mutex_;
  mutable std::condition_variable done_;
  mutable State state_ = State::Waiting;
  mutable bool fresh_ = false;  // synthesized here, not yet in the cache
  mutable std::atomic<bool> made_{false};
};

// Lives for the whole process (never destroyed): a worker may still be reading it while the
// program exits.
std::vector<Slot*>& slots() {
  static std::vector<Slot*>* s = [] {
    auto* v = new std::vector<Slot*>;
    for (const Entry& e : table()) v->push_back(new Slot(e));
    return v;
  }();
  return *s;
}

Slot* slotFor(std::string_view name) {
  const auto& t = table();
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i].name == name) return slots()[i];
  return nullptr;
}

ClipPtr cached(std::string_view name) {
  Slot* s = slotFor(name);
  return s ? s->clip() : nullptr;
}

struct Worker {
  std::thread thread;
  std::string cacheFolder;  // read and written by the preparing thread only
};

Worker& worker() {
  static Worker* w = new Worker;
  return *w;
}

}  // namespace

ClipPtr synthesize(std::string_view name) {
  const Entry* e = entry(name);
  return e ? makeClip(std::string(name), e->make(), kSampleRate) : nullptr;
}

ClipPtr named(std::string_view name) { return cached(name); }

void prepare(const std::string& cacheFolder) {
  static std::once_flag started;
  std::call_once(started, [&] {
    Worker& w = worker();
    w.cacheFolder = cacheFolder;
    // What an earlier run of this build left is read now (milliseconds); the rest is made by
    // the worker, and kept for the next run when this one ends.
    if (!cacheFolder.empty())
      for (Slot* s : slots()) s->takeCached(cacheFolder);
    std::atexit([] {
      Worker& ending = worker();
      if (ending.thread.joinable()) ending.thread.join();
      if (!ending.cacheFolder.empty())
        for (Slot* s : slots()) s->keepFresh(ending.cacheFolder);
    });
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // No threads here: each clip is made the first time it plays.
#else
    try {
      w.thread = std::thread([] {
        for (std::string_view name : kFirstHeard)
          if (Slot* s = slotFor(name)) s->make(false);
      });
    } catch (const std::system_error&) {
      // No thread to be had: each clip is made the first time it plays.
    }
#endif
  });
}

void waitUntilAllMade() {
  for (Slot* s : slots()) s->wait();
}

const std::vector<std::string_view>& names() {
  static const std::vector<std::string_view> n = [] {
    std::vector<std::string_view> v;
    for (const auto& e : table()) v.push_back(e.name);
    return v;
  }();
  return n;
}

bool loops(std::string_view name) {
  const Entry* e = entry(name);
  return e && e->loops;
}

ClipPtr click() { return cached("click"); }
ClipPtr thud() { return cached("thud"); }
ClipPtr metalRing() { return cached("metal-ring"); }
ClipPtr sizzle() { return cached("sizzle"); }
ClipPtr pour() { return cached("pour"); }
ClipPtr fanfare() { return cached("fanfare"); }
ClipPtr musicLoop() { return cached("music-loop"); }
ClipPtr pageTurn() { return cached("page-turn"); }
ClipPtr stoneBreak() { return cached("stone-break"); }
ClipPtr hit() { return cached("hit"); }
ClipPtr mudSquelch() { return cached("mud-squelch"); }
ClipPtr victory() { return cached("victory"); }
ClipPtr limitBuzz() { return cached("limit-buzz"); }

}  // namespace ef::clips
