#include "midi/printable_name.h"

#include <cstdint>
#include <cstdio>

namespace Efra::MIDI {
namespace {

// The first code point of each length, and the bits its lead byte carries.
//   bytes  lead       range
//   2      110xxxxx   U+0080 .. U+07FF
//   3      1110xxxx   U+0800 .. U+FFFF (no surrogates D800..DFFF)
//   4      11110xxx   U+10000 .. U+10FFFF
uint32_t CodePoint(const std::string& text, size_t at, size_t length) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
  if (length == 1) return byte(0);
  uint32_t point = byte(0) & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) point = point << 6 | (byte(i) & 0x3F);
  return point;
}

size_t LeadLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// What a terminal or a reader could take for a line break, a command or a
// change of direction.
bool IsControl(uint32_t point) {
  return point < 0x20 || (point >= 0x7F && point < 0xA0) || point == 0x2028 || point == 0x2029 ||
         (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

void AppendHex(std::string& out, const std::string& text, size_t at, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<uint8_t>(text[at + i]));
    out += hex;
  }
}

}  // namespace

size_t Utf8Length(const std::string& text, size_t at) {
  const size_t length = LeadLength(static_cast<uint8_t>(text[at]));
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<uint8_t>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  static const uint32_t kFirst[] = {0, 0, 0x80, 0x800, 0x10000};
  const uint32_t point = CodePoint(text, at, length);
  const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
  return point < kFirst[length] || surrogate || point > 0x10FFFF ? 0 : length;
}

std::string PrintableName(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8Length(text, at);
    if (length == 0) {
      AppendHex(out, text, at, 1);
      ++at;
      continue;
    }
    const uint32_t point = CodePoint(text, at, length);
    switch (point) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (IsControl(point)) {
          AppendHex(out, text, at, length);
        } else {
          out.append(text, at, length);
        }
    }
    at += length;
  }
  return out;
}

}  // namespace Efra::MIDI
