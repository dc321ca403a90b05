// Byte vectors written as hex text, as the tables of the tests are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Drovik::Test {

// "F0 33 7F" -> {0xF0, 0x33, 0x7F}; spaces and commas separate bytes.
std::vector<uint8_t> Bytes(const std::string& hex);
std::string Hex(const std::vector<uint8_t>& bytes);
std::string Hex(const uint8_t* data, size_t size);

}  // namespace Drovik::Test
