#pragma once
// The game's sounds, synthesized in code (no asset files). Each is made once, on first use, and
// shared; every clip is deterministic, mono, 44.1 kHz, peak-normalised, and free of clicks at
// its ends. The looping ones (sizzle, pour, music loop) wrap seamlessly.
//
//   clips::click()        a soft UI tick
//   clips::thud()         a dull, heavy knock
//   clips::metalRing()    a hammer striking steel, ringing out
//   clips::sizzle()       molten metal hissing and crackling (loops)
//   clips::pour()         thick liquid metal pouring (loops)
//   clips::fanfare()      a short brass flourish
//   clips::musicLoop()    eight seconds of calm background music (loops)
//   clips::pageTurn()     a paper swish
//   clips::stoneBreak()   rock cracking, with debris
//   clips::hit()          a body blow
//   clips::mudSquelch()   a wet squelch
//   clips::victory()      a bright bell arpeggio
//   clips::limitBuzz()    two short buzzes: "not allowed"
//
//   clips::named("metal-ring")   by name (nullptr when unknown); clips::names() lists them
//   clips::loops(name)           whether the clip is made to loop
//   clips::synthesize(name)      a fresh, uncached copy

#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace ef::clips {

inline constexpr int kSampleRate = 44100;

ClipPtr click();
ClipPtr thud();
ClipPtr metalRing();
ClipPtr sizzle();
ClipPtr pour();
ClipPtr fanfare();
ClipPtr musicLoop();
ClipPtr pageTurn();
ClipPtr stoneBreak();
ClipPtr hit();
ClipPtr mudSquelch();
ClipPtr victory();
ClipPtr limitBuzz();

[[nodiscard]] ClipPtr named(std::string_view name);
[[nodiscard]] const std::vector<std::string_view>& names();
[[nodiscard]] bool loops(std::string_view name);
[[nodiscard]] ClipPtr synthesize(std::string_view name);

}  // namespace ef::clips
