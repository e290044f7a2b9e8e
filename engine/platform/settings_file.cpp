/*
 * Turns a settings map into text and back, refusing text that is not whole. serialize writes the
 * header, the escaped key lines and a trailer with the line count and checksum; parse walks the
 * same layout, fills a separate map and hands it over only once the trailer agrees. Escaping lets
 * parse split the text at newlines and at the first equals sign without ambiguity.
 */
#include "engine/platform/settings.hpp"

#include <array>
#include <charconv>
#include <cstdio>

// The settings file format alone (no world, no disk), so tools and fuzzers can use it.

namespace ef {

// ---------------------------------------------------------------- file format

namespace settings_file {

namespace {
constexpr std::string_view kHeader = "emberforge-settings 1\n";
constexpr std::string_view kEnd = "end ";

const std::array<uint32_t, 256>& crcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      // Eight shifts, low bit first. Entry 128 moves down to 1 in seven steps and the eighth gives
      // 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

bool plainKeyByte(unsigned char c) { return c >= 0x21 && c <= 0x7E && c != '%' && c != '='; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void appendKey(std::string& out, std::string_view key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : key) {
    // Unsigned, because a negative char would shift to an index outside kHex.
    auto c = static_cast<unsigned char>(ch);
    if (plainKeyByte(c)) {
      out += ch;
    } else {
      out += '%';
      // A space is 0x20, so its halves 2 and 0 give %20.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

bool decodeKey(std::string_view enc, std::string& key) {
  key.clear();
  for (size_t i = 0; i < enc.size(); ++i) {
    auto c = static_cast<unsigned char>(enc[i]);
    if (c == '%') {
      // Both digits must be present: in %4 the index i + 2 is 2, equal to the size, so the key is
      // refused.
      if (i + 2 >= enc.size()) return false;
      int hi = hexValue(enc[i + 1]), lo = hexValue(enc[i + 2]);
      if (hi < 0 || lo < 0) return false;
      key += char(hi * 16 + lo);
      i += 2;
    } else if (plainKeyByte(c)) {
      key += char(c);
    } else {
      return false;
    }
  }
  return true;
}

template <class Int>
bool parseDecimal(std::string_view s, Int& v) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be consumed, so 12x fails, as does 2147483648 for an int32_t, which is out
  // of range.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

uint32_t crc32(std::string_view bytes) {
  const auto& t = crcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : bytes) c = t[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string serialize(const SettingsMap& values) {
  std::string out(kHeader);
  for (const auto& [key, value] : values) {
    appendKey(out, key);
    out += '=';
    out += std::to_string(value);
    out += '\n';
  }
  char tail[48];
  // crc32 runs before the tail is appended, so it covers the header and key lines only.
  std::snprintf(tail, sizeof tail, "end %zu %08x\n", values.size(), unsigned(crc32(out)));
  out += tail;
  return out;
}

bool parse(std::string_view text, SettingsMap& out) {
  if (text.size() > kMaxBytes || text.substr(0, kHeader.size()) != kHeader) return false;
  SettingsMap values;
  size_t pos = kHeader.size();
  std::string key;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) return false;  // cut short: every line ends in a newline
    std::string_view line = text.substr(pos, nl - pos);
    // No key line written by serialize can start like this, since a space in a key is stored as
    // %20.
    if (line.substr(0, kEnd.size()) == kEnd) {
      // The trailer must be the very last line.
      if (nl + 1 != text.size()) return false;
      std::string_view rest = line.substr(kEnd.size());
      size_t sp = rest.find(' ');
      if (sp == std::string_view::npos) return false;
      size_t count = 0;
      std::string_view crcText = rest.substr(sp + 1);
      if (!parseDecimal(rest.substr(0, sp), count) || count != values.size()) return false;
      if (crcText.size() != 8) return false;
      uint32_t crc = 0;
      auto r = std::from_chars(crcText.data(), crcText.data() + 8, crc, 16);
      if (r.ec != std::errc() || r.ptr != crcText.data() + 8) return false;
      // pos is the start of the trailer, so this sums the same bytes serialize did.
      if (crc != crc32(text.substr(0, pos))) return false;
      out = std::move(values);
      return true;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || !decodeKey(line.substr(0, eq), key)) return false;
    int32_t value = 0;
    if (!parseDecimal(line.substr(eq + 1), value)) return false;
    // Keys are compared after decoding, so A and %41 collide.
    if (!values.emplace(key, value).second) return false;  // a key twice: not ours
    pos = nl + 1;
  }
  return false;  // no trailer
}

}  // namespace settings_file

}  // namespace ef
