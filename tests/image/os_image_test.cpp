// The OS image built into the program: the header and sizes of OS 1.24 build
// 134, and, unless a supplied image is embedded, the stand-in's bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image/embedded_resources.h"
#include "firmware/stand_in_image.h"
#include "tests/support/bytes.h"
#include "image/bin_resource.h"
#include "image/image_header.h"

namespace {

using Drovik::Test::Bytes;
using Drovik::Test::Hex;

const char* const kHeader =
    "00000000 0000007C 00000086 00008000 0009F3D8 "
    "00000002 00000000 00000000 01F00024 00000002 "
    "FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF "
    "FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF";

constexpr uint32_t kImageSize = 652330;
constexpr uint32_t kOsSize = 652248;

// FNV-1a, 32 bits: any changed, moved or missing byte changes it.
uint32_t Fnv1a(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

// The sum that closes a section on the wire.
uint16_t SectionSum(const uint8_t* data, size_t size) {
  uint32_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum += data[i];
  return static_cast<uint16_t>(sum);
}

TEST(OsImage, BuiltInImageHasTheHeaderAndSize) {
  CBinResource resource;
  ASSERT_TRUE(resource.IsOk()) << resource.GetError();
  EXPECT_EQ(resource.GetSize(), kImageSize);
  EXPECT_EQ(Hex(resource.GetData(), 80), Hex(Bytes(kHeader)));
}

TEST(OsImage, BuiltInImageValidatesAndDescribesItsSections) {
  CBinResource resource;
  ASSERT_TRUE(resource.IsOk()) << resource.GetError();
  const uint8_t* data = resource.GetData();
  const CImageHeader header(data, resource.GetSize());
  ASSERT_TRUE(header.IsValid());
  EXPECT_EQ(header.GetVersion(0), 124u);
  EXPECT_EQ(header.GetBuild(0), 134u);
  EXPECT_EQ(header.GetAddress(0), 0x00008000u);
  EXPECT_EQ(header.GetSize(0), kOsSize);
  EXPECT_EQ(header.GetSectionData(0), data + 80);
  EXPECT_EQ(header.GetSize(2), 2u);
  EXPECT_EQ(header.GetAddress(2), 0x01F00024u);
  EXPECT_EQ(header.GetSectionData(2), data + 80 + kOsSize);
  struct Entry {
    bool used;
    uint32_t type;
  } entries[] = {{true, 0}, {true, 2}, {false, 0xFFFFFFFF}, {false, 0xFFFFFFFF}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(header.IsUsed(i), entries[i].used) << i;
    EXPECT_EQ(header.GetType(i), entries[i].type) << i;
  }
}

// A changed generator would change the bytes every build and every test of
// the transfer sees; these literals notice it.
TEST(OsImage, StandInIsTheSameEveryTime) {
  const std::vector<uint8_t> image = Drovik::Firmware::MakeStandInImage();
  ASSERT_EQ(image.size(), kImageSize);
  EXPECT_EQ(Hex(image.data(), 80), Hex(Bytes(kHeader)));
  const uint8_t* os = image.data() + 80;
  const uint8_t* data = os + kOsSize;
  EXPECT_EQ(Hex(os, 8), "BA 3B 51 E9 C3 E5 8E F6");
  EXPECT_EQ(Fnv1a(os, kOsSize), 0xE92D093Cu);
  EXPECT_EQ(SectionSum(os, kOsSize), 0x24C3);
  EXPECT_EQ(Hex(data, 2), "41 22");
}

TEST(OsImage, EmbeddedImageIsTheStandIn) {
#ifdef DROVIK_SUPPLIED_OS_IMAGE
  GTEST_SKIP() << "a supplied OS image is embedded";
#endif
  CBinResource resource;
  ASSERT_TRUE(resource.IsOk()) << resource.GetError();
  const std::vector<uint8_t> image = Drovik::Firmware::MakeStandInImage();
  ASSERT_EQ(resource.GetSize(), image.size());
  EXPECT_EQ(std::memcmp(resource.GetData(), image.data(), image.size()), 0);
}

// What the programs' warnings and questions go by.
TEST(OsImage, KnowsWhetherItIsTheStandIn) {
#ifdef DROVIK_SUPPLIED_OS_IMAGE
  EXPECT_FALSE(Drovik::Firmware::IsStandInImage());
#else
  EXPECT_TRUE(Drovik::Firmware::IsStandInImage());
#endif
}

}  // namespace
