// The instrument's memories as the simulated drum keeps them.
//
//   memory 0  code flash, in erase blocks: a byte can be written once after
//             its block was erased, and a section is written contiguously
//             from its address
//   memory 2  data memory: written without erasing
//
// A section is opened with Begin, written with Write at the address that
// follows the last byte written, and closed with End and the 16-bit sum of
// its bytes. Every refusal is a non-zero status, as an acknowledgement
// carries it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace Drovik::Sim {

enum FlashStatus : uint16_t {
  kFlashOk = 0,
  kFlashNotErased = 1,   // the byte's block is not erased, or was written since
  kFlashGap = 2,         // not the next address of the open section
  kFlashBadSum = 3,      // the section's bytes do not add up to the sum given
  kFlashOutOfRange = 4,  // past the memory, or past the section's size
  kFlashNoSection = 5,   // no section open
  kFlashIncomplete = 6,  // the section was closed before all its bytes came
  kFlashBadMemory = 7,   // no such memory
};

const char* FlashStatusText(uint16_t status);

class CFlashModel {
 public:
  static constexpr uint32_t kCodeMemory = 0;
  static constexpr uint32_t kDataMemory = 2;
  static constexpr uint64_t kMemorySize = 0x02000000;  // 32 MiB of address space each

  explicit CFlashModel(uint32_t eraseBlockSize) : blockSize_(eraseBlockSize) {}

  uint32_t EraseBlockSize() const { return blockSize_; }

  FlashStatus Erase(uint32_t memory, uint32_t block);
  FlashStatus Begin(uint32_t memory, uint32_t address, uint32_t size);
  FlashStatus Write(uint32_t address, const uint8_t* data, uint32_t length);
  FlashStatus End(uint16_t sum);

  // The address the next Write of the open section must use.
  uint32_t NextAddress() const { return section_.next; }
  bool SectionOpen() const { return section_.open; }
  // The power failed: the bytes written stay, the open section is gone.
  void PowerLost() { section_.open = false; }

  // Whether memory holds exactly these bytes at address (all of them written).
  bool Holds(uint32_t memory, uint32_t address, const uint8_t* data, uint32_t size) const;
  uint64_t BytesWritten() const { return bytesWritten_; }

 private:
  struct Block {
    std::vector<uint8_t> bytes;
    std::vector<bool> written;
    bool erased = false;
  };
  struct Section {
    bool open = false;
    uint32_t memory = 0;
    uint32_t next = 0;
    uint64_t end = 0;
    uint32_t sum = 0;
  };

  Block& BlockAt(uint32_t memory, uint32_t block);
  const Block* FindBlock(uint32_t memory, uint32_t block) const;
  FlashStatus WriteByte(uint32_t memory, uint32_t address, uint8_t value);

  uint32_t blockSize_;
  std::map<uint32_t, Block> memories_[3];
  Section section_;
  uint64_t bytesWritten_ = 0;
};

}  // namespace Drovik::Sim
