#include "game/forge/sword_slots.hpp"

#include <cerrno>
#include <cstring>

#include "engine/core/engine.hpp"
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

std::string dataFolder() { return ef::world().service<ef::DataFolder>().path().string(); }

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
      ef::log::error(kLog, "Save file ", path, " cannot be read (", std::strerror(err), "); its slot counts as free");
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
// that is left of a sword.
void keepAsideIfUnreadable(const std::string& path) {
  SwordData ignored;
  SlotRead r = readSlot(path, ignored, true);
  if (r == SlotRead::Record || r == SlotRead::Missing) return;
  if (int err = ef::durable::moveAside(path, ".corrupt"); err == 0)
    ef::log::warn(kLog, "kept the unreadable save file ", path, " as ", path, ".corrupt");
  else
    ef::log::error(kLog, "cannot keep the unreadable save file ", path, " aside (", std::strerror(err), ")");
}

bool writeSlot(const std::string& path, const std::vector<uint8_t>& bytes) {
  ef::durable::WriteResult r =
      ef::durable::replaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (r.ok()) return true;
  if (r.replaced)
    ef::log::error(kLog, "save file ", path, " written but its folder could not be synced: ", std::strerror(r.err));
  else
    ef::log::error(kLog, "cannot write save file ", path, ": ", std::strerror(r.err));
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
  keepAsideIfUnreadable(path);
  return writeSlot(path, sword_record::encode(SwordData(sword)));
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

