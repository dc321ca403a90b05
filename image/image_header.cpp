#include "image/image_header.h"

#include <algorithm>
#include <iterator>

#include "port/msg_buffer.h"

CImageHeader::CImageHeader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {
  for (auto& entry : entries_) std::fill(std::begin(entry), std::end(entry), kUnused);
  if (data == nullptr) return;
  // Only the header is read, and never past a shorter image's end: of a
  // short image the whole words it holds are read, the rest stay unused, and
  // the header does not count as read.
  const uint32_t words = std::min(size, kHeaderSize) / 4;
  // The buffer only reads here; it takes mutable bytes because it can write.
  Haln::Port::CMsgBuffer buffer(const_cast<uint8_t*>(data), words * 32);
  for (uint32_t n = 0; n < words; ++n)
    entries_[n / kWordCount][n % kWordCount] = buffer.ReadDword();
  parsed_ = words == kEntryCount * kWordCount;
}

bool CImageHeader::IsValid() const {
  if (!parsed_) return false;
  bool unusedSeen = false;
  for (const auto& entry : entries_) {
    if (entry[kType] == kUnused) {
      unusedSeen = true;
      continue;
    }
    // Section offsets add up the entries before, used or not: a used entry
    // after an unused one would have 0xFFFFFFFF in its offset.
    if (unusedSeen) return false;
    if (std::find(std::begin(entry), std::end(entry), kUnused) != std::end(entry)) return false;
  }
  return UsedSectionBytes() <= size_ - kHeaderSize;
}

bool CImageHeader::IsUsed(int i) const {
  return GetType(i) != kUnused;
}

uint32_t CImageHeader::GetType(int i) const {
  return i >= 0 && i < kEntryCount ? entries_[i][kType] : kUnused;
}

uint32_t CImageHeader::GetVersion(uint32_t t) const {
  return entries_[EntryOf(t)][kVersion];
}
uint32_t CImageHeader::GetBuild(uint32_t t) const {
  return entries_[EntryOf(t)][kBuild];
}
uint32_t CImageHeader::GetAddress(uint32_t t) const {
  return entries_[EntryOf(t)][kAddress];
}
uint32_t CImageHeader::GetSize(uint32_t t) const {
  return entries_[EntryOf(t)][kSize];
}

const uint8_t* CImageHeader::GetSectionData(uint32_t t) const {
  // In 64 bits: up to three sizes of 0xFFFFFFFF are added in a broken header.
  uint64_t offset = kHeaderSize;
  for (int i = 0; i < EntryOf(t); ++i) offset += entries_[i][kSize];
  if (data_ == nullptr || offset > size_) return nullptr;
  return data_ + offset;
}

int CImageHeader::EntryOf(uint32_t t) const {
  for (int i = 0; i < kEntryCount; ++i) {
    if (entries_[i][kType] == t) return i;
  }
  return 0;
}

uint64_t CImageHeader::UsedSectionBytes() const {
  uint64_t sum = 0;
  for (const auto& entry : entries_) {
    if (entry[kType] != kUnused) sum += entry[kSize];
  }
  return sum;
}
