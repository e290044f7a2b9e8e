// save_state DIR: what a data folder holds, one line per item, for the kill tests, the kill
// campaign and the soak to compare:
//   coins=N swords=N gamestart=N earned=N sold=N owned=LIST forged=LIST
//                                       (the stored settings; "settings=missing|damaged" instead;
//                                       owned: the upgrades owned, forged: mould+grade:count)
//   slot=N empty | slot=N sword=NUM dye=D price=P grade=G id=I | slot=N missing | slot=N damaged
//   note=slot:S,sword:W,price:P,before:B,after:A   (a sale note left behind)
//   extra=NAME                          (any other file: kept-aside damage, temporary files;
//                                       not the folder's lock file)
// Exit status 0 when every file the game reads decodes, 1 when one does not, 2 on bad usage.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "engine/platform/data_folder.hpp"
#include "engine/platform/settings.hpp"
#include "game/forge/sword_record.hpp"
#include "game/forge/sword_sale.hpp"
#include "game/forge/sword_slots.hpp"

namespace fs = std::filesystem;

namespace {
bool readAll(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream os;
  os << in.rdbuf();
  out = os.str();
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: save_state DIR\n");
    return 2;
  }
  fs::path dir = argv[1];
  int status = 0;
  std::set<std::string> known{ef::settings_file::kName, kSaleFileName, ef::kLockFileName};

  std::string text;
  if (!fs::exists(dir / ef::settings_file::kName)) {
    std::cout << "settings=missing\n";
  } else {
    ef::SettingsMap values;
    if (readAll(dir / ef::settings_file::kName, text) && ef::settings_file::parse(text, values)) {
      auto get = [&](const char* k) { return values.count(k) ? values[k] : 0; };
      std::string owned, forged;
      for (const auto& [key, value] : values) {
        auto add = [](std::string& list, const std::string& item) { list += (list.empty() ? "" : ",") + item; };
        if (key.rfind("Owned", 0) == 0 && value == 1) add(owned, key.substr(5));
        if (key.rfind("Forged", 0) == 0) add(forged, key.substr(6) + ":" + std::to_string(value));
      }
      std::cout << "coins=" << get("Coins") << " swords=" << get("Swords") << " gamestart=" << get("GameStart")
                << " earned=" << get("CoinsEarned") << " sold=" << get("SwordsSold")
                << " owned=" << (owned.empty() ? "-" : owned) << " forged=" << (forged.empty() ? "-" : forged) << "\n";
    } else {
      std::cout << "settings=damaged\n";
      status = 1;
    }
  }

  for (int slot = 1; slot <= sword_record::kSlotCount; ++slot) {
    std::string name = "sword.dat" + std::to_string(slot);
    known.insert(name);
    std::cout << "slot=" << slot;
    if (!fs::exists(dir / name)) {
      std::cout << " missing\n";
      continue;
    }
    SwordData d;
    if (!readAll(dir / name, text) || sword_record::decode(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                                           d) != sword_record::DecodeStatus::Ok) {
      std::cout << " damaged\n";
      status = 1;
    } else if (!d.swordbool) {
      std::cout << " empty\n";
    } else {
      std::cout << " sword=" << d.swordNumber << " dye=" << d.swordDye << " price=" << d.swordPrice
                << " grade=" << d.swordType.value_or("-") << " id=" << d.id << "\n";
    }
  }

  if (fs::exists(dir / kSaleFileName)) {
    SaleNote n;
    if (readAll(dir / kSaleFileName, text) && sword_sale::decode(text, n)) {
      std::cout << "note=slot:" << n.slot << ",sword:" << n.sword << ",price:" << n.price << ",before:" << n.before
                << ",after:" << n.after << "\n";
    } else {
      std::cout << "note=damaged\n";
      status = 1;
    }
  }

  std::set<std::string> extras;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (!known.count(name)) extras.insert(name);
  }
  for (const std::string& name : extras) std::cout << "extra=" << name << "\n";
  return status;
}
