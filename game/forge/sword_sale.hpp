#pragma once
// Selling a rack sword touches two stores: the coin balance (stored settings) and the sword's
// slot file. A sale is all or nothing across them, through a small note written first:
//
//   1. "sale.pending" is written durably: slot, sword number, price, balance before and after.
//      From here the sale is decided; before it, nothing has happened.
//   2. "Coins" = the balance after (stored settings, durable).
//   3. The slot gets an empty record (durable).
//   4. The note is removed.
// A kill anywhere leaves the note (steps 2 to 4), and finishPending() brings both stores in line
// when the forge scene next opens: it pays only while the balance still reads the "before" value
// and empties the slot only while it still holds that very sword, so running it again (after
// another kill) changes nothing twice.
//
//   sword_sale::sell(store, slot, record)  the sale above; Sold, Refused (nothing changed) or
//                                          Pending (decided; a store could not be written yet,
//                                          the note stays and the next finishPending completes it)
//   sword_sale::finishPending(store, left) completes or drops a note left by a sale; None when
//                                          there is none, Pending while a store cannot be read or
//                                          written (then *left, when given, is the note, if read).
//                                          While a note is pending its slot takes no new sword,
//                                          so no new sword can ever pass for the one being sold
//   sword_sale::settledForOtherCoins()     true once no sale is left half done (finishing one a
//                                          kill left); anything else that changes the balance (a
//                                          goal's reward, an upgrade) waits for it, or the note's
//                                          balance check could no longer tell paid from unpaid
//   sword_sale::encode(note) / decode(text, note)   the note's bytes
//
// Note format: text, every line ends in '\n', values in decimal (int32), lines in this order:
//   emberforge-sale 1
//   slot=<1..24>
//   sword=<the record's swordNumber>
//   dye=<the record's swordDye>
//   price=<the record's swordPrice>
//   before=<coin balance before the sale>
//   after=<coin balance once paid: before + price, never past the int32 range>
//   end <crc32>        CRC-32 (8 lower-case hex digits) of every byte before this line
// Balances are absolute, not a difference, so a replay can tell "paid" from "not yet paid"; the
// sword's number, mould and price tell whether its slot still holds it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/forge/sword_record.hpp"

class Sword;

struct SaleNote {
  int32_t slot = 0;
  int32_t sword = 0;  // the record's swordNumber
  int32_t dye = 0;    // the record's swordDye
  int32_t price = 0;
  int32_t before = 0;  // coin balance before the sale
  int32_t after = 0;   // coin balance once paid
  friend bool operator==(const SaleNote&, const SaleNote&) = default;
};

namespace sword_sale {

inline constexpr size_t kMaxBytes = 512;

enum class Outcome { Sold, Refused, Pending, None };

[[nodiscard]] std::string encode(const SaleNote& note);
// False (and `note` untouched) unless `text` is one whole, intact note.
[[nodiscard]] bool decode(std::string_view text, SaleNote& note);
// The balance after adding `price`: never wraps around.
[[nodiscard]] int32_t addCoins(int32_t balance, int32_t price);

Outcome sell(Sword& store, int slot, const SwordData& record);
[[nodiscard]] bool settledForOtherCoins();
Outcome finishPending(Sword& store, std::optional<SaleNote>* left = nullptr);

}  // namespace sword_sale
