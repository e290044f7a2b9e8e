#pragma once
// Sword slots: one small file per rack place (24 of them) in the data folder, each holding one
// sword record, full or empty.
//
//   SaveData::SaveSword(record, num)    writes the record into slot num; false when it was not
//                                       written (logged)
//   SaveData::LoadSword(num)            the record, or nullopt (logged unless another type)
//   SaveData::readSlot(num)             one read of slot num and what it found (SlotRead)
//   SaveData::claimFree(num)            true when slot num may take a new sword: read and found
//                                       absent or empty, or damaged and now kept aside
//   SaveData::unknown(num)              true once a read of slot num failed in this session
//   SaveData::reserve(num, on)          a slot a sale still pending names: never free while on
//   SaveData::takeUnreadableNotice()    true once, the first time in a session that a slot
//                                       could not be read (what the player is told)
//   SaveData::removeStaleTemps()        deletes what killed writes left; the count
//   SaveData::slotPath(num)             data folder + "/sword.dat" + num ("" without a folder)
//
// Writes go to a temporary file of their own, synced, renamed over the slot file, folder
// synced: a crash leaves the old or the new record, never half of one.
//
// What a read finds decides what may be written, and a file is judged only by bytes read:
//   - absent, or a record (full or empty): the slot may be written;
//   - bytes that are no sword record (cut short, garbage, another type): damaged. The file is
//     moved aside to "sword.datN.corrupt" (".corrupt.2" ... when taken) before a new record
//     replaces it; one that cannot be moved aside is never overwritten;
//   - no bytes at all (permissions, EIO, EMFILE, a folder or a pipe at that name): unknown. The
//     file stays exactly as it is and its slot is never written for the rest of the session,
//     even when a later read succeeds: what it holds may be a sword.
// A record the reader would refuse (a grade too long, text that is not UTF-8) is never written.

#include <optional>
#include <string>

#include "game/forge/sword_record.hpp"

// The note of a sale under way, beside the slot files (see sword_sale.hpp).
inline constexpr const char* kSaleFileName = "sale.pending";

struct SlotRead {
  enum class State {
    Record,      // a sword record, full or empty: `record`
    Missing,     // no file at that name
    Damaged,     // bytes were read and are no sword record
    Unreadable,  // no bytes could be had: the slot is unknown for this session
  };
  State state = State::Missing;
  SwordData record;
  bool otherType = false;  // Damaged: an intact stream of another type (not logged)
  std::string why;         // Damaged and Unreadable: for the log

  [[nodiscard]] bool full() const { return state == State::Record && record.swordbool; }
  [[nodiscard]] bool free() const { return state == State::Missing || (state == State::Record && !record.swordbool); }
};

class SaveData {
 public:
  static bool SaveSword(const SwordData& record, int num);
  [[nodiscard]] static std::optional<SwordData> LoadSword(int num);
  [[nodiscard]] static SlotRead readSlot(int num);
  [[nodiscard]] static bool claimFree(int num);
  [[nodiscard]] static bool unknown(int num);
  static void reserve(int num, bool on);
  [[nodiscard]] static bool takeUnreadableNotice();
  static int removeStaleTemps();
  [[nodiscard]] static std::string slotPath(int num);
};
