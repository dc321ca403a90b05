// How an image is cut into sections, and which erase blocks a section needs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/bytes.h"
#include "image/bin_resource.h"
#include "image/section_table.h"

namespace {

using Drovik::Test::Bytes;

// Four entries (type, version, build, address, size) and then the sections.
std::vector<uint8_t> Image(const char* entries, size_t sectionBytes) {
  std::vector<uint8_t> image = Bytes(entries);
  EXPECT_EQ(image.size(), 80u);
  image.resize(image.size() + sectionBytes, 0x5A);
  return image;
}

TEST(SectionTable, BuiltInImage) {
  const CBinResource image;
  ASSERT_TRUE(image.IsOk());
  const SectionTable table = MakeSectionTable(CImageHeader(image.GetData(), image.GetSize()));
  ASSERT_EQ(table.count, 2u);
  EXPECT_EQ(table.current, 0u);
  EXPECT_FALSE(table.done);
  const SectionInfo& os = table.sections[0];
  EXPECT_EQ(os.data, image.GetData() + 80);
  EXPECT_EQ(os.size, 652248u);
  EXPECT_EQ(os.address, 0x8000u);
  EXPECT_EQ(os.memory, 0u);
  EXPECT_EQ(os.index, 0u);
  EXPECT_FALSE(os.ready);
  EXPECT_EQ(os.sum, 0u);
  EXPECT_EQ(os.sent, 0u);
  const SectionInfo& data = table.sections[1];
  EXPECT_EQ(data.data, image.GetData() + 80 + 652248);
  EXPECT_EQ(data.size, 2u);
  EXPECT_EQ(data.address, 0x01F00024u);
  EXPECT_EQ(data.memory, 2u);
  EXPECT_EQ(data.index, 0u);
  EXPECT_TRUE(data.ready);
}

// Indexes count per memory: code sections 0, 1, 2 around a data section 0.
TEST(SectionTable, IndexesCountPerMemory) {
  const std::vector<uint8_t> image = Image(
      "00000000 00000001 00000001 00008000 00000010 "
      "00000002 00000001 00000001 01F00024 00000002 "
      "00000001 00000001 00000001 00020000 00000004 "
      "00000007 00000001 00000001 00030000 00000001",
      23);
  const SectionTable table =
      MakeSectionTable(CImageHeader(image.data(), static_cast<uint32_t>(image.size())));
  ASSERT_EQ(table.count, 4u);
  const uint32_t memories[] = {0, 2, 0, 0};
  const uint32_t indexes[] = {0, 0, 1, 2};
  const uint32_t offsets[] = {80, 96, 98, 102};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(table.sections[i].memory, memories[i]) << i;
    EXPECT_EQ(table.sections[i].index, indexes[i]) << i;
    EXPECT_EQ(table.sections[i].data, image.data() + offsets[i]) << i;
    EXPECT_EQ(table.sections[i].ready, memories[i] == 2) << i;
  }
}

TEST(SectionTable, AHeaderOfUnusedEntriesHasNoSection) {
  const std::vector<uint8_t> image(80, 0xFF);
  EXPECT_EQ(MakeSectionTable(CImageHeader(image.data(), 80)).count, 0u);
}

TEST(SectionTable, EraseBlocksAreEveryBlockTheSectionTouches) {
  struct Case {
    uint32_t address;
    uint32_t size;
    uint32_t blockSize;
    uint32_t first;
    uint32_t count;
  };
  const Case cases[] = {
      {0x8000, 652248, 0x1000, 8, 160},
      {0x8000, 652248, 0x3000, 2, 54},  // 0x8000 .. 0xA73D7 lies in blocks 2 to 55
      {0x8000, 0x1000, 0x1000, 8, 1},   // exactly one block
      {0x8000, 0x1001, 0x1000, 8, 2},
      {0x8800, 0x3000, 0x1000, 8, 4},  // starts and ends inside a block
      {0x8FFF, 2, 0x1000, 8, 2},       // two bytes across a boundary
      {0x8000, 0, 0x1000, 8, 1},       // no bytes: the block of its address
      {0x01F00F00, 0x200, 0x1000, 0x1F00, 2},
      {0xFFFFF000, 0x2000, 0x1000, 0xFFFFF, 2},  // ends past 32 bits
      {0, 0xFFFFFFFF, 1, 0, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SectionInfo section;
    section.address = c.address;
    section.size = c.size;
    EXPECT_EQ(section.FirstEraseBlock(c.blockSize), c.first)
        << std::hex << c.address << " " << c.size << " " << c.blockSize;
    EXPECT_EQ(section.EraseBlockCount(c.blockSize), c.count)
        << std::hex << c.address << " " << c.size << " " << c.blockSize;
  }
}

// With its address on a block boundary, the built-in OS needs ceil(size / U)
// erase requests for every power of two U up to 0x8000.
TEST(SectionTable, BuiltInOsNeedsCeilOfSizeOverBlockSize) {
  SectionInfo os;
  os.address = 0x8000;
  os.size = 652248;
  for (uint32_t blockSize = 1; blockSize <= 0x8000; blockSize *= 2) {
    EXPECT_EQ(os.EraseBlockCount(blockSize),
              static_cast<uint32_t>(std::ceil(static_cast<double>(os.size) / blockSize)))
        << blockSize;
    EXPECT_EQ(os.FirstEraseBlock(blockSize) * blockSize, 0x8000u) << blockSize;
  }
}

}  // namespace
