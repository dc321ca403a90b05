// Arbitrary bytes as an OS image: the header reader and every lookup stay
// inside the image whatever its header says, and a valid image's sections lie
// within it.
#include <cstdint>
#include <cstring>
#include <memory>

#include "image/image_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  // A copy of exactly the input's size: a read past it is a finding.
  std::unique_ptr<uint8_t[]> image(new uint8_t[size]);
  if (size > 0) std::memcpy(image.get(), data, size);
  const uint8_t* begin = image.get();
  const uint8_t* end = begin + size;

  const CImageHeader header(begin, static_cast<uint32_t>(size));
  const bool valid = header.IsValid();
  volatile uint32_t sink = 0;
  for (int i = -1; i <= CImageHeader::kEntryCount; ++i) {
    sink = sink + header.IsUsed(i);
    const uint32_t t = header.GetType(i);
    sink = sink + header.GetVersion(t) + header.GetBuild(t) + header.GetAddress(t);
    const uint32_t sectionSize = header.GetSize(t);
    const uint8_t* section = header.GetSectionData(t);
    if (section != nullptr && (section < begin || section > end)) __builtin_trap();
    if (!valid || !header.IsUsed(i)) continue;
    // Every used entry's type leads to a section wholly inside the image.
    if (section == nullptr || sectionSize > static_cast<size_t>(end - section)) __builtin_trap();
    for (uint32_t k = 0; k < sectionSize; ++k) sink = sink + section[k];
  }
  return 0;
}
