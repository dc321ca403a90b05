// The image-transfer driver's plan of an image: one record per used header
// entry, in header order, with what it needs to erase, send and close it.
#pragma once

#include <cstdint>

#include "protocol/it/it_messages.h"
#include "image/image_header.h"

struct SectionInfo {
  // The one section type that goes to data memory, written without erasing.
  static constexpr uint32_t kDataType = 2;

  const uint8_t* data = nullptr;  // inside the image; not owned
  uint32_t sum = 0;               // of the bytes sent so far; the low 16 bits close the section
  uint32_t size = 0;
  uint32_t address = 0;
  uint32_t sent = 0;
  uint32_t memory = Haln::Protocol::IT::kMemoryCode;
  uint32_t index = 0;  // among the sections of the same memory, from 0
  bool ready = false;  // can be sent without (further) erasing

  // Every erase block the section's bytes fall into, blockSize being the
  // drum's erase block size (not 0). An address off a block boundary makes
  // the section reach into one more block than its size alone would say; a
  // section of no bytes still names the block its address is in, so that
  // its erasing ends with one acknowledgement.
  uint32_t FirstEraseBlock(uint32_t blockSize) const { return address / blockSize; }
  uint32_t EraseBlockCount(uint32_t blockSize) const {
    const uint64_t last = size == 0 ? address : uint64_t{address} + size - 1;
    return static_cast<uint32_t>(last / blockSize - address / blockSize + 1);
  }
};

struct SectionTable {
  static constexpr uint32_t kMaxSections = CImageHeader::kEntryCount;

  uint32_t count = 0;
  uint32_t current = 0;  // the section being worked on
  bool done = false;     // every section acknowledged; a time-out clears it
  SectionInfo sections[kMaxSections];

  SectionInfo& Current() { return sections[current]; }
};

// Every used entry becomes a section. Everything but the type is looked up by
// type, so two entries of one type both describe the first one's bytes.
inline SectionTable MakeSectionTable(const CImageHeader& image) {
  SectionTable table;
  using Haln::Protocol::IT::kMemoryCode;
  using Haln::Protocol::IT::kMemoryData;
  uint32_t nextIndex[kMemoryData + 1] = {};
  for (int entry = 0; entry < CImageHeader::kEntryCount; ++entry) {
    if (!image.IsUsed(entry)) continue;
    const uint32_t type = image.GetType(entry);
    SectionInfo& section = table.sections[table.count++];
    section.data = image.GetSectionData(type);
    section.size = image.GetSize(type);
    section.address = image.GetAddress(type);
    const bool data = type == SectionInfo::kDataType;
    section.memory = data ? kMemoryData : kMemoryCode;
    section.index = nextIndex[section.memory]++;
    section.ready = data;
  }
  return table;
}
