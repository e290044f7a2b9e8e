#include "game/fx/sounds.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/synth.hpp"

namespace game::sounds {

namespace {

using namespace ef::synth;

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

std::vector<float> makeFireCrackle() {
  // A fire in a furnace mouth: a low roar that breathes, a soft hiss, and crackles (a few
  // sharp ones, many small).
  const size_t loop = frames(4.0), fade = frames(0.25);
  std::vector<float> b(loop + fade);
  Noise n(89), pops(97);
  OnePole roar(180), roar2(420), hiss(5000);
  BandPass snap(2600, 1.8);
  double nextPop = 0, popAt = -1, popGain = 0, popTau = 0.004;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kSr;
    if (t >= nextPop) {
      popAt = t;
      bool big = pops.range(0, 1) < 0.2;
      popGain = big ? pops.range(1.6, 2.6) : pops.range(0.3, 0.9);
      popTau = big ? 0.007 : 0.0025;
      snap.tune(pops.range(1400, 4200), 1.8);
      nextPop = t - std::log(std::max(1e-6, pops.range(0, 1))) / 14.0;  // ~14 a second
    }
    double breath = 0.75 + 0.25 * std::sin(2 * kPi * 0.5 * t) + 0.1 * std::sin(2 * kPi * 1.25 * t + 1.0);
    double low = (roar.low(n.next()) * 2.2 + roar2.low(n.next()) * 0.6) * breath;
    double air = hiss.high(n.next()) * 0.05;
    double crack = snap.run(n.next()) * popGain * decay(t - popAt, popTau);
    b[i] = float(low + air + crack);
  }
  closeLoop(b, loop);
  finish(b, true, 0.6f);
  return b;
}

std::vector<float> makeSea() {
  // Waves on a lake shore: a wash of low noise that swells and draws back, each wave its own
  // length, over a faint steady surf.
  const size_t loop = frames(8.0), fade = frames(0.5);
  std::vector<float> b(loop + fade);
  Noise n(101), waves(103);
  OnePole body(650), surf(2400);
  double waveAt = 0, waveLen = 2.0;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kSr;
    if (t >= waveAt + waveLen) {
      waveAt += waveLen;
      waveLen = waves.range(1.6, 2.4);
    }
    double u = (t - waveAt) / waveLen;
    double swell = std::pow(std::sin(kPi * u), 2.0) * 0.85 + 0.15;
    b[i] = float(body.low(n.next()) * 1.8 * swell + surf.low(n.next()) * 0.12);
  }
  closeLoop(b, loop);
  finish(b, true, 0.5f);
  return b;
}

std::vector<float> makeWind() {
  // Wind over open water: a band of noise whose pitch and strength drift in slow gusts.
  const size_t loop = frames(8.0), fade = frames(0.5);
  std::vector<float> b(loop + fade);
  Noise n(107);
  BandPass band(500, 1.2);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = double(i) / kSr;
    double gust = 0.55 + 0.3 * std::sin(2 * kPi * t / 8.0) + 0.15 * std::sin(2 * kPi * t / 2.0 + 0.7);
    if (i % 32 == 0) band.tune(380 + 320 * gust, 1.2);
    b[i] = float(band.run(n.next()) * gust);
  }
  closeLoop(b, loop);
  finish(b, true, 0.45f);
  return b;
}

std::vector<float> makeCoin() {
  // Two coins landing on a counter: bright, short rings, the second a little higher.
  std::vector<float> b(frames(0.6));
  const std::vector<Partial> ring = {{1, 1.0, 0.12}, {1.5, 0.6, 0.08}, {2.76, 0.35, 0.05}};
  addTone(b, 0.0, 2093.0, 0.8, 0.001, 0.5, ring);
  addTone(b, 0.075, 2637.0, 0.7, 0.001, 0.5, ring);
  finish(b, false);
  return b;
}

// In the order they are usually first heard, which is the order they are made in: the menus'
// music and click first, so a worker that starts with the program has them before the first
// scene plays them. Any change to this file makes the disk cache start afresh.
constexpr std::string_view kStamp = __DATE__ " " __TIME__;
const ef::clips::Recipe kRecipes[] = {
    {"music-loop", makeMusicLoop, true, kStamp},
    {"click", makeClick, false, kStamp},
    {"thud", makeThud, false, kStamp},
    {"page-turn", makePageTurn, false, kStamp},
    {"metal-ring", makeMetalRing, false, kStamp},
    {"stone-break", makeStoneBreak, false, kStamp},
    {"sizzle", makeSizzle, true, kStamp},
    {"pour", makePour, true, kStamp},
    {"hit", makeHit, false, kStamp},
    {"fanfare", makeFanfare, false, kStamp},
    {"victory", makeVictory, false, kStamp},
    {"limit-buzz", makeLimitBuzz, false, kStamp},
    {"mud-squelch", makeMudSquelch, false, kStamp},
    {"fire-crackle", makeFireCrackle, true, kStamp},
    {"sea", makeSea, true, kStamp},
    {"wind", makeWind, true, kStamp},
    {"coin", makeCoin, false, kStamp},
};

ef::ClipPtr named(std::string_view name) {
  registerAll();
  return ef::clips::named(name);
}

}  // namespace

void registerAll() {
  static const bool added = [] {
    for (const ef::clips::Recipe& r : kRecipes) ef::clips::add(r);
    return true;
  }();
  (void)added;
}

ef::ClipPtr click() { return named("click"); }
ef::ClipPtr thud() { return named("thud"); }
ef::ClipPtr metalRing() { return named("metal-ring"); }
ef::ClipPtr sizzle() { return named("sizzle"); }
ef::ClipPtr pour() { return named("pour"); }
ef::ClipPtr fanfare() { return named("fanfare"); }
ef::ClipPtr musicLoop() { return named("music-loop"); }
ef::ClipPtr pageTurn() { return named("page-turn"); }
ef::ClipPtr stoneBreak() { return named("stone-break"); }
ef::ClipPtr hit() { return named("hit"); }
ef::ClipPtr mudSquelch() { return named("mud-squelch"); }
ef::ClipPtr victory() { return named("victory"); }
ef::ClipPtr limitBuzz() { return named("limit-buzz"); }
ef::ClipPtr fireCrackle() { return named("fire-crackle"); }
ef::ClipPtr sea() { return named("sea"); }
ef::ClipPtr wind() { return named("wind"); }
ef::ClipPtr coin() { return named("coin"); }

}  // namespace game::sounds
