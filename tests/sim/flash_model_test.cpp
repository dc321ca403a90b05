// The simulated drum's flash: what it takes and what it refuses.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "sim/flash_model.h"

namespace Drovik::Sim {
namespace {

// Fills each byte with seed + i * 13, kept to its low 8 bits. With the default seed 1, the bytes
// run 1, 14, 27, and so on. No two neighbouring bytes are equal, so a copy read from a shifted
// address fails to match.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 1) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13);
  return bytes;
}

// Adds the bytes as unsigned int and keeps the low 16 bits, as End expects its section sum. For
// example, two 0xFF bytes give 0x01FE.
uint16_t Sum(const std::vector<uint8_t>& bytes) {
  return static_cast<uint16_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

// The 0x100 passed to the model acts as the erase block size in these tests. Block n covers
// addresses n * 0x100 through n * 0x100 + 0xFF.
class FlashModelTest : public testing::Test {
 protected:
  CFlashModel flash_{0x100};
};

TEST_F(FlashModelTest, AnErasedSectionWrittenInOrderIsHeld) {
  const auto bytes = Pattern(0x180);
  // A section at 0x8100 of 0x180 bytes ends at 0x827F, so it spans blocks 0x81 and 0x82. Both must
  // be erased before any byte is written.
  ASSERT_EQ(flash_.Erase(0, 0x81), kFlashOk);
  ASSERT_EQ(flash_.Erase(0, 0x82), kFlashOk);
  ASSERT_EQ(flash_.Begin(0, 0x8100, 0x180), kFlashOk);
  // The section is split unevenly, 99 bytes and then the remaining 0x11D. Each write must start
  // exactly where the previous one ended.
  ASSERT_EQ(flash_.Write(0x8100, bytes.data(), 99), kFlashOk);
  ASSERT_EQ(flash_.Write(0x8100 + 99, bytes.data() + 99, 0x180 - 99), kFlashOk);
  EXPECT_EQ(flash_.End(Sum(bytes)), kFlashOk);
  EXPECT_TRUE(flash_.Holds(0, 0x8100, bytes.data(), 0x180));
  // Checked one byte later, the same bytes must not match: the model compares by address, not just
  // by content.
  EXPECT_FALSE(flash_.Holds(0, 0x8101, bytes.data(), 0x180));
  // Memory 2 was never written. The same address and bytes held in memory 0 must not count for it.
  EXPECT_FALSE(flash_.Holds(2, 0x8100, bytes.data(), 0x180));
  EXPECT_EQ(flash_.BytesWritten(), 0x180u);
}

TEST_F(FlashModelTest, RefusesWhatARealFlashWouldNot) {
  const auto bytes = Pattern(0x20);
  // Each case acts on its own fresh model and names the status its last call must return. Status
  // codes from the earlier setup calls are ignored.
  struct Case {
    const char* what;
    FlashStatus (*act)(CFlashModel&, const std::vector<uint8_t>&);
    FlashStatus status;
  } cases[] = {
      {"a block never erased",
       [](CFlashModel& f, const std::vector<uint8_t>& b) {
         f.Begin(0, 0x200, 0x20);
         return f.Write(0x200, b.data(), 0x20);
       },
       kFlashNotErased},
      {"a section running into an unerased block",
       [](CFlashModel& f, const std::vector<uint8_t>& b) {
         // Only block 1 (0x100 to 0x1FF) is erased. The section from 0x1F0 to 0x20F starts there
         // but runs into block 2.
         f.Erase(0, 1);
         f.Begin(0, 0x1F0, 0x20);
         return f.Write(0x1F0, b.data(), 0x20);
       },
       kFlashNotErased},
      {"a byte written twice without erasing",
       [](CFlashModel& f, const std::vector<uint8_t>& b) {
         // Erasing blocks 0 and 1 leaves room for a correct first pass. The second pass over the
         // same bytes, with no erase between, must be refused.
         f.Erase(0, 2);
         f.Begin(0, 0x200, 0x20);
         f.Write(0x200, b.data(), 0x20);
         f.End(0);
         f.Begin(0, 0x200, 0x20);
         return f.Write(0x200, b.data(), 0x20);
       },
       kFlashNotErased},
      {"a gap",
       [](CFlashModel& f, const std::vector<uint8_t>& b) {
         f.Erase(0, 2);
         f.Begin(0, 0x200, 0x20);
         f.Write(0x200, b.data(), 0x10);
         // The first write ended at 0x20F, so this write at 0x211 skips the byte at 0x210.
         return f.Write(0x211, b.data(), 0x0F);
       },
       kFlashGap},
      {"a wrong section sum",
       [](CFlashModel& f, const std::vector<uint8_t>& b) {
         f.Erase(0, 2);
         f.Begin(0, 0x200, 0x20);
         f.Write(0x200, b.data(), 0x20);
         // Sum(b) + 1 is cast back to 16 bits, so the sum stays wrong even when the true sum is
         // 0xFFFF.
         return f.End(static_cast<uint16_t>(Sum(b) + 1));
       },
       kFlashBadSum},
      {"a section closed early",
       [](CFlashModel& f, const std::vector<uint8_t>& b) {
         f.Erase(0, 2);
         f.Begin(0, 0x200, 0x20);
         f.Write(0x200, b.data(), 0x10);
         return f.End(0);
       },
       kFlashIncomplete},
      {"more than the section announced",
       [](CFlashModel& f, const std::vector<uint8_t>& b) {
         f.Erase(0, 2);
         f.Begin(0, 0x200, 0x10);
         // The section announced 0x10 bytes, and a single write of 0x20 bytes overruns it.
         return f.Write(0x200, b.data(), 0x20);
       },
       kFlashOutOfRange},
      {"data before any section",
       [](CFlashModel& f, const std::vector<uint8_t>& b) { return f.Write(0, b.data(), 1); },
       kFlashNoSection},
      {"a memory that does not exist",
       [](CFlashModel& f, const std::vector<uint8_t>&) { return f.Erase(1, 0); }, kFlashBadMemory},
      {"a block past the memory",
       [](CFlashModel& f, const std::vector<uint8_t>&) { return f.Erase(0, 0x01000000); },
       kFlashOutOfRange},
  };
  for (const auto& c : cases) {
    // A new model per case keeps one case's erased and written blocks from reaching the next. The
    // fixture's flash_ is not used in this test.
    CFlashModel flash(0x100);
    EXPECT_EQ(c.act(flash, bytes), c.status) << c.what;
  }
}

TEST_F(FlashModelTest, DataMemoryTakesWritesWithoutErasing) {
  const uint8_t data[2] = {0xFF, 0xFF};
  ASSERT_EQ(flash_.Begin(2, 0x01F00024, 2), kFlashOk);
  ASSERT_EQ(flash_.Write(0x01F00024, data, 2), kFlashOk);
  // 0xFF + 0xFF = 0x01FE is the section sum. Memory 2 accepts the data with no Erase call
  // beforehand.
  EXPECT_EQ(flash_.End(0x01FE), kFlashOk);
  EXPECT_TRUE(flash_.Holds(2, 0x01F00024, data, 2));
  EXPECT_FALSE(flash_.Holds(0, 0x01F00024, data, 2));
}

TEST_F(FlashModelTest, AnEmptySectionClosesWithSumZero) {
  // A section of size 0 needs no erase and no writes. The sum of no bytes is 0.
  ASSERT_EQ(flash_.Begin(0, 0x8000, 0), kFlashOk);
  EXPECT_EQ(flash_.End(0), kFlashOk);
}

}  // namespace
}  // namespace Drovik::Sim
