/*
 * Keeps the flash model's memories and its one open section. Erase fills a block with 0xFF and
 * marks it erased, Begin opens a section over a byte range, Write appends bytes at the section's
 * next address through WriteByte, and End closes the section once it is complete and its 16-bit
 * sum matches. Blocks are made on first use in one map per memory, keyed by block number, so
 * untouched memory costs nothing; Holds reads them back without making any.
 */
#include "sim/flash_model.h"

namespace Drovik::Sim {

// Any value outside the enum, such as 9, gives "unknown", so every status an acknowledgement
// carries can be printed.
const char* FlashStatusText(uint16_t status) {
  switch (status) {
    case kFlashOk: return "ok";
    case kFlashNotErased: return "not erased";
    case kFlashGap: return "gap";
    case kFlashBadSum: return "bad sum";
    case kFlashOutOfRange: return "out of range";
    case kFlashNoSection: return "no section";
    case kFlashIncomplete: return "incomplete";
    case kFlashBadMemory: return "bad memory";
    default: return "unknown";
  }
}

namespace {

// Memory 1 is refused although memories_ has a slot for it; every public entry checks this before
// indexing memories_.
bool Known(uint32_t memory) {
  return memory == CFlashModel::kCodeMemory || memory == CFlashModel::kDataMemory;
}

}  // namespace

FlashStatus CFlashModel::Erase(uint32_t memory, uint32_t block) {
  if (!Known(memory)) return kFlashBadMemory;
  // The block's first address must fall inside the memory: with 4096-byte blocks, block 8191
  // starts at 0x01FFF000 and is accepted, while block 8192 starts at 0x02000000 and is refused.
  // The 64-bit product keeps large block numbers from wrapping.
  if (blockSize_ == 0 || uint64_t{block} * blockSize_ >= kMemorySize) return kFlashOutOfRange;
  Block& erased = BlockAt(memory, block);
  // Erasing resets the marks as well as the bytes, so each byte of an erased code block may be
  // written once more.
  erased.bytes.assign(blockSize_, 0xFF);
  erased.written.assign(blockSize_, false);
  erased.erased = true;
  return kFlashOk;
}

FlashStatus CFlashModel::Begin(uint32_t memory, uint32_t address, uint32_t size) {
  if (!Known(memory)) return kFlashBadMemory;
  // A section may end exactly at kMemorySize. The sum is 64-bit so that a large address plus size
  // cannot wrap.
  if (uint64_t{address} + size > kMemorySize) return kFlashOutOfRange;
  // Opening a section drops any section still open. Its next address starts at address and its sum
  // at zero.
  section_ = {true, memory, address, uint64_t{address} + size, 0};
  return kFlashOk;
}

FlashStatus CFlashModel::Write(uint32_t address, const uint8_t* data, uint32_t length) {
  if (!section_.open) return kFlashNoSection;
  if (address != section_.next) return kFlashGap;
  if (uint64_t{address} + length > section_.end) return kFlashOutOfRange;
  for (uint32_t i = 0; i < length; ++i) {
    // A refused byte stops the write. The bytes before it stay written and counted, and next still
    // points at the refused byte.
    if (FlashStatus status = WriteByte(section_.memory, address + i, data[i]); status != kFlashOk) {
      return status;
    }
    section_.sum += data[i];
    ++section_.next;
    ++bytesWritten_;
  }
  return kFlashOk;
}

FlashStatus CFlashModel::End(uint16_t sum) {
  if (!section_.open) return kFlashNoSection;
  section_.open = false;
  // The section closes even when End fails, so a retry needs a new Begin.
  if (section_.next != section_.end) return kFlashIncomplete;
  // The sum runs in 32 bits and only its low 16 are compared: three hundred bytes of 0xFF add to
  // 76500 (0x12AD4), which matches 0x2AD4.
  return (section_.sum & 0xFFFF) == sum ? kFlashOk : kFlashBadSum;
}

bool CFlashModel::Holds(uint32_t memory, uint32_t address, const uint8_t* data,
                        uint32_t size) const {
  if (!Known(memory) || blockSize_ == 0) return false;
  for (uint32_t i = 0; i < size; ++i) {
    const uint64_t at = uint64_t{address} + i;
    // Each byte finds its own block. A missing block or an unwritten byte fails, so the zeros that
    // BlockAt fills in never count as data.
    const Block* block = FindBlock(memory, static_cast<uint32_t>(at / blockSize_));
    const size_t offset = at % blockSize_;
    if (block == nullptr || !block->written[offset] || block->bytes[offset] != data[i]) {
      return false;
    }
  }
  return true;
}

CFlashModel::Block& CFlashModel::BlockAt(uint32_t memory, uint32_t block) {
  Block& found = memories_[memory][block];
  // operator[] inserts an empty block. Sizing both vectors on first use lets WriteByte index any
  // offset below blockSize_.
  if (found.bytes.empty()) {
    found.bytes.assign(blockSize_, 0x00);  // never erased: whatever the chip held
    found.written.assign(blockSize_, false);
  }
  return found;
}

const CFlashModel::Block* CFlashModel::FindBlock(uint32_t memory, uint32_t block) const {
  // find, unlike operator[], inserts nothing, which keeps this lookup const.
  auto found = memories_[memory].find(block);
  return found == memories_[memory].end() ? nullptr : &found->second;
}

// Code flash takes a byte only in an erased block and only once; data memory
// takes it any time.
FlashStatus CFlashModel::WriteByte(uint32_t memory, uint32_t address, uint8_t value) {
  // This guard keeps the division and modulo below from dividing by zero.
  if (blockSize_ == 0) return kFlashOutOfRange;
  Block& block = BlockAt(memory, address / blockSize_);
  const size_t offset = address % blockSize_;
  // Data memory skips this check and may be overwritten freely.
  if (memory == kCodeMemory && (!block.erased || block.written[offset])) return kFlashNotErased;
  block.bytes[offset] = value;
  block.written[offset] = true;
  return kFlashOk;
}

}  // namespace Drovik::Sim
