// Audio sources on the silent back end: playing in real time, the global and per-source pause,
// play-when-enabled, volumes, and what survives a scene load.
#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/silent_backend.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "tests/support/test_support.hpp"

using namespace ef;
using testing_support::WorldTest;

namespace {

// Runs sources against the world's own Audio service, which starts on the silent back end. That
// back end exposes its voices, so a test can check what a source reports against what is really
// held.
class AudioTest : public WorldTest {
 protected:
  Audio& audio = world.service<Audio>();
  // The cast is unchecked, so it holds only while no test of this fixture installs another kind of
  // back end. The test that switches back ends builds its own World.
  SilentBackend& silent() { return static_cast<SilentBackend&>(audio.backend()); }

  // The object's name matters, since playCount looks plays up by it. The source does not start by
  // itself; a test calls play() or sets playWhenEnabled.
  AudioSource* source(const char* name, ClipPtr clip, bool loop = false) {
    auto* s = world.createObject(name)->addComponent<AudioSource>();
    s->clip = std::move(clip);
    s->loop = loop;
    return s;
  }
};

// A clip of exactly `seconds` of a quiet tone.
ClipPtr tone(double seconds) {
  // At 1000 samples a second each sample is one millisecond, so tone(0.5) holds 500 samples.
  std::vector<float> s(size_t(seconds * 1000), 0.1f);
  return makeClip("tone", std::move(s), 1000);
}

}  // namespace

TEST_F(AudioTest, AOneShotPlaysForItsLengthInRealTimeEvenWhenTheGameIsFrozen) {
  EXPECT_STREQ(audio.backendName(), "silent");
  auto* s = source("StoneBreaker", tone(0.5));
  world.time().setTimeScale(0);
  s->play();
  EXPECT_TRUE(s->isPlaying());
  seconds(0.25);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.25, 0.02);
  // The total of 0.55 s is just past the clip's 0.5 s.
  seconds(0.3);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(silent().voices().size(), 0u) << "the finished voice is given back";
  EXPECT_EQ(audio.playCount("StoneBreaker"), 1);
}

TEST_F(AudioTest, LoopsKeepPlayingAndWrapUntilStopped) {
  auto* s = source("Melting", tone(0.4), true);
  s->play();
  seconds(1.0);
  EXPECT_TRUE(s->isPlaying());
  // One second is two full passes of 0.4 s plus 0.2 s.
  EXPECT_NEAR(s->time(), 0.2, 0.03);
  s->loop = false;  // picked up by the voice in the next frame
  // The loop was 0.2 s into its pass, so 0.3 s more carries it past the end, where it now stops.
  seconds(0.3);
  EXPECT_FALSE(s->isPlaying());
  s->loop = true;
  s->play();
  // No frame runs between play and stop, so stopping must take effect at once.
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(audio.playingCount(), 0);
}

TEST_F(AudioTest, GlobalPauseHoldsEveryVoiceAndNewOnesStartHeld) {
  auto* a = source("A", tone(0.5));
  auto* b = source("B", tone(0.5));
  a->play();
  seconds(0.1);
  audio.setPaused(true);
  // Started during the pause, the source gets a voice and counts as playing, but its position has
  // to stay at exactly zero.
  b->play();
  seconds(2.0);
  EXPECT_TRUE(audio.paused());
  EXPECT_TRUE(a->isPlaying()) << "held, not ended";
  EXPECT_TRUE(b->isPlaying());
  EXPECT_NEAR(a->time(), 0.1, 0.02);
  EXPECT_EQ(b->time(), 0.0);
  EXPECT_EQ(silent().audibleCount(), 0);
  audio.setPaused(false);
  EXPECT_EQ(silent().audibleCount(), 2);
  // Only time after the pause counts: A reaches 0.1 + 0.45 = 0.55 s and ends, while B is at 0.45 s
  // of its 0.5.
  seconds(0.45);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  seconds(0.1);
  EXPECT_FALSE(b->isPlaying());
}

TEST_F(AudioTest, PausingOneSourceHoldsItAloneAndItResumesWhereItWas) {
  auto* a = source("A", tone(0.5));
  auto* b = source("B", tone(0.5));
  a->play();
  b->play();
  seconds(0.2);
  a->pause();
  // A source paused on its own no longer reports playing, unlike one held by the global pause.
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(a->isPaused());
  seconds(0.5);
  EXPECT_FALSE(b->isPlaying());
  EXPECT_NEAR(a->time(), 0.2, 0.02);
  a->unPause();
  EXPECT_TRUE(a->isPlaying());
  // Resuming at 0.2 s leaves 0.3 s to play, so 0.35 s is enough to finish; it also shows that the
  // pause used up none of the clip.
  seconds(0.35);
  EXPECT_FALSE(a->isPlaying());
}

TEST_F(AudioTest, PlayRestartsFromTheBeginningAndVolumesReachTheVoice) {
  auto* s = source("Victory", tone(1.0));
  s->play();
  seconds(0.5);
  s->play();
  EXPECT_EQ(s->time(), 0.0);
  EXPECT_EQ(silent().voices().size(), 1u) << "one voice per source";
  s->volume = 0.25f;
  // The source's volume is a plain field, which the voice picks up in the next frame; the master
  // volume below reaches the back end without one.
  frames(1);
  EXPECT_FLOAT_EQ(silent().voices()[0].volume, 0.25f);
  audio.setVolume(0.5f);
  EXPECT_FLOAT_EQ(silent().masterVolume(), 0.5f);
  // Restarting a source that is already sounding counts as another play.
  EXPECT_EQ(audio.playCount("Victory"), 2);
}

// The player's music and effects volumes: each source plays at its own volume times its
// group's, and a change reaches the sounding voices by the next frame.
TEST_F(AudioTest, TheMusicAndEffectsVolumesScaleTheirOwnSourcesOnly) {
  auto* music = source("AudioSource", tone(2.0), true);
  music->group = AudioGroup::Music;
  // The group is left unset here; the checks below show that such a source follows the Effects
  // volume.
  auto* hit = source("Hit", tone(1.5));
  hit->volume = 0.8f;
  audio.setGroupVolume(AudioGroup::Effects, 0.5f);
  music->play();
  hit->play();
  // Finds the voice by its clip pointer, which works because each source has its own clip even
  // though both are called "tone". The -1 stands for no voice, so it cannot be mistaken for a
  // voice at volume zero.
  auto heard = [&](const AudioSource* src) {
    for (const auto& v : silent().voices())
      if (v.clip == src->clip) return v.volume;
    return -1.0f;
  };
  EXPECT_FLOAT_EQ(heard(music), 1.0f);
  // 0.8 of its own times 0.5 for the group.
  EXPECT_FLOAT_EQ(heard(hit), 0.4f);
  audio.setGroupVolume(AudioGroup::Music, 0.25f);
  audio.setGroupVolume(AudioGroup::Effects, 0);
  frames(1);
  EXPECT_FLOAT_EQ(heard(music), 0.25f);
  EXPECT_FLOAT_EQ(heard(hit), 0.0f);
  EXPECT_FLOAT_EQ(hit->volume, 0.8f) << "the source's own volume is the scene's";
  // A group volume above 1 is limited to 1.
  audio.setGroupVolume(AudioGroup::Music, 3);
  EXPECT_FLOAT_EQ(audio.groupVolume(AudioGroup::Music), 1.0f);
}

TEST_F(AudioTest, PlayWhenEnabledSwitchedOffSourcesAndMissingClips) {
  // Objects made during a build wake only at endBuild, so playWhenEnabled can still be set after
  // the component is added and take effect.
  world.beginBuild();
  auto* music = source("AudioSource", tone(8.0), true);
  music->playWhenEnabled = true;
  auto* idle = source("Pour", tone(2.0));
  world.endBuild();
  EXPECT_TRUE(music->isPlaying()) << "plays when it wakes";
  EXPECT_FALSE(idle->isPlaying());

  music->gameObject().setActive(false);
  EXPECT_FALSE(music->isPlaying()) << "switching the object off stops it";
  // Capturing starts here, before the two calls that are expected to warn.
  LogCapture log;
  music->play();
  EXPECT_FALSE(music->isPlaying());
  music->gameObject().setActive(true);
  EXPECT_TRUE(music->isPlaying()) << "enabled again, it plays again";

  auto* empty = source("Nothing", nullptr);
  empty->play();
  EXPECT_FALSE(empty->isPlaying());
  int warnings = 0;
  // Each comparison adds 1 or 0, which counts the warnings from the audio module alone.
  for (const auto& line : log.lines()) warnings += line.level == log::Level::Warn && line.module == "AUDIO";
  EXPECT_EQ(warnings, 2) << "one for playing while switched off, one for the missing clip";
}

TEST_F(AudioTest, SceneLoadsKeepThePauseAndTheKeptMusicAndFreeTheRest) {
  AudioSource* music = nullptr;
  AudioSource* sfx = nullptr;
  // The scene's function hands its sources out through the captured pointers. Only the music's
  // object is marked to be kept, so `sfx` must not be used once scene Two has loaded.
  world.scenes().setBuildList({{"One",
                                [&](World& w) {
                                  auto* m = w.createObject("Music");
                                  music = m->addComponent<AudioSource>();
                                  music->clip = tone(8.0);
                                  music->loop = true;
                                  w.keepAcrossLoads(m);
                                  sfx = w.createObject("Metal")->addComponent<AudioSource>();
                                  sfx->clip = tone(1.6);
                                }},
                               {"Two", [](World&) {}}});
  world.scenes().loadNow("One");
  music->play();
  sfx->play();
  audio.setPaused(true);
  EXPECT_EQ(silent().voices().size(), 2u);
  // Unlike loadNow, this load takes place during the following frames, hence the two frames before
  // the checks.
  world.scenes().load("Two");
  frames(2);
  EXPECT_EQ(world.scenes().activeName(), "Two");
  EXPECT_TRUE(audio.paused()) << "the global pause lives in the world";
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(silent().voices().size(), 1u) << "the destroyed source's voice is freed";
  audio.setPaused(false);
  EXPECT_EQ(silent().audibleCount(), 1);
}

TEST(AudioBackendSwitch, InstallingABackEndCarriesThePauseVolumeAndEverySoundingVoiceOver) {
  World world;
  auto& audio = world.service<Audio>();
  audio.setVolume(0.3f);
  auto source = [&](const char* name, double seconds, bool loop) {
    auto* src = world.createObject(name)->addComponent<AudioSource>();
    src->clip = makeClip(name, std::vector<float>(size_t(seconds * 1000), 0.1f), 1000);
    src->loop = loop;
    src->play();
    return src;
  };
  AudioSource* music = source("Music", 2.0, true);
  AudioSource* shot = source("Shot", 1.0, false);
  AudioSource* held = source("Held", 1.0, false);
  // This clip lasts only 0.1 s and is over before the switch, so it must not be given a voice on
  // the new back end.
  AudioSource* done = source("Done", 0.1, false);
  held->pause();
  for (int i = 0; i < 30; ++i) world.frame(1.0f / 60);  // half a second
  audio.setPaused(true);

  auto fresh = std::make_unique<SilentBackend>();
  // setBackend takes ownership, so a plain pointer is kept to look into the new back end
  // afterwards.
  SilentBackend* raw = fresh.get();
  audio.setBackend(std::move(fresh));
  EXPECT_TRUE(raw->allPaused());
  EXPECT_FLOAT_EQ(raw->masterVolume(), 0.3f);
  EXPECT_EQ(raw->voices().size(), 3u) << "the loop, the one-shot still sounding and the held one; not the finished";
  EXPECT_NEAR(music->time(), 0.5, 0.02) << "the loop goes on where it was";
  EXPECT_NEAR(shot->time(), 0.5, 0.02);
  EXPECT_TRUE(held->isPaused());
  EXPECT_FALSE(done->isPlaying());

  audio.setPaused(false);
  // The one-shot would reach 0.5 + 0.6 = 1.1 s, past its 1 s, while the 2 s loop is still in its
  // first pass.
  for (int i = 0; i < 36; ++i) world.frame(1.0f / 60);  // 0.6 s more: the one-shot ends
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), 1.1, 0.03);
  EXPECT_FALSE(shot->isPlaying());
  EXPECT_TRUE(held->isPaused());
  held->unPause();
  EXPECT_NEAR(held->time(), 0.0, 0.02) << "paused at its start, it starts there";
}
