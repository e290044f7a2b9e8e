// The settings parser: any bytes in settings.txt. Values it accepts must survive being written
// and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/platform/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ef::SettingsMap values;
  if (!ef::settings_file::parse(text, values)) return 0;
  std::string again = ef::settings_file::serialize(values);
  ef::SettingsMap back;
  if (!ef::settings_file::parse(again, back) || back != values) std::abort();
  return 0;
}
