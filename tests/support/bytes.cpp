/*
 * Converts between byte vectors and hex text: Bytes reads whitespace-separated tokens two hex
 * digits at a time, skipping commas, and Hex writes uppercase two-digit bytes separated by single
 * spaces.
 */
#include "tests/support/bytes.h"

#include <cstdio>
#include <sstream>

namespace Drovik::Test {

std::vector<uint8_t> Bytes(const std::string& hex) {
  std::vector<uint8_t> bytes;
  std::string token;
  std::istringstream words(hex);
  while (words >> token) {
    for (size_t i = 0; i < token.size(); i += 2) {
      if (token[i] == ',') {
        // With the loop's += 2 this steps one character past the comma: "F0,33" reads F0, skips
        // ',' at 2, and reads 33 at 3.
        --i;
        continue;
      }
      // An odd-length token ends with a one-digit byte; non-hex text makes std::stoul throw.
      bytes.push_back(static_cast<uint8_t>(std::stoul(token.substr(i, 2), nullptr, 16)));
    }
  }
  return bytes;
}

std::string Hex(const uint8_t* data, size_t size) {
  std::string text;
  char byte[4];
  for (size_t i = 0; i < size; ++i) {
    // " %02X" fills at most three characters plus the terminator, so four is enough: {0xF0, 0x33}
    // gives "F0 33".
    std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", data[i]);
    text += byte;
  }
  return text;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  return Hex(bytes.data(), bytes.size());
}

}  // namespace Drovik::Test
