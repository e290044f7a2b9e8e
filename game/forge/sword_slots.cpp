#include "game/forge/sword_slots.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/data_folder.hpp"
#include "engine/platform/durable_file.hpp"
#include "game/forge/sword_store.hpp"

namespace {

constexpr const char* kLog = "SAVE";

bool validSlot(int num) {
  if (num >= 1 && num <= sword_record::kSlotCount) return true;
  ef::log::error(kLog, "no sword slot ", num, " (slots are 1 to ", sword_record::kSlotCount, ")");
  return false;
}

std::string dataFolder() {
  ef::World* w = ef::currentWorld();
  return w ? w->service<ef::DataFolder>().path().string() : std::string();
}

enum class SlotRead { Record, Missing, NoRecord, OtherType };

// Reads one slot file; logs every outcome but a record and a record of another type.
SlotRead readSlot(const std::string& path, SwordData& out, bool quiet) {
  std::string bytes;
  int err = ef::durable::readFile(path, bytes, sword_record::kMaxBytes);
  if (err == ENOENT) {
    if (!quiet) ef::log::error(kLog, "Save file not found in ", path);
    return SlotRead::Missing;
  }
  if (err != 0) {
    if (!quiet)
      ef::log::error(kLog, "Save file ", path, " cannot be read (", ef::durable::describe(err),
                     "); its slot counts as free");
    return SlotRead::NoRecord;
  }
  if (bytes.size() > sword_record::kMaxBytes) {
    if (!quiet)
      ef::log::error(kLog, "Save file ", path, " is damaged (too large for a sword record); its slot counts as free");
    return SlotRead::NoRecord;
  }
  auto status = sword_record::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
  if (status == sword_record::DecodeStatus::Ok) return SlotRead::Record;
  if (status == sword_record::DecodeStatus::OtherType) return SlotRead::OtherType;
  if (!quiet)
    ef::log::error(kLog, "Save file ", path, " is damaged (", sword_record::describe(status),
                   "); its slot counts as free");
  return SlotRead::NoRecord;
}

// A slot file that holds no readable record is kept beside, never overwritten: it may be all
// that is left of a sword. True when the slot can take a new record.
bool keepAsideIfUnreadable(const std::string& path) {
  SwordData ignored;
  SlotRead r = readSlot(path, ignored, true);
  if (r == SlotRead::Record || r == SlotRead::Missing) return true;
  std::filesystem::path kept;
  if (int err = ef::durable::moveAside(path, ".corrupt", &kept); err == 0) {
    ef::log::warn(kLog, "kept the unreadable save file ", path, " as ", kept.string());
    return true;
  } else {
    ef::log::error(kLog, "cannot keep the unreadable save file ", path, " aside (", ef::durable::describe(err),
                   "); its slot counts as taken and is not written");
    return false;
  }
}

bool writeSlot(const std::string& path, const std::vector<uint8_t>& bytes) {
  ef::durable::WriteResult r =
      ef::durable::replaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (r.ok()) return true;
  if (r.replaced)
    ef::log::error(kLog, "save file ", path,
                   " written but its folder could not be synced: ", ef::durable::describe(r.err));
  else
    ef::log::error(kLog, "cannot write save file ", path, ": ", ef::durable::describe(r.err));
  return false;
}

}  // namespace

std::string SaveData::slotPath(int num) {
  std::string folder = dataFolder();
  if (folder.empty()) return {};
  return folder + "/sword.dat" + std::to_string(num);
}

bool SaveData::SaveSword(const Sword& sword, int num) {
  if (!validSlot(num)) return false;
  std::string folder = dataFolder();
  if (folder.empty()) {
    ef::log::error(kLog, "no data folder: sword slot ", num, " not saved");
    return false;
  }
  std::string path = folder + "/sword.dat" + std::to_string(num);
  // Never write what the reader would refuse: the slot would read as damaged and be reused.
  std::vector<uint8_t> bytes = sword_record::encode(SwordData(sword));
  SwordData check;
  auto status = sword_record::decode(bytes.data(), bytes.size(), check);
  if (bytes.size() > sword_record::kMaxBytes || status != sword_record::DecodeStatus::Ok) {
    ef::log::error(kLog, "sword slot ", num, " not saved: its record (", bytes.size(), " bytes, ",
                   bytes.size() > sword_record::kMaxBytes ? "too large" : sword_record::describe(status),
                   ") could not be read back; the old file is kept");
    return false;
  }
  if (!keepAsideIfUnreadable(path)) return false;
  return writeSlot(path, bytes);
}

bool SaveData::makeWritable(int num) {
  if (!validSlot(num)) return false;
  std::string path = slotPath(num);
  return !path.empty() && keepAsideIfUnreadable(path);
}

std::optional<SwordData> SaveData::peekSword(int num) {
  if (num < 1 || num > sword_record::kSlotCount) return std::nullopt;
  std::string path = slotPath(num);
  SwordData d;
  if (path.empty() || readSlot(path, d, true) != SlotRead::Record) return std::nullopt;
  return d;
}

int SaveData::removeStaleTemps() {
  std::string folder = dataFolder();
  if (folder.empty()) return 0;
  return ef::durable::removeStaleTemps(folder, [](std::string_view name) {
    if (name == kSaleFileName) return true;
    constexpr std::string_view kSlot = "sword.dat";
    if (name.substr(0, kSlot.size()) != kSlot) return false;
    std::string_view digits = name.substr(kSlot.size());
    for (int n = 1; n <= sword_record::kSlotCount; ++n)
      if (digits == std::to_string(n)) return true;
    return false;
  });
}

std::optional<SwordData> SaveData::LoadSword(int num) {
  if (!validSlot(num)) return std::nullopt;
  std::string path = slotPath(num);
  if (path.empty()) {
    ef::log::error(kLog, "no data folder: sword slot ", num, " not read");
    return std::nullopt;
  }
  SwordData d;
  if (readSlot(path, d, false) != SlotRead::Record) return std::nullopt;
  return d;
}
