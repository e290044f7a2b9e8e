#include "game/forge/sword_sale.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/data_folder.hpp"
#include "engine/platform/durable_file.hpp"
#include "engine/platform/settings.hpp"
#include "game/forge/sword_store.hpp"
#include "game/state/player_prefs.hpp"

namespace sword_sale {

namespace {

constexpr const char* kLog = "SALE";
constexpr std::string_view kHeader = "emberforge-sale 1\n";

struct Field {
  std::string_view name;
  int32_t SaleNote::*member;
};
// encode and decode both walk this table, so its order is the order of the lines in the file;
// moving or renaming an entry makes existing notes unreadable.
constexpr Field kFields[] = {
    {"slot", &SaleNote::slot},   {"sword", &SaleNote::sword},   {"dye", &SaleNote::dye},
    {"price", &SaleNote::price}, {"before", &SaleNote::before}, {"after", &SaleNote::after},
};

std::filesystem::path notePath() {
  ef::World* w = ef::currentWorld();
  if (!w) return {};
  const auto& folder = w->service<ef::DataFolder>().path();
  return folder.empty() ? std::filesystem::path() : folder / kSaleFileName;
}

// The balance is on disk once the stored settings have no failed save outstanding.
bool coinsSaved() {
  ef::World* w = ef::currentWorld();
  return w && w->service<ef::Settings>().saved();
}

// The balance read is the stored one: the settings file was read (or there is none yet).
bool coinsKnown() {
  ef::World* w = ef::World::current();
  return w && w->service<ef::Settings>().usable();
}

enum class Holds { Yes, No, Unknown };

// "Read and not there" and "cannot read" are different answers: only the first lets a sale
// go on as if the sword had left.
Holds holdsSword(const SaleNote& n) {
  if (SaveData::unknown(n.slot)) return Holds::Unknown;
  SlotRead r = SaveData::readSlot(n.slot);
  if (r.state == SlotRead::State::Unreadable) return Holds::Unknown;
  const SwordData& d = r.record;
  bool same = r.full() && d.swordNumber == n.sword && d.swordDye == n.dye && d.swordPrice == n.price;
  return same ? Holds::Yes : Holds::No;
}

void dropNote(const std::filesystem::path& path) {
  int err = ef::durable::removeFile(path);
  if (err != 0 && err != ENOENT)
    ef::log::error(kLog, "cannot remove the finished sale note ", path.string(), " (", ef::durable::describe(err),
                   "); it is dropped at the next start");
}

// Brings both stores in line with a decided sale. Each step looks before it writes, so it can
// run any number of times.
Outcome settle(Sword& store, const SaleNote& n, const std::filesystem::path& path) {
  Holds holds = holdsSword(n);
  if (holds == Holds::Unknown || !coinsKnown()) {
    // Nothing is decided on a guess: the note stays until both stores can be read, and until
    // then that sword cannot be sold again.
    ef::log::error(kLog, "the sale of slot ", n.slot, " cannot be finished now (",
                   holds == Holds::Unknown ? "its slot cannot be read" : "the coin balance cannot be read",
                   "); it stays pending");
    return Outcome::Pending;
  }
  if (holds == Holds::Yes) {
    int32_t coins = _PlayerPrefs::GetCoins();
    if (coins != n.before && coins != n.after) {
      // The balance was changed outside the game: neither pay again nor lose the sword.
      ef::log::error(kLog, "coin balance ", coins, " matches neither side of the sale of slot ", n.slot, " (", n.before,
                     " -> ", n.after, "); the sale is undone and the sword stays");
      dropNote(path);
      return Outcome::Refused;
    }
    // Paid only while the balance still reads the value from before the sale, together with
    // what the goals count (coins earned, swords sold); a failed save of the paid balance is
    // retried.
    if (coins == n.before) {
      int32_t sold = _PlayerPrefs::GetSwordsSold();
      (void)_PlayerPrefs::Together()
          .Coins(n.after)
          .CoinsEarned(addCoins(_PlayerPrefs::GetCoinsEarned(), n.after - n.before))
          .SwordsSold(addCoins(sold, 1))
          .Write();
    } else if (!coinsSaved()) {
      _PlayerPrefs::SetCoins(n.after);
    }
    if (!coinsSaved()) {
      ef::log::error(kLog, "the coins of the sale of slot ", n.slot, " are not saved yet; it finishes later");
      return Outcome::Pending;
    }
    if (!store.SaveDummyData(n.slot)) {
      ef::log::error(kLog, "slot ", n.slot, " of a sold sword could not be emptied yet; it is emptied later");
      return Outcome::Pending;
    }
  } else if (_PlayerPrefs::GetCoins() == n.before && n.before != n.after) {
    ef::log::error(kLog, "the sword of the sale of slot ", n.slot,
                   " left its slot before it was paid for; the note is dropped");
  }
  dropNote(path);
  return Outcome::Sold;
}

// The whole text must be one number within the range of Int: an empty string, "12x", "+5" and a
// leading space all fail.
template <class Int>
bool parseDecimal(std::string_view s, Int& v) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

int32_t addCoins(int32_t balance, int32_t price) {
  // The sum is made in 64 bits and then limited: 2147483600 + 100 gives 2147483647.
  int64_t sum = int64_t(balance) + int64_t(price);
  return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::string encode(const SaleNote& note) {
  std::string out(kHeader);
  for (const Field& f : kFields) {
    out += f.name;
    out += '=';
    out += std::to_string(note.*f.member);
    out += '\n';
  }
  char tail[24];
  // The checksum is taken before this line is appended, so it covers the header and the field
  // lines.
  std::snprintf(tail, sizeof tail, "end %08x\n", unsigned(ef::settings_file::crc32(out)));
  return out + tail;
}

bool decode(std::string_view text, SaleNote& note) {
  if (text.size() > kMaxBytes || text.substr(0, kHeader.size()) != kHeader) return false;
  SaleNote n;
  size_t pos = kHeader.size();
  for (const Field& f : kFields) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) return false;
    std::string_view line = text.substr(pos, nl - pos);
    // The length test comes first so that the character after the name exists: in "slot=3" it is
    // the '=' at index 4.
    if (line.size() <= f.name.size() || line.substr(0, f.name.size()) != f.name || line[f.name.size()] != '=')
      return false;
    if (!parseDecimal(line.substr(f.name.size() + 1), n.*f.member)) return false;
    pos = nl + 1;
  }
  std::string_view tail = text.substr(pos);
  // Exactly "end ", eight hex digits and a newline, 13 characters, so nothing may follow the
  // checksum line.
  if (tail.size() != 13 || tail.substr(0, 4) != "end " || tail.back() != '\n') return false;
  uint32_t crc = 0;
  auto r = std::from_chars(tail.data() + 4, tail.data() + 12, crc, 16);
  if (r.ec != std::errc() || r.ptr != tail.data() + 12 || crc != ef::settings_file::crc32(text.substr(0, pos)))
    return false;
  // A matching checksum does not show that the values agree, so the slot range and the sum are
  // tested too: 100 before at a price of 50 must say 150 after.
  if (n.slot < 1 || n.slot > sword_record::kSlotCount || n.after != addCoins(n.before, n.price)) return false;
  note = n;
  return true;
}

Outcome finishPending(Sword& store, std::optional<SaleNote>* left) {
  if (left) left->reset();
  std::filesystem::path path = notePath();
  if (path.empty()) return Outcome::None;
  std::string text;
  int err = ef::durable::readFile(path, text, kMaxBytes);
  if (err == ENOENT) return Outcome::None;
  if (err != 0) {
    // Unread is not damaged: the note stays as it is for a later start to finish.
    ef::log::error(kLog, "sale note ", path.string(), " cannot be read (", ef::durable::describe(err),
                   "); the sale stays pending");
    return Outcome::Pending;
  }
  SaleNote note;
  if (!decode(text, note)) {
    // Notes are written whole or not at all, so this one is not ours to act on; keep it.
    std::filesystem::path kept;
    int moved = ef::durable::moveAside(path, ".corrupt", &kept);
    ef::log::error(kLog, "sale note ", path.string(), " is damaged",
                   moved == 0 ? "; kept as " + kept.string() + ", nothing is paid"
                              : "; it cannot be moved aside (" + ef::durable::describe(moved) + ")");
    return moved == 0 ? Outcome::None : Outcome::Pending;
  }
  ef::log::info(kLog, "finishing the sale of slot ", note.slot, " left by an earlier run");
  Outcome o = settle(store, note, path);
  SaveData::reserve(note.slot, o == Outcome::Pending);
  if (o == Outcome::Pending && left) *left = note;
  return o;
}

bool settledForOtherCoins() {
  std::filesystem::path path = notePath();
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return true;
  // Away from the smithy there is no slot store in the scene; one made here empties the slot
  // the same way (the store is the slot files).
  Sword* store = Sword::Static.in(*ef::currentWorld());
  Sword local;
  return finishPending(store ? *store : local) != Outcome::Pending;
}

Outcome sell(Sword& store, int slot, const SwordData& record) {
  if (finishPending(store) == Outcome::Pending) {
    ef::log::error(kLog, "an earlier sale is not finished yet; slot ", slot, " is not sold");
    return Outcome::Refused;
  }
  SaleNote n;
  n.slot = slot;
  n.sword = record.swordNumber;
  n.dye = record.swordDye;
  n.price = record.swordPrice;
  n.before = _PlayerPrefs::GetCoins();
  n.after = addCoins(n.before, n.price);
  if (slot < 1 || slot > sword_record::kSlotCount || holdsSword(n) != Holds::Yes) {
    ef::log::error(kLog, "slot ", slot,
                   " does not hold the sword shown on the rack, or cannot be read; nothing is sold");
    return Outcome::Refused;
  }
  if (!coinsKnown()) {
    ef::log::error(kLog, "the coin balance cannot be read or saved; slot ", slot, " is not sold");
    return Outcome::Refused;
  }
  std::filesystem::path path = notePath();
  ef::durable::WriteResult w =
      path.empty() ? ef::durable::WriteResult{ENOENT, false} : ef::durable::replaceFile(path, encode(n));
  if (!w.replaced) {
    ef::log::error(kLog, "cannot write the sale note ", path.string(), " (", ef::durable::describe(w.err), "); slot ",
                   slot, " is not sold");
    return Outcome::Refused;
  }
  return settle(store, n, path);
}

}  // namespace sword_sale
