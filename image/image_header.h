// The parsed header of an OS image: four section entries of five big-endian
// words (type, version, build, address, size) in the first 80 bytes, followed
// by the used sections' bytes in header order. An unused entry has the type
// 0xFFFFFFFF. The object does not own the image.
#pragma once

#include <cstdint>

class CImageHeader {
 public:
  static constexpr int kEntryCount = 4;
  static constexpr uint32_t kHeaderSize = 80;
  static constexpr uint32_t kUnused = 0xFFFFFFFF;

  CImageHeader(const uint8_t* data, uint32_t size);

  // True when the header was read whole, every used entry has no word of
  // 0xFFFFFFFF, the used entries come first, and their sections fit in the
  // image.
  bool IsValid() const;

  // Entries by number, i from 0 to 3; any other i reads as an unused entry.
  bool IsUsed(int i) const;
  uint32_t GetType(int i) const;

  // The word of the first entry, in header order, whose type is t; entry 0's
  // when no entry has that type.
  uint32_t GetVersion(uint32_t t) const;
  uint32_t GetBuild(uint32_t t) const;
  uint32_t GetAddress(uint32_t t) const;
  uint32_t GetSize(uint32_t t) const;
  // The bytes of that same entry's section. For a valid image it never
  // points past the image; otherwise it is null where it would.
  const uint8_t* GetSectionData(uint32_t t) const;

 private:
  enum Word { kType, kVersion, kBuild, kAddress, kSize, kWordCount };

  int EntryOf(uint32_t t) const;
  uint64_t UsedSectionBytes() const;

  bool parsed_ = false;
  const uint8_t* data_;
  uint32_t size_;
  uint32_t entries_[kEntryCount][kWordCount];
};
