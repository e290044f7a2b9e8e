#pragma once
// The game's sounds, synthesized in code (no asset files). Each is made once and shared; every
// clip is deterministic, mono, 44.1 kHz, peak-normalised, and free of clicks at its ends. The
// looping ones (sizzle, pour, music loop) wrap seamlessly.
//
// Handing a clip out never waits: its samples are made by a worker thread that prepare()
// starts (the menus' sounds first), read back from the disk cache where an earlier run of this
// same build left them, or made when the clip first plays if the worker has not reached it yet
// (a back end waits in AudioClip::waitUntilMade()). So no scene load waits for a sound.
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
//   clips::synthesize(name)      a fresh, uncached copy, made now
//   clips::prepare(folder)       once a process: take what the disk cache in `folder` holds
//                                ("" keeps none; a cached clip is used only when it passes every
//                                check), start making the rest in the background, and keep what
//                                was made in the cache when the program ends
//   clips::waitUntilAllMade()    every clip's samples made (tests)
//   clips::loadCached(folder, name, samples) / saveCached(folder, name, samples)
//                                one clip of the disk cache (folder/NAME.pcm): load refuses
//                                anything that is not a whole, undamaged file this build wrote

#include <string>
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
void prepare(const std::string& cacheFolder);
void waitUntilAllMade();
[[nodiscard]] bool loadCached(const std::string& folder, std::string_view name, std::vector<float>& out);
void saveCached(const std::string& folder, std::string_view name, const std::vector<float>& samples);

}  // namespace ef::clips
