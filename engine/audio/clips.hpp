#pragma once
// Clips synthesized in code (no asset files): a registry of names, each with the recipe that
// makes its samples (engine/audio/synth.hpp has the building blocks). The game adds its sounds
// at set-up; each is made once and shared, mono at kSampleRate.
//
// Handing a clip out never waits: its samples are made by a worker thread that prepare()
// starts (in the order the recipes were added, so add the first heard first), read back from
// the disk cache where an earlier run of this same build left them, or made when the clip
// first plays if the worker has not reached it yet (a back end waits in
// AudioClip::waitUntilMade()). So no scene load waits for a sound.
//
//   clips::add({name, make, loops, stamp})   a recipe; a name added again keeps the first
//   clips::named("metal-ring")   the shared clip (nullptr when unknown); clips::names() lists them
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

struct Recipe {
  std::string_view name;
  // The samples, the same on every call (they are cached on disk between runs).
  std::vector<float> (*make)() = nullptr;
  bool loops = false;
  // Changes whenever the recipe may have (the build time of its source file, say): the disk
  // cache gives a clip back only to a recipe of the same stamp.
  std::string_view stamp;
};

// Names a file in the cache folder, so: letters, digits, '-' and '_' only; false (and logged)
// for a bad name or an empty recipe.
bool add(const Recipe& recipe);

[[nodiscard]] ClipPtr named(std::string_view name);
[[nodiscard]] std::vector<std::string> names();
[[nodiscard]] bool loops(std::string_view name);
[[nodiscard]] ClipPtr synthesize(std::string_view name);
void prepare(const std::string& cacheFolder);
void waitUntilAllMade();
[[nodiscard]] bool loadCached(const std::string& folder, std::string_view name, std::vector<float>& out);
void saveCached(const std::string& folder, std::string_view name, const std::vector<float>& samples);

}  // namespace ef::clips
