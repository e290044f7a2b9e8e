/*
 * Reads and writes the numbered slot files, and lets what a read finds decide whether a write may
 * follow. Reads go through readSlot(), which sorts the result into one of four states and marks a
 * slot whose file could not be read. claimFree() and SaveSword() check that mark first, then read
 * the file afresh, and move damaged bytes aside before the slot is used. The marks, the
 * reservations and the player's notice live in one session object, so they last as long as the
 * world that holds it.
 */
#include "game/forge/sword_slots.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/data_folder.hpp"
#include "engine/platform/durable_file.hpp"

namespace {

constexpr const char* kLog = "SAVE";

// What this session has learnt about the slots: which could not be read (never written until
// the game starts again) and whether the player has been told.
class SlotSession : public ef::Subsystem {
 public:
  // Indexed by slot number, so entry 0 is unused. readSlot() sets an entry and nothing here clears
  // it.
  std::array<bool, sword_record::kSlotCount + 1> unknown{};
  // Slots that claimFree() must refuse, set and cleared through reserve().
  std::array<bool, sword_record::kSlotCount + 1> reserved{};
  bool noticeDue = false;
  bool noticeTaken = false;
};

SlotSession& session() {
  static SlotSession none;  // no world: nothing to remember
  ef::World* w = ef::currentWorld();
  return w ? w->service<SlotSession>() : none;
}

bool inRange(int num) { return num >= 1 && num <= sword_record::kSlotCount; }

bool validSlot(int num) {
  if (inRange(num)) return true;
  ef::log::error(kLog, "no sword slot ", num, " (slots are 1 to ", sword_record::kSlotCount, ")");
  return false;
}

std::string dataFolder() {
  ef::World* w = ef::currentWorld();
  return w ? w->service<ef::DataFolder>().path().string() : std::string();
}

SlotRead readPath(const std::string& path) {
  SlotRead r;
  std::string bytes;
  int err = ef::durable::readFile(path, bytes, sword_record::kMaxBytes);
  // Only ENOENT means that there is no file. Any other error leaves the content unknown, and
  // treating it as missing would let a new record replace a sword.
  if (err == ENOENT) return r;  // Missing
  if (err != 0) {
    r.state = SlotRead::State::Unreadable;
    r.why = ef::durable::describe(err);
    return r;
  }
  // Too many bytes is still an answer from the file, so it counts as damaged and can be moved
  // aside, unlike a failed read.
  if (bytes.size() > sword_record::kMaxBytes) {
    r.state = SlotRead::State::Damaged;
    r.why = "too large for a sword record";
    return r;
  }
  auto status = sword_record::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), r.record);
  if (status == sword_record::DecodeStatus::Ok) {
    r.state = SlotRead::State::Record;
    return r;
  }
  // Whatever decode() left in the record is dropped, so a damaged slot carries only default
  // values.
  r.record = SwordData{};
  r.state = SlotRead::State::Damaged;
  r.otherType = status == sword_record::DecodeStatus::OtherType;
  r.why = sword_record::describe(status);
  return r;
}

// A damaged slot file is kept beside, never overwritten: it may be all that is left of a sword.
// True when it is out of the way.
bool keepAside(const std::string& path) {
  std::filesystem::path kept;
  if (int err = ef::durable::moveAside(path, ".corrupt", &kept); err != 0) {
    ef::log::error(kLog, "cannot keep the damaged save file ", path, " aside (", ef::durable::describe(err),
                   "); its slot counts as taken and is not written");
    return false;
  }
  ef::log::warn(kLog, "kept the damaged save file ", path, " as ", kept.string());
  return true;
}

// True means that the new record is in place, even if syncing the folder failed; false would tell
// the caller that the old one still stands.
bool writeSlot(const std::string& path, const std::vector<uint8_t>& bytes) {
  ef::durable::WriteResult r =
      ef::durable::replaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (r.ok()) return true;
  if (r.replaced) {
    // The record is in place; only the folder's own entry may not have reached the disk yet.
    ef::log::warn(kLog, "save file ", path, " written, but its folder could not be synced (",
                  ef::durable::describe(r.err), "): a crash now could bring the old record back");
    return true;
  }
  ef::log::error(kLog, "cannot write save file ", path, ": ", ef::durable::describe(r.err));
  return false;
}

}  // namespace

// Does not check the range: slot 7 gives "/sword.dat7" after the folder, and 0 would give a name
// too. Callers check the number.
std::string SaveData::slotPath(int num) {
  std::string folder = dataFolder();
  if (folder.empty()) return {};
  return folder + "/sword.dat" + std::to_string(num);
}

// A bad number or a missing data folder also reads as Unreadable, but marks no slot and raises no
// notice, since no file was tried.
SlotRead SaveData::readSlot(int num) {
  SlotRead r;
  if (!inRange(num)) {
    r.state = SlotRead::State::Unreadable;
    r.why = "no such slot";
    return r;
  }
  std::string path = slotPath(num);
  if (path.empty()) {
    r.state = SlotRead::State::Unreadable;
    r.why = "no data folder";
    return r;
  }
  r = readPath(path);
  if (r.state == SlotRead::State::Unreadable) {
    SlotSession& s = session();
    // Only a slot's first failure is logged and raises the notice. A later read may succeed and
    // return its record, yet the mark stays, which is why writers ask unknown() as well.
    if (!s.unknown[size_t(num)]) {
      s.unknown[size_t(num)] = true;
      s.noticeDue = true;
      ef::log::error(kLog, "Save file ", path, " cannot be read (", r.why,
                     "); it is left as it is and its slot is not written until the game starts again");
    }
  }
  return r;
}

bool SaveData::unknown(int num) { return inRange(num) && session().unknown[size_t(num)]; }

bool SaveData::takeUnreadableNotice() {
  SlotSession& s = session();
  // If another slot fails after the notice was taken, noticeDue is set again, but noticeTaken
  // keeps the player from being told twice.
  if (!s.noticeDue || s.noticeTaken) return false;
  s.noticeTaken = true;
  return true;
}

// Holds back claimFree() only. SaveSword() does not look at it, so a reserved slot can still be
// given its empty record.
void SaveData::reserve(int num, bool on) {
  if (inRange(num)) session().reserved[size_t(num)] = on;
}

// Can change the disk: a damaged file is moved aside here, and the slot then reads as missing. The
// unknown mark is tested before the read, because a read that now succeeds must not free the slot.
bool SaveData::claimFree(int num) {
  if (!inRange(num) || unknown(num) || session().reserved[size_t(num)]) return false;
  SlotRead r = readSlot(num);
  if (r.free()) return true;
  if (r.state != SlotRead::State::Damaged) return false;  // a sword, or unknown now
  return keepAside(slotPath(num));
}

// Replaces a full record without asking; a caller with a new sword must get true from claimFree()
// first. The record is proved readable before any file is touched, so a refused one leaves even a
// damaged file where it was.
bool SaveData::SaveSword(const SwordData& record, int num) {
  if (!validSlot(num)) return false;
  std::string folder = dataFolder();
  if (folder.empty()) {
    ef::log::error(kLog, "no data folder: sword slot ", num, " not saved");
    return false;
  }
  std::string path = folder + "/sword.dat" + std::to_string(num);
  // Never write what the reader would refuse: the slot would read as damaged and be reused.
  std::vector<uint8_t> bytes = sword_record::encode(record);
  SwordData check;
  auto status = sword_record::decode(bytes.data(), bytes.size(), check);
  if (bytes.size() > sword_record::kMaxBytes || status != sword_record::DecodeStatus::Ok) {
    ef::log::error(kLog, "sword slot ", num, " not saved: its record (", bytes.size(), " bytes, ",
                   bytes.size() > sword_record::kMaxBytes ? "too large" : sword_record::describe(status),
                   ") could not be read back; the old file is kept");
    return false;
  }
  if (unknown(num)) {
    ef::log::error(kLog, "sword slot ", num, " not saved: its file could not be read in this session");
    return false;
  }
  // The file may have changed or become unreadable since it was last read, so its state now
  // decides.
  SlotRead now = readSlot(num);
  if (now.state == SlotRead::State::Unreadable) {
    ef::log::error(kLog, "sword slot ", num, " not saved: its file cannot be read now");
    return false;
  }
  // Has to come before the write, which would replace the damaged bytes.
  if (now.state == SlotRead::State::Damaged && !keepAside(path)) return false;
  return writeSlot(path, bytes);
}

int SaveData::removeStaleTemps() {
  std::string folder = dataFolder();
  if (folder.empty()) return 0;
  return ef::durable::removeStaleTemps(folder, [](std::string_view name) {
    if (name == kSaleFileName) return true;
    constexpr std::string_view kSlot = "sword.dat";
    if (name.substr(0, kSlot.size()) != kSlot) return false;
    std::string_view digits = name.substr(kSlot.size());
    // Comparing with the printed number accepts exactly "1" to "24": "07", "25" and "7.corrupt" do
    // not match.
    for (int n = 1; n <= sword_record::kSlotCount; ++n)
      if (digits == std::to_string(n)) return true;
    return false;
  });
}

// Only reads; a damaged file stays in place until claimFree() or SaveSword() needs the slot. An
// empty record is returned like a full one, so the caller must look at swordbool.
std::optional<SwordData> SaveData::LoadSword(int num) {
  if (!validSlot(num)) return std::nullopt;
  std::string path = slotPath(num);
  if (path.empty()) {
    ef::log::error(kLog, "no data folder: sword slot ", num, " not read");
    return std::nullopt;
  }
  SlotRead r = readSlot(num);
  switch (r.state) {
    case SlotRead::State::Record: return r.record;
    case SlotRead::State::Missing: ef::log::error(kLog, "Save file not found in ", path); break;
    case SlotRead::State::Damaged:
      if (!r.otherType)
        ef::log::error(kLog, "Save file ", path, " is damaged (", r.why,
                       "); it is kept aside before its slot takes a new sword");
      break;
    case SlotRead::State::Unreadable: break;  // logged once by readSlot
  }
  return std::nullopt;
}
