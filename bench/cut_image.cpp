#include "bench/cut_image.h"

#include <algorithm>

#include "image/image_header.h"

namespace Drovik::Bench {
namespace {

// An entry is five big-endian words; the size is the last.
constexpr uint32_t kEntryBytes = 20;
constexpr uint32_t kSizeAt = 16;

uint32_t Word(const uint8_t* at) {
  return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

void PutWord(uint8_t* at, uint32_t value) {
  for (int i = 3; i >= 0; --i, value >>= 8) at[i] = static_cast<uint8_t>(value);
}

}  // namespace

// The sections follow the header in the order of its entries.
std::vector<uint8_t> CutImage(const uint8_t* data, uint32_t size, uint32_t divisor) {
  const CImageHeader header(data, size);
  if (!header.IsValid() || divisor == 0) return {};
  std::vector<uint8_t> cut(data, data + CImageHeader::kHeaderSize);
  uint32_t from = CImageHeader::kHeaderSize;
  for (int i = 0; i < CImageHeader::kEntryCount && header.IsUsed(i); ++i) {
    uint8_t* sizeWord = &cut[i * kEntryBytes + kSizeAt];
    const uint32_t whole = Word(sizeWord);
    const uint32_t kept = std::min(whole, std::max<uint32_t>(1, whole / divisor));
    PutWord(sizeWord, kept);
    cut.insert(cut.end(), data + from, data + from + kept);
    from += whole;
  }
  return cut;
}

}  // namespace Drovik::Bench
