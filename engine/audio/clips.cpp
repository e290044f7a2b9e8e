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
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "engine/core/log.hpp"

namespace ef::clips {

namespace {

// Which build of the cache code wrote a cached clip; each recipe adds its own stamp.
constexpr std::string_view kCacheStamp = __DATE__ " " __TIME__ " " __VERSION__;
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

bool validName(std::string_view name) {
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// ---------------------------------------------------------------- the registry

// One recipe: its clip handed out at once, its samples made by whichever comes first, the
// worker or a first play (which then waits for it).
class Slot final : public ClipMaker {
 public:
  explicit Slot(const Recipe& r)
      : name_(r.name),
        make_(r.make),
        loops_(r.loops),
        stamp_(fnv(r.stamp.data(), r.stamp.size(), fnv(kCacheStamp.data(), kCacheStamp.size()))),
        clip_(std::make_shared<AudioClip>()) {
    clip_->name = name_;
    clip_->sampleRate = kSampleRate;
    clip_->maker = this;
  }
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] bool loops() const { return loops_; }
  [[nodiscard]] uint64_t stamp() const { return stamp_; }
  [[nodiscard]] ClipPtr clip() const { return clip_; }
  [[nodiscard]] std::vector<float> synthesize() const { return make_(); }

  void wait() const override {
    if (made_.load(std::memory_order_acquire)) return;
    make(true);
  }
  [[nodiscard]] bool made() const override { return made_.load(std::memory_order_acquire); }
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
    std::vector<float> samples = make_();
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
    if (!loadCached(folder, name_, samples)) return;
    clip_->samples = std::move(samples);
    state_ = State::Made;
    made_.store(true, std::memory_order_release);
  }
  // Keeps a clip made in this run for the next ones.
  void keepFresh(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Made || !fresh_) return;
    fresh_ = false;
    saveCached(folder, name_, clip_->samples);
  }

 private:
  enum class State { Waiting, Making, Made };

  const std::string name_;
  std::vector<float> (*const make_)();
  const bool loops_;
  const uint64_t stamp_;
  std::shared_ptr<AudioClip> clip_;
  mutable std::mutex mutex_;
  mutable std::condition_variable done_;
  mutable State state_ = State::Waiting;
  mutable bool fresh_ = false;  // synthesized here, not yet in the cache
  mutable std::atomic<bool> made_{false};
};

// Lives for the whole process (never destroyed): a worker may still be reading it while the
// program exits. Slots are never removed, so a pointer to one stays good.
struct Registry {
  mutable std::mutex mutex;
  std::vector<Slot*> slots;  // in the order added
  std::thread worker;
  std::string cacheFolder;  // read and written by the preparing thread only
  bool prepared = false;
};

Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

Slot* slotFor(std::string_view name) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (Slot* s : r.slots)
    if (s->name() == name) return s;
  return nullptr;
}

std::vector<Slot*> allSlots() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.slots;
}

}  // namespace

bool add(const Recipe& recipe) {
  if (!validName(recipe.name) || !recipe.make) {
    log::error("AUDIO", "clip '", recipe.name, "' not added: ", recipe.make ? "a bad name" : "no recipe");
    return false;
  }
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (Slot* s : r.slots)
    if (s->name() == recipe.name) return true;
  // One added after prepare() is made when it first plays (the worker has its list) and kept in
  // the cache at the end like the others.
  r.slots.push_back(new Slot(recipe));
  return true;
}

// A cached clip, taken only when every check holds (outside input: it may be damaged, old,
// someone else's, or not a file at all); otherwise nothing, and the clip is made afresh.
bool loadCached(const std::string& folder, std::string_view name, std::vector<float>& out) {
  const Slot* slot = slotFor(name);
  if (folder.empty() || !slot) return false;
  int fd = ::open(cachePath(folder, name).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  CacheHeader h{};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) >= sizeof h &&
            ::read(fd, &h, sizeof h) == ssize_t(sizeof h) && std::memcmp(h.magic, kCacheMagic, 8) == 0 &&
            h.stamp == slot->stamp() && h.name == fnv(name.data(), name.size()) &&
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
  const Slot* slot = slotFor(name);
  if (folder.empty() || !slot || samples.empty() || samples.size() > kMostSamples) return;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  static std::atomic<unsigned> serial{0};
  std::string final = cachePath(folder, name);
  std::string temp = final + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  CacheHeader h{};
  std::memcpy(h.magic, kCacheMagic, 8);
  h.stamp = slot->stamp();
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

ClipPtr synthesize(std::string_view name) {
  const Slot* s = slotFor(name);
  return s ? makeClip(s->name(), s->synthesize(), kSampleRate) : nullptr;
}

ClipPtr named(std::string_view name) {
  const Slot* s = slotFor(name);
  return s ? s->clip() : nullptr;
}

void prepare(const std::string& cacheFolder) {
  static std::once_flag started;
  std::call_once(started, [&] {
    Registry& r = registry();
    r.cacheFolder = cacheFolder;
    std::vector<Slot*> slots = allSlots();
    // What an earlier run of this build left is read now (milliseconds); the rest is made by
    // the worker, and kept for the next run when this one ends.
    if (!cacheFolder.empty())
      for (Slot* s : slots) s->takeCached(cacheFolder);
    std::atexit([] {
      Registry& ending = registry();
      if (ending.worker.joinable()) ending.worker.join();
      if (!ending.cacheFolder.empty())
        for (Slot* s : allSlots()) s->keepFresh(ending.cacheFolder);
    });
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // No threads here: each clip is made the first time it plays.
#else
    try {
      r.worker = std::thread([slots] {
        for (Slot* s : slots) s->make(false);
      });
    } catch (const std::system_error&) {
      // No thread to be had: each clip is made the first time it plays.
    }
#endif
  });
}

void waitUntilAllMade() {
  for (Slot* s : allSlots()) s->wait();
}

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const Slot* s : allSlots()) out.push_back(s->name());
  return out;
}

bool loops(std::string_view name) {
  const Slot* s = slotFor(name);
  return s && s->loops();
}

}  // namespace ef::clips
