#include "firmware/stand_in_image.h"

namespace Drovik::Firmware {
namespace {

struct Entry {
  uint32_t type, version, build, address, size;
};

constexpr uint32_t kUnused = 0xFFFFFFFF;

// The header of the image the tool is made for: OS 1.24 build 134 to 0x8000,
// a two-byte data section to 0x01F00024, two unused entries.
constexpr Entry kHeader[4] = {
    {0, 0x7C, 0x86, 0x00008000, 0x0009F3D8},
    {2, 0, 0, 0x01F00024, 0x00000002},
    {kUnused, kUnused, kUnused, kUnused, kUnused},
    {kUnused, kUnused, kUnused, kUnused, kUnused},
};

void PutWord(std::vector<uint8_t>& image, uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8) image.push_back(static_cast<uint8_t>(word >> shift));
}

// Marsaglia's 32-bit xorshift, written out so that no library's generator can
// change the bytes; its top byte is the least regular one.
class CXorShift32 {
 public:
  explicit CXorShift32(uint32_t seed) : state_(seed) {}
  uint8_t NextByte() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<uint8_t>(state_ >> 24);
  }

 private:
  uint32_t state_;
};

constexpr uint32_t kSeed = 0x44524F56;  // "DROV"

}  // namespace

std::vector<uint8_t> MakeStandInImage() {
  std::vector<uint8_t> image;
  uint64_t sectionBytes = 0;
  for (const Entry& e : kHeader) {
    for (uint32_t word : {e.type, e.version, e.build, e.address, e.size}) PutWord(image, word);
    if (e.type != kUnused) sectionBytes += e.size;
  }
  image.reserve(image.size() + sectionBytes);
  CXorShift32 random(kSeed);
  for (uint64_t i = 0; i < sectionBytes; ++i) image.push_back(random.NextByte());
  return image;
}

}  // namespace Drovik::Firmware
