/*
 * Plays clips through OpenAL, one source per voice. create() opens the default device and makes
 * its context current, which the later al calls rely on. start() waits for a clip's samples,
 * uploads them once as a buffer, puts that on a recycled or new source and returns an id. Later
 * calls look the voice up by id; an unknown one is ignored, or reads as inactive or at position
 * zero. A voice sounds only while neither its own hold nor the global pause applies, and stop()
 * frees its source for the next start().
 */
#include "engine/audio/openal/openal_backend.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "engine/core/log.hpp"

namespace ef {

namespace {
ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* ctx(void* p) { return static_cast<ALCcontext*>(p); }

// More sources than this are not worth asking for: the game never sounds that many at once.
constexpr size_t kMaxVoices = 64;

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The device-clock query of OpenAL Soft, looked up at run time (not every OpenAL has it).
using DeviceClockFn = void (*)(ALCdevice*, ALCenum, ALCsizei, int64_t*);
constexpr ALCenum kDeviceClock = 0x1600;

// Starts from AL_STOPPED because a failed query leaves the variable untouched, so a bad source
// reads as finished.
ALint sourceState(ALuint source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}
}  // namespace

std::unique_ptr<OpenALBackend> OpenALBackend::create() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    log::warn("AUDIO", "no OpenAL device could be opened; sound stays silent");
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  // A context that was made but could not be made current still has to be destroyed before the
  // device closes.
  if (!context || !alcMakeContextCurrent(context)) {
    log::warn("AUDIO", "no OpenAL context could be made; sound stays silent");
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  std::unique_ptr<OpenALBackend> b(new OpenALBackend());
  b->device_ = device;
  b->context_ = context;
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  b->deviceName_ = name ? name : "";
  if (alcIsExtensionPresent(device, "ALC_SOFT_device_clock"))
    b->deviceClock_ = alcGetProcAddress(device, "alcGetInteger64vSOFT");
  b->openedAt_ = steadySeconds();
  // Sounds are not placed in space: the listener sits at the origin, sources on top of it.
  alListener3f(AL_POSITION, 0, 0, 0);
  alListenerf(AL_GAIN, 1.0f);
  log::info("AUDIO", "OpenAL device \"", b->deviceName_, "\"");
  return b;
}

// Sources go before buffers, since OpenAL refuses to delete a buffer still attached to a source.
// The context must be current for those deletions and released before it is destroyed.
OpenALBackend::~OpenALBackend() {
  alcMakeContextCurrent(ctx(context_));
  for (auto& [id, v] : voices_) {
    alSourceStop(v.source);
    freeSources_.push_back(v.source);
  }
  voices_.clear();
  for (ALuint s : freeSources_) alDeleteSources(1, &s);
  freeSources_.clear();
  for (auto& [clip, buf] : buffers_) {
    ALuint id = buf.id;
    alDeleteBuffers(1, &id);
  }
  buffers_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(ctx(context_));
  alcCloseDevice(dev(device_));
}

// Uploads are keyed by the clip's address, so replaying a clip reuses its buffer. Returns 0 on
// failure and stores nothing, so a later start tries again.
unsigned OpenALBackend::bufferFor(const ClipPtr& clip) {
  auto it = buffers_.find(clip.get());
  if (it != buffers_.end()) return it->second.id;
  // 16-bit samples: every OpenAL implementation takes them (float needs an extension).
  std::vector<int16_t> pcm(clip->samples.size());
  // Full scale maps to 32767 on both sides: 1.0 gives 32767, -1.0 gives -32767, 0.5 gives 16384.
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = int16_t(std::lround(std::clamp(clip->samples[i], -1.0f, 1.0f) * 32767.0f));
  // Clears any older error, so the checks below report only these calls.
  alGetError();
  ALuint id = 0;
  alGenBuffers(1, &id);
  if (alGetError() != AL_NO_ERROR) return 0;
  alBufferData(id, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), clip->sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &id);
    log::warn("AUDIO", "OpenAL refused the clip \"", clip->name, "\"");
    return 0;
  }
  buffers_.emplace(clip.get(), Buffer{clip, id});
  return id;
}

unsigned OpenALBackend::takeSource() {
  if (!freeSources_.empty()) {
    ALuint s = freeSources_.back();
    freeSources_.pop_back();
    return s;
  }
  // With the free list empty, every source made belongs to a voice, so this count caps the total.
  if (voices_.size() >= kMaxVoices) return 0;
  alGetError();
  ALuint s = 0;
  alGenSources(1, &s);
  if (alGetError() != AL_NO_ERROR) return 0;
  alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(s, AL_POSITION, 0, 0, 0);
  return s;
}

VoiceId OpenALBackend::start(const ClipPtr& clip, float volume, bool loop, bool held) {
  if (!clip) return 0;
  clip->waitUntilMade();
  if (clip->samples.empty()) return 0;
  ALuint buffer = bufferFor(clip);
  if (!buffer) return 0;
  ALuint source = takeSource();
  if (!source) {
    if (!sourceLimitLogged_) {
      sourceLimitLogged_ = true;
      log::warn("AUDIO", "out of OpenAL sources; further sounds are dropped while ", voices_.size(), " play");
    }
    return 0;
  }
  alSourcei(source, AL_BUFFER, ALint(buffer));
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(source, AL_GAIN, volume);
  // A recycled source is still AL_STOPPED. Rewinding makes it AL_INITIAL; otherwise a voice
  // started held would look finished to active() and be skipped by resume().
  alSourceRewind(source);
  VoiceId id = next_++;
  // 0 means "no voice", so the counter skips it when it wraps.
  if (next_ == 0) next_ = 1;
  Voice v{source, held};
  voices_.emplace(id, v);
  // Under the global pause a new voice waits at its start (it stays in the initial state).
  if (!held && !allPaused_) alSourcePlay(source);
  return id;
}

const OpenALBackend::Voice* OpenALBackend::find(VoiceId v) const {
  auto it = voices_.find(v);
  return it == voices_.end() ? nullptr : &it->second;
}

void OpenALBackend::stop(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  ALuint s = it->second.source;
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, 0);
  freeSources_.push_back(s);
  voices_.erase(it);
}

void OpenALBackend::setVolume(VoiceId voice, float volume) {
  if (const Voice* v = find(voice)) alSourcef(v->source, AL_GAIN, volume);
}

void OpenALBackend::setLoop(VoiceId voice, bool loop) {
  if (const Voice* v = find(voice)) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

// Both the hold and the global pause must be off. A stopped source is left alone, so a sound that
// has ended does not start over.
void OpenALBackend::resume(const Voice& v) {
  if (v.held || allPaused_) return;
  ALint state = sourceState(v.source);
  if (state == AL_PAUSED || state == AL_INITIAL) alSourcePlay(v.source);
}

void OpenALBackend::setHeld(VoiceId voice, bool held) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || it->second.held == held) return;
  it->second.held = held;
  if (held) {
    // Only a playing source is paused; one still at its start or already finished keeps its state.
    if (sourceState(it->second.source) == AL_PLAYING) alSourcePause(it->second.source);
  } else {
    resume(it->second);
  }
}

void OpenALBackend::setAllPaused(bool paused) {
  if (allPaused_ == paused) return;
  // Set before the loop because resume() reads it. Voices held individually stay silent when the
  // global pause lifts.
  allPaused_ = paused;
  for (auto& [id, v] : voices_) {
    if (paused) {
      if (sourceState(v.source) == AL_PLAYING) alSourcePause(v.source);
    } else {
      resume(v);
    }
  }
}

void OpenALBackend::setMasterVolume(float volume) { alListenerf(AL_GAIN, volume); }

bool OpenALBackend::active(VoiceId voice) const {
  const Voice* v = find(voice);
  if (!v) return false;
  // A voice waiting at its start (held or paused before it began) counts as sounding.
  return sourceState(v->source) != AL_STOPPED;
}

void OpenALBackend::seek(VoiceId voice, double seconds) {
  const Voice* v = find(voice);
  if (!v) return;
  // An offset set before the voice plays applies when it starts.
  alSourcef(v->source, AL_SEC_OFFSET, ALfloat(std::max(0.0, seconds)));
}

// Seconds as a double: 1,500,000,000 ns from the device reads as 1.5. Without the device clock,
// time counts from when the backend opened.
double OpenALBackend::clock() const {
  if (deviceClock_) {
    int64_t ns = 0;
    reinterpret_cast<DeviceClockFn>(deviceClock_)(dev(device_), kDeviceClock, 1, &ns);
    return double(ns) * 1e-9;
  }
  return steadySeconds() - openedAt_;
}

// Offset within the clip, so for a looping voice it falls back towards 0 on each pass.
double OpenALBackend::position(VoiceId voice) const {
  const Voice* v = find(voice);
  if (!v) return 0;
  ALfloat sec = 0;
  alGetSourcef(v->source, AL_SEC_OFFSET, &sec);
  return sec;
}

}  // namespace ef
